/*
 * Turns guidance numbers into the panel's texts: distances in metres or kilometres, remaining time
 * in hours and minutes, and speed in whole km/h. Each one is written into a small char buffer with
 * snprintf and widened to UTF-16. PanelUnitsFor picks the unit words by code page.
 * FormatPanelDistanceWithUnit joins the bare number to the unit, using the same 1000 m threshold
 * that FormatPanelDistance uses.
 */
#include "engine/draw/panel/jPanelFormat.h"

#include <cmath>
#include <cstdio>

#include "platform/Text.h"

namespace {

constexpr int32_t kMetresPerKm = 1000;
// From here on kilometres lose their decimal.
constexpr int32_t kWholeKmFrom = 10000;
constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;
constexpr double kKmhPerMps = 3.6;

}  // namespace

jPanelUnits PanelUnitsFor(int codePage) {
  if (codePage == kPanelRussianCodePage) return {u"км", u"км/ч", u"час:мин"};
  return {u"km", u"km/h", u"hour:min"};
}

bool IsDecimalPanelDistance(int32_t metres) {
  return metres >= kMetresPerKm && metres < kWholeKmFrom;
}

std::u16string FormatPanelDistance(int32_t metres) {
  char text[32];
  // Negative distances also take this branch and print as plain signed metres.
  if (metres < kMetresPerKm) {
    std::snprintf(text, sizeof text, "%d", metres);
  } else if (metres < kWholeKmFrom) {
    // Truncated, not rounded: a driver is never told he is further on than he is.
    std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(metres * 0.001),
                  static_cast<int>(metres * 0.01) % 10);
  } else {
    // Integer division truncates too: 12999 m shows as "12".
    std::snprintf(text, sizeof text, "%d", metres / kMetresPerKm);
  }
  return platform::WidenAscii(text);
}

std::u16string FormatPanelDistanceWithUnit(int32_t metres, const jPanelUnits& units) {
  // The unit switches at the same 1000 m bound as the number's format, so "999 m" is followed by
  // "1.0 km".
  return FormatPanelDistance(metres) + u" " +
         (metres < kMetresPerKm ? units.Metres() : units.kilometres);
}

std::u16string FormatRemainingTime(int32_t seconds, bool withMark) {
  if (seconds == 0) return withMark ? u"--:--'" : u"--:--";
  char text[32];
  // Hours are not wrapped. Minutes are the remainder of whole minutes: 7199 s gives 1 hour and 119
  // % 60 = 59, so "1:59".
  std::snprintf(text, sizeof text, withMark ? "%d:%02d'" : "%d:%02d", seconds / kSecondsPerHour,
                (seconds / kSecondsPerMinute) % 60);
  return platform::WidenAscii(text);
}

int32_t PanelSpeedKmh(double speedMps) {
  // Adding 0.5 and then truncating toward zero rounds positive speeds: 10.2 m/s is 36.72 + 0.5 =
  // 37.22, which gives 37.
  const double kmh = speedMps * kKmhPerMps + 0.5;
  // NaN fails both clamp comparisons, so it is caught first and returns 0. Infinities fall into
  // the clamps.
  if (std::isnan(kmh)) return 0;
  if (kmh >= kMaxPanelSpeedKmh) return kMaxPanelSpeedKmh;
  if (kmh <= -kMaxPanelSpeedKmh) return -kMaxPanelSpeedKmh;
  return static_cast<int32_t>(kmh);
}

std::u16string FormatPanelSpeed(double speedMps) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", PanelSpeedKmh(speedMps));
  return platform::WidenAscii(text);
}
