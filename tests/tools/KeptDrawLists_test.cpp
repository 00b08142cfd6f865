// Frames of the demo city through the map pass, which keeps each drawn cell's extraction for a
// next frame of the same view: whatever changed between two frames (the view, the palette, the
// chart's updates, the charts themselves), the second frame is pixel for pixel what a fresh
// renderer draws of the same state, and the kept memory goes when it is asked for or no longer
// needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jDrawList.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/DebugOutput.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/builders/UpdateOverlayWriter.h"
#include "tools/render/FrameRenderer.h"

namespace {

using render::FrameRenderer;
using render::RenderOptions;

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;

class KeptDrawLists : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
  }
  void TearDown() override {
    platform::SetDebugOutputSink({});
    SetOutOfMemoryFlag(0);
  }

  RenderOptions Options(double scale = 25000) const {
    RenderOptions options = testsupport::DemoCityView(m_folder);
    options.scale = scale;
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    return options;
  }

  static void Open(FrameRenderer& renderer, const RenderOptions& options) {
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
  }

  // A whole frame (the map pass with the road-graph overlay, the scale bar and the compass);
  // its pixels.
  static std::vector<uint16_t> Frame(FrameRenderer& renderer) {
    GraphicsCanvas* canvas = renderer.Canvas();
    EXPECT_EQ(renderer.Draw(), 1);
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      pixels.insert(pixels.end(), row, row + canvas->width);
    }
    return pixels;
  }

  // What a renderer opened on options draws first.
  static std::vector<uint16_t> ColdFrame(const RenderOptions& options) {
    FrameRenderer fresh;
    Open(fresh, options);
    return Frame(fresh);
  }

  static jChartSet* CurrentSet(FrameRenderer& renderer) {
    return jChartSet::Of(renderer.Context()->CurrentChartSet());
  }

  // The painter of the first loaded chart with something to draw at the view's scale (the base
  // chart holds the roads for routing, which the street charts draw, so it is not extracted),
  // and the first of its features with clipped points; null when there is none.
  static const jDrawList* DrawnPainter(const jChartSet& set, uint32_t& feature) {
    for (int32_t i = 0; i < set.chartCount; ++i) {
      const jChartEntry& entry = set.entries[i];
      const auto* painter = entry.chart != nullptr
                                ? dynamic_cast<const jDrawList*>(entry.chart->DrawList())
                                : nullptr;
      if (painter == nullptr || !painter->DrawsAtScale()) continue;
      for (feature = 1; feature < entry.chart->FeatureCount(); ++feature) {
        const jPartBuffer* geometry = painter->FeatureGeometry(feature);
        if (geometry != nullptr && geometry->HasPoints()) return painter;
      }
    }
    return nullptr;
  }

  testsupport::ScopedProgramFolder m_folder;
};

TEST_F(KeptDrawLists, AnUnchangedViewReusesTheCellsAndDrawsTheSameFrame) {
  FrameRenderer renderer;
  Open(renderer, Options());
  const jDrawListCache& cache = renderer.Context()->drawListCache;
  const std::vector<uint16_t> first = Frame(renderer);
  ASSERT_GT(cache.KeptCount(), 0u);
  EXPECT_GT(cache.KeptBytes(), 0u);
  EXPECT_LE(cache.KeptBytes(), jDrawListCache::kMaxKeptBytes);
  jChartSet* set = CurrentSet(renderer);
  ASSERT_NE(set, nullptr);
  uint32_t feature = 0;
  const jDrawList* painter = DrawnPainter(*set, feature);
  ASSERT_NE(painter, nullptr);
  ASSERT_TRUE(painter->IsKept());
  const void* keptGeometry = painter->FeatureGeometry(feature);

  // The second frame draws from the same extraction, not from a new one.
  EXPECT_EQ(Frame(renderer), first);
  EXPECT_EQ(painter->FeatureGeometry(feature), keptGeometry);
  EXPECT_EQ(first, ColdFrame(Options()));
}

// Each change between two frames; the fresh renderer is opened on the options after it.
TEST_F(KeptDrawLists, EveryChangeDrawsWhatAColdFrameDraws) {
  struct Case {
    const char* label;
    std::function<void(FrameRenderer&, RenderOptions&)> change;
  };
  const RenderOptions start = Options();
  const Case cases[] = {
      {"moved",
       [](FrameRenderer& r, RenderOptions& o) {
         o.latitudeDeg += 0.0012;
         o.longitudeDeg -= 0.0007;
         r.SetView(o.latitudeDeg, o.longitudeDeg, o.scale, o.night);
       }},
      {"zoomed in",
       [](FrameRenderer& r, RenderOptions& o) {
         o.scale = 10000;
         r.SetView(o.latitudeDeg, o.longitudeDeg, o.scale, o.night);
       }},
      {"zoomed out",
       [](FrameRenderer& r, RenderOptions& o) {
         o.scale = 100000;
         r.SetView(o.latitudeDeg, o.longitudeDeg, o.scale, o.night);
       }},
      {"turned",
       [](FrameRenderer& r, RenderOptions& o) {
         o.rotationDeg = 45;
         r.Context()->SetRotation(kScreenWidth / 2, kScreenHeight / 2,
                                  o.rotationDeg * kRadiansPerDegree);
       }},
      {"night",
       [](FrameRenderer& r, RenderOptions& o) {
         o.night = true;
         r.Context()->SetNightMode(true);
       }},
      {"charts reloaded",
       [](FrameRenderer& r, RenderOptions&) {
         jChartSet* set = CurrentSet(r);
         ASSERT_NE(set, nullptr);
         set->UnloadCharts(kUnloadAllCharts);
         // The charts took their extractions with them.
         EXPECT_EQ(r.Context()->drawListCache.KeptCount(), 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FrameRenderer renderer;
    Open(renderer, start);
    Frame(renderer);  // fills the kept extractions
    ASSERT_GT(renderer.Context()->drawListCache.KeptCount(), 0u);
    RenderOptions after = start;
    c.change(renderer, after);
    EXPECT_EQ(Frame(renderer), ColdFrame(after));
  }
}

// Update overlays applied between two frames (a road made one-way, shown by the road-graph
// overlay's arrows) draw as a renderer opened with them in place draws. The arrows come from the
// road graph, drawn live over the cells; nothing a kept extraction holds depends on them.
TEST_F(KeptDrawLists, UpdatesAppliedBetweenFramesDrawAsAColdFrame) {
  RenderOptions options = Options(10000);
  options.graphOverlay = 1;
  FrameRenderer renderer;
  Open(renderer, options);
  const std::vector<uint16_t> before = Frame(renderer);

  testsupport::UpdateOverlayWriter update;
  for (uint32_t road = 1; road <= 240; ++road) {
    update.Direction(testsupport::UpdateDirectionWord(road, 1));
  }
  ASSERT_TRUE(update.WriteTo(m_folder.File(u"democity.user.upd")));
  jChartSet* set = CurrentSet(renderer);
  ASSERT_NE(set, nullptr);
  renderer.Context()->ApplyChartUpdates(set, set->activeEntry);

  const std::vector<uint16_t> after = Frame(renderer);
  EXPECT_NE(after, before);  // the arrows show
  EXPECT_EQ(after, ColdFrame(options));
}

TEST_F(KeptDrawLists, KeptMemoryGoesWhenAskedUnderPressureAndWhenNotDrawn) {
  FrameRenderer renderer;
  Open(renderer, Options());
  render::RenderContext& context = *renderer.Context();
  jDrawListCache& cache = context.drawListCache;
  const std::vector<uint16_t> first = Frame(renderer);
  ASSERT_GT(cache.KeptCount(), 0u);
  jChartSet* set = CurrentSet(renderer);
  ASSERT_NE(set, nullptr);
  uint32_t feature = 0;
  const jDrawList* painter = DrawnPainter(*set, feature);
  ASSERT_NE(painter, nullptr);
  ASSERT_TRUE(painter->IsKept());

  // Asked: every extraction is released.
  cache.ReleaseAll();
  EXPECT_EQ(cache.KeptCount(), 0u);
  EXPECT_EQ(cache.KeptBytes(), 0u);
  EXPECT_FALSE(painter->IsKept());
  EXPECT_EQ(painter->WorkBlock(), nullptr);
  EXPECT_EQ(painter->FeatureGeometry(feature), nullptr);

  // After a failed allocation the frame keeps nothing, and still draws the same.
  SetOutOfMemoryFlag(1);
  EXPECT_EQ(Frame(renderer), first);
  EXPECT_EQ(cache.KeptCount(), 0u);
  EXPECT_EQ(painter->WorkBlock(), nullptr);
  SetOutOfMemoryFlag(0);
  EXPECT_EQ(Frame(renderer), first);
  EXPECT_GT(cache.KeptCount(), 0u);
}

// Following a route draws only the current base chart, outside the map pass and its lock: what
// the last map pass kept goes before that drawing, rather than being reused or held by it.
TEST_F(KeptDrawLists, FollowingARouteLetsGoWhatTheMapPassKept) {
  const routetool::RouteOptions drive = testsupport::DemoCityRoute(m_folder);
  RenderOptions options = Options();
  options.route.haveFrom = true;
  options.route.haveTo = true;
  options.route.from = {drive.fromLatDeg * kRadiansPerDegree, drive.fromLonDeg * kRadiansPerDegree};
  options.route.to = {drive.toLatDeg * kRadiansPerDegree, drive.toLonDeg * kRadiansPerDegree};
  FrameRenderer renderer;
  Open(renderer, options);
  render::RenderContext& context = *renderer.Context();
  jChartSet* set = CurrentSet(renderer);
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(set->router.HasRoute());
  Frame(renderer);
  ASSERT_GT(context.drawListCache.KeptCount(), 0u);

  context.drawingMode = kDrawCurrentChartOnly;
  Frame(renderer);
  EXPECT_EQ(context.drawListCache.KeptCount(), 0u);
  EXPECT_EQ(context.drawListCache.KeptBytes(), 0u);
}

}  // namespace
