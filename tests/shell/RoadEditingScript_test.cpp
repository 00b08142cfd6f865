// Road editing as a user reaches it, run headless on a copy of the demo program folder at 240 x
// 320 from a fresh profile: a route planned from two marker taps, then the menu's options page
// "Map view" and its "Road editing" list with "One-way" ticked, a tap on a street of the route,
// and "One Way" from the pop-up. The street then shows its one-way arrows, the route goes round
// it, and the first edit says that edits last until the map is loaded again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/OrtnavSession.h"
#include "tests/support/images/FrameBmpFile.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace road_editing_script_test {

using testsupport::FramePixels;

// The day palette's route line and the overlay's one-way arrows.
constexpr uint32_t kRouteYellow = 0xFFFF00;
constexpr uint32_t kArrowGreen = 0x00FF00;

// The run. The route: a tap east on the demo city's High Street and the marker's "Start here"
// (upper-left button), a tap west of it and "Go here" (upper middle); the view then shows the
// route coming west along High Street (y 206-214) and turning up the prospekt to the finish.
// The options: the menu button (bottom left), "Menu", the settings pages to "Options", "Map
// view", the next page of its rows, "Road editing" (the last row), its list with "One-way"
// ticked, OK, the page closed and the menu closed. The edit: a tap on High Street between
// Orchard Street and Chestnut Avenue, and the pop-up's first item, "One Way", chosen with the
// keys (the pop-up's place depends on its size); then the same edit again, which cycles the
// street on.
constexpr char kScript[] =
    "await idle 20000\n"
    "answer menu StartUp1\n"
    "await answered 20000\n"
    "tap 170 232\n"
    "await idle 2000\n"
    "tap 41 200\n"
    "await idle 2000\n"
    "tap 40 232\n"
    "await idle 2000\n"
    "tap 120 200\n"
    "await route 20000\n"
    "frame before\n"
    "tap 20 295\n"
    "await idle 3000\n"
    "tap item allscreens\n"
    "tap item settings1\n"
    "tap item NextPage\n"
    "tap item NextPage\n"
    "tap item opt_map\n"
    "tap item ScrollDown\n"
    "tap 100 231\n"
    "tap item edit\n"
    "tap 100 47\n"
    "tap item setcheck\n"
    "tap item select\n"
    "tap item StdButtonClose\n"
    "await idle 3000\n"
    "tap item closedlg\n"
    "await idle 3000\n"
    "frame modes\n"
    "tap 160 210\n"
    "await idle 2000\n"
    "key down\n"
    "key enter\n"
    "await idle 3000\n"
    "await route 20000\n"
    "frame after\n"
    "tap 160 210\n"
    "await idle 2000\n"
    "key down\n"
    "key enter\n"
    "await idle 3000\n"
    "close\n";

// How many pixels of colour lie in the box [left, right) x [top, bottom).
size_t CountIn(const FramePixels& frame, uint32_t colour, int32_t left, int32_t top, int32_t right,
               int32_t bottom) {
  size_t count = 0;
  for (int32_t y = top; y < bottom && y < frame.height; ++y) {
    for (int32_t x = left; x < right && x < frame.width; ++x) count += frame.At(x, y) == colour;
  }
  return count;
}

TEST(RoadEditingScriptTest, OneWaySwitchedOnFromMapViewShowsItsArrowsAndTheRouteGoesRound) {
  testsupport::OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  run.OpenMap("democity.dcm");
  testing::internal::CaptureStderr();
  const int status = run.Run(kScript);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, kExitOk) << said;

  // High Street between Orchard Street and Chestnut Avenue, where the tap fell.
  const int32_t left = 130, top = 200, right = 185, bottom = 220;
  const FramePixels before = run.KeptFrame("before");
  const FramePixels modes = run.KeptFrame("modes");
  const FramePixels after = run.KeptFrame("after");

  // The route ran along the street; with the mode on, the street had no arrows yet.
  EXPECT_GT(CountIn(before, kRouteYellow, left, top, right, bottom), 200u);
  EXPECT_EQ(CountIn(modes, kArrowGreen, left, top, right, bottom), 0u);
  // The street is one-way now: its arrows show, and the route, which came against them, goes
  // round by another street but still reaches the finish.
  EXPECT_GT(CountIn(after, kArrowGreen, left, top, right, bottom), 20u);
  EXPECT_LT(CountIn(after, kRouteYellow, left, top, right, bottom), 20u);
  EXPECT_GT(testsupport::CountColour(after, kRouteYellow), 500u);

  // Switched on, the overlay showed the map's own one-way roads (the roundabout) at once.
  EXPECT_EQ(testsupport::CountColour(before, kArrowGreen), 0u);
  EXPECT_GT(testsupport::CountColour(modes, kArrowGreen), 20u);

  // Told once, at the first edit, not at the second.
  const std::string notice = "Road edits last until the map is loaded again";
  const size_t at = said.find(notice);
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(notice, at + 1), std::string::npos) << said;
}

}  // namespace road_editing_script_test
}  // namespace shell
