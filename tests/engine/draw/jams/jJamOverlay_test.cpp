/*
 * Tests the jam overlay by loading a chart of three east-running roads, installing a hand-made
 * routing graph over them, and then either closing roads through the router's road info and edge
 * words or adopting applied jam entries before drawing into a 200 by 150 canvas. Each test judges
 * the result by counting pixels of a jam colour in thin bands above, on or below a road's row, or
 * by the texts the painter records. SetUp's order matters: the chart is loaded before the graph is
 * installed, and scales are prepared before the point scale is read. The routing-chart subclass
 * only swaps the roads' class before the same setup runs.
 */
#include "engine/draw/jams/jJamOverlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/geometry/PointScale.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jChartSetBase.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jams/jJamColor.h"
#include "engine/draw/polylines/jRunDrawing.h"
#include "engine/route/graph/jJamSpeeds.h"
#include "tests/support/contexts/CellPainterSetup.h"
#include "tests/support/builders/HandMadeGraph.h"

namespace jam_overlay_test {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using testsupport::CellPainterSetup;

// Three roads running east (point order left to right) at these rows, objects 1 to 3.
constexpr int32_t kRoadRows[] = {40, 75, 110};
// Forward edges sit at edges[road] and backward edges at edges[kRoads + road], so this count also
// offsets the backward half; road indices at or above it name no road.
constexpr uint32_t kRoads = 4;  // object 0 and the three roads

class JamOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    ChartBuilder builder;
    for (const int32_t row : kRoadRows) {
      builder.AddObjectFeature(builder.AddObject({{20, row}, {180, row}}),
                               builder.AddAttrList(roadClass, {}));
    }
    // The chart must load with the base flag before the graph is installed on the map set it
    // creates.
    painter = setup.Load(builder, kChartFlagBase);
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(testsupport::InstallHandMadeGraph(Router(), kRoads));
    ASSERT_TRUE(painter->PrepareScales());
    // Side lines are checked at rows offset by round(2 s) from a road, so s must be read after
    // PrepareScales.
    s = PointScaleMm(setup.Context());
  }
  // Frees the block Apply adopted and resets night mode and the camera tilt, which some tests
  // change.
  void TearDown() override {
    setup.Context().appliedJamSpeeds.Free();
    setup.Context().SetNightMode(false);
    setup.Context().SetCamera3D(0.0);
  }

  jRouter& Router() { return setup.MapSet()->router; }
  // For example, SetRoad(2, state, 0, 30) writes roadInfo[2], a closed forward word in edges[2]
  // and 30 in edges[6].
  void SetRoad(uint32_t road, uint8_t state, uint8_t forward, uint8_t backward) {
    Router().roadInfo[road] = state;
    Router().edges[road].word = forward;
    Router().edges[kRoads + road].word = backward;
  }
  // The block comes from the test heap and Adopt takes it over; TearDown frees it through
  // appliedJamSpeeds.
  void Apply(const std::vector<uint32_t>& entries) {
    auto* block = testsupport::CallocBlock<uint32_t>(static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) block[i] = entries[i];
    setup.Context().appliedJamSpeeds.Adopt(block, static_cast<int32_t>(entries.size()));
  }
  void Draw(int32_t mode) {
    // Clearing the canvas and the recorded texts lets each count see only this draw.
    CanvasClear(setup.Canvas(), testsupport::kPainterBackground);
    setup.ClearTexts();
    painter->DrawJamOverlay(setup.Dc(), jBox{0, 0, 199, 149}, mode);
  }
  // Pixels of colour in the band of rows around row.
  int64_t Band(ColorRef colour, int32_t row) { return setup.Count(colour, 60, row - 1, 140, row + 1); }
  int CountTexts(const std::u16string& text) {
    int n = 0;
    for (const auto& t : setup.Texts()) n += t.text == text;
    return n;
  }

  CellPainterSetup setup;
  testsupport::HeadlessCellPainter* painter = nullptr;
  double s = 0.0;
  // The class of the roads' lists.
  uint16_t roadClass = jClassCode::kLine;
};

// The roads as a routing chart holds them: of the road class, which the painter does not draw,
// so that it extracts nothing of the chart.
class RoutingChartJamTest : public JamOverlayTest {
 protected:
  void SetUp() override {
    roadClass = jClassCode::kRoad;
    JamOverlayTest::SetUp();
  }
};

// Road 3 is one-way with a zero forward word, road 2 has only its forward word at zero, and road 1
// is zero both ways, so the list holds three closures read from road 3 down to road 1, then the
// one applied jam: four entries.
TEST_F(JamOverlayTest, ListHoldsClosedRoadsLastToFirstThenTheAppliedJams) {
  SetRoad(1, kRoadBothWays, 0, 0);
  SetRoad(2, kRoadBothWays, 0, 30);
  SetRoad(3, kRoadForwardOnly, 0, 0);
  Apply({MakeJamEntry(2, 10, kJamEntryReverseOnly)});
  ASSERT_EQ(JamDrawListSize(Router(), setup.Context().appliedJamSpeeds), 4);
  uint32_t list[4] = {};
  ASSERT_EQ(BuildJamDrawList(Router(), setup.Context().appliedJamSpeeds, list, 4), 4);
  EXPECT_EQ(list[0], MakeJamEntry(3, 0, kJamEntryForwardOnly));
  EXPECT_EQ(list[1], MakeJamEntry(2, 0, kJamEntryForwardOnly));
  // Closed both ways: one entry without direction bits.
  EXPECT_EQ(list[2], MakeJamEntry(1, 0, 0));
  EXPECT_EQ(list[3], MakeJamEntry(2, 10, kJamEntryReverseOnly));
  // A short buffer is never overrun.
  EXPECT_EQ(BuildJamDrawList(Router(), setup.Context().appliedJamSpeeds, list, 2), 2);

  // One road closed: the room is that of what is closed and applied, not of every road.
  SetRoad(1, kRoadBothWays, 40, 40);
  // With road 1 open and road 3's forward word at 40, only road 2's forward closure is left: one
  // closure plus one applied entry gives two.
  SetRoad(3, kRoadForwardOnly, 40, 0);
  ASSERT_EQ(JamDrawListSize(Router(), setup.Context().appliedJamSpeeds), 2);
  uint32_t room[2] = {};
  ASSERT_EQ(BuildJamDrawList(Router(), setup.Context().appliedJamSpeeds, room, 2), 2);
  EXPECT_EQ(room[0], MakeJamEntry(2, 0, kJamEntryForwardOnly));
  EXPECT_EQ(room[1], MakeJamEntry(2, 10, kJamEntryReverseOnly));
}

TEST_F(JamOverlayTest, OneDirectionJamLiesOnTheSideItsTrafficDrives) {
  const int32_t d = RoundToInt(2.0 * s);
  const int32_t row = kRoadRows[1];
  struct Case {
    const char* name;
    uint32_t flags;
    bool leftTraffic;
    bool north;  // above the road: left of the point order (east)
  };
  // With right-hand traffic the backward direction drives westward on the north side, above the
  // row; left-hand traffic mirrors each case.
  const Case cases[] = {
      {"backward, right-hand traffic", kJamEntryReverseOnly, false, true},
      {"forward, right-hand traffic", kJamEntryForwardOnly, false, false},
      {"backward, left-hand traffic", kJamEntryReverseOnly, true, false},
      {"forward, left-hand traffic", kJamEntryForwardOnly, true, true},
  };
  const ColorRef colour = JamColor(20, setup.Context());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Traffic side is read from the map set's flags, so each case sets them before drawing.
    setup.MapSet()->flags = c.leftTraffic ? jChartSetBase::kFlagLeftTraffic : 0;
    Apply({MakeJamEntry(2, 20, c.flags)});
    Draw(1);
    // The expected side must show the colour and the mirrored side none, so a line drawn on the
    // centre or on both sides fails.
    EXPECT_GT(Band(colour, c.north ? row - d : row + d), 100);
    EXPECT_EQ(Band(colour, c.north ? row + d : row - d), 0);
  }
}

TEST_F(JamOverlayTest, TwoWayJamDrawsBothSidesInModeThree) {
  const int32_t d = RoundToInt(2.0 * s);
  Apply({MakeJamEntry(2, 20, 0)});
  Draw(3);
  const ColorRef colour = JamColor(20, setup.Context());
  EXPECT_GT(Band(colour, kRoadRows[1] - d), 50);
  EXPECT_GT(Band(colour, kRoadRows[1] + d), 50);
  // Wide lines, 3 s: they reach a row 3 pixels off the road that the 2 s lines of mode 1 miss.
  const int32_t near = kRoadRows[1] - 3;
  // Row 3 pixels off the road is reached only by the wider lines of mode 3; the second draw, in
  // mode 1, proves the difference.
  EXPECT_GT(setup.Count(colour, 60, near, 140, near), 50);
  Draw(1);
  EXPECT_EQ(setup.Count(colour, 60, near, 140, near), 0);
}

TEST_F(JamOverlayTest, RoadClosedBothWaysIsTwoLinesOrTheClosedSign) {
  const int32_t d = RoundToInt(2.0 * s);
  SetRoad(3, kRoadBothWays, 0, 0);
  // Mode 1 gives a closed road two side lines at ±d in the speed-0 colour, with its own row left
  // empty.
  Draw(1);
  const ColorRef colour = JamColor(0, setup.Context());
  EXPECT_GT(Band(colour, kRoadRows[2] - d), 50);
  EXPECT_GT(Band(colour, kRoadRows[2] + d), 50);
  EXPECT_EQ(Band(colour, kRoadRows[2]), 0);

  // Mode 2 draws no lines for the closure, only the two glyphs of the closed sign.
  Draw(2);
  EXPECT_EQ(Band(colour, kRoadRows[2] - d), 0);
  ASSERT_EQ(CountTexts(u","), 1);
  ASSERT_EQ(CountTexts(u"+"), 1);
  for (const auto& t : setup.Texts()) {
    EXPECT_EQ(t.face, u"S52-4");
    // The roads run from x 20 to 180, so the sign sits at the midpoint, (20 + 180) / 2 = 100.
    EXPECT_NEAR(t.x, 100.0, 1.0);
    EXPECT_NEAR(t.y, kRoadRows[2], 1.0);
  }
}

TEST_F(JamOverlayTest, ModeTwoTurnsToThinLinesWhenZoomedOutAndClosedRoadsVanish) {
  SetRoad(3, kRoadBothWays, 0, 0);
  Apply({MakeJamEntry(2, 20, 0)});
  const ColorRef jam = JamColor(20, setup.Context());
  const ColorRef closed = JamColor(0, setup.Context());
  Draw(2);
  EXPECT_EQ(CountTexts(u"20"), 1);
  EXPECT_EQ(Band(jam, kRoadRows[1] - RoundToInt(2.0 * s)), 0);

  // The reference scale a tenth of the view's: beyond five times it.
  setup.MapSet()->scale = static_cast<int32_t>(setup.Context().Scale() / 10.0);
  // The map set's scale is now a tenth of the view's, so the view lies beyond five times the
  // reference: mode 2 shows no symbols, falls back to thin side lines, and drops closed roads.
  Draw(2);
  EXPECT_TRUE(setup.Texts().empty());
  const int32_t d = RoundToInt(2.0 * s);
  EXPECT_GT(Band(jam, kRoadRows[1] - d), 50);
  // Thin: 2 s wide, so nothing on the road's own row.
  EXPECT_EQ(Band(jam, kRoadRows[1]), 0);
  EXPECT_EQ(setup.Count(closed, 0, 0, 199, 149), 0);
}

TEST_F(JamOverlayTest, CellDrawingShowsAppliedJamsWithoutARoute) {
  Apply({MakeJamEntry(2, 20, kJamEntryForwardOnly)});
  const ColorRef colour = JamColor(20, setup.Context());
  const int32_t row = kRoadRows[1] + RoundToInt(2.0 * s);
  // Cell drawing shows the overlay only while both showJams and jamsApplied are set; each flag is
  // cleared in turn to show that.
  setup.Context().showJams = 1;
  setup.Context().jamsApplied = 0;
  setup.Draw();
  EXPECT_EQ(Band(colour, row), 0);
  setup.Context().jamsApplied = 1;
  setup.Draw();
  EXPECT_GT(Band(colour, row), 50);
  setup.Context().showJams = 0;
  setup.Draw();
  EXPECT_EQ(Band(colour, row), 0);
  setup.Context().jamsApplied = 0;
}

// The jams go over a routing chart though nothing of it is extracted.
TEST_F(RoutingChartJamTest, AppliedJamsAreDrawnOverRoadsThePainterDoesNotDraw) {
  Apply({MakeJamEntry(2, 20, kJamEntryForwardOnly)});
  setup.Context().showJams = 1;
  setup.Context().jamsApplied = 1;
  setup.Draw();
  EXPECT_GT(Band(JamColor(20, setup.Context()), kRoadRows[1] + RoundToInt(2.0 * s)), 50);
  // No cell of the routing chart was begun, yet the jam line still appears over its road.
  EXPECT_EQ(painter->cellsBegun, 0);
  setup.Context().jamsApplied = 0;
}

TEST_F(JamOverlayTest, RoadIndexAtOrAboveTheRoadCountIsIgnored) {
  // Indices kRoads and kRoads + 100 are out of range, and road 0 is tried as well; none of the
  // three may draw anything.
  Apply({MakeJamEntry(kRoads, 20, 0), MakeJamEntry(kRoads + 100, 20, 0), MakeJamEntry(0, 20, 0)});
  Draw(1);
  // Every one of the 200 × 150 pixels must still be background.
  EXPECT_EQ(setup.Count(testsupport::kPainterBackground, 0, 0, 199, 149), 200 * 150);
  Draw(2);
  EXPECT_TRUE(setup.Texts().empty());
}

TEST_F(JamOverlayTest, NightFadesTheLineColour) {
  Apply({MakeJamEntry(2, 20, kJamEntryForwardOnly)});
  setup.Context().SetNightMode(true);
  Draw(1);
  // The expected colour is the speed-20 colour faded by kJamNightFade, and it must differ from the
  // day colour.
  const ColorRef faded = FadeJamColour(JamColor(20, setup.Context()), kJamNightFade);
  EXPECT_NE(faded, JamColor(20, setup.Context()));
  EXPECT_GT(Band(faded, kRoadRows[1] + RoundToInt(2.0 * s)), 50);
}

TEST_F(JamOverlayTest, NothingWithoutAGraphOrModeZero) {
  Apply({MakeJamEntry(2, 20, 0)});
  // Mode 0 draws nothing, and after FreeGraph neither does mode 1, even with an applied jam.
  Draw(0);
  EXPECT_EQ(setup.Count(testsupport::kPainterBackground, 0, 0, 199, 149), 200 * 150);
  Router().FreeGraph();
  Draw(1);
  EXPECT_EQ(setup.Count(testsupport::kPainterBackground, 0, 0, 199, 149), 200 * 150);
}

TEST_F(JamOverlayTest, SymbolColoursRunRedYellowGreenBySpeed) {
  struct Case {
    int32_t speed;
    int r, g;
  };
  // Green rises from 0 to 255 as speed goes from 0 to 50 (10 gives 255 × 10 / 50 = 51), then red
  // falls to 0 at 100 (90 gives 51), and speeds above 100 stay green.
  const Case cases[] = {{0, 255, 0},   {10, 255, 51}, {50, 255, 255},
                        {90, 51, 255}, {100, 0, 255}, {140, 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(JamSymbolColour(c.speed, setup.Context()), setup.Context().MakeColor(c.r, c.g, 0));
  }
}

TEST_F(JamOverlayTest, SymbolShowsSpeedWithArrowOrDisc) {
  Apply({MakeJamEntry(1, 30, kJamEntryForwardOnly), MakeJamEntry(2, 60, 0)});
  Draw(2);
  // A one-direction jam gets an arrow glyph, a two-way jam a disc, and each also gets its speed as
  // text.
  ASSERT_EQ(CountTexts(u"w"), 1);  // the one-direction jam's arrow
  ASSERT_EQ(CountTexts(u","), 1);  // the two-way jam's disc
  EXPECT_EQ(CountTexts(u"30"), 1);
  EXPECT_EQ(CountTexts(u"60"), 1);
  for (const auto& t : setup.Texts()) {
    if (t.text == u"w") {
      EXPECT_EQ(t.color, JamSymbolColour(30, setup.Context()));
    }
    if (t.text == u",") {
      EXPECT_EQ(t.color, JamSymbolColour(60, setup.Context()));
    }
  }
}

TEST_F(JamOverlayTest, TiltedSymbolsKeepOutOfTheTopSixth) {
  const jBox rect{0, 0, 199, 149};
  jJamRunRecord record;
  record.dc = setup.Dc();
  record.rect = &rect;
  record.tilted = 1;
  record.speed = 40;
  for (const double y : {10.0, 20.0, 80.0}) {
    SCOPED_TRACE(y);
    setup.ClearTexts();
    jPointD run[2] = {{50.0, y}, {150.0, y}};
    DrawJamSymbolClipped(2, run, &setup.Context(), &record);
    // With tilt the symbol is kept only at y of at least 149 / 6, which is 24 in integer division,
    // so rows 10 and 20 lose it and row 80 keeps it.
    EXPECT_EQ(CountTexts(u"40"), y >= 149 / 6 ? 1 : 0);
  }
}

}  // namespace jam_overlay_test
