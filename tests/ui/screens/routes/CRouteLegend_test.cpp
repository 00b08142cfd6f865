// The legend's walk over found routes on small drawn maps: which rows it makes, their kinds,
// distances, times and points, and the distance and time texts.
#include "ui/screens/routes/CRouteLegend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/Text.h"
#include "tests/support/builders/HandMadeGraph.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

using screens::CRouteLegend;
using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

// One AddRow call as the recording legend saw it; only whether a point was passed is kept, not the
// point itself.
struct Row {
  int32_t row;
  std::u16string text;
  int32_t kind;
  double distanceKm;
  bool hasPoint;
  double timeH;
};

// Every row still reaches the base legend, so RowCount and RowPoint answer as usual, while the
// test also gets a copy it can inspect. Rows pile up across Build calls, so a test clears them
// before building again.
class RecordingLegend : public CRouteLegend {
 public:
  void AddRow(int32_t row, const std::u16string& text, int32_t kind, double distanceKm,
              const jGeoPoint* point, double timeH) override {
    // The base call comes first, so the legend's own rows always match the recorded ones.
    CRouteLegend::AddRow(row, text, kind, distanceKm, point, timeH);
    rows.push_back({row, text, kind, distanceKm, point != nullptr, timeH});
  }
  std::vector<int32_t> Kinds() const {
    std::vector<int32_t> kinds;
    for (const Row& r : rows) kinds.push_back(r.kind);
    return kinds;
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const Row& r : rows) texts.push_back(r.text);
    return texts;
  }
  std::vector<Row> rows;
};

// Build turns a drawn map into a chart and builds the router's graph from it. SetPath then lays a
// found path on that graph, so Build must run first.
class Legend : public ::testing::Test {
 protected:
  void Build(const RoadMapBuilder& map) {
    // A new chart on each Build lets one test draw a second map.
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  }
  // The entries run from the last road back to the first, as the position tests below show:
  // position 2 is the first road driven.
  void SetPath(std::vector<int32_t> entries, int32_t startOffset, int32_t finishOffset) {
    ASSERT_TRUE(testsupport::SetFoundPath(router, entries, startOffset, finishOffset));
    // These are the tail row's numbers: 1.5 km, and 3725 s, which is 1 h 2 min 5 s and reads
    // "1:02'".
    router.remainingM = 1500;
    router.remainingS = 3725;
  }
  // Chart units go back through the chart's own projection, so start and finish points compare
  // exactly with what RowPoint returns.
  jGeoPoint Geo(jPoint p) const {
    jGeoPoint g;
    chart->Projection()->Inverse(jPointD{static_cast<double>(p.x), static_cast<double>(p.y)},
                                 g.latitude, g.longitude);
    return g;
  }
  // 5000 units come to 0.5 km.
  double KmPerUnit() const { return 0.0001; }  // 0.1 m a unit at the builder's projection

  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
};

// Under 1 km the distance is in metres to the ten below, so 0.456 gives 450. From 1 km it has one
// decimal, so 1.25 gives 1.2. The code page picks the unit words, Cyrillic for 1251.
TEST(LegendTexts, DistancesAndTimes) {
  CRouteLegend legend;
  const struct {
    double km;
    int32_t codePage;
    std::u16string text;
  } cases[] = {
      {0.99, 1252, u"990 m"}, {1.0, 1252, u"1.0 km"}, {1.25, 1252, u"1.2 km"},
      {0.456, 1252, u"450 m"}, {0.0, 1252, u"0 m"},  {12.34, 1251, u"12.3 км"},
      {0.5, 1251, u"500 м"},
  };
  for (const auto& c : cases) {
    // Set before each call, because it chooses the unit text.
    legend.codePage = c.codePage;
    EXPECT_EQ(legend.FormatDistance(c.km), c.text) << c.km;
  }
  // Zero seconds reads as dashes. 59 s reads "0:00'", so leftover seconds are dropped rather than
  // rounded.
  EXPECT_EQ(screens::LegendTimeText(0), u"--:--'");
  EXPECT_EQ(screens::LegendTimeText(3725), u"1:02'");
  EXPECT_EQ(screens::LegendTimeText(59), u"0:00'");
}

// d1 is the step into the junction and d2 the step out. A squared cosine above 0.8 is a merge, and
// a vector pointing back is a U-turn. Otherwise the cross value's sign picks right or left. For
// (2,0) then (2,1), the dot product is 4, and 16/(4·5) is exactly 0.8, so the cross value decides.
TEST(LegendJunction, ClassesByAngleAndCrossValue) {
  const struct {
    const char* label;
    double d1x, d1y, d2x, d2y;
    int32_t expected;
  } cases[] = {
      {"straight on", 1, 0, 5, 0, screens::kLegendMerge},
      {"slight bend", 10, 0, 10, 1, screens::kLegendMerge},
      {"back along", 1, 0, -3, 0, screens::kLegendUturn},
      // cos^2 exactly 0.8 is no merge: the cross value decides (y grows south).
      {"cos2 0.8 right", 2, 0, 2, 1, screens::kLegendRight},
      {"cos2 0.8 left", 2, 0, 2, -1, screens::kLegendLeft},
      {"right angle south", 1, 0, 0, 1, screens::kLegendRight},
      {"right angle north", 1, 0, 0, -1, screens::kLegendLeft},
      // A zero-length step goes on to the cross value instead of dividing by zero.
      {"zero vector", 0, 0, 1, 0, screens::kLegendLeft},
  };
  // The label names the failing case.
  for (const auto& c : cases) {
    EXPECT_EQ(screens::ClassifyVectors(c.d1x, c.d1y, c.d2x, c.d2y), c.expected) << c.label;
  }
}

// Neither a missing router nor a router with no chart or path makes a row. Build returns 0 and
// RowCount stays 0.
TEST_F(Legend, NoRouteOrChartMakesNoRow) {
  RecordingLegend legend;
  EXPECT_EQ(legend.Build(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(legend.Build(&router, nullptr, nullptr), 0);
  EXPECT_TRUE(legend.rows.empty());
  EXPECT_EQ(legend.RowCount(), 0u);
}

// A and B and B and C share a name, so no turn row appears between them: only start (0), tail (-1)
// and finish (1).
TEST_F(Legend, OneStreetGivesStartTailAndFinish) {
  RoadMapBuilder map("A---B---C");
  const int32_t ab = static_cast<int32_t>(map.Road("AB", RoadSpec().Name(u"Main")));
  const int32_t bc = static_cast<int32_t>(map.Road("BC", RoadSpec().Name(u"Main")));
  Build(map);
  SetPath({-bc, -ab}, 1000, 2000);
  const jGeoPoint start = Geo({1000, 0}), finish = Geo({6000, 0});
  RecordingLegend legend;
  ASSERT_EQ(legend.Build(&router, &start, &finish), 1);
  // With remainingM and remainingS set, the tail row carries the router's remaining 1.5 km and
  // 3725 s.
  EXPECT_EQ(legend.Kinds(), (std::vector<int32_t>{0, -1, 1}));
  EXPECT_EQ(legend.rows[1].text, u"1:02'");
  EXPECT_DOUBLE_EQ(legend.rows[1].distanceKm, 1.5);
  EXPECT_DOUBLE_EQ(legend.rows[1].timeH, 3725 / 3600.0);
  EXPECT_EQ(legend.RowCount(), 3u);
  // RowPoint gives back the passed start and finish. An index outside the rows gives a zeroed
  // point.
  EXPECT_DOUBLE_EQ(legend.RowPoint(0).latitude, start.latitude);
  EXPECT_DOUBLE_EQ(legend.RowPoint(2).longitude, finish.longitude);
  EXPECT_EQ(legend.RowPoint(3).latitude, 0.0);
  EXPECT_EQ(legend.RowPoint(-1).longitude, 0.0);

  // With nothing driven the route's own length and time are 0: the go-on row carries what the
  // walk measured (3000 + 2000 units at 50 km/h), and there is no tail.
  router.remainingM = 0;
  router.remainingS = 0;
  legend.rows.clear();
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  EXPECT_EQ(legend.Kinds(), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(legend.Texts(), (std::vector<std::u16string>{u"Start", u"Main", u"Finish"}));
  // 3000 units are left on A-B after starting 1000 units in, plus 2000 units of B-C up to the
  // finish offset.
  EXPECT_NEAR(legend.rows[1].distanceKm, 5000 * KmPerUnit(), 1e-9);
  EXPECT_NEAR(legend.rows[1].timeH, 5000 * KmPerUnit() / 50.0, 1e-9);
  EXPECT_FALSE(legend.rows[0].hasPoint);
  EXPECT_FALSE(legend.rows[2].hasPoint);
}

// Kind 2 is the first road's row and kind 4 the right turn. The turn row's time uses 50 km/h
// because it measures the part driven before the turn, on First. The 30 km/h of Second does not
// count there.
TEST_F(Legend, NameChangesMakeTurnRowsAtTheJunction) {
  RoadMapBuilder map(R"(
A---B---C
        |
        D
)");
  const int32_t ab = static_cast<int32_t>(map.Road("AB", RoadSpec().Name(u"First")));
  const int32_t bc = static_cast<int32_t>(map.Road("CB", RoadSpec().Name(u"First")));
  const int32_t cd = static_cast<int32_t>(map.Road("CD", RoadSpec().Name(u"Second").Speed(30)));
  map.Road("BD");  // unnamed, not on the route
  Build(map);
  // A-B from 1000 units in, C-B backwards (drawn against the travel), then C-D 500 units in.
  SetPath({-cd, bc, -ab}, 1000, 500);
  RecordingLegend legend;
  legend.codePage = 1252;
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  // Start, the first road, the right turn into Second, tail, finish.
  EXPECT_EQ(legend.Kinds(), (std::vector<int32_t>{0, 2, 4, -1, 1}));
  EXPECT_EQ(legend.Texts()[1], u"First");
  EXPECT_EQ(legend.Texts()[2], u"Second");
  EXPECT_LT(legend.rows[1].distanceKm, 0.0);
  // Driven before the turn: 3000 of A-B and all 4000 of C-B.
  EXPECT_NEAR(legend.rows[2].distanceKm, 7000 * KmPerUnit(), 1e-9);
  EXPECT_NEAR(legend.rows[2].timeH, 7000 * KmPerUnit() / 50.0, 1e-9);
  const jGeoPoint c = Geo(map.At('C'));
  EXPECT_NEAR(legend.RowPoint(2).latitude, c.latitude, 1e-12);
  EXPECT_NEAR(legend.RowPoint(2).longitude, c.longitude, 1e-12);
  EXPECT_EQ(legend.firstRowAhead, -1);
}

// Doubling back on a road with the same name gives a U-turn row (kind 6) named after the street.
TEST_F(Legend, TurningBackOnOneStreetIsAUturn) {
  RoadMapBuilder map("A---B---C");
  const int32_t ab = static_cast<int32_t>(map.Road("AB", RoadSpec().Name(u"Main")));
  const int32_t bc = static_cast<int32_t>(map.Road("BC", RoadSpec().Name(u"Main")));
  Build(map);
  // A to C, then back from C along the same road.
  SetPath({bc, -bc, -ab}, 0, 1000);
  RecordingLegend legend;
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  EXPECT_EQ(legend.Kinds(), (std::vector<int32_t>{0, 2, 6, -1, 1}));
  EXPECT_EQ(legend.Texts()[2], u"Main");
}

// A path that only reverses on one road makes no U-turn row, just start, tail and finish.
TEST_F(Legend, TwoElementReversalShowsTheFirstOnly) {
  RoadMapBuilder map("A-------B");
  const int32_t ab = static_cast<int32_t>(map.Road("AB", RoadSpec().Name(u"Main")));
  Build(map);
  SetPath({ab, -ab}, 1000, 3000);
  RecordingLegend legend;
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  EXPECT_EQ(legend.Kinds(), (std::vector<int32_t>{0, -1, 1}));
}

// The unnamed A-B takes a default name in the legend's code page, shown here for 1251 and then
// 1252.
TEST_F(Legend, UnnamedRoadsTakeTheDefaultStreetName) {
  RoadMapBuilder map(R"(
A---B
    |
    C
)");
  const int32_t ab = static_cast<int32_t>(map.Road("AB"));
  const int32_t bc = static_cast<int32_t>(map.Road("BC", RoadSpec().Name(u"Тверская")));
  Build(map);
  SetPath({-bc, -ab}, 0, 1000);
  RecordingLegend legend;
  legend.codePage = 1251;
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  ASSERT_EQ(legend.rows.size(), 5u);
  EXPECT_EQ(legend.rows[1].text, u"<улица без названия>");
  EXPECT_EQ(legend.rows[2].text, u"Тверская");
  legend.codePage = 1252;
  legend.rows.clear();
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  EXPECT_EQ(legend.rows[1].text, u"<no name street>");
}

// firstRowAhead is a row index that depends on router.currentStep.
TEST_F(Legend, FirstRowAheadIsTheLastRowBeforeTheNextJunction) {
  RoadMapBuilder map(R"(
A---B---C
    |   |
    D   E
)");
  const int32_t ab = static_cast<int32_t>(map.Road("AB", RoadSpec().Name(u"North")));
  const int32_t bc = static_cast<int32_t>(map.Road("BC", RoadSpec().Name(u"East")));
  const int32_t ce = static_cast<int32_t>(map.Road("CE", RoadSpec().Name(u"South")));
  map.Road("BD");
  Build(map);
  SetPath({-ce, -bc, -ab}, 0, 500);
  RecordingLegend legend;
  // Driving on A-B (path position 2): both junctions lie ahead; the first makes row 2.
  router.currentStep = 2;
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  EXPECT_EQ(legend.firstRowAhead, 0);
  // On B-C (position 1): only the junction into C-E lies ahead.
  router.currentStep = 1;
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  EXPECT_EQ(legend.firstRowAhead, 2);
  // On the last road nothing lies ahead.
  router.currentStep = 0;
  ASSERT_EQ(legend.Build(&router, nullptr, nullptr), 1);
  EXPECT_EQ(legend.firstRowAhead, -1);
}

}  // namespace
