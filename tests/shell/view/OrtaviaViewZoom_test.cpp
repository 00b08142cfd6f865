// The zoom buttons' auto-repeat on the view's timer set and a fake tick count: the first step
// at 750 ms, then one every 100 ms, the scale changed once at release; leaving the button
// before the first tick stops the repeat.
#include "shell/view/OrtaviaViewZoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/fw/Timers.h"
#include "shell/view/OrtaviaViewButtons.h"

namespace shell {
namespace {

// Holds zoom button id for holdMs, ticking the timers every 10 ms as the message loop would;
// moved says the stylus leaves the button at movedAtMs. The steps counted at release.
struct Hold {
  uint32_t id;
  uint32_t holdMs;
  bool moved = false;
  uint32_t movedAtMs = 0;
};

struct HoldResult {
  uint32_t count;
  bool timerRunning;
  std::vector<uint32_t> tickTimesMs;
};

HoldResult HoldButton(ZoomRepeat& zoom, const Hold& hold) {
  platform::fw::TimerSet timers;
  HoldResult out{};
  const uint32_t start = 1000;
  zoom.Start(hold.id);
  timers.Set(hold.id, kZoomFirstRepeatMs, start);
  for (uint32_t now = start; now <= start + hold.holdMs; now += 10) {
    uint32_t id = 0;
    const bool moved = hold.moved && now - start >= hold.movedAtMs;
    while (timers.TakeDue(now, id)) {
      out.tickTimesMs.push_back(now - start);
      switch (zoom.OnTick(moved)) {
        case ZoomRepeat::Tick::Stop:
          timers.Kill(id);
          break;
        case ZoomRepeat::Tick::Rearm:
          timers.Set(id, kZoomRepeatMs, now);
          break;
        case ZoomRepeat::Tick::Keep:
          break;
      }
    }
  }
  out.count = zoom.Count();
  out.timerRunning = timers.IsSet(hold.id);
  return out;
}

TEST(ZoomRepeat, HoldOf1200MsCountsFiveStepsAndScalesOnceAtRelease) {
  for (const uint32_t id : {static_cast<uint32_t>(kHitZoomIn), static_cast<uint32_t>(kHitZoomOut)}) {
    ZoomRepeat zoom;
    const HoldResult held = HoldButton(zoom, Hold{id, 1200});
    EXPECT_EQ(held.tickTimesMs, (std::vector<uint32_t>{750, 850, 950, 1050, 1150}));
    ASSERT_EQ(held.count, 5u);
    const double step = id == kHitZoomIn ? 0.9 : 10.0 / 9.0;
    EXPECT_DOUBLE_EQ(zoom.ReleasedScale(50000.0), 50000.0 * std::pow(step, 5));
    // The preview goes the other way: a zoom in shows the map enlarged.
    EXPECT_DOUBLE_EQ(zoom.PreviewFactor(), std::pow(1.0 / step, 5));
  }
}

TEST(ZoomRepeat, LeavingTheButtonBeforeTheFirstTickStops) {
  ZoomRepeat zoom;
  const HoldResult held = HoldButton(zoom, Hold{kHitZoomIn, 1200, true, 300});
  EXPECT_EQ(held.tickTimesMs, (std::vector<uint32_t>{750}));
  EXPECT_FALSE(held.timerRunning);
  EXPECT_EQ(zoom.Count(), 0u);
  EXPECT_FALSE(zoom.Running());
}

TEST(ZoomRepeat, LeavingAfterTheFirstTickKeepsCounting) {
  ZoomRepeat zoom;
  const HoldResult held = HoldButton(zoom, Hold{kHitZoomOut, 1000, true, 800});
  EXPECT_EQ(held.count, 3u);
  EXPECT_TRUE(held.timerRunning);
}

TEST(ZoomRepeat, ARefusedPreviewTakesItsStepBack) {
  ZoomRepeat zoom;
  zoom.Start(kHitZoomIn);
  zoom.OnTick(false);
  zoom.OnTick(false);
  zoom.TakeBack();
  EXPECT_EQ(zoom.Count(), 1u);
  EXPECT_DOUBLE_EQ(zoom.ReleasedScale(1000.0), 900.0);
  zoom.TakeBack();
  zoom.TakeBack();
  EXPECT_EQ(zoom.Count(), 0u);
  EXPECT_DOUBLE_EQ(zoom.ReleasedScale(1000.0), 1000.0);
}

}  // namespace
}  // namespace shell
