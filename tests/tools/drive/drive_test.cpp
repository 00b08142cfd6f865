// Scripted drives through the guidance step with the drive tool: its command line, and drives on
// the demo city and on Monaco, straight along the route and with a detour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "engine/core/geometry/jTrig.h"
#include "platform/Text.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/drive/DriveTool.h"

namespace {

using Args = std::vector<std::string>;

constexpr double kMetresPerDegree = 111120.0;
// A prompt's distance and the along-track distance from the cursor to its junction agree this
// well.
constexpr double kPromptDistanceToleranceM = 15.0;

struct Point {
  double lat = 0.0, lon = 0.0;
};

// One JSON line of the drive.
struct Line {
  std::string text;
  std::string Type() const { return Text("type"); }
  std::string Text(const std::string& key) const {
    const size_t at = text.find("\"" + key + "\":\"");
    if (at == std::string::npos) return {};
    const size_t start = at + key.size() + 4;
    return text.substr(start, text.find('"', start) - start);
  }
  double Number(const std::string& key) const {
    const size_t at = text.find("\"" + key + "\":");
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + key.size() + 3, nullptr);
  }
  bool Has(const std::string& key) const { return text.find("\"" + key + "\":") != std::string::npos; }
  Point PointAt(const std::string& key) const {
    const size_t at = text.find("\"" + key + "\":[");
    Point p;
    if (at == std::string::npos) return p;
    const char* s = text.c_str() + at + key.size() + 4;
    char* end = nullptr;
    p.lat = std::strtod(s, &end);
    p.lon = std::strtod(end + 1, nullptr);
    return p;
  }
  // The words of a prompt, joined by spaces.
  std::string Words() const {
    const size_t at = text.find("\"words\":[");
    if (at == std::string::npos) return {};
    std::string words;
    for (size_t i = at + 9; i < text.size() && text[i] != ']'; ++i) {
      if (text[i] == '"') continue;
      words += text[i] == ',' ? ' ' : text[i];
    }
    return words;
  }
  // The route line's points.
  std::vector<Point> Points() const {
    std::vector<Point> points;
    const char* s = text.c_str() + text.find("\"points\":[") + 10;
    while (*s == '[') {
      char* end = nullptr;
      Point p;
      p.lat = std::strtod(s + 1, &end);
      p.lon = std::strtod(end + 1, &end);
      points.push_back(p);
      s = end + 1;  // past ']'
      if (*s == ',') ++s;
    }
    return points;
  }
};

struct Drive {
  int status = -1;
  std::string error;
  std::vector<Line> lines;

  std::vector<Line> OfType(const std::string& type) const {
    std::vector<Line> out;
    for (const Line& line : lines) {
      if (line.Type() == type) out.push_back(line);
    }
    return out;
  }
  // The kinds of the manoeuvres, in order.
  std::vector<std::string> Maneuvers() const {
    std::vector<std::string> kinds;
    for (const Line& line : OfType("maneuver")) kinds.push_back(line.Text("kind"));
    return kinds;
  }
  // The final prompt of each manoeuvre: its last prompt before the next manoeuvre.
  std::vector<std::string> FinalPrompts() const {
    std::vector<std::string> finals;
    std::string last;
    for (const Line& line : lines) {
      if (line.Type() == "maneuver" && !last.empty()) finals.push_back(std::exchange(last, {}));
      if (line.Type() == "prompt") last = line.Words();
    }
    if (!last.empty()) finals.push_back(last);
    return finals;
  }
};

Drive RunDrive(const Args& args) {
  Drive drive;
  std::string output;
  drive.status = drivetool::RunDrive(args, output, drive.error);
  std::istringstream in(output);
  for (std::string text; std::getline(in, text);) drive.lines.push_back({text});
  return drive;
}

double FlatMetres(const Point& a, const Point& b) {
  const double dLat = b.lat - a.lat;
  const double dLon = (b.lon - a.lon) * std::cos(a.lat * kRadiansPerDegree);
  return std::hypot(dLat, dLon) * kMetresPerDegree;
}

// How far along the line (from its first point) the point lies nearest to it, metres.
double AlongTrack(const std::vector<Point>& line, const Point& p) {
  double best = 1e18, bestAlong = 0.0, walked = 0.0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Point& a = line[i];
    const Point& b = line[i + 1];
    const double k = std::cos(a.lat * kRadiansPerDegree);
    const double ax = 0, ay = 0;
    const double bx = (b.lon - a.lon) * k, by = b.lat - a.lat;
    const double px = (p.lon - a.lon) * k, py = p.lat - a.lat;
    const double length2 = bx * bx + by * by;
    double t = length2 > 0 ? ((px - ax) * bx + (py - ay) * by) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double d = std::hypot(px - t * bx, py - t * by) * kMetresPerDegree;
    const double length = std::sqrt(length2) * kMetresPerDegree;
    if (d < best) {
      best = d;
      bestAlong = walked + t * length;
    }
    walked += length;
  }
  return bestAlong;
}

// Every prompt with a junction says the distance the car still has to drive to it along the
// route (from the cursor, 1.5 s ahead).
void ExpectPromptDistancesAlongTheRoute(const Drive& drive, const std::vector<Point>& route) {
  int checked = 0;
  for (const Line& prompt : drive.OfType("prompt")) {
    if (!prompt.Has("junction")) continue;
    const double along =
        AlongTrack(route, prompt.PointAt("junction")) - AlongTrack(route, prompt.PointAt("cursor"));
    EXPECT_NEAR(prompt.Number("distance_m"), along, kPromptDistanceToleranceM) << prompt.text;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

double RouteLengthM(const std::vector<Point>& route) {
  double metres = 0.0;
  for (size_t i = 0; i + 1 < route.size(); ++i) metres += FlatMetres(route[i], route[i + 1]);
  return metres;
}

// As near as guidance snaps a start onto a route: a car this close to the route's end is there.
constexpr double kArrivalRadiusM = 30.0;

// The arrival is told once, when the car (the fix that told it) has reached the end of the route
// it drove to: within the snapping distance of it, or past it. Every prompt before came while
// the car was farther away than that, the final "Finish" among them.
void ExpectArrivalToldAtTheFinish(const Drive& drive, const std::vector<Point>& route) {
  const std::vector<Line> arrivals = drive.OfType("arrival");
  ASSERT_EQ(arrivals.size(), 1u);
  ASSERT_TRUE(arrivals[0].Has("car")) << arrivals[0].text;
  const Point car = arrivals[0].PointAt("car");
  const double toEndM = FlatMetres(car, route.back());
  const double alongM = AlongTrack(route, car);
  const double lengthM = RouteLengthM(route);
  EXPECT_TRUE(toEndM <= kArrivalRadiusM || alongM >= lengthM - 1.0)
      << "told " << toEndM << " m from the finish, " << lengthM - alongM << " m along the route";
  for (const Line& prompt : drive.OfType("prompt")) {
    if (prompt.Words() != "Finish" || !prompt.Has("cursor")) continue;
    EXPECT_LT(prompt.Number("t"), arrivals[0].Number("t")) << prompt.text;
  }
}

// The panel's status along a detour: "<On Route>" until the car leaves the route, "<Off route>"
// with the blinking "?" from the fix that finds it off (the one that plans the new route), then
// "<On Route>" again once a fix finds the car on the new route; offAt is that fix.
void ExpectOffRouteToldUntilTheNewRouteIsFollowed(const Drive& drive, double& offAt) {
  const std::vector<Line> off = drive.OfType("off-route");
  const std::vector<Line> on = drive.OfType("on-route");
  ASSERT_EQ(off.size(), 1u);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(off[0].Text("status"), "<Off route>");
  EXPECT_EQ(on[0].Text("status"), "<On Route>");
  offAt = off[0].Number("t");
  EXPECT_GT(on[0].Number("t"), offAt);
  // The new route was planned at the fix that found the car off, not asked for.
  bool plannedThen = false;
  for (const Line& plan : drive.OfType("reroute")) {
    plannedThen = plannedThen || (plan.Number("t") == offAt && plan.Number("requested") == 0 &&
                                  plan.Number("found") == 1);
  }
  EXPECT_TRUE(plannedThen);
}

TEST(DriveTool, RejectsAWrongCommandLine) {
  const Args base = {"--folder", "f", "--map", "m", "--from", "55.75,37.62", "--to", "55.76,37.63"};
  struct Case {
    const char* label;
    Args args;
  } cases[] = {
      {"no finish", {"--folder", "f", "--map", "m", "--from", "1,2"}},
      {"a latitude beyond the pole", {"--folder", "f", "--map", "m", "--from", "91,2", "--to", "1,2"}},
      {"a point without a comma", {"--folder", "f", "--map", "m", "--from", "1", "--to", "1,2"}},
      {"junction 0", {"--folder", "f", "--map", "m", "--from", "1,2", "--to", "1,2", "--detour", "0"}},
      {"no speed", {"--folder", "f", "--map", "m", "--from", "1,2", "--to", "1,2", "--speed-kmh", "0"}},
      {"an unknown option", {"--folder", "f", "--map", "m", "--from", "1,2", "--to", "1,2", "-x"}},
      {"a missing value", {"--folder", "f", "--map", "m", "--from", "1,2", "--to"}},
  };
  for (const Case& c : cases) {
    const Drive drive = RunDrive(c.args);
    EXPECT_EQ(drive.status, 2) << c.label;
    EXPECT_NE(drive.error.find("usage: "), std::string::npos) << c.label;
  }
  drivetool::DriveOptions options;
  std::string error;
  Args withVia = base;
  withVia.insert(withVia.end(), {"--via", "55.755,37.625", "--via", "55.756,37.626", "--detour",
                                 "3", "--add-finish"});
  ASSERT_TRUE(drivetool::ParseDriveOptions(withVia, options, error)) << error;
  EXPECT_EQ(options.via.size(), 2u);
  EXPECT_EQ(options.detour, 3);
  EXPECT_TRUE(options.addFinishMark);
  EXPECT_EQ(RunDrive({"--help"}).status, 0);
}

class DemoCityDrive : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::WriteDemoCityMap(folder)); }
  Drive Run(Args extra) {
    Args args = {"--folder", platform::Utf16ToUtf8(folder.Path()), "--map", "democity", "--from",
                 "55.748,37.612", "--to", "55.752,37.628"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunDrive(args);
  }
  testsupport::TempFolder folder;
};

TEST_F(DemoCityDrive, NoMapOrNoRouteFails) {
  const Drive noMap = RunDrive({"--folder", platform::Utf16ToUtf8(folder.Path()), "--map",
                                "nowhere", "--from", "55.748,37.612", "--to", "55.752,37.628"});
  EXPECT_EQ(noMap.status, 1);
  EXPECT_NE(noMap.error.find("no map file"), std::string::npos);
  const Drive noRoute = RunDrive({"--folder", platform::Utf16ToUtf8(folder.Path()), "--map",
                                  "democity", "--from", "10,10", "--to", "55.752,37.628"});
  EXPECT_EQ(noRoute.status, 1);
  EXPECT_EQ(noRoute.error, "no route");
  // A further map that is not there is named, as the first one is.
  const Drive noFurther = Run({"--map", "elsewhere"});
  EXPECT_EQ(noFurther.status, 1);
  EXPECT_NE(noFurther.error.find("no map file"), std::string::npos);
  EXPECT_NE(noFurther.error.find("elsewhere.dcm"), std::string::npos);
}

// With every map of the folder in the map table and a single map there, nothing switches: the
// drive is the one-map drive.
TEST_F(DemoCityDrive, AllMapsOfAOneMapFolderSwitchNothing) {
  const Drive one = Run({});
  const Drive all = Run({"--all-maps", "--map", "democity"});
  ASSERT_EQ(all.status, 0) << all.error;
  ASSERT_EQ(all.lines.size(), one.lines.size());
  for (size_t i = 0; i < all.lines.size(); ++i) EXPECT_EQ(all.lines[i].text, one.lines[i].text);
  EXPECT_TRUE(all.OfType("map").empty());
}

TEST_F(DemoCityDrive, AnnouncesEveryTurnAtItsDistanceAndArrives) {
  const Drive drive = Run({});
  ASSERT_EQ(drive.status, 0) << drive.error;
  ASSERT_FALSE(drive.lines.empty());
  ASSERT_EQ(drive.lines[0].Type(), "route");
  const std::vector<Point> route = drive.lines[0].Points();
  // The demo city's roads from the south-west to the north-east: right into the ring road,
  // round it to the fourth exit (said once, with the roundabout), the fork kept right, right
  // again to the finish.
  EXPECT_EQ(drive.Maneuvers(),
            (std::vector<std::string>{"Right", "Circle", "KeepRight", "Right", "Finish"}));
  EXPECT_EQ(drive.FinalPrompts(), (std::vector<std::string>{"Right", "Circle 4 Exit", "KeepRight",
                                                             "Right", "Finish"}));
  ExpectPromptDistancesAlongTheRoute(drive, route);
  EXPECT_EQ(drive.OfType("off-route").size(), 0u);
  ExpectArrivalToldAtTheFinish(drive, route);
  EXPECT_FALSE(drive.OfType("arrival")[0].Has("mark"));
  // Nothing after the arrival says "Finish" again.
  EXPECT_EQ(drive.lines.back().Type(), "arrival");
}

TEST_F(DemoCityDrive, ADetourIsNoticedOnceReplannedOnceAndStillArrives) {
  // The first junction whose branch road leads back into the roads.
  const Drive drive = Run({"--detour", "1", "--add-finish"});
  ASSERT_EQ(drive.status, 0) << drive.error;
  double offAt = 0.0;
  ASSERT_NO_FATAL_FAILURE(ExpectOffRouteToldUntilTheNewRouteIsFollowed(drive, offAt));
  std::vector<Line> unasked;
  for (const Line& plan : drive.OfType("reroute")) {
    if (plan.Number("requested") == 0) unasked.push_back(plan);
  }
  ASSERT_EQ(unasked.size(), 1u);
  EXPECT_EQ(unasked[0].Number("found"), 1);
  EXPECT_EQ(unasked[0].Number("t"), drive.OfType("off-route")[0].Number("t"));
  // The new route's manoeuvres follow the re-route, then the finish.
  const std::vector<std::string> kinds = drive.Maneuvers();
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(drive.FinalPrompts().back(), "Finish");
  const std::vector<Line> arrival = drive.OfType("arrival");
  ASSERT_EQ(arrival.size(), 1u);
  EXPECT_EQ(arrival[0].Text("mark").substr(0, 8), "Finish\\n");
  // The mark is left with the final prompt; the driver is told at the finish all the same.
  ExpectArrivalToldAtTheFinish(drive, drive.lines[0].Points());
}

TEST_F(DemoCityDrive, AnIntermediatePointIsAnnouncedDroppedAndTheRestPlannedAgain) {
  const Drive drive = Run({"--via", "55.750,37.619"});
  ASSERT_EQ(drive.status, 0) << drive.error;
  EXPECT_EQ(drive.Maneuvers(), (std::vector<std::string>{"Right", "StopOver", "Circle",
                                                          "KeepRight", "Right", "Finish"}));
  // Reaching the point asks for the plan of the rest.
  int asked = 0;
  for (const Line& plan : drive.OfType("reroute")) asked += plan.Number("requested") == 1 ? 1 : 0;
  EXPECT_EQ(asked, 2);  // the first fix, and the intermediate point
  EXPECT_EQ(drive.OfType("off-route").size(), 0u);
  EXPECT_EQ(drive.OfType("arrival").size(), 1u);
}

// The manoeuvres after the last line of a type, in order.
std::vector<std::string> ManeuversAfter(const Drive& drive, const Line& mark) {
  std::vector<std::string> kinds;
  bool after = false;
  for (const Line& line : drive.lines) {
    if (after && line.Type() == "maneuver") kinds.push_back(line.Text("kind"));
    if (line.text == mark.text) after = true;
  }
  return kinds;
}

class MonacoDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::FileExists(platform::Utf8ToUtf16(std::string(ORTNAV_MONACO_MAP_FOLDER) +
                                                    "/monaco.dcm"))) {
      GTEST_SKIP() << "no Monaco map in " << ORTNAV_MONACO_MAP_FOLDER;
    }
  }
  static constexpr Point kFrom{43.7310, 7.4190};
  static constexpr Point kTo{43.7420, 7.4260};

  Drive Run(Args extra) {
    Args args = {"--folder", ORTNAV_MONACO_MAP_FOLDER, "--map", "monaco", "--from",
                 "43.7310,7.4190", "--to", "43.7420,7.4260"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunDrive(args);
  }
  // The words the route tool lists for the route from a point (heading in degrees, or none) to
  // the drive's finish.
  static std::vector<std::string> Listed(const Point& from, double headingDeg) {
    routetool::RouteOptions options;
    options.folder = ORTNAV_MONACO_MAP_FOLDER;
    options.map = "monaco";
    options.fromLatDeg = from.lat;
    options.fromLonDeg = from.lon;
    options.toLatDeg = kTo.lat;
    options.toLonDeg = kTo.lon;
    options.headingDeg = headingDeg;
    routetool::RouteResult result;
    std::string error;
    EXPECT_TRUE(routetool::FindRoute(options, result, error)) << error;
    std::vector<std::string> words;
    for (const routetool::RouteManeuver& m : result.maneuvers) words.push_back(m.word);
    return words;
  }
};

TEST_F(MonacoDrive, AnnouncesTheRoutesManoeuvresBeforeAndAfterADetour) {
  const Drive drive = Run({});
  ASSERT_EQ(drive.status, 0) << drive.error;
  const std::vector<Point> route = drive.lines[0].Points();
  EXPECT_GE(RouteLengthM(route), 1500.0);
  const std::vector<std::string> kinds = drive.Maneuvers();
  ASSERT_GE(kinds.size(), 5u);  // four turns and the finish
  EXPECT_EQ(kinds.back(), "Finish");
  // Every manoeuvre is announced, each with its own final prompt.
  const std::vector<std::string> finals = drive.FinalPrompts();
  ASSERT_EQ(finals.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_NE(finals[i].find(kinds[i]), std::string::npos) << i << ": " << finals[i];
  }
  ExpectPromptDistancesAlongTheRoute(drive, route);
  ExpectArrivalToldAtTheFinish(drive, route);
  EXPECT_EQ(drive.OfType("off-route").size(), 0u);
  // What guidance announced is what the route tool lists for the same route.
  EXPECT_EQ(kinds, Listed(kFrom, -7200.0));

  // The route's second junction whose branch leads back (the branch of the one before it
  // leads nowhere, and counts no more).
  const Drive detour = Run({"--detour", "2"});
  ASSERT_EQ(detour.status, 0) << detour.error;
  EXPECT_EQ(detour.FinalPrompts().back(), "Finish");
  ExpectArrivalToldAtTheFinish(detour, route);
  // The first manoeuvre is announced before the detour; the new route comes back onto the old
  // one, so it ends with the manoeuvres the old one had after its first.
  const std::vector<std::string> detourKinds = detour.Maneuvers();
  ASSERT_GT(detourKinds.size(), kinds.size());
  EXPECT_EQ(detourKinds[0], kinds[0]);
  EXPECT_TRUE(std::equal(kinds.begin() + 1, kinds.end(),
                         detourKinds.end() - static_cast<std::ptrdiff_t>(kinds.size() - 1)));
  double offAt = 0.0;
  ExpectOffRouteToldUntilTheNewRouteIsFollowed(detour, offAt);
  int replans = 0;
  for (const Line& plan : detour.OfType("reroute")) {
    if (plan.Number("t") < offAt) continue;
    ++replans;
    // After the re-route, the new route's manoeuvres as the route tool lists them from where
    // guidance planned it, with the car's heading there.
    EXPECT_EQ(ManeuversAfter(detour, plan), Listed(plan.PointAt("start"), plan.Number("heading")))
        << plan.text;
  }
  EXPECT_EQ(replans, 1);
}

// A detour asked beyond the route's branches that lead back says which there are.
TEST_F(MonacoDrive, ADetourBeyondTheBranchesSaysWhichThereAre) {
  const Drive beyond = Run({"--detour", "99"});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_NE(beyond.error.find("junctions with a branch road that leads back"), std::string::npos)
      << beyond.error;
}

}  // namespace
