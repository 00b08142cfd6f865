// The map view's tap marker: its timer and life, and the marker modes the overlay pass reads
// (0 none, 1 just hidden: the next overlay pass erases the marker buttons, 2 shown).
#pragma once

#include <cstdint>

namespace shell {

inline constexpr uint32_t kMarkerTimerId = 175;
inline constexpr uint32_t kMarkerTimerMs = 5000;
// The marker is gone at the first paint this long after it was shown, should its timer be late.
inline constexpr int64_t kMarkerLifeS = 6;
inline constexpr int16_t kMarkerNone = 0;
inline constexpr int16_t kMarkerJustHidden = 1;
inline constexpr int16_t kMarkerShown = 2;

}  // namespace shell
