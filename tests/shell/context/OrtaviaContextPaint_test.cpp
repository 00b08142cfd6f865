// The context's frame entry: the map switch the guidance step left pending is opened before
// the frame, a frozen context paints nothing, and following at a small scale with the port open
// draws no status text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/jMapTable.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "shell/view/MapButtonLayout.h"
#include "shell/view/MapMarker.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace context_paint_test {
namespace {

// Counts the status texts a full redraw asks for.
class CountingContext : public OrtaviaContext {
 public:
  using OrtaviaContext::OrtaviaContext;
  std::u16string GetStatusText() override {
    ++statusTexts;
    return OrtaviaContext::GetStatusText();
  }
  int statusTexts = 0;
};

struct OrtaviaContextPaintTest : ::testing::Test, testsupport::ShellDocument<CountingContext> {
  void SetUp() override {
    const std::filesystem::path source =
        std::filesystem::path(ORTNAV_PROGRAM_FOLDER_DIR) / "democity.dcm";
    for (const char* name : {"a.dcm", "b.dcm"}) {
      std::filesystem::copy_file(source, std::filesystem::path(folder.NativePath()) / name);
    }
    context.SetViewSize(240, 320);
    doc.showStartMenu = false;
    doc.LoadMaps();
    ASSERT_EQ(context.MapTable().count, 2);
    ASSERT_EQ(context.MapTable().current, 0);
  }
  void Paint() { context.Paint(nullptr, jBox{0, 0, 239, 319}); }

};

TEST_F(OrtaviaContextPaintTest, ThePendingMapSwitchOpensBeforeTheFrame) {
  context.MapTable().further = 1;
  context.paintSuspended = 1;
  Paint();
  EXPECT_EQ(context.MapTable().further, 1);
  EXPECT_EQ(context.MapTable().current, 0);
  context.paintSuspended = 0;
  Paint();
  EXPECT_EQ(context.MapTable().further, -1);
  EXPECT_EQ(context.MapTable().current, 1);
  // A switch to the map on show is no switch.
  context.MapTable().further = 1;
  Paint();
  EXPECT_EQ(context.MapTable().further, -1);
  EXPECT_EQ(context.MapTable().current, 1);
}

TEST_F(OrtaviaContextPaintTest, FollowingAtASmallScaleShowsNoStatusText) {
  context.SetScale(25000.0);
  context.StartSimulation({1.0, 0.5}, 0.0, 0.0);
  ASSERT_EQ(context.StartGps(), 1);
  context.follow = 1;
  context.SetRedraw();
  const int before = context.statusTexts;
  const uint8_t shown = context.statusDisplay.load();
  Paint();
  EXPECT_EQ(context.statusTexts, before);
  EXPECT_EQ(context.statusDisplay.load(), shown);
  // Without following the redraw shows its text.
  context.follow = 0;
  context.SetRedraw();
  Paint();
  EXPECT_EQ(context.statusTexts, before + 1);
  context.StopGps();
}

}  // namespace
}  // namespace context_paint_test
}  // namespace shell

namespace shell {
namespace context_paint_test {
namespace {

bool Holds(const std::vector<jBox>& boxes, const jBox& box) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const jBox& b) {
    return b.left == box.left && b.top == box.top && b.right == box.right && b.bottom == box.bottom;
  });
}

// What the overlay pass draws over the map reaches the map's drawing as furniture, which labels
// keep out of (the label tests show that): the marker buttons while they are shown, the
// navigation panel while a route is followed.
TEST_F(OrtaviaContextPaintTest, TheMarkerButtonsAndTheNavigationPanelAreFurnitureWhileShown) {
  context.markerMode = kMarkerShown;
  context.SetRedraw();
  Paint();
  const MarkerButtons marker = context.MarkerButtonLayout();
  ASSERT_GT(marker.size, 0);
  for (int i = 0; i < kMarkerButtonCount; ++i) {
    EXPECT_TRUE(Holds(context.screenFurniture, marker.Rect(i))) << i;
  }
  context.markerMode = kMarkerNone;
  context.SetRedraw();
  Paint();
  EXPECT_FALSE(Holds(context.screenFurniture, marker.Rect(0)));
  const std::vector<jBox> panel = NavigationPanelBoxes(context);
  ASSERT_FALSE(panel.empty());
  EXPECT_FALSE(Holds(context.screenFurniture, panel.front()));

  context.routeLineActive = 1;
  context.SetRedraw();
  Paint();
  for (const jBox& box : panel) EXPECT_TRUE(Holds(context.screenFurniture, box));
  // The route overview shows no panel.
  context.overviewFlag = 1;
  context.SetRedraw();
  Paint();
  EXPECT_FALSE(Holds(context.screenFurniture, panel.front()));
  context.overviewFlag = 0;
  context.routeLineActive = 0;
}

}  // namespace
}  // namespace context_paint_test
}  // namespace shell
