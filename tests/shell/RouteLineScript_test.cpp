// A route line drawn on the map, as a user does it from the default profile: Menu, "Menu", the
// route page's "Route points" with no route starts the drawing, each tap on the map extends the
// line, the same item again ends it; the line is then the route ("Save route" keeps its points)
// and a tap shows the marker again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "shell/OrtnavSession.h"
#include "tests/support/images/OrtnavFrames.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace {

using testsupport::ChangedShare;

// The route line's colour on the day palette.
constexpr uint32_t kDrawnLineYellow = 0xFFFF00;

struct StoredPoint {
  double lat = 0, lon = 0;
};

// The points of the first group of a "routes.dat" text: the lines after its "#" line up to the
// next group, each "name|lat|lon".
std::vector<StoredPoint> FirstGroupPoints(const std::string& text) {
  std::vector<StoredPoint> points;
  std::istringstream in(text);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') {
      if (inGroup) break;
      inGroup = true;
      continue;
    }
    if (!inGroup) continue;
    const size_t bar = line.find('|');
    const size_t second = bar == std::string::npos ? bar : line.find('|', bar + 1);
    if (second == std::string::npos) continue;
    points.push_back({std::strtod(line.c_str() + bar + 1, nullptr),
                      std::strtod(line.c_str() + second + 1, nullptr)});
  }
  return points;
}

// The menu button (bottom left), the whole menu, the route page, then ITEM.
std::string RouteMenu(const std::string& item) {
  return "tap 20 295\ntap item allscreens\ntap item route\ntap item " + item + "\n";
}

TEST(RouteLineScriptTest, ALineDrawnTapByTapBecomesTheRoute) {
  testsupport::OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  run.OpenMap("democity.dcm");
  // Three taps clear of the buttons: west, east on the same row, then south of the second.
  const std::string script =
      "answer menu StartUp1\nawait idle 20000\nawait answered 20000\n"
      "frame map\n" +
      RouteMenu("routeedit") +
      "await idle 2000\n"
      "tap 50 80\nawait idle 1000\n"
      "tap 160 80\nawait idle 1000\n"
      "tap 160 180\nawait idle 1000\n"
      "frame drawn\n" +
      RouteMenu("routeedit") + "await idle 2000\n" + RouteMenu("routesave") +
      "await idle 2000\nframe left\n"
      "tap 60 200\nawait idle 1000\nframe marker\nclose\n";
  ASSERT_EQ(run.Run(script), kExitOk);

  const std::vector<uint32_t> map = run.Frame("map");
  const std::vector<uint32_t> drawn = run.Frame("drawn");
  const std::vector<uint32_t> left = run.Frame("left");
  const std::vector<uint32_t> marker = run.Frame("marker");
  ASSERT_FALSE(map.empty() || drawn.empty() || left.empty() || marker.empty());
  auto yellow = [](const std::vector<uint32_t>& frame) {
    return std::count(frame.begin(), frame.end(), kDrawnLineYellow);
  };
  // No route at first; the drawn line on the map, still there once the drawing ended.
  EXPECT_EQ(yellow(map), 0);
  EXPECT_GT(yellow(drawn), 100);
  EXPECT_GT(yellow(left), 100);
  // Out of the drawing a tap is a tap again: the marker with its buttons.
  EXPECT_GT(ChangedShare(left, marker), 0.1);

  // The saved route holds the three taps in their order: the first two on one row (one
  // latitude, the second further east), the third south of the second.
  const std::vector<StoredPoint> points = FirstGroupPoints(run.ReadProgramFile("routes.dat"));
  ASSERT_EQ(points.size(), 3u) << run.ReadProgramFile("routes.dat");
  const double row = std::abs(points[1].lon - points[0].lon);
  EXPECT_GT(row, 0);
  EXPECT_LT(std::abs(points[1].lat - points[0].lat), row / 20);
  EXPECT_GT(points[1].lon, points[0].lon);
  EXPECT_LT(points[2].lat, points[1].lat);
  EXPECT_LT(std::abs(points[2].lon - points[1].lon), row / 20);
}

}  // namespace
}  // namespace shell
