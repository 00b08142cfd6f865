// The demo city's streets and houses as the engine's address lookup reads them: a house on an
// "улица" is named by the street's name alone, one on a "проспект" by the name and the kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/draw/jAddress.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/city/CityModel.h"
#include "tools/mapgen/city/DemoCity.h"

namespace {

using mapgen::City;
using mapgen::House;
using mapgen::LocalPoint;

constexpr mapgen::CityOptions kDemo{10, 1};
constexpr double kRadiusUnits = 1000.0;  // 100 m

double DistanceToStreet(const City& city, int street, LocalPoint p) {
  double best = std::numeric_limits<double>::infinity();
  for (int r : city.streets[street].roads) {
    const mapgen::Polyline& line = city.network.Roads()[r].points;
    for (size_t i = 1; i < line.size(); ++i) {
      best = std::min(best, mapgen::PointSegmentDistance(p, line[i - 1], line[i]));
    }
  }
  return best;
}

// The house of a street of the kind that lies clearest of every other street, so that its own
// street is plainly the nearest road; null when the city has none.
const House* ClearHouseOfKind(const City& city, std::u16string_view kind) {
  const House* best = nullptr;
  double bestMargin = 0.0;
  for (const House& house : city.houses) {
    if (city.streets[house.street].kind != kind) continue;
    const double own = DistanceToStreet(city, house.street, house.at);
    double other = std::numeric_limits<double>::infinity();
    for (size_t s = 0; s < city.streets.size(); ++s) {
      if (static_cast<int>(s) != house.street) {
        other = std::min(other, DistanceToStreet(city, static_cast<int>(s), house.at));
      }
    }
    if (other - own > bestMargin) {
      bestMargin = other - own;
      best = &house;
    }
  }
  return bestMargin > 10.0 ? best : nullptr;
}

TEST(DemoCityAddress, AHouseOnAStreetAndOnAnAvenueGivesItsAddress) {
  testsupport::FakeClock clock;
  testsupport::ScopedProgramFolder folder;
  testsupport::MapFixtureHost host;
  std::string error;
  ASSERT_TRUE(mapgen::WriteDemoCity(kDemo, folder.File(u"democity.dcm"), nullptr, &error))
      << error;
  const jUpdatableChart* chart = testsupport::OpenRoadMap(host, folder.File(u"democity.dcm"));
  ASSERT_NE(chart, nullptr);
  host.context.MapTable().current = 0;

  const City city = mapgen::GenerateCity(kDemo);
  const mapgen::CityFrame frame;
  struct Case {
    std::u16string_view kind;
    std::u16string suffix;  // what the street's name is followed by
  };
  for (const Case& c :
       {Case{jStreetKind::kStreet, u""}, Case{jStreetKind::kAvenue, u" проспект"}}) {
    const House* house = ClearHouseOfKind(city, c.kind);
    ASSERT_NE(house, nullptr) << "no clear house on a street of its kind";
    const std::u16string street = city.streets[house->street].name + c.suffix;
    const mapgen::GeoPoint at = frame.ToGeo(house->at);

    double distance = kRadiusUnits;
    int32_t feature = -1;
    std::u16string foundStreet;
    std::u16string foundHouse;
    jGeoPoint position;
    EXPECT_EQ(DescribeAddress(at.latitude, at.longitude, chart, distance, feature, foundStreet,
                              foundHouse, &position),
              1);
    EXPECT_EQ(foundStreet, street);
    EXPECT_EQ(foundHouse, house->number);
    EXPECT_LT(distance, 10.0);  // a metre: the positions are stored as floats

    std::u16string label;
    EXPECT_EQ(MakePointLabel(at.latitude, at.longitude, chart, label), 1);
    EXPECT_EQ(label, street + u" " + house->number);
  }
}

}  // namespace
