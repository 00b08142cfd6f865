// The jam colour ramp: the colour of a road segment with a known traffic speed, from dark red
// at a standstill through yellow to green at the context's upper speed (JamRampTop, km/h) with
// the context's green component (JamRampGreen).
#pragma once

#include <cstdint>

class jDrawContext;

// The lowest upper speed the ramp works with: an upper speed of 50 or less is raised to it, so
// the last band never divides by zero.
inline constexpr int kJamRampMinTop = 51;

// The colour (through the context's MakeColor) of speedKmh.
uint32_t JamColor(int speedKmh, const jDrawContext& context);
