// Route choice on an imported town (data/flare-town.osm): a roundabout whose northern road meets
// it by two one-way flares is driven round once, never left and entered again over the flares;
// a private road and a road with no access are reached when the finish or the start lies on
// them and never driven through, whether routes are the fastest or the shortest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/route/RouteTool.h"

namespace osm_route_choice_test {

const std::string kTown = std::string(OSM_TEST_DATA_DIR) + "/flare-town.osm";

// Points of the town, degrees.
struct Place {
  const char* name;
  double lat;
  double lon;
};
constexpr Place kEast{"Rue Est", 43.7300, 7.4275};
constexpr Place kWest{"Rue Ouest", 43.7300, 7.4225};
constexpr Place kSouth{"Rue Sud", 43.7280, 7.4250};
constexpr Place kNorth{"Rue Nord", 43.7310, 7.4250};
constexpr Place kOnPrivate{"Chemin Prive", 43.7293, 7.4260};
constexpr Place kOnClosed{"Allee Close", 43.7293, 7.4240};

const char* const kClosedRoads[] = {"Chemin Prive", "Allee Close"};

// The prompts of a route as guidance says them: "Circle 2 Rue Ouest", "Left Chemin Prive".
std::vector<std::string> Prompts(const routetool::RouteResult& result) {
  std::vector<std::string> prompts;
  for (const routetool::RouteManeuver& m : result.maneuvers) {
    std::string prompt = m.word;
    if (m.exits > 0) prompt += " " + std::to_string(m.exits);
    if (!m.then.empty()) prompt += " then " + m.then;
    if (!m.street.empty()) prompt += " " + m.street;
    prompts.push_back(prompt);
  }
  return prompts;
}

std::string Joined(const std::vector<std::string>& prompts) {
  std::string text;
  for (const std::string& p : prompts) text += (text.empty() ? "" : ", ") + p;
  return text;
}

class FlareTown : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    osmimport::OsmImportOptions options;
    options.input = kTown;
    options.router = true;
    std::string error;
    ASSERT_TRUE(osmimport::ImportOsm(options, m_folder.File(u"town.dcm"), nullptr, &error))
        << error;
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  routetool::RouteResult Route(const Place& from, const Place& to, bool distance) {
    routetool::RouteOptions options;
    options.folder = m_folder.NativePath();
    options.map = "town";
    options.fromLatDeg = from.lat;
    options.fromLonDeg = from.lon;
    options.toLatDeg = to.lat;
    options.toLonDeg = to.lon;
    options.distance = distance;
    routetool::RouteResult result;
    std::string error;
    EXPECT_TRUE(routetool::FindRoute(options, result, error)) << error;
    return result;
  }

  testsupport::ScopedProgramFolder m_folder;
};

TEST_F(FlareTown, TheRoundaboutIsDrivenRoundOnceNotLeftAndEnteredAgainOverTheFlares) {
  struct Case {
    Place from;
    Place to;
    std::vector<std::string> prompts;
    double maxM;  // round the roundabout; over the flares a route is some 65 m longer
  };
  // Anticlockwise from the east the exits are the northern flare, the west, the south.
  const Case cases[] = {
      {kEast, kWest, {"Circle 2", "Finish"}, 430},
      {kEast, kSouth, {"Circle 3", "Finish"}, 480},
      {kWest, kEast, {"Circle 2", "Finish"}, 430},
      {kNorth, kWest, {"Circle 1 Rue Ouest", "Finish"}, 300},
  };
  for (bool distance : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(distance ? "shortest" : "fastest") + " from " + c.from.name +
                   " to " + c.to.name);
      const routetool::RouteResult result = Route(c.from, c.to, distance);
      EXPECT_EQ(Joined(Prompts(result)), Joined(c.prompts));
      EXPECT_LE(result.lengthM, c.maxM);
    }
  }
}

TEST_F(FlareTown, ClosedRoadsAreReachedButNeverDrivenThrough) {
  struct Case {
    const char* label;
    Place from;
    Place to;
    double minM, maxM;
    const char* closedRoad;  // the closed road the route must use, null for none
  };
  const Case cases[] = {
      // Each closed road is a short cut of some 210 m where round the roundabout is over 400 m.
      {"past the private road", kEast, kSouth, 450, 500, nullptr},
      {"past the road with no access", kWest, kSouth, 400, 430, nullptr},
      // A finish on a closed road is reached over it, a start on one leaves by it.
      {"to the private road", kEast, kOnPrivate, 140, 170, "Chemin Prive"},
      {"to the road with no access", kWest, kOnClosed, 140, 170, "Allee Close"},
      {"from the private road", kOnPrivate, kSouth, 165, 200, nullptr},
  };
  for (bool distance : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(distance ? "shortest, " : "fastest, ") + c.label);
      const routetool::RouteResult result = Route(c.from, c.to, distance);
      EXPECT_GE(result.lengthM, c.minM);
      EXPECT_LE(result.lengthM, c.maxM);
      const std::vector<std::string> prompts = Prompts(result);
      for (const char* closed : kClosedRoads) {
        const bool turnedInto =
            Joined(prompts).find(std::string(" ") + closed) != std::string::npos;
        EXPECT_EQ(turnedInto, c.closedRoad != nullptr && std::string(c.closedRoad) == closed)
            << closed << " in " << Joined(prompts);
      }
    }
  }
}

}  // namespace osm_route_choice_test
