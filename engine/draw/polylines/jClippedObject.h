// One object record's polyline after it was transformed into view pixels and clamped to the
// draw list's clip box, for one drawing of a cell. Objects of at most two clipped points live in
// the shared area of the draw list's point table cache; longer ones in the draw list's blocks of
// clipped points. The draw list owns both and lets them go together with its extraction, so an
// object owns nothing: a cache of one per object record is zero-filled memory that costs a page
// only where an object was clipped.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

class jClippedObject {
 public:
  // Objects of more points than this get room in the draw list's blocks; shorter ones borrow
  // the shared area.
  static constexpr int32_t kSharedPoints = 2;

  // Points that live in memory of the draw list (count points).
  void Borrow(jPointD* place, int32_t count) {
    points = place;
    this->count = count;
  }

  jPointD* points = nullptr;
  int32_t count = 0;
};
