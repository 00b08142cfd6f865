// Small value types shared by the whole engine: integer points in chart units or pixels, and
// the 16-byte box record (left, top, right, bottom or any four 32-bit values a caller stores).
#pragma once

#include <cstdint>

struct jPoint {
  int32_t x = 0;
  int32_t y = 0;
};
static_assert(sizeof(jPoint) == 8);

struct jBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
static_assert(sizeof(jBox) == 16);
