#include "engine/core/geometry/jCoverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/geometry/jProjection.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr int32_t kEmptyMin = std::numeric_limits<int32_t>::max();
constexpr int32_t kEmptyMax = std::numeric_limits<int32_t>::min();

// A map-table entry as the context lays it out: the coverage record first, more after it. The
// ring lives in a vector here, so the record does not own it (never FreeRing these).
struct TestMap : jCoverage {
  std::vector<jPoint> ring;
  int32_t otherField = 0;
};

// A closed rectangle ring in tenths of an arc-second, latitude first.
TestMap MakeRectangleMap(int32_t preference, int32_t lat0, int32_t lon0, int32_t lat1,
                         int32_t lon1) {
  TestMap map;
  map.ring = {{lat0, lon0}, {lat1, lon0}, {lat1, lon1}, {lat0, lon1}, {lat0, lon0}};
  map.preference = preference;
  map.pointCount = static_cast<int32_t>(map.ring.size());
  map.points = map.ring.data();
  map.minLat = lat0;
  map.minLon = lon0;
  map.maxLat = lat1;
  map.maxLon = lon1;
  return map;
}

double Radians(int32_t tenths) { return tenths * kRadiansPerTenth; }

// Chart units are tenths of an arc-second already, x east and y north, so a chart point (x, y)
// becomes the coverage point (y, x).
class TenthsProjection : public jProjection {
 public:
  bool Forward(double latitude, double longitude, jPointD& pixel) const override {
    pixel = {longitude * kTenthsPerRadian, latitude * kTenthsPerRadian};
    return true;
  }
  bool Inverse(const jPointD& pixel, double& latitude, double& longitude) const override {
    latitude = pixel.y * kRadiansPerTenth;
    longitude = pixel.x * kRadiansPerTenth;
    return true;
  }
  bool ToDatum(double latitude, double longitude, const jProjection&, double& targetLatitude,
               double& targetLongitude) const override {
    targetLatitude = latitude;
    targetLongitude = longitude;
    return true;
  }
};

TEST(RadiansToTenths, RoundsToNearest) {
  EXPECT_EQ(RadiansToTenths(3.141592653589793 / 2), 3240000);
  EXPECT_EQ(RadiansToTenths(-3.141592653589793), -6480000);
  EXPECT_EQ(RadiansToTenths(Radians(123457)), 123457);
  EXPECT_EQ(RadiansToTenths(Radians(-98765)), -98765);
  EXPECT_EQ(RadiansToTenths(1e30), std::numeric_limits<int32_t>::max());
}

TEST(CoverageContains, BoxFirstThenStrictlyInsideTheRing) {
  // An L-shaped coverage: its box holds the notch, which the ring does not.
  TestMap map;
  map.ring = {{0, 0}, {600, 0}, {600, 200}, {200, 200}, {200, 600}, {0, 600}, {0, 0}};
  map.pointCount = 7;
  map.points = map.ring.data();
  map.minLat = 0;
  map.minLon = 0;
  map.maxLat = 600;
  map.maxLon = 600;
  struct Case {
    const char* label;
    jPoint p;
    bool expected;
  } cases[] = {
      {"interior", {100, 100}, true},
      {"in the box, in the notch", {400, 400}, false},
      {"outside the box", {700, 100}, false},
      {"on an edge", {300, 0}, false},
      {"on an inner edge", {200, 400}, false},
      {"at a vertex", {600, 200}, false},
      {"on the box edge, inside the ring's edge", {0, 300}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(jCoverage::Contains(map, c.p), c.expected) << c.label;

  // A box that does not hold the point decides before the ring is read.
  TestMap shrunk = map;
  shrunk.points = map.ring.data();
  shrunk.maxLat = 50;
  EXPECT_FALSE(jCoverage::Contains(shrunk, {100, 100}));

  jCoverage empty;
  EXPECT_FALSE(jCoverage::Contains(empty, {0, 0}));
}

// ---- Choosing a map -------------------------------------------------------------------------

// Five maps, preference = scale: a country map (1000000), two city maps inside it (50000 and
// 20000, overlapping), a second city map with the same preference as the first (tie), and a
// detailed map elsewhere.
class CoverageChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    maps.push_back(MakeRectangleMap(1000000, 0, 0, 10000, 10000));        // 0 country
    maps.push_back(MakeRectangleMap(50000, 1000, 1000, 4000, 4000));      // 1 city
    maps.push_back(MakeRectangleMap(20000, 3000, 3000, 5000, 5000));      // 2 district
    maps.push_back(MakeRectangleMap(50000, 1000, 1000, 4000, 4000));      // 3 same as 1
    maps.push_back(MakeRectangleMap(10000, 20000, 20000, 21000, 21000));  // 4 elsewhere
    for (TestMap& m : maps) m.points = m.ring.data();                     // the vector moved
  }
  jCoverageList List() const {
    return jCoverageList::Of(maps.data(), static_cast<int32_t>(maps.size()));
  }

  std::vector<TestMap> maps;
};

TEST_F(CoverageChoice, SelectForPrefersTheSmallestPreference) {
  struct Case {
    const char* label;
    int32_t current;
    jPoint p;
    int expectedResult;
    int32_t expectedChosen;  // -7: left as it was
  } cases[] = {
      {"country current, city point: the city", 0, {2000, 2000}, 1, 1},
      {"country current, district overlap: the district", 0, {3500, 3500}, 1, 2},
      {"city current, overlap: the district is smaller", 1, {3500, 3500}, 1, 2},
      {"district current, overlap: keeps the district", 2, {3500, 3500}, 0, -7},
      {"city current, only the country is larger: keeps the city", 1, {2000, 2000}, 0, -7},
      {"tie between maps 1 and 3 keeps the lower index", 0, {1500, 1500}, 1, 1},
      {"district current, point left it: the smallest other coverer", 2, {2000, 2000}, 1, 1},
      {"current map does not cover: larger preference taken", 4, {9000, 9000}, 1, 0},
      {"no current map", -1, {20500, 20500}, 1, 4},
      {"current index out of range", 17, {4500, 4500}, 1, 2},
      {"nothing covers", 0, {15000, 15000}, 0, -7},
      {"on the district's boundary: only the city", 0, {3000, 3500}, 1, 1},
      {"on the country's boundary only", 4, {0, 5000}, 0, -7},
  };
  for (const Case& c : cases) {
    int32_t chosen = -7;
    const int result =
        jCoverage::SelectFor(List(), c.current, chosen, Radians(c.p.x), Radians(c.p.y));
    EXPECT_EQ(result, c.expectedResult) << c.label;
    EXPECT_EQ(chosen, c.expectedChosen) << c.label;
  }
}

TEST_F(CoverageChoice, FindForSkipsTheCurrentMap) {
  EXPECT_EQ(jCoverage::FindFor(List(), 2, Radians(3500), Radians(3500)), 1);
  EXPECT_EQ(jCoverage::FindFor(List(), 1, Radians(3500), Radians(3500)), 2);
  // Unlike SelectFor it ignores whether the current map covers the point.
  EXPECT_EQ(jCoverage::FindFor(List(), 1, Radians(2000), Radians(2000)), 3);
  EXPECT_EQ(jCoverage::FindFor(List(), -1, Radians(2000), Radians(2000)), 1);
  EXPECT_EQ(jCoverage::FindFor(List(), 4, Radians(20500), Radians(20500)), -1);
}

TEST_F(CoverageChoice, ListsOfRecordPointersAndCallbacks) {
  // A table with a map that has no coverage record.
  const jCoverage* records[] = {&maps[0], nullptr, &maps[2]};
  const auto pointers = jCoverageList::Of(records, 3);
  EXPECT_EQ(pointers.At(1), nullptr);
  EXPECT_EQ(pointers.At(3), nullptr);
  EXPECT_EQ(pointers.At(-1), nullptr);
  int32_t chosen = -1;
  EXPECT_EQ(jCoverage::SelectFor(pointers, 0, chosen, Radians(3500), Radians(3500)), 1);
  EXPECT_EQ(chosen, 2);

  // A table whose entries keep the record as a member reaches it through a callback.
  struct Holder {
    int32_t before;
    jCoverage coverage;
  };
  std::vector<Holder> holders = {{1, maps[0]}, {2, maps[4]}};
  const jCoverageList byCallback(holders.data(), 2, [](const void* table, int32_t index) {
    return static_cast<const jCoverage*>(&static_cast<const Holder*>(table)[index].coverage);
  });
  EXPECT_EQ(jCoverage::FindFor(byCallback, 0, Radians(20500), Radians(20500)), 1);

  EXPECT_EQ(jCoverage::FindFor(jCoverageList::Of<TestMap>(nullptr, 5), -1, 0, 0), -1);
}

// ---- Building and handing over a ring ------------------------------------------------------

TEST(CoverageAddPoints, ConvertsStridedPointsAndGrowsTheBox) {
  const TenthsProjection projection;
  jCoverage record;
  jCoverage::FreeRing(record);  // an empty box, as the catalog reader starts
  // Every other point is a different object's data and must be skipped.
  const jPoint chart[] = {{100, 200}, {-1, -1}, {300, 250}, {-1, -1}, {50, 400}};
  ASSERT_TRUE(jCoverage::AddPoints(record, projection, 3, chart, 2));
  ASSERT_EQ(record.pointCount, 3);
  EXPECT_EQ(record.points[0].x, 200);  // latitude first
  EXPECT_EQ(record.points[0].y, 100);
  EXPECT_EQ(record.points[2].x, 400);
  EXPECT_EQ(record.points[2].y, 50);
  EXPECT_EQ(record.minLat, 200);
  EXPECT_EQ(record.maxLat, 400);
  EXPECT_EQ(record.minLon, 50);
  EXPECT_EQ(record.maxLon, 300);

  // A second call appends (the points of the next object of a block).
  const jPoint more[] = {{500, -30}};
  ASSERT_TRUE(jCoverage::AddPoints(record, projection, 1, more, 1));
  ASSERT_EQ(record.pointCount, 4);
  EXPECT_EQ(record.points[3].x, -30);
  EXPECT_EQ(record.points[3].y, 500);
  EXPECT_EQ(record.points[0].x, 200) << "earlier points kept";
  EXPECT_EQ(record.minLat, -30);
  EXPECT_EQ(record.maxLon, 500);

  // Invalid arguments leave the record as it was.
  EXPECT_FALSE(jCoverage::AddPoints(record, projection, 1, nullptr, 1));
  EXPECT_FALSE(jCoverage::AddPoints(record, projection, 1, more, 0));
  EXPECT_FALSE(jCoverage::AddPoints(record, projection, -2, more, 1));
  EXPECT_TRUE(jCoverage::AddPoints(record, projection, 0, nullptr, 1));
  EXPECT_EQ(record.pointCount, 4);

  jCoverage::FreeRing(record);
  EXPECT_EQ(record.points, nullptr);
  EXPECT_EQ(record.pointCount, 0);
  EXPECT_EQ(record.minLat, kEmptyMin);
  EXPECT_EQ(record.maxLon, kEmptyMax);
}

TEST(CoverageAddPoints, FreshRecordStartsFromAnEmptyBox) {
  // A zeroed record's box (0, 0, 0, 0) must not be taken for part of the ring.
  const TenthsProjection projection;
  jCoverage record;
  const jPoint chart[] = {{100, 200}, {300, 250}};
  ASSERT_TRUE(jCoverage::AddPoints(record, projection, 2, chart, 1));
  EXPECT_EQ(record.minLat, 200);
  EXPECT_EQ(record.minLon, 100);
  jCoverage::FreeRing(record);
}

TEST(CoverageAddPoints, NoMemoryLeavesTheRecordUnchanged) {
  testsupport::HeapFailures heapFailures;
  testsupport::ScopedProgramFolder folder;  // the out-of-memory report lands here
  const TenthsProjection projection;
  jCoverage record;
  const jPoint chart[] = {{1, 2}, {3, 4}};
  ASSERT_TRUE(jCoverage::AddPoints(record, projection, 2, chart, 1));
  jPoint* before = record.points;
  heapFailures.FailAll();
  const bool added = jCoverage::AddPoints(record, projection, 2, chart, 1);
  heapFailures.Stop();
  SetOutOfMemoryFlag(0);
  EXPECT_FALSE(added);
  EXPECT_EQ(record.pointCount, 2);
  EXPECT_EQ(record.points, before);
  EXPECT_EQ(record.points[1].x, 4);
  jCoverage::FreeRing(record);
}

TEST(CoverageAddPoints, ThroughTheMercatorProjection) {
  // A chart in metres at 1:1000 and one unit per map millimetre, anchored at (56N, 37E).
  jMercatorProjection projection(0.0, 1000.0, 1.0, "W84");
  const double lat0 = 56.0 * 3.141592653589793 / 180;
  const double lon0 = 37.0 * 3.141592653589793 / 180;
  ASSERT_TRUE(projection.SetParameters(0, 0, lat0, lon0));
  const double corners[][2] = {{lat0, lon0}, {lat0 + 0.001, lon0}, {lat0 + 0.001, lon0 + 0.002}};
  std::vector<jPoint> chart;
  for (const auto& c : corners) {
    jPointD pixel;
    projection.Forward(c[0], c[1], pixel);
    chart.push_back(
        {static_cast<int32_t>(std::lround(pixel.x)), static_cast<int32_t>(std::lround(pixel.y))});
  }
  jCoverage record;
  ASSERT_TRUE(jCoverage::AddPoints(record, projection, 3, chart.data(), 1));
  for (int i = 0; i < 3; ++i) {
    // A chart unit is far below a tenth of an arc-second (about 3 m here).
    EXPECT_NEAR(record.points[i].x, RadiansToTenths(corners[i][0]), 1) << i;
    EXPECT_NEAR(record.points[i].y, RadiansToTenths(corners[i][1]), 1) << i;
  }
  jCoverage::FreeRing(record);
}

TEST(CoverageMove, HandsOverTheRingAndTheOwnerPointers) {
  const TenthsProjection projection;
  jCoverage from;
  const jPoint chart[] = {{1, 2}, {3, 4}, {5, 1}, {1, 2}};
  ASSERT_TRUE(jCoverage::AddPoints(from, projection, 4, chart, 1));
  int ownerData = 0;
  from.preference = 25000;
  from.extra = 0x5;
  from.ownedFirst = &ownerData;
  jPoint* ring = from.points;

  jCoverage to;
  jCoverage::Move(from, to);
  EXPECT_EQ(to.points, ring);
  EXPECT_EQ(to.pointCount, 4);
  EXPECT_EQ(to.preference, 25000);
  EXPECT_EQ(to.extra, 0x5);
  EXPECT_EQ(to.ownedFirst, &ownerData);
  EXPECT_EQ(to.maxLat, 4);
  EXPECT_EQ(from.points, nullptr);
  EXPECT_EQ(from.pointCount, 0);
  EXPECT_EQ(from.ownedFirst, nullptr);

  jCoverage::Move(to, to);  // moving onto itself keeps the ring
  EXPECT_EQ(to.points, ring);
  jCoverage::FreeRing(to);
}

// ---- Catalog chart entries ------------------------------------------------------------------

TEST(RectOverlapsBox, DrawnOverlappingAndInScale) {
  jChartEntryView entry;
  entry.north = 1.0f;  // binary fractions, so the float box compares exactly
  entry.west = 0.5f;
  entry.south = 0.75f;
  entry.east = 0.875f;
  entry.scaleLower = 10000;
  entry.scaleUpper = 200000;
  struct Case {
    const char* label;
    int32_t drawOrder;
    double scale, north, west, south, east;
    bool expected;
  } cases[] = {
      {"entry inside the view", 0, 50000, 1.1, 0.4, 0.7, 0.9, true},
      {"view inside the entry", 3, 50000, 0.9, 0.6, 0.85, 0.7, true},
      {"not drawn", -1, 50000, 1.1, 0.4, 0.7, 0.9, false},
      {"touching at the entry's south edge", 0, 50000, 0.75, 0.4, 0.5, 0.9, true},
      {"touching at the entry's east edge", 0, 50000, 1.1, 0.875, 0.7, 0.9, true},
      {"entry north of the view", 0, 50000, 0.74, 0.4, 0.5, 0.9, false},
      {"entry west of the view", 0, 50000, 1.1, 0.876, 0.7, 0.9, false},
      {"entry east of the view", 0, 50000, 1.1, 0.1, 0.7, 0.49, false},
      {"entry south of the view", 0, 50000, 1.3, 0.4, 1.01, 0.9, false},
      {"at the lower scale bound", 0, 10000, 1.1, 0.4, 0.7, 0.9, false},
      {"just above the lower bound", 0, 10001, 1.1, 0.4, 0.7, 0.9, true},
      {"at the upper scale bound", 0, 200000, 1.1, 0.4, 0.7, 0.9, true},
      {"above the upper bound", 0, 200001, 1.1, 0.4, 0.7, 0.9, false},
  };
  for (const Case& c : cases) {
    entry.drawOrder = c.drawOrder;
    EXPECT_EQ(RectOverlapsBox(entry, c.scale, c.north, c.west, c.south, c.east), c.expected)
        << c.label;
  }
}

}  // namespace
