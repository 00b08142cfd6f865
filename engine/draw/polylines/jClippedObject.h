// One object record's polyline after it was transformed into view pixels and clamped to the
// draw list's clip box, for one drawing of a cell. Objects of at most two clipped points live in
// the shared area of the draw list's point table cache (which owns that memory); a longer one
// owns an engine block of count x 16 bytes, freed when the object is destroyed.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

class jClippedObject {
 public:
  // Objects of more points than this own their block; shorter ones borrow the shared area.
  static constexpr int32_t kSharedPoints = 2;

  jClippedObject() = default;
  ~jClippedObject();
  jClippedObject(const jClippedObject&) = delete;
  jClippedObject& operator=(const jClippedObject&) = delete;

  // Points borrowed from the shared area (count at most kSharedPoints).
  void Borrow(jPointD* shared, int32_t count) {
    points = shared;
    this->count = count;
  }
  // Copies count (> kSharedPoints) points into an owned block; false (count 0) when it cannot
  // be had.
  bool CopyOwned(const jPointD* source, int32_t count);

  jPointD* points = nullptr;
  int32_t count = 0;
};
