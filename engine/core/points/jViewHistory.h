// The last views of the engine context, newest first, so that the user can step back through
// them. Each entry is the scale denominator and the geographic point under the view's top-left
// pixel; an entry with scale 0 is empty. The list holds kSize entries: recording a view when it
// is full loses the oldest one.
#pragma once

#include <array>

struct jViewHistoryEntry {
  double scale = 0.0;      // scale denominator; 0 = empty
  double latitude = 0.0;   // radians, point under pixel (0, 0)
  double longitude = 0.0;  // radians

  bool IsEmpty() const { return scale == 0.0; }
};

class jViewHistory {
 public:
  static constexpr int kSize = 20;

  // Shifts every entry one down (the last is lost) and stores entry as entry 0.
  void Push(const jViewHistoryEntry& entry);
  // Removes entry 0: the others move up and the last becomes empty.
  void RemoveFirst();
  void Clear();

  bool IsEmpty() const { return m_entries[0].IsEmpty(); }
  // Entry i, 0 the most recent; an empty entry for an index outside the list.
  const jViewHistoryEntry& Entry(int i) const;
  // Number of entries that are not empty.
  int Count() const;

 private:
  std::array<jViewHistoryEntry, kSize> m_entries{};
};
