// The draw lists whose extraction the map pass keeps from one frame to the next. A frame that
// draws a cell with the same view, rectangle and chart as the frame before reuses that cell's
// clipped geometry instead of extracting it again (jDrawList::ExtractVisible compares what the
// extraction depends on); the keeping itself is decided here, once per frame:
// - only while a map pass runs (BeginFrame .. EndFrame); a cell drawn outside it releases its
//   extraction as before;
// - a list not drawn in a frame lets its extraction go at the end of that frame, so what is kept
//   is at most what the last frame drew;
// - a low memory status or the engine's out-of-memory flag release them all, a list that would
//   take the kept bytes past kMaxKeptBytes is not kept, and ReleaseAll lets everything go at
//   once (the map pass calls it before it makes room). The palette, plain drawing and the
//   tilted camera need no release: colours are remapped as the cell is drawn, and what plain
//   drawing and the camera change in an extraction (flags, rectangle, margins, transform) is in
//   the list's own key.
// The draw context owns one; a list that goes or releases its extraction leaves it itself.
// Runs inside the map-table lock: the map pass on the painting thread, and any thread that
// calls ReleaseAll or unloads charts (Forget). Only the painting thread adds entries, so it may
// read KeptCount outside the lock to see whether there is anything to release. Keeps no lock of
// its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class jDrawList;

class jDrawListCache {
 public:
  // Bytes that all kept extractions together may hold.
  static constexpr uint64_t kMaxKeptBytes = 24ull << 20;

  jDrawListCache() = default;
  ~jDrawListCache();
  jDrawListCache(const jDrawListCache&) = delete;
  jDrawListCache& operator=(const jDrawListCache&) = delete;

  // Starts a frame: keeping is on when allowed; keeping not allowed releases everything kept.
  void BeginFrame(bool allowKeeping);
  // Ends the frame: the lists the frame did not draw release their extraction; keeping is off.
  void EndFrame();
  bool Keeping() const { return m_keeping; }

  // Takes list's current extraction of bytes into the cache; false (the caller releases it)
  // outside a frame or when the cache would pass its limit.
  bool Keep(jDrawList& list, uint64_t bytes);
  // The list released its extraction or goes away.
  void Forget(const jDrawList& list);
  // Every kept extraction is released.
  void ReleaseAll();

  size_t KeptCount() const { return m_entries.size(); }
  uint64_t KeptBytes() const { return m_bytes; }

 private:
  struct Entry {
    jDrawList* list = nullptr;
    uint64_t bytes = 0;
    bool drawn = false;  // in the current frame
  };

  std::vector<Entry> m_entries;
  uint64_t m_bytes = 0;
  bool m_keeping = false;
};
