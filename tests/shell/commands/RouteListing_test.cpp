// The route list and the saved route: the route files listed by name (without regard to case),
// the chosen one becoming the route line or its read error shown, the saved routes screen outside
// the route line, and the current route kept in "routes.dat" or the failure to write it shown.
#include "shell/commands/RouteListing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/route/jRouteLineFile.h"
#include "engine/draw/route/jRouteList.h"
#include "platform/files/File.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/fakes/RecordingCommandSeam.h"
#include "tests/support/program/ShellDocument.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/routes/CRouteDlg.h"

namespace shell {
namespace {

struct RouteListingTest : ::testing::Test, testsupport::ShellDocument<> {
  RouteListingTest() {
    doc.messageAnswer = [this](std::u16string_view text, uint32_t flags) {
      boxes.emplace_back(text, flags);
      return 1;
    };
  }
  void WriteRoute(const char16_t* name, std::string_view text) {
    ASSERT_TRUE(platform::WriteFileAtomically(folder.File(name), text));
  }

  testsupport::RecordingCommandSeam seam;
  std::vector<std::pair<std::u16string, uint32_t>> boxes;
};

TEST_F(RouteListingTest, RouteFilesAreListedByNameWithoutTheirSuffix) {
  const jGeoPoint points[] = {{1.0, 0.5}, {1.001, 0.501}};
  const std::string route = FormatRouteFile(points, 2);
  for (const char16_t* name : {u"b.way", u"A.way", u"c.way", u"notes.txt", u"way", u"a.way.bak"}) {
    WriteRoute(name, route);
  }
  std::filesystem::create_directory(std::filesystem::path(folder.NativePath()) / "dir.way");
  EXPECT_EQ(RouteFileNames(folder.File(u"")), (std::vector<std::u16string>{u"A", u"b", u"c"}));

  // While the route line is followed the list is shown in the map list; "b" becomes the line.
  context.routeLineActive = 1;
  seam.chosen = 1;
  ListRoutes(doc);
  EXPECT_EQ(seam.listShown, (std::vector<std::u16string>{u"A", u"b", u"c"}));
  ASSERT_EQ(context.routeLine.pointCount, 2);
  EXPECT_EQ(std::u16string(context.routeLine.name), u"b");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RouteListingTest, AnUnreadableRouteFileIsShownAndTheLineStays) {
  const jGeoPoint points[] = {{1.0, 0.5}, {1.001, 0.501}, {1.002, 0.502}};
  WriteRoute(u"good.way", FormatRouteFile(points, 3));
  WriteRoute(u"bad.way", "2|1\n57.0 30.0\n");
  context.routeLineActive = 1;
  seam.chosen = 1;  // "good"
  ListRoutes(doc);
  ASSERT_EQ(context.routeLine.pointCount, 3);
  seam.chosen = 0;  // "bad"
  ListRoutes(doc);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, u"Error reading file " + folder.File(u"bad.way"));
  EXPECT_EQ(boxes[0].second, 16u);
  EXPECT_EQ(context.routeLine.pointCount, 3);
  // Cancelled: nothing.
  seam.chosen = -1;
  ListRoutes(doc);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(RouteListingTest, TheCurrentRouteIsKeptInTheSavedRoutes) {
  // No route: nothing kept, nothing written.
  EXPECT_EQ(SaveRoute(doc), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.NativePath()) / "routes.dat"));

  context.SetStart({1.0, 0.5}, -7200.0);
  context.AddRoutePoint({1.0005, 0.5005});
  context.SetFinishPoint({1.001, 0.501});
  ASSERT_EQ(SaveRoute(doc), 1);
  ASSERT_NE(context.savedRoutes, nullptr);
  EXPECT_EQ(context.savedRoutes->points.Count(), 3);
  jRouteList* reread = nullptr;
  ASSERT_EQ(jRouteList::Load(folder.File(u"routes.dat"), reread), 1);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->points.Count(), 3);
  FreeRouteList(reread);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RouteListingTest, ASavedRouteThatCannotBeWrittenIsShown) {
  std::filesystem::create_directory(std::filesystem::path(folder.NativePath()) / "routes.dat");
  context.SetStart({1.0, 0.5}, -7200.0);
  context.SetFinishPoint({1.001, 0.501});
  EXPECT_EQ(SaveRoute(doc), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, u"Cannot save <" + folder.File(u"routes.dat") + u">");
  EXPECT_EQ(boxes[0].second, 48u);
  // The group stays in memory.
  EXPECT_NE(context.savedRoutes, nullptr);
}

TEST_F(RouteListingTest, OutsideTheRouteLineTheSavedRoutesScreenLoadsTheChosenGroup) {
  testsupport::DefaultSkinSession skin{folder};
  ASSERT_TRUE(skin.Written());
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::SkinDialogRunner runner{{240, 320}};
  context.ResizeView(240, 320);
  // One saved route from a start to a finish, and no route now.
  context.SetStart({1.0, 0.5}, -7200.0);
  context.SetFinishPoint({1.001, 0.501});
  ASSERT_EQ(SaveRoute(doc), 1);
  context.routeStart = {kUnsetLatitude, 0.0};
  context.routeFinish = {kUnsetLatitude, 0.0};
  // The screen lists the current route first (empty here) for its time; the saved one is
  // chosen below it.
  std::string script = "wait 100\nkey down\nwait 100\ntap item show\nwait 100";
  std::vector<std::u16string> listed;
  doc.routesDialog = [&](screens::CRouteDlg& dialog) {
    listed.clear();
    for (const jRouteList* group = *dialog.listHead; group != nullptr; group = group->next) {
      listed.emplace_back(jRouteList::GetName(group));
    }
    const testsupport::SkinDialogRun run = runner.Run(dialog, script);
    EXPECT_EQ(run.error, "");
    return run.endCode;
  };
  ListRoutes(doc);
  EXPECT_TRUE(seam.listShown.empty());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], u"<...Current>");
  jGeoPoint start, finish;
  ASSERT_NE(context.GetStart(&start), 0);
  ASSERT_NE(context.GetFinish(&finish), 0);
  EXPECT_DOUBLE_EQ(start.latitude, 1.0);
  EXPECT_DOUBLE_EQ(finish.latitude, 1.001);
  // Closed: nothing changes, and the current route's group is gone again.
  script = "wait 100\ntap item StdButtonClose\nwait 100";
  ListRoutes(doc);
  EXPECT_EQ(listed.size(), 2u);
  ASSERT_NE(context.savedRoutes, nullptr);
  EXPECT_EQ(context.savedRoutes->next, nullptr);
  EXPECT_NE(std::u16string(jRouteList::GetName(context.savedRoutes)), u"<...Current>");
}

}  // namespace
}  // namespace shell
