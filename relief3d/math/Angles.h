// The library's pi and degree factor. The library never includes the engine, so it keeps its
// own; the values are those of the engine's (the nearest double and float to pi).
#pragma once

#include <numbers>

namespace relief3d {

inline constexpr double kPi = std::numbers::pi;
inline constexpr float kPiF = std::numbers::pi_v<float>;
inline constexpr double kRadiansPerDegree = kPi / 180.0;
inline constexpr float kRadiansPerDegreeF = static_cast<float>(kRadiansPerDegree);

}  // namespace relief3d
