// Update file: a small binary file, received from the traffic and update server or written by
// the user, that changes a map set's road graph in memory (jUpdateOverlays.h applies it). The
// file is untrusted: every count is checked against the bytes left in the file before anything
// is allocated or read, and a short file gives nothing at all.
//
// Layout (little-endian, packed):
//   u32  format version v
//   i16  only when v > 2: map version; a negative value fits every map, any other value only
//        the map whose catalog "#version:" it is
//   u32  speed count S, then S speed words
//   u32  turn count T
//   u32  only when v > 1 and T != 0: A, the number of leading turn words that allow turns
//   T    turn words, in pairs (first road, second road)
//   u32  direction count D, then D direction words
//   i32  optional trailer: the update stamp
//
// Speed word: bits 0-7 speed in km/h; bit 31 forward direction only, bit 30 reverse direction
// only. With either bit set the road is bits 8-27, with neither bits 8-31 and both directions
// change.
// Turn word: bits 0-23 road, bit 24 prefer the road's reverse direction where both of its ends
// touch the other road. The first ceil(A / 2) pairs allow their turn (a pair begun inside the
// first A words counts whole), every further pair bans it; an unpaired last word is no turn.
// Direction word: bits 0-7 direction state (1 forward only, 2 reverse only, 3 both ways),
// bits 8-31 road.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Longest list a file may declare; far beyond any graph (kMaxRoadCount roads).
inline constexpr uint32_t kMaxUpdateListWords = 0x1000000;
// Speeds above this are no speeds: they are neither applied nor kept as markers.
inline constexpr uint32_t kMaxUpdateSpeed = 120;

inline constexpr uint32_t kSpeedForwardOnly = 0x80000000u;
inline constexpr uint32_t kSpeedReverseOnly = 0x40000000u;
inline constexpr uint32_t kSpeedOneWayRoadMask = 0x000FFFFFu;  // bits 8-27, shifted down
inline constexpr uint32_t kTurnRoadMask = 0x00FFFFFFu;
inline constexpr uint32_t kTurnPreferReverse = 0x01000000u;

struct jSpeedWord {
  uint32_t road = 0;
  uint8_t speed = 0;
  bool forward = false;  // the forward entry changes
  bool reverse = false;  // the reverse entry changes
};
jSpeedWord DecodeSpeedWord(uint32_t word);

// The format versions that carry each optional field.
inline bool UpdateHasAllowCount(uint32_t version) { return version > 1; }
inline bool UpdateHasMapVersion(uint32_t version) { return version > 2; }
// Whether a file's map version fits the map set's catalog version.
bool UpdateFitsMap(int16_t fileMapVersion, uint16_t mapVersion);

// Pairs of turn words that allow their turn, for a turn count and an allow count (0 = none):
// ceil(A / 2), at most the number of whole pairs.
uint32_t AllowingTurnPairs(uint32_t turnCount, uint32_t allowCount);

// The three lists of one file, each an engine block (jAlloc) freed with the object.
class jUpdateLists {
 public:
  jUpdateLists() = default;
  ~jUpdateLists() { Clear(); }
  jUpdateLists(const jUpdateLists&) = delete;
  jUpdateLists& operator=(const jUpdateLists&) = delete;

  void Clear();
  bool Empty() const { return speedCount == 0 && turnCount == 0 && directionCount == 0; }

  uint32_t version = 0;
  int16_t mapVersion = -1;  // -1 for files without the field
  uint32_t* speeds = nullptr;
  uint32_t speedCount = 0;
  uint32_t* turns = nullptr;
  uint32_t turnCount = 0;
  uint32_t allowCount = 0;  // 0 = none
  uint32_t* directions = nullptr;
  uint32_t directionCount = 0;
};

enum class jUpdateRead {
  kRead,           // every list read; the stamp as asked
  kCannotOpen,     // no such file, or it cannot be examined
  kWrongMap,       // the file's map version does not fit
  kTruncated,      // a field or list runs past the end of the file, or a count is absurd
  kNoMemory,       // a list could not be allocated
};

// Reads the file at path into lists (cleared first). With stamp given it is set to the trailer,
// 0 when the file ends before it, or -1 when the file was not read. Truncated and absurd files
// are logged; missing and unfitting ones are not.
jUpdateRead ReadUpdateLists(std::u16string_view path, uint16_t mapVersion, jUpdateLists& lists,
                            int32_t* stamp);

// The update stamp in the trailer of a file that fits the map version, reached by skipping the
// lists unread: 0 when the file cannot be opened, does not fit or ends before its last list,
// -1 when only the trailer is missing.
int32_t ReadUpdateStamp(uint16_t mapVersion, std::u16string_view path);

// Whether size bytes at data are a whole update file: the header and all three lists within
// the bytes (the trailer may be missing, as the reader allows). kTruncated otherwise; nothing
// is allocated or logged. For files that arrive before they are stored.
jUpdateRead CheckUpdateBytes(const void* data, size_t size);
