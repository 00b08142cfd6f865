// Recent finishes: a new route point is kept among them and "bmfinish.dat" saved; a save that
// fails is shown as a warning. The route line drawn on the map takes its points tap by tap.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/points/jPointListFile.h"
#include "platform/Text.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace {

struct OrtaviaContextRouteTest : ::testing::Test, testsupport::ShellDocument<> {
};

TEST_F(OrtaviaContextRouteTest, AddedRoutePointsBecomeRecentFinishes) {
  // No route yet: the point is only a route point.
  ASSERT_EQ(context.AddRoutePoint({1.0, 0.5}), 1);
  EXPECT_EQ(context.RecentPoints().Count(), 0);
  context.SetFinishPoint({1.01, 0.51});
  ASSERT_EQ(context.AddRoutePoint({1.02, 0.52}), 1);
  ASSERT_EQ(context.RecentPoints().Count(), 1);
  EXPECT_EQ(context.RecentPoints().Head()->latitude, 1.02);
  // The file holds it.
  jPointList reread;
  ASSERT_EQ(LoadPointListFile(folder.File(kRecentPointsFileName), reread, 1252), 1);
  EXPECT_EQ(reread.Count(), 1);
  // No point at all, or the unset finish that clearing the route sets: nothing recorded.
  context.RecordRecentFinish(7.0, 0.5);
  context.RecordRecentFinish(kUnsetLatitude, kUnsetLatitude);
  context.ClearRouteLine(1);
  EXPECT_EQ(context.GetFinish(nullptr), 0);
  EXPECT_EQ(context.RecentPoints().Count(), 1);
}

TEST_F(OrtaviaContextRouteTest, AFailedSaveIsShownAsAWarning) {
  std::filesystem::create_directory(std::filesystem::path(folder.NativePath()) / "bmfinish.dat");
  std::vector<std::pair<std::u16string, uint32_t>> boxes;
  doc.messageAnswer = [&](std::u16string_view text, uint32_t flags) {
    boxes.emplace_back(text, flags);
    return 1;
  };
  context.RecordRecentFinish(1.0, 0.5);
  EXPECT_EQ(context.RecentPoints().Count(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, u"Cannot save <" + folder.File(u"bmfinish.dat") + u">");
  EXPECT_EQ(boxes[0].second, 48u);
}

TEST_F(OrtaviaContextRouteTest, WhileTheRouteLineIsDrawnATapOffItExtendsItAndOneOnItBendsIt) {
  context.SetFinishPoint({1.01, 0.51});
  context.routeLineActive = 1;
  context.routeLineEditing = 1;
  // The first point makes two equal ones, the second sets the end, the third (past the end of
  // the segment) extends the line.
  ASSERT_EQ(context.AddRoutePoint({1.0, 0.5}), 1);
  ASSERT_EQ(context.AddRoutePoint({1.0, 0.502}), 1);
  ASSERT_EQ(context.AddRoutePoint({0.998, 0.502}), 1);
  ASSERT_EQ(context.routeLine.pointCount, 3);
  EXPECT_DOUBLE_EQ(context.routeLine.points[1].longitude, 0.502);
  EXPECT_DOUBLE_EQ(context.routeLine.points[2].latitude, 0.998);
  // A tap on the first segment picks it; the next tap bends the line there.
  ASSERT_EQ(context.AddRoutePoint({1.0, 0.501}), 1);
  EXPECT_EQ(context.routeLine.selectedSegment, 0);
  EXPECT_EQ(context.routeLine.pointCount, 3);
  ASSERT_EQ(context.AddRoutePoint({1.0005, 0.501}), 1);
  ASSERT_EQ(context.routeLine.pointCount, 4);
  EXPECT_DOUBLE_EQ(context.routeLine.points[1].latitude, 1.0005);
  // A drawn point is no destination.
  EXPECT_EQ(context.RecentPoints().Count(), 0);
  // A route line only followed, not drawn, takes no point off it.
  context.routeLineEditing = 0;
  EXPECT_EQ(context.AddRoutePoint({0.99, 0.49}), 0);
  EXPECT_EQ(context.routeLine.pointCount, 4);
}

}  // namespace
}  // namespace shell
