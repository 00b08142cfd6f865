// Jam speeds written into a road graph, and the list of what was written that the jam overlay
// draws. A jam load frees the previous list, writes the new speeds and keeps one entry per
// jammed road direction; undoing frees the list, and ApplyChartSpeeds (jGraphEdits.h) puts the
// chart's speeds back.
#pragma once

#include <cstdint>

class jRouter;

// One entry of the applied-jam list: bits 8-30 the road index, bit 31 the entry is for the
// forward direction only, bit 30 for the reverse direction only (neither: both), bits 0-7 the
// speed in km/h written.
inline constexpr uint32_t kJamEntryForwardOnly = 0x80000000u;
inline constexpr uint32_t kJamEntryReverseOnly = 0x40000000u;
inline constexpr uint32_t kJamEntryRoadMask = 0x3FFFFFu;

inline uint32_t MakeJamEntry(uint32_t road, uint8_t speed, uint32_t flags) {
  return flags | ((road & kJamEntryRoadMask) << 8) | speed;
}
inline uint32_t JamEntryRoad(uint32_t entry) { return (entry >> 8) & kJamEntryRoadMask; }
inline uint8_t JamEntrySpeed(uint32_t entry) { return static_cast<uint8_t>(entry & 0xFFu); }

// The applied-jam list: an engine block of count entries, and whether jams are applied.
class jJamSpeedList {
 public:
  jJamSpeedList() = default;
  ~jJamSpeedList() { Free(); }
  jJamSpeedList(const jJamSpeedList&) = delete;
  jJamSpeedList& operator=(const jJamSpeedList&) = delete;

  // Frees the entries: count 0, nothing applied.
  void Free();
  // Takes an engine block of count entries (null with 0), freeing the old one.
  void Adopt(uint32_t* entries, int32_t count);

  const uint32_t* Entries() const { return m_entries; }
  int32_t Count() const { return m_count; }
  bool Applied() const { return m_applied != 0; }

 private:
  uint32_t* m_entries = nullptr;
  int32_t m_count = 0;
  uint8_t m_applied = 0;
};

// Writes the jam speeds of count rows (road index, forward speed, reverse speed in km/h; a
// negative speed leaves that direction alone) into the router's graph and fills list with one
// entry per road written: forward only (bit 31), reverse only (bit 30), both at one speed (no
// flag), or both at different speeds (a reverse entry, then a forward one). Rows naming road 0
// or a road out of range, a road that is no road of the graph, or any speed beyond 120 km/h either
// way, are skipped. A direction whose speed does not change still gets its entry. The old list is
// freed first; the number of entries kept (0 when the list cannot be allocated). The caller holds
// LockRoute.
int ApplyJamSpeeds(jRouter& router, jJamSpeedList& list, int32_t count, const int32_t* roads,
                   const int32_t* forward, const int32_t* reverse);

// Frees the list (count 0, nothing applied). The speeds stay until ApplyChartSpeeds.
void UndoJamSpeeds(jJamSpeedList& list);
