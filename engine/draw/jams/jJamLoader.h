// The jam loader: jDrawContext::LoadJams reads the current map's jam file (the program folder,
// the map's stem, ".jam"), keeps the records that have not expired, merges the user's own jam
// marks into them, hands the resulting rows to the router (jRouteServices.h) and plans the next
// reload in the context's jam expiry.
//
// Times are program times (engine/core/jTime.h). A record or mark stays while its time is later
// than now - kJamGraceS; a record with time 0 never expires. The next reload comes kReloadMarginS
// after the earliest remaining time, but never sooner than kMinReloadDelayS after the load.
//
// The pieces below are the loader's steps, declared here so that each can be checked alone:
// the jam table (three parallel arrays of rows in one engine block), the scan of a parsed file
// into it, and the merge of the user marks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/jTime.h"

class jContext;
class jDrawContext;
class jJamFile;

// Results of jDrawContext::LoadJams.
inline constexpr int kJamsApplied = 0;
inline constexpr int kJamsNoMap = 1;      // no current map set, or no base cell of it
inline constexpr int kJamsMapBusy = 2;    // a map set holds the user's road-graph edits
inline constexpr int kJamsNoFile = 3;     // no jam file, or it is empty
inline constexpr int kJamsBadFile = 4;    // read error, too large, or it does not parse
inline constexpr int kJamsOtherMap = 5;   // the file's map name is not the map's title
inline constexpr int kJamsNoMemory = 6;
// kJamsOtherVersion + v: the file is for version v of the map.
inline constexpr int kJamsOtherVersion = 1000000000;
// The largest version the result code can carry.
inline constexpr uint32_t kMaxReportedJamVersion = 2147483647u - 1000000000u;

// The largest jam file read: the most records the format allows, 28 bytes each, with the
// header and a margin. A larger file is not a jam file of ours.
inline constexpr int64_t kMaxJamFileBytes = 32 * 1024 * 1024;
// Bytes of the key text asked of the shell for scrambled jam files.
inline constexpr int32_t kJamKeyTextBytes = 256;

inline constexpr jTimeT kJamGraceS = 60;
inline constexpr jTimeT kLongLivedMarkS = 595;
inline constexpr jTimeT kReloadMarginS = 10;
inline constexpr jTimeT kMinReloadDelayS = 300;

// The jam file of the map at mapPath: the program folder, the map's stem, ".jam".
std::u16string JamFilePath(const jContext& context, std::u16string_view mapPath);

// The program time of a jam time in days since 1899-12-30 (local date and time); nullopt when
// the days name no date from 1970 to 9999. Time 0 (no expiry) is the caller's to test.
std::optional<jTimeT> JamTimeToProgramTime(double days);

// Rows of (road segment, forward value, backward value) in one engine block; -1 = no value.
class jJamTable {
 public:
  jJamTable() = default;
  ~jJamTable();
  jJamTable(const jJamTable&) = delete;
  jJamTable& operator=(const jJamTable&) = delete;

  // Makes room for capacity rows in all (the rows stay); false when memory runs out.
  bool Reserve(int64_t capacity);
  // False when there is no room left.
  bool Append(int32_t segment, int32_t forward, int32_t backward);
  // The first row of segment, or -1.
  int32_t Find(int32_t segment) const;

  int32_t Count() const { return m_count; }
  int32_t Capacity() const { return m_capacity; }
  int32_t* Segments() const { return m_segments; }
  int32_t* Forward() const { return m_forward; }
  int32_t* Backward() const { return m_backward; }

 private:
  void* m_block = nullptr;
  int32_t* m_segments = nullptr;
  int32_t* m_forward = nullptr;
  int32_t* m_backward = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};

// The times one load works with and what it learns of them.
struct jJamTimes {
  explicit jJamTimes(jTimeT nowS) : now(nowS), graceLimit(nowS - kJamGraceS) {}

  // Notes a remaining time (a kept time minus now).
  void NoteRemaining(jTimeT remaining) {
    if (!smallestRemaining || remaining < *smallestRemaining) smallestRemaining = remaining;
  }
  // The jam expiry to plan: now + max(r + kReloadMarginS, kMinReloadDelayS) for the smallest
  // remaining time r, within 1..2^32-1; 0 (none) when no time was noted.
  uint32_t NextReload() const;

  jTimeT now;
  jTimeT graceLimit;
  std::optional<jTimeT> smallestRemaining;
  bool longLivedMark = false;  // a mark stays for more than kLongLivedMarkS
};

// Appends the records of file that still count to table: those with a forward or backward
// value >= 0 whose time is 0 or later than the grace limit; the others are dropped. Notes the
// remaining time of every kept record with a time. False when the table cannot grow.
bool KeepJamRecords(const jJamFile& file, jJamTimes& times, jJamTable& table);

// Merges the context's user jam marks into table, the caller holding LockRoute. Marks are
// visited from the last: one whose time is not later than the grace limit is removed (the
// arrays are closed up and freed when none remain); one for segment w >= 0 sets the forward
// value of w's row to 1 (a row (w, 1, -1) when there is none), one for -w the backward value
// (a row (w, -1, 1)). Each mark kept notes its remaining time and whether it is long-lived.
// False when the table could not take the marks (expired marks are still removed).
bool MergeUserJamMarks(jDrawContext& context, jJamTimes& times, jJamTable& table);
