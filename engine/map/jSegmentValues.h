// A small table of values keyed by a run of points: the cell painter stores the extrusion
// height of each object it draws in the perspective view, keyed by the object's first and last
// point, and the 3D-building pass reads it back. The drawing level holds one; it keeps at most
// kMaxEntries keys and drops further ones.
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"

class jSegmentValues {
 public:
  static constexpr int32_t kMaxEntries = 32;

  // Stores value under the run's (first point, last point): an existing key keeps the larger
  // value; a new key is added while there is room. Runs of no points are ignored.
  void Put(int32_t count, const jPoint* points, int32_t value);
  // The value of the run's key, or 0.
  int32_t Get(int32_t count, const jPoint* points) const;
  void Clear() { m_count = 0; }
  int32_t Count() const { return m_count; }

 private:
  struct Entry {
    jPoint first;
    jPoint last;
    int32_t value;
  };

  // Index of the run's key, or -1.
  int32_t Find(int32_t count, const jPoint* points) const;

  Entry m_entries[kMaxEntries] = {};
  int32_t m_count = 0;
};
