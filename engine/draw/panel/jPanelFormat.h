// The number and unit texts of the navigation panel and the status block: distances, remaining
// time, speed, and the unit words of the interface language.
//
// Distances are whole metres as the guidance step writes them; below 1000 m they show in metres,
// up to 9999 m in kilometres with one decimal (truncated, never rounded up: 2567 m is 2.5), from
// 10000 m in whole kilometres. The panel shows the distance to the next manoeuvre as a bare
// number beside a stacked unit, and the remaining distance with its unit.
#pragma once

#include <cstdint>
#include <string>

// The interface code page whose unit words are Russian.
inline constexpr int kPanelRussianCodePage = 1251;

// Unit words by interface language.
struct jPanelUnits {
  const char16_t* kilometres;  // "км" / "km"; the metre unit is this without its first character
  const char16_t* speed;       // "км/ч" / "km/h"
  const char16_t* time;        // "час:мин" / "hour:min"

  // The metre unit ("м" / "m").
  const char16_t* Metres() const { return kilometres + 1; }
};

// Russian words for code page 1251, English for any other.
jPanelUnits PanelUnitsFor(int codePage);

// True when the distance shows with one decimal ("%d.%d"): 1000 to 9999 m.
bool IsDecimalPanelDistance(int32_t metres);

// The bare number of a distance: "999", "1.0", "9.9", "10".
std::u16string FormatPanelDistance(int32_t metres);

// The distance with its unit after a blank: "850 m", "2.5 km", "12 km".
std::u16string FormatPanelDistanceWithUnit(int32_t metres, const jPanelUnits& units);

// Remaining time as hours and minutes: "1:02'" for 3725 s, "--:--'" for 0. Without the mark
// (the banded layout when the speed is not shown): "1:02" and "--:--".
std::u16string FormatRemainingTime(int32_t seconds, bool withMark);

// Whole kilometres per hour of a speed in metres per second, rounded: 13.9 m/s gives 50.
// Speeds the receiver cannot mean (not a number, beyond kMaxPanelSpeedKmh) are capped there.
int32_t PanelSpeedKmh(double speedMps);
std::u16string FormatPanelSpeed(double speedMps);

// The largest speed the panel writes, in kilometres per hour.
inline constexpr int32_t kMaxPanelSpeedKmh = 99999;
