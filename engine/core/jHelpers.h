// Small helpers the whole engine uses: rounding to the nearest pixel, point and box records,
// code-page conversions into caller buffers, and the interface code page that chooses between
// the Russian and English texts. The interface code page is one process-wide value that the
// shell sets once at start-up and any thread may read.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/jTypes.h"

// The nearest integer, halves away from zero: value - 0.5 truncated for negative values, value +
// 0.5 truncated otherwise. Values beyond the 32-bit range saturate; NaN gives 0. Inline: the
// labels and strokes round every point they place.
inline int32_t RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  // Truncation after the half shift is the rounding every pixel computation relies on; the
  // range checks only keep the conversion defined.
  const double shifted = value < 0 ? value - 0.5 : value + 0.5;
  constexpr double kAboveMax = 2147483648.0;
  constexpr double kBelowMin = -2147483649.0;
  if (shifted >= kAboveMax) return std::numeric_limits<int32_t>::max();
  if (shifted <= kBelowMin) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(shifted);
}

bool PointsEqual(const jPoint& p, const jPoint& q);

// Stores four 32-bit values in the box record in field order (left, top, right, bottom).
void MakeBox(jBox& box, int32_t a, int32_t b, int32_t c, int32_t d);

// 8-bit text in codePage to UTF-16. length < 0 converts up to and including the terminator;
// capacity (characters) 0 asks for the size needed; a buffer too small gives 0. Returns the
// characters written, terminator included when it was converted.
int ToWideCharsCp(int codePage, const char* text, int length, char16_t* out, int capacity);
// UTF-16 to 8-bit text in codePage, same counting in bytes; an unmappable character becomes '?'.
int ToNarrowCharsCp(int codePage, const char16_t* text, int length, char* out, int capacity);

// The interface code page: 1251 (Russian) or 1252 (English, the default).
int GetUiCodePage();
// Accepts 1251 or 1252 and returns true; any other value leaves the code page as it was.
bool SetUiCodePage(int codePage);
