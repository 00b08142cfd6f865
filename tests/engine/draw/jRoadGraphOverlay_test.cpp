/*
 * Checks the road-graph overlay that the cell painter draws over a chart of six hand-made roads:
 * one-way arrows, banned-turn glyphs and speed symbols, each switched on by its own flag. The
 * fixture builds the chart with ChartBuilder and loads it into a headless painter. It then
 * installs a router graph in which road 2 has one forward link to each exit. Each test edits
 * router state (road info, edge words, link bans, the selected object), redraws the whole window
 * and checks the traced texts by content and position.
 */
#include "engine/draw/jRoadGraphOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "tests/support/contexts/CellPainterSetup.h"
#include "tests/support/builders/HandMadeGraph.h"

namespace {

using mapwriter::ChartBuilder;
using testsupport::CellPainterSetup;

// Road 1 runs east along row 30; road 2 arrives from the west at the junction (100, 75); roads
// 3 to 6 leave it at these angles (chart units, as TurnAngle measures them).
constexpr double kExitDegrees[] = {25.0, 10.0, -10.0, -25.0};
// Given to InstallHandMadeGraph; the tests reach road r's reverse direction at index kRoads + r,
// as edges[kRoads + 1] for road 1 and the U-turn target kRoads + 2 for road 2.
constexpr uint32_t kRoads = 7;

class RoadGraphOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    ChartBuilder builder;
    auto road = [&](std::vector<mapwriter::ChartPoint> points) {
      builder.AddObjectFeature(builder.AddObject(points),
                               builder.AddAttrList(jClassCode::kLine, {}));
    };
    road({{20, 30}, {100, 30}, {180, 30}});
    road({{20, 75}, {100, 75}});
    for (const double a : kExitDegrees) {
      // Each exit ends 60 units from the junction, rounded: 25 degrees gives (154, 100) and -10
      // degrees gives (159, 65).
      road({{100, 75},
            {100 + static_cast<int32_t>(std::lround(60.0 * std::cos(a * kPi / 180.0))),
             75 + static_cast<int32_t>(std::lround(60.0 * std::sin(a * kPi / 180.0)))}});
    }
    painter = setup.Load(builder, kChartFlagBase);
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(testsupport::InstallHandMadeGraph(Router(), kRoads, 5));
    // Road 2 forwards: the placeholder, then one link to each exit, none banned yet.
    Router().linkHeads[2] = (5u << 8) | 5u;
    // The third argument of Make marks a link banned, as the banned-turn test shows; this U-turn
    // link is marked, yet it never yields a glyph.
    Router().links[5] = jRouterLink::Make(kRoads + 2, jRouterLink::kUTurn, true);
    for (uint32_t k = 0; k < 4; ++k) {
      // Links 6 to 9 lead to roads 3 to 6 in the order of kExitDegrees, so link 6 + k is the exit
      // at kExitDegrees[k].
      Router().links[6 + k] = jRouterLink::Make(3 + k, jRouterLink::kStraight, false);
    }
  }
  void TearDown() override { setup.Context().selectedObject = 0; }

  jRouter& Router() { return setup.MapSet()->router; }
  void Draw(uint32_t flags) {
    setup.ClearTexts();
    // The window 0..199 by 0..149 holds every road point, all of which lie within x 20..180 and y
    // 30..100.
    painter->DrawRoadGraphOverlay(setup.Dc(), 0, 0, 199, 149, flags);
  }
  // Only texts within 30 units vertically count, so row 30 picks up road 1 and not the junction
  // row 75.
  std::vector<jTextTraceEntry> TextsNearRow(const std::u16string& text, double row) {
    std::vector<jTextTraceEntry> out;
    for (const auto& t : setup.Texts()) {
      if (t.text == text && std::abs(t.y - row) < 30.0) out.push_back(t);
    }
    return out;
  }

  CellPainterSetup setup;
  testsupport::HeadlessCellPainter* painter = nullptr;
};

TEST_F(RoadGraphOverlayTest, ArrowsOnlyOnOneWayRoadsRunningTheOpenWay) {
  Draw(kRoadGraphArrows);
  EXPECT_TRUE(setup.Texts().empty());  // every road open both ways

  Router().roadInfo[1] = kRoadBackwardOnly;
  Draw(kRoadGraphArrows);
  const auto arrows = TextsNearRow(u"t", 30.0);
  ASSERT_GE(arrows.size(), 3u);
  EXPECT_EQ(arrows.size(), setup.Texts().size());
  // From the last point to the first.
  EXPECT_GT(arrows.front().x, arrows.back().x);
  // The backward way starts at road 1's east end (180, 30), so the first arrow lies past x 150.
  EXPECT_GT(arrows.front().x, 150.0);

  // Closed the only open way: no arrows.
  Router().edges[kRoads + 1].word |= jRouterEdge::kClosedBit;
  Draw(kRoadGraphArrows);
  EXPECT_TRUE(setup.Texts().empty());
}

TEST_F(RoadGraphOverlayTest, BannedTurnGlyphsFollowTheTurnAngle) {
  const char16_t* expected[] = {u"lin", u"rin", u"spq", u"opq"};
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(kExitDegrees[k]);
    for (uint32_t j = 0; j < 4; ++j) {
      // Only exit k is banned in each pass, so the one glyph drawn must match that exit's angle
      // class.
      Router().links[6 + j] = jRouterLink::Make(3 + j, jRouterLink::kStraight, j == k);
    }
    Draw(kRoadGraphBannedTurns);
    // The placeholder is never shown; one layered glyph: third character, first, second.
    ASSERT_EQ(setup.Texts().size(), 3u);
    const auto& t = setup.Texts();
    EXPECT_EQ(t[1].text + t[2].text + t[0].text, expected[k]);
    // The glyph is centred on the junction (100, 75), not on the exit road.
    EXPECT_NEAR(t[0].x, 100.0, 1.0);
    EXPECT_NEAR(t[0].y, 75.0, 1.0);
  }
}

TEST_F(RoadGraphOverlayTest, EqualSpeedsGiveOneSymbolDifferentSpeedsTwo) {
  Draw(kRoadGraphSpeeds);
  EXPECT_EQ(TextsNearRow(u",", 30.0).size(), 1u);
  EXPECT_EQ(TextsNearRow(u"w", 30.0).size(), 0u);

  // The reverse edge now carries 30 while the forward direction keeps 50, so each direction gets
  // its own symbol and label.
  Router().edges[kRoads + 1].word = 30;
  Draw(kRoadGraphSpeeds);
  EXPECT_EQ(TextsNearRow(u",", 30.0).size(), 0u);
  EXPECT_EQ(TextsNearRow(u"w", 30.0).size(), 2u);
  EXPECT_EQ(TextsNearRow(u"50", 30.0).size(), 1u);
  EXPECT_EQ(TextsNearRow(u"30", 30.0).size(), 1u);

  // The selected road shows both directions even at one speed.
  Router().edges[kRoads + 1].word = 50;
  // Selecting road 1 forces both directions' symbols, although both words are back at 50.
  setup.Context().selectedObject = 1;
  Draw(kRoadGraphSpeeds);
  EXPECT_EQ(TextsNearRow(u"w", 30.0).size(), 2u);
}

TEST_F(RoadGraphOverlayTest, NothingInThePerspectiveView) {
  Router().roadInfo[1] = kRoadBackwardOnly;
  setup.Context().SetCamera3D(30.0);
  Draw(kRoadGraphArrows | kRoadGraphBannedTurns | kRoadGraphSpeeds);
  setup.Context().SetCamera3D(0.0);
  EXPECT_TRUE(setup.Texts().empty());
}

TEST(BannedTurnGlyphs, ByAngle) {
  EXPECT_EQ(std::u16string(BannedTurnGlyphs(0.5)), u"lin");
  EXPECT_EQ(std::u16string(BannedTurnGlyphs(0.3)), u"rin");
  // Zero lands in the same class as 0.3, while -0.1 already falls in the next one.
  EXPECT_EQ(std::u16string(BannedTurnGlyphs(0.0)), u"rin");
  EXPECT_EQ(std::u16string(BannedTurnGlyphs(-0.1)), u"spq");
  EXPECT_EQ(std::u16string(BannedTurnGlyphs(-0.4)), u"opq");
}

}  // namespace
