// The map view's tap on a road map (roads A-B, B-C, C-D in a row, 200 m each at 50 km/h): the
// pop-up while the map is edited and its road commands, the turn ban waiting for its second
// road, the marker standing on the map, and the marker buttons' point commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/points/jPointListFile.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jRoadGraphOverlay.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphEditCommands.h"
#include "host/DeviceDependent.h"
#include "platform/files/File.h"
#include "shell/frame/CMainFrame.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/view/OrtaviaView.h"
#include "shell/view/TapMenus.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/ShellDocument.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "ui/screens/CInfoDlg.h"

namespace shell {
namespace {

using testsupport::RoadMapBuilder;

struct OrtaviaViewEditsTest : testsupport::FwFixture {
  OrtaviaViewEditsTest() {
    EXPECT_TRUE(frame.Create(nullptr, platform::gdi::Rect{0, 0, 240, 320}));
    EXPECT_TRUE(view.Create(&frame, platform::gdi::Rect{0, 0, 240, 320}));
    view.SetDocument(&shell.doc);
    view.InstallHost();
    RoadMapBuilder map("A-B-C-D");
    map.Road("AB");
    map.Road("BC");
    map.Road("CD");
    chart = testsupport::OpenRoutableMap(context(), shell.folder.File(u"roads.dcm"), map.Chart());
    EXPECT_NE(chart, nullptr);
    context().SetViewSize(240, 320);
    context().SetTrueScale(true);
    const jGeoPoint centre = GeoOf(3000, 0);
    const jPoint anchor{120, 160};
    context().SetView(10000.0, &centre, &anchor);
    view.tapMenuRunner = [this](platform::fw::Menu& menu, int32_t, int32_t) {
      shown.push_back(menu);
      return choose;
    };
  }

  OrtaviaContext& context() { return shell.context; }
  jGeoPoint GeoOf(double x, double y) const {
    jGeoPoint point;
    chart->Projection()->Inverse(jPointD{x, y}, point.latitude, point.longitude);
    return point;
  }
  // The client pixel of chart point (x, y).
  jPoint PixelOf(double x, double y) {
    const jGeoPoint point = GeoOf(x, y);
    jPoint pixel;
    EXPECT_TRUE(context().GeoToScreen(point.latitude, point.longitude, pixel));
    return pixel;
  }
  // A tap 20 m north (1, along the road's traffic) or south (255) of chart point (x, 0).
  void TapBeside(double x, bool north, uint32_t chosen = 0) {
    choose = chosen;
    const jPoint at = PixelOf(x, north ? -200 : 200);
    view.ShowTapMenu(at.x, at.y);
  }
  void Speeds(uint32_t road, int32_t& forward, int32_t& reverse) {
    ASSERT_EQ(GetRoadSpeeds(context(), road, forward, reverse), 1);
  }
  bool MapEdited() {
    int32_t index = -1;
    return FindEditedMap(context(), index);
  }
  bool Banned(uint32_t from, uint32_t to) {
    const jRouter* router = jContext::RouterOf(context().CurrentChartSet());
    const uint32_t first = router->FirstLinkOf(from);
    for (uint32_t l = first + 1; l < first + router->LinkCountOf(from); ++l) {
      if (router->links[l].Target() == to) return router->links[l].IsBanned();
    }
    ADD_FAILURE() << "no turn from " << from << " into " << to;
    return false;
  }
  void PressMarkerButton(int i) {
    const jBox box = view.GetMarkerButtons().Rect(i);
    view.OnPointerDown((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }
  bool Near(const jGeoPoint& a, const jGeoPoint& b) {
    return std::abs(a.latitude - b.latitude) < 1e-12 && std::abs(a.longitude - b.longitude) < 1e-12;
  }

  ~OrtaviaViewEditsTest() override { shell.StopWorkers(); }

  testsupport::ShellDocument<> shell;
  ViewTarget target{display};
  CMainFrame frame;
  OrtaviaView view{target};
  jUpdatableChart* chart = nullptr;
  std::vector<platform::fw::Menu> shown;
  uint32_t choose = 0;
};

TEST_F(OrtaviaViewEditsTest, SpeedsSetBothWaysUntilTheRoadIsSplitThenTheTappedSideOnly) {
  context().graphOverlayFlags = kRoadGraphSpeeds;
  TapBeside(1000, true, kCmdSpeedFirst + 3);  // 30 km/h on A-B
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].FindItem(kCmdSpeedFirst + 5)->checked);  // 50 km/h now
  EXPECT_NE(shown[0].FindItem(kCmdSplitTraffic), nullptr);
  EXPECT_EQ(shown[0].FindItem(kCmdNoTurn), nullptr);
  EXPECT_EQ(view.SelectedRoad(), 0);  // the command clears the selection
  int32_t forward = 0, reverse = 0;
  Speeds(1, forward, reverse);
  EXPECT_EQ(forward, 30);
  EXPECT_EQ(reverse, 30);
  EXPECT_TRUE(MapEdited());
  Speeds(2, forward, reverse);
  EXPECT_EQ(forward, 50);

  // Split: the road goes under edit, and the next speed only takes the tapped side.
  TapBeside(1000, true, kCmdSplitTraffic);
  EXPECT_EQ(context().selectedObject, 1);
  TapBeside(1000, false, kCmdSpeedFirst + 7);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].FindItem(kCmdSplitTraffic), nullptr);  // already under edit
  EXPECT_TRUE(shown[2].FindItem(kCmdSpeedFirst + 3)->checked);
  Speeds(1, forward, reverse);
  EXPECT_EQ(forward, 30);
  EXPECT_EQ(reverse, 70);
  EXPECT_EQ(context().selectedObject, 0);  // the speed ends the edit
}

TEST_F(OrtaviaViewEditsTest, OneWayCyclesTheTappedRoadAndAMissGivesNoRoadCommands) {
  context().graphOverlayFlags = kRoadGraphArrows;
  ASSERT_EQ(GetRoadDirection(context(), 2), 3);
  TapBeside(3000, true, kCmdOneWay);
  EXPECT_EQ(GetRoadDirection(context(), 2), 1);
  EXPECT_TRUE(MapEdited());
  // Far from every road: only the point commands.
  choose = 0;
  const jPoint far = PixelOf(3000, -1500);
  view.ShowTapMenu(far.x, far.y);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].FindItem(kCmdOneWay), nullptr);
  EXPECT_NE(shown[1].FindItem(kCmdRouteStart), nullptr);
}

// Edits live in memory until the map is loaded again: the session's first edit says so, a
// pop-up that changes nothing and the later edits do not.
TEST_F(OrtaviaViewEditsTest, TheFirstEditOfTheSessionTellsThatEditsLastUntilTheMapIsReloaded) {
  std::vector<std::u16string> notices;
  shell.doc.noticeSink = [&](std::u16string_view text) { notices.emplace_back(text); };
  context().graphOverlayFlags = kRoadGraphArrows | kRoadGraphSpeeds;
  TapBeside(3000, true, kCmdCloseMenu);
  TapBeside(3000, true, kCmdSplitTraffic);
  EXPECT_TRUE(notices.empty());
  TapBeside(3000, true, kCmdOneWay);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], shellbase::UiText(u"@notice_road_edits_in_memory"));
  TapBeside(1000, true, kCmdSpeedFirst + 3);
  TapBeside(5000, true, kCmdOneWay);
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(GetRoadDirection(context(), 3), 1);
  shell.doc.noticeSink = nullptr;
}

TEST_F(OrtaviaViewEditsTest, ATurnBanTakesItsSecondRoadFromTheNextTapWhileItsModeIsOn) {
  context().graphOverlayFlags = kRoadGraphBannedTurns;
  ASSERT_FALSE(Banned(1, 2));
  TapBeside(1000, true, kCmdNoTurn);
  EXPECT_EQ(view.FirstTurnRoad(), 1);
  EXPECT_EQ(context().highlightObject, 1);
  // Without the mode the tap is an ordinary one: the marker, the ban still waiting.
  context().graphOverlayFlags = 0;
  TapBeside(3000, true);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(context().markerMode.load(), 2);
  EXPECT_EQ(view.FirstTurnRoad(), 1);
  view.HideMarker();
  context().markerMode.store(0);
  // With the mode again the next tap ends it: the turn from A-B into B-C is banned.
  context().graphOverlayFlags = kRoadGraphBannedTurns;
  TapBeside(3000, true);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(view.FirstTurnRoad(), 0);
  EXPECT_TRUE(Banned(1, 2));
  EXPECT_TRUE(MapEdited());
}

TEST_F(OrtaviaViewEditsTest, TheMarkerStandsOnTheTapPointUntilItIsHidden) {
  const jPoint at = PixelOf(2000, -500);
  view.ShowTapMenu(at.x, at.y);
  EXPECT_TRUE(shown.empty());  // no editing mode: the marker, no pop-up
  EXPECT_EQ(context().markerMode.load(), 2);
  EXPECT_TRUE(Near(context().Position(), view.LastTapPoint()));
  // It follows the map: its screen point moves with the view.
  jPoint before = context().PositionToScreen();
  EXPECT_NEAR(before.x, at.x, 1);
  EXPECT_NEAR(before.y, at.y, 1);
  ASSERT_TRUE(context().CenterOnScreenPoint(100, 160));
  const jPoint after = context().PositionToScreen();
  EXPECT_NEAR(after.x, before.x + 20, 1);
  view.HideMarker();
  EXPECT_EQ(context().markerMode.load(), 1);
  EXPECT_FALSE(context().Position().latitude < kUnsetLatitude);
}

TEST_F(OrtaviaViewEditsTest, MarkerButtonsSetTheRouteAtTheTapPoint) {
  const jGeoPoint b = GeoOf(2000, 0);
  const jGeoPoint d = GeoOf(6000, 0);
  const jGeoPoint c = GeoOf(4000, 0);
  struct Step {
    const char* label;
    jGeoPoint point;
    int button;  // 0 start, 1 finish, 2 bookmark, 3 add point, 4 delete point, 5 information
  };
  const Step steps[] = {{"start at B", b, 0}, {"finish at D", d, 1}, {"via C", c, 3}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    view.SetLastTapPoint(step.point);
    view.ShowMarker();
    PressMarkerButton(step.button);
    EXPECT_NE(context().markerMode.load(), 2);
  }
  jGeoPoint start, finish;
  ASSERT_EQ(context().GetStart(&start), 1);
  ASSERT_EQ(context().GetFinish(&finish), 1);
  EXPECT_TRUE(Near(start, b));
  EXPECT_TRUE(Near(finish, d));
  ASSERT_EQ(context().viaPointCount, 1);
  EXPECT_TRUE(Near(context().viaPoints[0], c));
  // The finish and the point are kept among the recent finishes.
  EXPECT_EQ(context().RecentPoints().Count(), 2);

  // The point information, with the marker on the point meanwhile, and the point deleted.
  // The screen's list menu from a small skin; the idle step notes the open screen and closes it.
  ASSERT_TRUE(testsupport::LoadTestSkin(
      u"<skin><menu name='point_info' rows='2' cols='2'><items/></menu></skin>"));
  int infoShown = 0;
  jGeoPoint infoPoint;
  bool markerOn = false;
  app.onIdle = [&] {
    if (auto* info = dynamic_cast<screens::CInfoDlg*>(app.TopModal())) {
      ++infoShown;
      infoPoint = info->point;
      markerOn = context().Position().latitude < kUnsetLatitude;
      info->EndDialog(2);
    }
  };
  view.SetLastTapPoint(c);
  view.ShowMarker();
  PressMarkerButton(5);
  app.onIdle = nullptr;
  toolkit::CLangManager::Instance()->Clear();
  EXPECT_EQ(infoShown, 1);
  EXPECT_TRUE(Near(infoPoint, c));
  EXPECT_TRUE(markerOn);
  EXPECT_FALSE(context().Position().latitude < kUnsetLatitude);
  view.ShowMarker();
  PressMarkerButton(4);
  EXPECT_EQ(context().viaPointCount, 0);

  // A bookmark there, saved.
  view.ShowMarker();
  PressMarkerButton(2);
  ASSERT_EQ(context().Bookmarks().Count(), 1);
  EXPECT_TRUE(platform::FileExists(shell.folder.File(kBookmarksFileName)));
}

TEST_F(OrtaviaViewEditsTest, PopUpCommandsCentreTheViewAndCloseTheSelection) {
  context().graphOverlayFlags = kRoadGraphArrows;
  TapBeside(5000, true, kCmdSetCenter);
  jPoint centre;
  const jGeoPoint tapped = view.LastTapPoint();
  ASSERT_TRUE(context().GeoToScreen(tapped.latitude, tapped.longitude, centre));
  EXPECT_NEAR(centre.x, 120, 1);
  EXPECT_NEAR(centre.y, 160, 1);
  EXPECT_EQ(view.SelectedRoad(), 0);
  TapBeside(5000, true, 0);  // the pop-up closed by a tap outside: the road stays selected
  EXPECT_EQ(view.SelectedRoad(), 3);
  TapBeside(5000, true, kCmdCloseMenu);
  EXPECT_EQ(view.SelectedRoad(), 0);
  EXPECT_EQ(context().highlightObject, 0);
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

TEST_F(OrtaviaViewEditsTest, TheContextsTapReachesTheViewThroughItsHost) {
  // The zooming keys' action key on the map is the view's tap.
  context().keyMode = 1;
  const jPoint at = PixelOf(2000, -500);
  context().OnPointAction(at.x, at.y);
  EXPECT_EQ(context().markerMode.load(), 2);
  EXPECT_TRUE(Near(context().Position(), view.LastTapPoint()));
}

}  // namespace
}  // namespace shell
