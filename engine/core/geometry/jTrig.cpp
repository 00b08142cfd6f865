#include "engine/core/geometry/jTrig.h"

#include <cmath>

#include "engine/core/jHelpers.h"

namespace {

// Float constants of the arctangent approximation (each the float nearest its value).
constexpr float kHalfPiF = static_cast<float>(kPi / 2.0);
constexpr float kPiOver6 = static_cast<float>(kPi / 6.0);
constexpr float kPiOver12 = static_cast<float>(kPi / 12.0);
constexpr float kSqrt3 = 1.7320508f;

// Above this FastSqrt's hundredfold value no longer fits 32 bits.
constexpr double kFastSqrtLimit = 42949672.0;

}  // namespace

int RadiansToWholeDegrees(double radians) {
  double degrees = radians * kDegreesPerRadian;
  if (!std::isfinite(degrees)) return 0;
  // Huge angles are reduced first so the rounding cannot saturate; fmod is exact and removes a
  // whole multiple of 360, so the rounded result is the same.
  if (std::fabs(degrees) >= 1e9) degrees = std::fmod(degrees, 360.0);
  int whole = RoundToInt(degrees) % 360;
  if (whole < 0) whole += 360;
  return whole;
}

double SinRad(double radians) { return SinDeg(RadiansToWholeDegrees(radians)); }

double CosRad(double radians) { return CosDeg(RadiansToWholeDegrees(radians)); }

double Atan2(double y, double x) {
  if (x == 0.0) return y < 0.0 ? -kHalfPiF : kHalfPiF;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  // A side that leaves float range (0 or infinite once narrowed) would make the ratio 0/0 or
  // inf/inf; the double ratio of two non-zero sides is always a number.
  const bool narrowable = fx != 0.0f && std::isfinite(fx) && std::isfinite(fy);
  float f = narrowable ? std::fabs(fy) / std::fabs(fx)
                       : static_cast<float>(std::fabs(y) / std::fabs(x));
  const bool inverted = f > 1.0f;
  if (inverted) f = 1.0f / f;
  // Each step turns the angle back by 30 degrees; at most two are needed from [0, 1].
  int steps = 0;
  while (f > kPiOver12) {
    f = (f * kSqrt3 - 1.0f) / (f + kSqrt3);
    ++steps;
  }
  const float h = f * f;
  float m = f * (0.6031058f + 0.5591371f / (h + 1.4087812f) - 0.0516045f * h);
  for (int i = 0; i < steps; ++i) m += kPiOver6;
  if (inverted) m = kHalfPiF - m;
  if (x < 0.0 && y >= 0.0) return kPiF - m;
  if (x >= 0.0 && y < 0.0) return -m;
  if (x < 0.0 && y < 0.0) return m - kPiF;
  return m;
}

uint32_t ISqrtNewton(uint32_t a) {
  if (a == 0) return 0;
  uint64_t b;
  if (a > 16777215u) {
    b = 16383;
  } else if (a & 0x00FF0000u) {
    b = 1023;
  } else if (a & 0x0000FF00u) {
    b = 63;
  } else if (a < 5) {
    b = a;
  } else {
    b = 7;
  }
  // The first step may rise (a guess below the root); from then on the mean only falls until it
  // settles.
  b = (b + a / b + 1) / 2;
  for (;;) {
    const uint64_t next = (b + a / b + 1) / 2;
    if (next >= b) break;
    b = next;
  }
  const uint64_t r = b;
  if (r == a / r + 1 && a % r == 0) return static_cast<uint32_t>(r - 1);
  return static_cast<uint32_t>(r);
}

double FastSqrt(double a) {
  if (a < kFastSqrtLimit) {
    if (!(a > 0.0)) return 0.0;
    return ISqrtNewton(static_cast<uint32_t>(a * 100.0 + 0.5)) * 0.1;
  }
  return std::sqrt(a);
}
