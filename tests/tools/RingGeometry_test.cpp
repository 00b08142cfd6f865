// The demo city's roundabout far out (a ring of a few pixels at 1:100 000): the extraction hands
// the painter every corner of its ring, north up and turned, so the ring is drawn round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/draw/jDrawContext.h"
#include "engine/draw/jDrawList.h"
#include "engine/draw/painter/jPartBuffer.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/DebugOutput.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/render/FrameRenderer.h"

namespace {

// The closed parts of the drawn features no wider than this many pixels: the roundabout.
constexpr double kSmallRingPx = 12.0;
// The roundabout is drawn with 36 corners.
constexpr int32_t kRingCorners = 36;

struct SmallRing {
  int32_t points = 0;
  double width = 0.0;
};

// The closed part with the most points among the small ones the chart's extraction kept.
SmallRing LargestSmallRing(const jDrawList& list) {
  SmallRing best;
  const jUpdatableChart* chart = list.Chart();
  if (chart == nullptr) return best;
  for (uint32_t feature = 1; feature < chart->FeatureCount(); ++feature) {
    const jPartBuffer* geometry = list.FeatureGeometry(feature);
    if (geometry == nullptr || geometry->Points() == nullptr) continue;
    const jPointD* points = geometry->Points();
    const bool split = geometry->Parts() != nullptr;
    const int32_t parts = split ? geometry->Top() : 1;
    int64_t at = 0;
    for (int32_t part = 0; part < parts; ++part) {
      const int32_t n =
          split ? static_cast<int32_t>(geometry->PartCount(part)) : geometry->Top();
      const jPointD* p = points + at;
      at += n;
      if (n < 4 || p[0].x != p[n - 1].x || p[0].y != p[n - 1].y) continue;
      double left = p[0].x;
      double right = p[0].x;
      double top = p[0].y;
      double bottom = p[0].y;
      for (int32_t i = 1; i < n; ++i) {
        left = std::min(left, p[i].x);
        right = std::max(right, p[i].x);
        top = std::min(top, p[i].y);
        bottom = std::max(bottom, p[i].y);
      }
      const double width = std::max(right - left, bottom - top);
      if (width > kSmallRingPx || n <= best.points) continue;
      best = {n, width};
    }
  }
  return best;
}

TEST(RingGeometry, TheRoundaboutFarOutKeepsEveryCorner) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(folder));
  for (const double turnDeg : {0.0, 45.0, 315.0}) {
    SCOPED_TRACE(turnDeg);
    render::RenderOptions options = testsupport::DemoCityView(folder);
    options.scale = 100000;
    options.width = 480;
    options.height = 640;
    options.rotationDeg = turnDeg;
    render::FrameRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    ASSERT_EQ(renderer.Draw(), 1);
    jChartSet* set = jChartSet::Of(renderer.Context()->CurrentChartSet());
    ASSERT_NE(set, nullptr);
    // The ring as the street chart draws it (the routing chart's roads are drawn by no one, so
    // their geometry is not extracted).
    SmallRing ring;
    for (int32_t i = 0; i < set->chartCount; ++i) {
      const jUpdatableChart* chart = set->entries[i].chart;
      const auto* list =
          chart != nullptr ? dynamic_cast<const jDrawList*>(chart->DrawList()) : nullptr;
      if (list == nullptr) continue;
      const SmallRing found = LargestSmallRing(*list);
      if (found.points > ring.points) ring = found;
    }
    // A few pixels across, and every corner and the closing point there.
    EXPECT_GT(ring.width, 2.0);
    EXPECT_GE(ring.points, kRingCorners + 1);
  }
  platform::SetDebugOutputSink({});
}

}  // namespace
