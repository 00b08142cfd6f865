// Float-to-integer conversions that saturate: an out-of-range or NaN value from hostile input
// must not reach an undefined conversion.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace relief3d {

inline int32_t SaturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace relief3d
