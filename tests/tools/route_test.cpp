// The route tool: its command line, and routes over the demo city's road graph in both modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/draw/route/jRouteLineFile.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/route/RouteTool.h"

namespace {

TEST(RouteOptions, CommandLine) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    bool ok;
  };
  const std::vector<std::string> base = {"--folder", "f", "--map", "m", "--from", "55.75,37.62",
                                         "--to", "55.76,37.63"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const Case cases[] = {
      {"defaults", base, true},
      {"distance mode", with({"--mode", "distance"}), true},
      {"unknown mode", with({"--mode", "fast"}), false},
      {"no finish", {"--folder", "f", "--map", "m", "--from", "1,2"}, false},
      {"point without comma", with({"--to", "55.76"}), false},
      {"point not a number", with({"--to", "55.76,east"}), false},
      {"latitude at the pole", with({"--from", "90,0"}), false},
      {"value missing", with({"--mode"}), false},
      {"unknown option", with({"--avoid", "1,2"}), false},
      {"intermediate points", with({"--via", "55.755,37.625", "--via", "55.757,37.627"}), true},
      {"bad intermediate point", with({"--via", "55.755"}), false},
      {"heading", with({"--heading", "270"}), true},
      {"heading not a number", with({"--heading", "west"}), false},
      {"two maps", with({"--map", "larger"}), true},
      {"route file", {"--folder", "f", "--map", "m", "--way", "home.way"}, true},
      {"route file, other name", {"--folder", "f", "--map", "m", "--route-file", "a.way"}, true},
      {"route file and ends", with({"--way", "home.way"}), false},
      {"usage, a flag without a value", with({"--usage"}), true},
      {"usage first", {"--usage", "--folder", "f", "--map", "m", "--way", "w"}, true},
  };
  for (const Case& c : cases) {
    routetool::RouteOptions options;
    std::string error;
    EXPECT_EQ(routetool::ParseRouteOptions(c.args, options, error), c.ok) << c.label << ": " << error;
  }
  routetool::RouteOptions options;
  std::string error;
  ASSERT_TRUE(routetool::ParseRouteOptions(
      {"--folder", "f", "--map", "m", "--map", "big", "--map", "bigger", "--way", "w"}, options,
      error));
  EXPECT_EQ(options.map, "m");
  EXPECT_EQ(options.otherMaps, (std::vector<std::string>{"big", "bigger"}));
  EXPECT_FALSE(options.usage);
  routetool::RouteOptions usage;
  ASSERT_TRUE(routetool::ParseRouteOptions(with({"--usage"}), usage, error));
  EXPECT_TRUE(usage.usage);
  EXPECT_EQ(usage.toLatDeg, 55.76);
  std::string json;
  EXPECT_EQ(routetool::RunRoute({"--folder", "f"}, json), 2);
  EXPECT_EQ(routetool::RunRoute({"--folder", "f", "-h"}, json), 0);
  EXPECT_TRUE(json.empty());
}

class RouteInCity : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoCityMap(m_folder));
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  routetool::RouteOptions Options(bool distance) const {
    routetool::RouteOptions options = testsupport::DemoCityRoute(m_folder);
    options.distance = distance;
    return options;
  }

  testsupport::ScopedProgramFolder m_folder;
};

TEST_F(RouteInCity, FindsARouteInBothModes) {
  for (const bool distance : {false, true}) {
    SCOPED_TRACE(distance ? "distance" : "time");
    routetool::RouteResult result;
    std::string error;
    ASSERT_TRUE(routetool::FindRoute(Options(distance), result, error)) << error;
    EXPECT_GT(result.cost, 0u);
    ASSERT_GE(result.path.size(), 2u);
    EXPECT_NE(std::abs(result.path.front()), std::abs(result.path.back()))
        << "start and finish should lie on different roads";
    for (const int32_t entry : result.path) {
      const uint32_t road = static_cast<uint32_t>(std::abs(entry));
      EXPECT_GT(road, 0u);
      EXPECT_LT(road, result.roadCount);
    }
    EXPECT_GT(result.settled, 0u);
    // Straight-line distance is some 600 m; the streets cannot be shorter.
    EXPECT_GT(result.lengthM, 500.0);
    EXPECT_LT(result.lengthM, 5000.0);
    const std::string json = routetool::RouteJson(result);
    EXPECT_EQ(json.find("{\"cost\":"), 0u) << json;
    EXPECT_NE(json.find("\"path\":[" + std::to_string(result.path[0])), std::string::npos) << json;
  }
}

TEST_F(RouteInCity, ShortestIsNoLongerThanFastest) {
  routetool::RouteResult fastest;
  routetool::RouteResult shortest;
  std::string error;
  ASSERT_TRUE(routetool::FindRoute(Options(false), fastest, error)) << error;
  ASSERT_TRUE(routetool::FindRoute(Options(true), shortest, error)) << error;
  EXPECT_LE(shortest.lengthM, fastest.lengthM + 0.5);
}

// Two points on the demo city's one-way road 121, which runs east: eastwards along it, westwards
// round the block, never against its way.
TEST_F(RouteInCity, OneWayRoadIsDrivenOnlyItsWay) {
  routetool::RouteOptions options = Options(false);
  options.fromLatDeg = options.toLatDeg = 55.7444;
  options.fromLonDeg = 37.6085;
  options.toLonDeg = 37.6091;
  routetool::RouteResult result;
  std::string error;
  ASSERT_TRUE(routetool::FindRoute(options, result, error)) << error;
  EXPECT_EQ(result.path, (std::vector<int32_t>{-121, 121}));
  EXPECT_LT(result.lengthM, 60.0);

  std::swap(options.fromLonDeg, options.toLonDeg);
  ASSERT_TRUE(routetool::FindRoute(options, result, error)) << error;
  ASSERT_GT(result.path.size(), 2u);
  EXPECT_EQ(result.path.front(), -121);
  EXPECT_EQ(result.path.back(), -121);
  EXPECT_GT(result.lengthM, 100.0);
}

// No turn manoeuvre within this many metres after a roundabout's "Circle": the ring's exit
// lies there, and its exit number said it already.
constexpr int32_t kRoundaboutExitM = 60;

// Every roundabout of the route is one manoeuvre: the count of "Circle"s with an exit number,
// and a failure naming any turn listed just after one.
::testing::AssertionResult RoundaboutsAreOneManoeuvre(const routetool::RouteResult& result,
                                                      int* circles) {
  *circles = 0;
  const std::vector<routetool::RouteManeuver>& list = result.maneuvers;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].word != "Circle") continue;
    if (list[i].exits > 0) ++*circles;
    if (i + 1 >= list.size()) continue;
    const routetool::RouteManeuver& next = list[i + 1];
    const bool turn = next.word == "Left" || next.word == "Right" || next.word == "KeepLeft" ||
                      next.word == "KeepRight" || next.word == "Uturn" || next.word == "Exit";
    if (turn && next.fromStartM - list[i].fromStartM < kRoundaboutExitM) {
      return ::testing::AssertionFailure()
             << next.word << " " << next.fromStartM - list[i].fromStartM
             << " m after the Circle at " << list[i].fromStartM << " m";
    }
  }
  return ::testing::AssertionSuccess();
}

// The demo city's roundabout, left by its second exit: on to a street beyond it, and with the
// finish just past the exit, where the exit number was once lost.
TEST_F(RouteInCity, ARoundaboutIsOneManoeuvreWithItsExitNumber) {
  struct Case {
    const char* label;
    double toLat, toLon;
  } cases[] = {
      {"on beyond the roundabout", 55.7535, 37.62},
      {"the finish just past its exit", 55.7508, 37.62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    routetool::RouteOptions options = Options(false);
    options.fromLatDeg = 55.75;
    options.fromLonDeg = 37.6212;
    options.toLatDeg = c.toLat;
    options.toLonDeg = c.toLon;
    routetool::RouteResult result;
    std::string error;
    ASSERT_TRUE(routetool::FindRoute(options, result, error)) << error;
    const std::string json = routetool::RouteJson(result);
    int circles = 0;
    EXPECT_TRUE(RoundaboutsAreOneManoeuvre(result, &circles)) << json;
    EXPECT_EQ(circles, 1) << json;
  }
}

TEST_F(RouteInCity, FailuresExitWithAnError) {
  const std::string folder = m_folder.NativePath();
  struct Case {
    const char* label;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"start far outside the map",
       {"--folder", folder, "--map", "democity", "--from", "10,10", "--to", "55.75,37.62"}},
      {"no such map", {"--folder", folder, "--map", "absent", "--from", "1,1", "--to", "2,2"}},
  };
  for (const Case& c : cases) {
    std::string json;
    EXPECT_EQ(routetool::RunRoute(c.args, json), 1) << c.label;
    EXPECT_TRUE(json.empty()) << c.label;
  }
  // A finish beyond the map and every larger one: the route goes towards it on the map alone.
  std::string json;
  EXPECT_EQ(routetool::RunRoute({"--folder", folder, "--map", "democity", "--from",
                                 "55.75,37.62", "--to", "-40,170"},
                                json),
            0);
  EXPECT_NE(json.find("\"end_kind\":1,"), std::string::npos) << json;
}

}  // namespace

namespace {

// Monaco as the build imports it into the program folder, copied into a folder of the test's
// own (routing may write caches beside the map).
class RouteInMonaco : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    std::string bytes;
    if (!platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR "/monaco.dcm"),
                                 bytes)) {
      GTEST_SKIP() << "no monaco.dcm in the build's program folder";
    }
    ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"monaco.dcm"), bytes));
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  routetool::RouteOptions Options() const {
    routetool::RouteOptions options;
    options.folder = m_folder.NativePath();
    options.map = "monaco";
    // From the Casino's square by Avenue de Monte-Carlo to Fontvieille.
    options.fromLatDeg = 43.7396;
    options.fromLonDeg = 7.4270;
    options.toLatDeg = 43.7310;
    options.toLonDeg = 7.4197;
    return options;
  }

  static bool Lists(const routetool::RouteResult& result, const std::string& street) {
    return std::any_of(result.maneuvers.begin(), result.maneuvers.end(),
                       [&](const routetool::RouteManeuver& m) { return m.street == street; });
  }

  testsupport::ScopedProgramFolder m_folder;
};

TEST_F(RouteInMonaco, ListsTheManeuversWithTheirStreets) {
  routetool::RouteResult result;
  std::string error;
  ASSERT_TRUE(routetool::FindRoute(Options(), result, error)) << error;
  const std::string json = routetool::RouteJson(result);
  ASSERT_GE(result.maneuvers.size(), 4u) << json;
  EXPECT_EQ(result.endKind, 1);
  // Whole metres along the route: what remains from the start is the route's length.
  EXPECT_NEAR(result.remainingM, result.lengthM, 2.0) << json;
  EXPECT_GT(result.remainingS, result.remainingM / 25) << json;
  const std::vector<std::string> words = {"Left",  "Right",  "KeepLeft", "KeepRight",
                                          "Uturn", "Circle", "Exit"};
  int32_t previous = 0;
  for (size_t i = 0; i + 1 < result.maneuvers.size(); ++i) {
    const routetool::RouteManeuver& m = result.maneuvers[i];
    SCOPED_TRACE(std::to_string(i) + " " + m.word);
    EXPECT_NE(std::find(words.begin(), words.end(), m.word), words.end());
    EXPECT_GE(m.fromStartM, previous);
    EXPECT_LE(std::abs(m.angleDeg), 180);
    if (m.word == "Left" || m.word == "KeepLeft") {
      EXPECT_LT(m.angleDeg, 0);
    }
    if (m.word == "Right" || m.word == "KeepRight") {
      EXPECT_GT(m.angleDeg, 0);
    }
    previous = m.fromStartM;
  }
  EXPECT_EQ(result.maneuvers.back().word, "Finish");
  EXPECT_EQ(result.maneuvers.back().fromStartM, result.remainingM);
  // Out of the square onto Avenue de Monte-Carlo, down to the port's roundabouts, along
  // Avenue Albert II to Fontvieille.
  EXPECT_EQ(result.maneuvers.front().street, "Avenue de Monte-Carlo") << json;
  EXPECT_TRUE(Lists(result, "Avenue Albert II")) << json;
  const bool roundabout =
      std::any_of(result.maneuvers.begin(), result.maneuvers.end(),
                  [](const routetool::RouteManeuver& m) { return m.word == "Circle" && m.exits > 0; });
  EXPECT_TRUE(roundabout) << json;
  EXPECT_NE(json.find("\"maneuvers\":[{\"word\":\"Left\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"remaining_m\":"), std::string::npos);
  EXPECT_NE(json.find("\"remaining_s\":"), std::string::npos);
}

// Through an intermediate point, given on the command line or in a route file: two legs, a
// stop-over between them, the metres counted on from the start.
TEST_F(RouteInMonaco, PlansTheLegsThroughIntermediatePoints) {
  // Shortest routes: no detour through a point is shorter than the direct way.
  routetool::RouteOptions options = Options();
  options.distance = true;
  routetool::RouteResult direct;
  std::string error;
  ASSERT_TRUE(routetool::FindRoute(options, direct, error)) << error;
  // Larvotto, north-east of the start: away from Fontvieille.
  options.viaDeg.push_back({43.7445, 7.4330});
  routetool::RouteResult through;
  ASSERT_TRUE(routetool::FindRoute(options, through, error)) << error;
  const std::string json = routetool::RouteJson(through);
  EXPECT_GT(through.lengthM, direct.lengthM) << json;
  const auto stop = std::find_if(through.maneuvers.begin(), through.maneuvers.end(),
                                 [](const routetool::RouteManeuver& m) { return m.word == "StopOver"; });
  ASSERT_NE(stop, through.maneuvers.end()) << json;
  EXPECT_GT(stop->fromStartM, 0);
  EXPECT_LT(stop->fromStartM, through.remainingM);
  EXPECT_EQ(through.maneuvers.back().word, "Finish");
  EXPECT_EQ(through.maneuvers.back().fromStartM, through.remainingM);

  // The same points in a route file.
  const jGeoPoint points[] = {
      {options.fromLatDeg * M_PI / 180, options.fromLonDeg * M_PI / 180},
      {options.viaDeg[0].latitude * M_PI / 180, options.viaDeg[0].longitude * M_PI / 180},
      {options.toLatDeg * M_PI / 180, options.toLonDeg * M_PI / 180}};
  const std::u16string way = m_folder.File(u"port.way");
  ASSERT_TRUE(platform::WriteFileAtomically(way, FormatRouteFile(points, 3)));
  routetool::RouteOptions fromFile;
  fromFile.folder = options.folder;
  fromFile.map = options.map;
  fromFile.wayFile = platform::Utf16ToUtf8(way);
  fromFile.distance = true;
  routetool::RouteResult read;
  ASSERT_TRUE(routetool::FindRoute(fromFile, read, error)) << error;
  EXPECT_EQ(read.path, through.path);
  EXPECT_EQ(read.maneuvers.size(), through.maneuvers.size());

  // A file that is no route: refused with a reason.
  ASSERT_TRUE(platform::WriteFileAtomically(way, std::string("2|1\n43.7 7.4\n")));
  EXPECT_FALSE(routetool::FindRoute(fromFile, read, error));
  EXPECT_NE(error.find("not a route file"), std::string::npos) << error;
}

// Monaco's roundabouts, on the way down to the port and Fontvieille and between points of the
// largest road network that once found no route (a start on a junction, a finish on a road cut
// off from the rest).
TEST_F(RouteInMonaco, RoundaboutsAreOneManoeuvreAndJunctionPairsRoute) {
  struct Case {
    const char* label;
    double fromLat, fromLon, toLat, toLon;
    double minM, maxM;
  } cases[] = {
      {"the Casino to Fontvieille", 43.7396, 7.4270, 43.7310, 7.4197, 1000, 4000},
      {"Moneghetti to the Rock", 43.73336670, 7.41377780, 43.73197670, 7.41681290, 1500, 3000},
      // The finish lies on a parking aisle reached only through a road closed to cars: it goes
      // on the street beside it, which is reached round by France.
      {"the north to Fontvieille", 43.74602000, 7.41269730, 43.73191510, 7.40232180, 9000, 14000},
  };
  int circles = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    routetool::RouteOptions options = Options();
    options.fromLatDeg = c.fromLat;
    options.fromLonDeg = c.fromLon;
    options.toLatDeg = c.toLat;
    options.toLonDeg = c.toLon;
    routetool::RouteResult result;
    std::string error;
    ASSERT_TRUE(routetool::FindRoute(options, result, error)) << error;
    const std::string json = routetool::RouteJson(result);
    EXPECT_GT(result.lengthM, c.minM) << json;
    EXPECT_LT(result.lengthM, c.maxM) << json;
    int found = 0;
    EXPECT_TRUE(RoundaboutsAreOneManoeuvre(result, &found)) << json;
    circles += found;
  }
  EXPECT_GE(circles, 2);
}

TEST_F(RouteInMonaco, FailuresSayWhy) {
  struct Case {
    const char* label;
    double fromLat, fromLon;
    std::vector<jGeoPoint> via;
    const char* reason;
  };
  const Case cases[] = {
      {"start far outside the map", 10.0, 10.0, {}, "the start lies outside the map"},
      // The first leg heads for the point on the map alone; the second cannot start there.
      {"intermediate point outside the map", 43.7396, 7.4270, {{44.5, 7.4}},
       "intermediate point 1 lies outside the map"},
  };
  for (const Case& c : cases) {
    routetool::RouteOptions options = Options();
    options.fromLatDeg = c.fromLat;
    options.fromLonDeg = c.fromLon;
    options.viaDeg = c.via;
    routetool::RouteResult result;
    std::string error;
    EXPECT_FALSE(routetool::FindRoute(options, result, error)) << c.label;
    EXPECT_EQ(error, c.reason) << c.label;
  }
}

}  // namespace

namespace {

// A finish beyond the first map, on a larger one named after it: the route runs to the first
// map's edge, and what lies beyond counts in the remaining distance and time.
TEST(RouteAcrossMaps, ReachesTheEdgeAndCountsThePartBeyond) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  // Cells of 100 m: A-B and B-C 800 m each; the small map has only A-B and ends 600 m east of A.
  testsupport::RoadMapBuilder big("A-------B-------C");
  big.Road("AB", testsupport::RoadSpec().Name(u"Long Road"));
  big.Road("BC", testsupport::RoadSpec().Name(u"Long Road"));
  testsupport::RoadMapBuilder small("A-------B");
  small.Road("AB", testsupport::RoadSpec().Name(u"Long Road"));
  jUpdatableChart probe;
  ASSERT_TRUE(testsupport::LoadChartBytes(probe, small.Chart()));
  const jPoint a = small.At('A');
  auto degrees = [&](int32_t eastUnits) {
    jGeoPoint g;
    probe.Projection()->Inverse(jPointD{double(a.x + eastUnits), double(a.y)}, g.latitude,
                                g.longitude);
    return jGeoPoint{g.latitude * 180.0 / M_PI, g.longitude * 180.0 / M_PI};
  };
  testsupport::RoadMapFile smallFile;
  smallFile.east = degrees(6000).longitude;
  testsupport::RoadMapFile bigFile;
  bigFile.scale = 50000;
  ASSERT_TRUE(smallFile.Write(folder.File(u"small.dcm"), small.Chart()));
  ASSERT_TRUE(bigFile.Write(folder.File(u"big.dcm"), big.Chart()));

  routetool::RouteOptions options;
  options.folder = folder.NativePath();
  options.map = "small";
  options.otherMaps = {"big"};
  options.fromLatDeg = degrees(1000).latitude;
  options.fromLonDeg = degrees(1000).longitude;
  options.toLatDeg = degrees(12000).latitude;
  options.toLonDeg = degrees(12000).longitude;
  routetool::RouteResult result;
  std::string error;
  ASSERT_TRUE(routetool::FindRoute(options, result, error)) << error;
  const std::string json = routetool::RouteJson(result);
  EXPECT_EQ(result.endKind, 11) << json;
  EXPECT_NEAR(result.lengthM, 500, 3) << json;       // on the small map
  EXPECT_NEAR(result.remainingM, 1100, 3) << json;   // and 600 m beyond its edge
  ASSERT_FALSE(result.maneuvers.empty());
  EXPECT_EQ(result.maneuvers.back().kind, 11);
  EXPECT_EQ(result.maneuvers.back().word, "");
  EXPECT_NE(json.find("\"end_kind\":11"), std::string::npos);

  // Without the larger map the route heads for the finish on the small map alone.
  options.otherMaps.clear();
  ASSERT_TRUE(routetool::FindRoute(options, result, error)) << error;
  EXPECT_EQ(result.endKind, 1);
  platform::SetDebugOutputSink({});
}

}  // namespace
