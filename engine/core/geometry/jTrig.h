// The engine's fast trigonometry. The view rotation is held in whole degrees, so turning a point
// costs two reads from 91-entry float tables of the sine and cosine of 0..90 degrees instead of
// two library calls. The tables are computed at compile time and never change, so they are
// ready before any code runs. Atan2 is a float rational approximation; ISqrtNewton and FastSqrt
// replace the library square root where a tenth of a unit is enough. Expected values in tests
// are computed through these same helpers: their rounding is part of the engine's results.
#pragma once

#include <array>
#include <cstdint>
#include <numbers>

// The one pi of the engine and its tools, and the degree/radian factors made from it.
inline constexpr double kPi = std::numbers::pi;
inline constexpr float kPiF = std::numbers::pi_v<float>;
inline constexpr double kRadiansPerDegree = kPi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;
// pi taken as 3.1415926: the factor the tilted camera and the text rotation have always used;
// their pixels depend on it.
inline constexpr double kRadiansPerDegreeShortPi = 3.1415926 / 180.0;
// The engine's earth: a degree of arc is 60 nautical miles, 111120 m, everywhere.
inline constexpr double kEarthMetresPerDegree = 111120.0;
inline constexpr double kEarthMetresPerRadian = kEarthMetresPerDegree * kDegreesPerRadian;
inline constexpr double kEarthRadiansPerMetre = kRadiansPerDegree / kEarthMetresPerDegree;

namespace jtrig_detail {

// Taylor series, accurate to a few double ulps for |x| <= pi/4.
constexpr double SinSeries(double x) {
  double term = x;
  double sum = x;
  for (int n = 1; n <= 12; ++n) {
    term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}

constexpr double CosSeries(double x) {
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 12; ++n) {
    term *= -x * x / ((2.0 * n - 1.0) * (2.0 * n));
    sum += term;
  }
  return sum;
}

// sin(0) = 0 and sin(90) = 1 exactly, so the cosine table (the sine table mirrored) gives
// cos 90 = 0 exactly and a quarter turn is an exact swap of axes.
constexpr std::array<float, 91> MakeSinTable() {
  std::array<float, 91> table{};
  for (int d = 0; d <= 90; ++d) {
    table[d] = d <= 45 ? static_cast<float>(SinSeries(d * kRadiansPerDegree))
                       : static_cast<float>(CosSeries((90 - d) * kRadiansPerDegree));
  }
  return table;
}

constexpr std::array<float, 91> MakeCosTable() {
  const std::array<float, 91> sine = MakeSinTable();
  std::array<float, 91> table{};
  for (int d = 0; d <= 90; ++d) table[d] = sine[90 - d];
  return table;
}

}  // namespace jtrig_detail

// sin and cos of 0, 1, ..., 90 degrees.
inline constexpr std::array<float, 91> kSinTable = jtrig_detail::MakeSinTable();
inline constexpr std::array<float, 91> kCosTable = jtrig_detail::MakeCosTable();

// Whole degrees, meant for 0..359 (360 also works); any other value is first brought into
// 0..359 so that no input reads outside the tables.
inline double SinDeg(int degrees) {
  if (static_cast<unsigned>(degrees) > 360u) {
    degrees %= 360;
    if (degrees < 0) degrees += 360;
  }
  if (degrees <= 90) return kSinTable[degrees];
  if (degrees <= 180) return kSinTable[180 - degrees];
  if (degrees <= 270) return -kSinTable[degrees - 180];
  return -kSinTable[360 - degrees];
}

inline double CosDeg(int degrees) {
  if (static_cast<unsigned>(degrees) > 360u) {
    degrees %= 360;
    if (degrees < 0) degrees += 360;
  }
  if (degrees <= 90) return kCosTable[degrees];
  if (degrees <= 180) return -kCosTable[180 - degrees];
  if (degrees <= 270) return -kCosTable[degrees - 180];
  return kCosTable[360 - degrees];
}

// radians * 180 / pi rounded to whole degrees (halves away from zero) and brought into 0..359.
// Non-finite input counts as 0 degrees.
int RadiansToWholeDegrees(double radians);
double SinRad(double radians);
double CosRad(double radians);

// Radians in [-pi, pi], computed in 32-bit floats; accurate to about 1e-6.
double Atan2(double y, double x);

// The nearest integer to the square root of a (0 for 0).
uint32_t ISqrtNewton(uint32_t a);

// Square root to a tenth for 0 <= a < 42949672.0 through ISqrtNewton, the library root above;
// 0 for negative values.
double FastSqrt(double a);
