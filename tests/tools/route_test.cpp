// The route tool: its command line, and routes over the demo city's road graph in both modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/map/jUpdatableChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/jRouteSearch.h"
#include "platform/DebugOutput.h"
#include "tests/support/DemoCityFolder.h"
#include "tests/support/RoadMapBuilder.h"
#include "tests/support/TempFolder.h"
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
  std::string json;
  EXPECT_EQ(routetool::RunRoute({"--folder", "f"}, json), 2);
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
