/*
 * Maps a speed to a colour: fixed dark red at standstill, full red with green rising below 40
 * km/h, green moving from JamRampGreen toward 204 up to 49, then red fading.
 */
#include "engine/draw/jams/jJamColor.h"

#include "engine/draw/jDrawContext.h"

namespace {

constexpr int kFullComponent = 255;
constexpr int kRampYellowGreen = 204;
constexpr int kRampLowEnd = 40;
constexpr int kRampMiddleEnd = 50;
constexpr int kRampMiddleSpan = 10;

}  // namespace

uint32_t JamColor(int speedKmh, const jDrawContext& context) {
  if (speedKmh <= 0) return context.MakeColor(208, 64, 64);
  if (speedKmh < kRampLowEnd) {
    return context.MakeColor(kFullComponent, speedKmh * kFullComponent / kRampMiddleEnd, 0);
  }
  const int middle = context.JamRampGreen();
  if (speedKmh < kRampMiddleEnd) {
    const int below = kRampMiddleEnd - speedKmh;
    const int green = kRampYellowGreen - (kRampYellowGreen - middle) * below / kRampMiddleSpan;
    return context.MakeColor(kFullComponent, green, 0);
  }
  int top = context.JamRampTop();
  if (top < kJamRampMinTop) top = kJamRampMinTop;
  const int capped = speedKmh < top ? speedKmh : top;
  // With top 100, speed 75 gives red (100-75)*255/50 = 127.
  return context.MakeColor((top - capped) * kFullComponent / (top - kRampMiddleEnd), middle, 0);
}
