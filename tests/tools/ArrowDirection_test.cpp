// Arrows drawn with the glyph font the build generates point the way traffic goes: the road
// graph overlay's one-way arrows, the jam symbols' arrows and the maps' own one-way arrows, each
// on a road drawn once each way. The arrow's direction is read from its pixels: the tip is the
// end of the glyph with the least ink, the tail the blunt end of the stem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jRoadGraphOverlay.h"
#include "engine/draw/jams/jJamOverlay.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jJamSpeeds.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tests/support/builders/HandMadeGraph.h"
#include "tests/support/contexts/CellPainterSetup.h"
#include "engine/map/chart/jChartKeys.h"
#include "tools/mapgen/osm/drawing/OsmStyles.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using testsupport::CellPainterSetup;

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 200;
constexpr int32_t kRow = 100;  // every road runs along this row
// Large glyphs: 20 pixels per millimetre.
constexpr double kPixelsPerMm = 20.0;
constexpr uint32_t kRoads = 2;  // object 0 and the road

std::string GeneratedFont() {
  std::string bytes;
  platform::ReadWholeFile(platform::FromNativePath(
                              std::string(ORTNAV_PROGRAM_FOLDER_DIR).append("/system.oaf")),
                     bytes);
  return bytes;
}

enum class Way { kEast, kWest, kUnclear };

const char* Name(Way way) {
  return way == Way::kEast ? "east" : way == Way::kWest ? "west" : "unclear";
}

// The ways the arrows of a colour in the band of rows around kRow point, left to right: each
// run of columns holding the colour is one arrow; of its two end tenths, the one with less
// ink is the tip.
std::vector<Way> ArrowWays(const CellPainterSetup& setup, ColorRef colour) {
  std::vector<int32_t> ink(kWidth, 0);
  for (int32_t x = 0; x < kWidth; ++x) {
    ink[x] = static_cast<int32_t>(setup.Count(colour, x, kRow - 40, x, kRow + 40));
  }
  std::vector<Way> ways;
  for (int32_t x = 0; x < kWidth;) {
    if (ink[x] == 0) {
      ++x;
      continue;
    }
    const int32_t first = x;
    while (x < kWidth && ink[x] != 0) ++x;
    const int32_t last = x - 1;
    const int32_t band = std::max(1, (last - first + 1) / 10);
    int64_t left = 0;
    int64_t right = 0;
    for (int32_t k = 0; k < band; ++k) {
      left += ink[first + k];
      right += ink[last - k];
    }
    // Pieces of a glyph cut by the canvas edge say nothing.
    if (last - first < 8 || first == 0 || last == kWidth - 1) continue;
    ways.push_back(right * 3 < left * 2 ? Way::kEast
                   : left * 3 < right * 2 ? Way::kWest
                                          : Way::kUnclear);
  }
  return ways;
}

void ExpectAll(const std::vector<Way>& ways, Way expected, const char* what) {
  ASSERT_FALSE(ways.empty()) << what << ": no arrow drawn";
  for (size_t i = 0; i < ways.size(); ++i) {
    EXPECT_EQ(Name(ways[i]), std::string(Name(expected))) << what << ", arrow " << i;
  }
}

// One road from x 40 to x 360 along kRow, its points running east, on a base chart with a road
// graph.
class ArrowDirection : public ::testing::Test {
 protected:
  ArrowDirection() : setup(kWidth, kHeight, kPixelsPerMm, GeneratedFont()) {}
  void SetUp() override {
    ASSERT_TRUE(setup.Ready()) << "no generated system.oaf in " << ORTNAV_PROGRAM_FOLDER_DIR;
    ChartBuilder builder;
    builder.AddObjectFeature(builder.AddObject({{40, kRow}, {200, kRow}, {360, kRow}}),
                             builder.AddAttrList(jClassCode::kLine, {}));
    painter = setup.Load(builder, kChartFlagBase);
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(testsupport::InstallHandMadeGraph(Router(), kRoads));
    ASSERT_TRUE(painter->PrepareScales());
  }
  void TearDown() override { setup.Context().appliedJamSpeeds.Free(); }

  jRouter& Router() { return setup.MapSet()->router; }
  void Clear() { CanvasClear(setup.Canvas(), testsupport::kPainterBackground); }

  CellPainterSetup setup;
  testsupport::HeadlessCellPainter* painter = nullptr;
};

TEST_F(ArrowDirection, RoadGraphOverlayArrowsPointTheOpenWay) {
  const ColorRef green = setup.Context().MakeColor(0, 255, 0);
  const struct {
    uint8_t open;
    Way way;
    const char* what;
  } cases[] = {{kRoadForwardOnly, Way::kEast, "open forwards"},
               {kRoadBackwardOnly, Way::kWest, "open backwards"}};
  for (const auto& c : cases) {
    Router().roadInfo[1] = c.open;
    Clear();
    painter->DrawRoadGraphOverlay(setup.Dc(), 0, 0, kWidth - 1, kHeight - 1, kRoadGraphArrows);
    ExpectAll(ArrowWays(setup, green), c.way, c.what);
  }
}

TEST_F(ArrowDirection, JamSymbolArrowsPointTheWayTheJammedTrafficGoes) {
  const struct {
    uint32_t flags;
    Way way;
    const char* what;
  } cases[] = {{kJamEntryForwardOnly, Way::kEast, "forward jam"},
               {kJamEntryReverseOnly, Way::kWest, "reverse jam"}};
  for (const auto& c : cases) {
    auto* block = testsupport::CallocBlock<uint32_t>(1);
    block[0] = MakeJamEntry(1, 30, c.flags);
    setup.Context().appliedJamSpeeds.Adopt(block, 1);
    Clear();
    painter->DrawJamOverlay(setup.Dc(), jBox{0, 0, kWidth - 1, kHeight - 1}, 2);
    const std::vector<Way> ways = ArrowWays(setup, JamSymbolColour(30, setup.Context()));
    ASSERT_EQ(ways.size(), 1u) << c.what;
    EXPECT_EQ(Name(ways[0]), std::string(Name(c.way))) << c.what;
  }
}

// The maps' own arrows: the arrow style the import writes, along a line whose points run
// east, then west (the import turns a road open only backwards round).
TEST(MapArrowDirection, OneWayArrowsOfTheMapsPointTheWayTheirLineRuns) {
  CellPainterSetup setup(kWidth, kHeight, kPixelsPerMm, GeneratedFont());
  ASSERT_TRUE(setup.Ready());
  const std::u16string style = osmimport::OneWayArrowStyle();
  const struct {
    std::vector<mapwriter::ChartPoint> points;
    Way way;
    const char* what;
  } cases[] = {{{{40, kRow}, {200, kRow}, {360, kRow}}, Way::kEast, "points running east"},
               {{{360, kRow}, {200, kRow}, {40, kRow}}, Way::kWest, "points running west"}};
  for (const auto& c : cases) {
    ChartBuilder builder;
    builder.AddObjectFeature(
        builder.AddObject(c.points),
        builder.AddAttrList(jClassCode::kLine, {ChartAttr::Text(jAttrKey::kStyleText, style)}));
    ASSERT_NE(setup.Load(builder), nullptr);
    setup.Draw();
    ExpectAll(ArrowWays(setup, setup.Context().MakeColor(0x5a, 0x5a, 0x5a)), c.way, c.what);
  }
}

}  // namespace
