/*
 * Loads the current map's traffic jams into the router. LoadJams copies the map's path, title and
 * version under the map lock, reads and parses the jam file into a jJamTable, merges the user's
 * marks under the route lock and hands the rows to ApplyJamSpeeds. It then re-plans, or asks for a
 * re-plan, when a start and finish are set. jJamTimes carries the load's clock: entries past the
 * grace limit are dropped, and the smallest remaining time sets the next reload in jamExpiry.
 * Every path past the chart-set check sets jamsApplied to 1.
 */
#include "engine/draw/jams/jJamLoader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/draw/jDateSerial.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/route/jRouteServices.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/update/jJamFile.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/update/jJamFormat.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

namespace jam_loader {

// Allocation tag the loader and the jam table pass to jAlloc and jFree.
constexpr char kAllocName[] = "jDrawContext";

// Value a user mark gives its direction: the slowest speed, a standing jam.
constexpr int32_t kMarkValue = 1;

// Lets unique_ptr close the jam file on every early return of ReadJamFile.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Gives the read buffer back to the engine allocator on every early return.
struct BlockFreer {
  void operator()(void* block) const { jFree(block, kAllocName, __LINE__); }
};

// What the loader needs of the current map, copied under the map-table lock.
struct CurrentMap {
  std::u16string path;
  std::string title;
  uint32_t version = 0;
};

// Reads the jam file at path and keeps its records that still count in table. The result code
// of the file's part of the load.
int ReadJamFile(jDrawContext& context, const std::u16string& path, const CurrentMap& map,
                jJamTimes& times, jJamTable& table) {
  std::unique_ptr<std::FILE, FileCloser> file(platform::OpenFile(path, "rb"));
  if (file == nullptr) return kJamsNoFile;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return kJamsBadFile;
  const long size = std::ftell(file.get());
  // ftell answers -1 on failure, so a failed tell and an empty file both count as no file.
  if (size <= 0) return kJamsNoFile;
  const std::string nativePath = platform::Utf16ToUtf8(path);
  // Checked before the size is narrowed to 32 bits, so that cast and bytes + 1 cannot overflow.
  if (size > kMaxJamFileBytes) {
    jErrorLogDated("jam file %s too large: %ld bytes, at most %ld", nativePath.c_str(), size,
                   static_cast<long>(kMaxJamFileBytes));
    jRefuse(jJamRefusal::kTooLarge, size, kMaxJamFileBytes);
    return kJamsBadFile;
  }
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return kJamsBadFile;

  const auto bytes = static_cast<uint32_t>(size);
  std::unique_ptr<void, BlockFreer> data(jAlloc(bytes + 1, kAllocName, __LINE__));
  if (data == nullptr) return kJamsNoMemory;
  if (const size_t got = std::fread(data.get(), 1, bytes, file.get()); got != bytes) {
    jErrorLogDated("jam file %s: read stops at byte %zu of %u", nativePath.c_str(), got, bytes);
    jRefuse(jJamRefusal::kShortRead, got, bytes);
    return kJamsBadFile;
  }
  file.reset();

  char keyText[kJamKeyTextBytes] = {};
  int32_t keyLength = kJamKeyTextBytes;
  const int keyFlag = context.GetJamKeyText(keyText, keyLength);
  // The shell may report any length: 300 becomes 256 and -5 becomes 0.
  keyLength = std::clamp(keyLength, 0, kJamKeyTextBytes);

  jJamFile jams;
  {
    // The parser's lines name the file through the subject.
    jErrorLogSubject subject("jam file %s", nativePath.c_str());
    if (jams.Parse(data.get(), bytes, keyText, keyLength, keyFlag) == 0) return kJamsBadFile;
  }
  data.reset();

  if (map.title != jams.Name()) return kJamsOtherMap;
  if (jams.MapVersion() != map.version) {
    // A version the code cannot carry is no version of any map.
    if (jams.MapVersion() > kMaxReportedJamVersion) {
      jErrorLogDated("jam file %s names map version %u, at most %u", nativePath.c_str(),
                     jams.MapVersion(), static_cast<unsigned>(kMaxReportedJamVersion));
      jRefuse(jJamRefusal::kMapVersion, jams.MapVersion(), kMaxReportedJamVersion);
      return kJamsBadFile;
    }
    // The version is at most kMaxReportedJamVersion here, so the sum fits int32: version 5 gives
    // 1000000005.
    return kJamsOtherVersion + static_cast<int>(jams.MapVersion());
  }
  if (!KeepJamRecords(jams, times, table)) return kJamsNoMemory;
  return kJamsApplied;
}

bool GetCurrentMap(jDrawContext& context, CurrentMap& map) {
  // The table entry and chart set are read only while LockMapData is held; the copies let the rest
  // of the load run without it.
  jContextLock lock(context, &jContext::LockMapData);
  if (!lock.Held()) return false;
  const jMapTable& table = context.MapTable();
  const jMapTableEntry* entry = table.Entry(table.current);
  const jChartSet* mapSet = entry != nullptr ? jChartSet::Of(entry->MapSet()) : nullptr;
  if (mapSet == nullptr || entry->Path() == nullptr) return false;
  map.path = entry->Path();
  // The title is a fixed array that need not end in a null; strnlen stops at its size.
  map.title.assign(mapSet->title, strnlen(mapSet->title, sizeof(mapSet->title)));
  map.version = mapSet->version;
  return true;
}

// Removes user mark index from both arrays; frees them when none remain.
void RemoveUserMark(jDrawContext& context, int32_t index) {
  // With four marks and index 1, after is 2: marks 2 and 3 move down one place in both arrays.
  const int32_t after = context.userJamCount - index - 1;
  if (after > 0) {
    std::memmove(context.userJamSegments + index, context.userJamSegments + index + 1,
                 static_cast<size_t>(after) * sizeof(int32_t));
    std::memmove(context.userJamTimes + index, context.userJamTimes + index + 1,
                 static_cast<size_t>(after) * sizeof(uint32_t));
  }
  // Freed and nulled at zero marks, so MergeUserJamMarks' null test sees no marks next time.
  if (--context.userJamCount == 0) {
    jFree(context.userJamSegments, kAllocName, __LINE__);
    jFree(context.userJamTimes, kAllocName, __LINE__);
    context.userJamSegments = nullptr;
    context.userJamTimes = nullptr;
  }
}

}  // namespace jam_loader

// ---- Paths and times ----

std::u16string JamFilePath(const jContext& context, std::u16string_view mapPath) {
  return context.GetModulePath(platform::MapStem(mapPath) + kJamSuffix);
}

std::optional<jTimeT> JamTimeToProgramTime(double days) {
  jDateFields fields;
  // A serial that names no date gives nullopt, which KeepJamRecords treats as expired.
  if (DateSerialToFields(days, fields) == 0) return std::nullopt;
  return MakeTime(fields.year, fields.month, fields.day, fields.hour, fields.minute,
                  fields.second);
}

uint32_t jJamTimes::NextReload() const {
  if (!smallestRemaining) return 0;
  // With now 1000, a smallest remaining of 50 gives max(60, 300), so 1300; 400 gives 1410. A
  // negative remaining, for a time inside the grace window, still waits 300 seconds.
  const jTimeT delay = std::max(*smallestRemaining + kReloadMarginS, kMinReloadDelayS);
  // At least 1, so a planned reload never reads as 0, which means none.
  return static_cast<uint32_t>(std::clamp<jTimeT>(now + delay, 1, UINT32_MAX));
}

// ---- The jam table ----

jJamTable::~jJamTable() { jFree(m_block, jam_loader::kAllocName, __LINE__); }

bool jJamTable::Reserve(int64_t capacity) {
  // Never shrinks: an equal or smaller request keeps the present block.
  if (capacity <= m_capacity) return true;
  constexpr int64_t kRowBytes = 3 * sizeof(int32_t);
  // Capacity is bounded by INT32_MAX first, so capacity * 12 cannot overflow int64; the 32-bit
  // allocator size then caps it at 357913941 rows.
  if (capacity > INT32_MAX || capacity * kRowBytes > UINT32_MAX) return false;
  auto* block = static_cast<int32_t*>(
      jAlloc(static_cast<uint32_t>(capacity * kRowBytes), jam_loader::kAllocName, __LINE__));
  if (block == nullptr) return false;
  // One block holds three runs of capacity ints: segments at 0, forward at capacity, backward at 2
  // * capacity. A row is the same index in all three.
  int32_t* segments = block;
  int32_t* forward = block + capacity;
  int32_t* backward = block + 2 * static_cast<int64_t>(capacity);
  // Copied run by run, since each run starts at a new offset in the larger block.
  if (m_count > 0) {
    const size_t bytes = static_cast<size_t>(m_count) * sizeof(int32_t);
    std::memcpy(segments, m_segments, bytes);
    std::memcpy(forward, m_forward, bytes);
    std::memcpy(backward, m_backward, bytes);
  }
  // The old block is freed only once the new one is filled, so a failed allocation leaves the
  // table as it was.
  jFree(m_block, jam_loader::kAllocName, __LINE__);
  m_block = block;
  m_segments = segments;
  m_forward = forward;
  m_backward = backward;
  m_capacity = static_cast<int32_t>(capacity);
  return true;
}

bool jJamTable::Append(int32_t segment, int32_t forward, int32_t backward) {
  // Append never grows the table; callers Reserve first for every row they may add.
  if (m_count >= m_capacity) return false;
  m_segments[m_count] = segment;
  m_forward[m_count] = forward;
  m_backward[m_count] = backward;
  ++m_count;
  return true;
}

int32_t jJamTable::Find(int32_t segment) const {
  for (int32_t row = 0; row < m_count; ++row) {
    if (m_segments[row] == segment) return row;
  }
  return -1;
}

// ---- The steps of a load ----

bool KeepJamRecords(const jJamFile& file, jJamTimes& times, jJamTable& table) {
  const jJamRecord* records = file.Records();
  // Capped so the count fits the table's int32 count.
  const auto count = static_cast<int32_t>(std::min<uint32_t>(file.Count(), INT32_MAX));
  if (records == nullptr || count == 0) return true;
  // Room for every record is reserved up front, so the Append calls below cannot fail and go
  // unchecked.
  if (!table.Reserve(int64_t{table.Count()} + count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    const jJamRecord& record = records[i];
    if (record.forward < 0 && record.backward < 0) continue;
    // Time 0 never expires; such a record is kept without noting a remaining time.
    if (record.timeDays != 0.0) {
      const std::optional<jTimeT> time = JamTimeToProgramTime(record.timeDays);
      // A time that names no date cannot be later than the grace limit.
      if (!time || *time <= times.graceLimit) continue;
      // May be negative for a time inside the grace window; NextReload then waits its minimum
      // delay.
      times.NoteRemaining(*time - times.now);
    }
    table.Append(record.road, record.forward, record.backward);
  }
  return true;
}

bool MergeUserJamMarks(jDrawContext& context, jJamTimes& times, jJamTable& table) {
  if (context.userJamCount <= 0 || context.userJamSegments == nullptr ||
      context.userJamTimes == nullptr) {
    return true;
  }
  // When the table cannot grow, marks are still pruned and their times noted, but none is written,
  // and false is returned.
  const bool room = table.Reserve(int64_t{table.Count()} + context.userJamCount);
  // Going from the last mark, RemoveUserMark only shifts marks already visited, so none is
  // skipped.
  for (int32_t i = context.userJamCount - 1; i >= 0; --i) {
    const jTimeT time = context.userJamTimes[i];
    if (time <= times.graceLimit) {
      jam_loader::RemoveUserMark(context, i);
      continue;
    }
    const int32_t mark = context.userJamSegments[i];
    // -INT32_MIN names no segment.
    if (room && mark != INT32_MIN) {
      // Mark -7 names the backward direction of segment 7.
      const int32_t segment = mark >= 0 ? mark : -mark;
      const int32_t row = table.Find(segment);
      // An existing row, from the file or an earlier mark, gets this direction overwritten with
      // the mark value; the other direction keeps its value.
      if (row >= 0) {
        (mark >= 0 ? table.Forward() : table.Backward())[row] = jam_loader::kMarkValue;
      } else if (mark >= 0) {
        table.Append(segment, jam_loader::kMarkValue, -1);
      } else {
        table.Append(segment, -1, jam_loader::kMarkValue);
      }
    }
    const jTimeT remaining = time - times.now;
    if (remaining > kLongLivedMarkS) times.longLivedMark = true;
    times.NoteRemaining(remaining);
  }
  return room;
}

// ---- The load ----

int jDrawContext::LoadJams(int /*flag*/) {
  // Jams would overwrite the user's own road-graph edits.
  int32_t edited = -1;
  // Checked first, so a busy map leaves the status text, expiry and jamsApplied untouched.
  if (FindEditedMap(*this, edited)) return kJamsMapBusy;

  const bool appliedBefore = jamsApplied != 0;
  ShowStatusText(nullptr, GetApplyingJamsText().c_str());
  // Reset so an early return plans no reload, except on the path that keeps the earlier jams.
  jamExpiry = 0;

  jChartSet* mapSet = jChartSet::Of(CurrentChartSet());
  if (mapSet == nullptr) return kJamsNoMap;
  jam_loader::CurrentMap map;
  if (ChooseCell(mapSet) == nullptr || !jam_loader::GetCurrentMap(*this, map)) {
    // On a first load the map is redrawn even with nothing to apply.
    if (!appliedBefore) MarkMapDirty();
    jamsApplied = 1;
    return kJamsNoMap;
  }
  jJamTimes times(GetLocalTimeT());
  const std::u16string path = JamFilePath(*this, map.path);
  jJamTable table;
  int result = jam_loader::ReadJamFile(*this, path, map, times, table);
  // A file that could not be read whole (rewritten while read, memory short) says nothing of
  // the jams: those applied stay until a new file has loaded, and the load is tried again soon.
  if ((result == kJamsBadFile || result == kJamsNoMemory) && appliedJamSpeeds.Applied()) {
    // Only read and memory failures keep the old jams. No file, another map or another version
    // fall through: the old jams are cleared and just the user marks are applied.
    jErrorLogDated("jam file %s not loaded (code %d): the jams applied before are kept",
                   platform::Utf16ToUtf8(path).c_str(), result);
    // The retry uses kMinReloadDelayS, since no time was noted for a file that was not read.
    jamExpiry = static_cast<uint32_t>(std::clamp<jTimeT>(times.now + kMinReloadDelayS, 1,
                                                         UINT32_MAX));
    jamsApplied = 1;
    return result;
  }

  // When jams were applied before, the route is reloaded and the jam speeds undone before the new
  // rows are applied.
  if (appliedBefore) ReloadRoute(0);
  UndoJamSpeeds();

  // Every other failure of the file still merges and applies the user's marks.
  {
    jContextLock lock(*this, &jContext::LockRoute);
    // Without LockRoute the marks are not merged, and the load goes on with the file's rows alone.
    if (lock.Held() && !MergeUserJamMarks(*this, times, table)) result = kJamsNoMemory;
  }

  int applied = 0;
  // ApplyJamSpeeds takes LockRoute itself, so it is called only after the merge's lock has gone
  // out of scope.
  if (table.Count() > 0) {
    applied = ApplyJamSpeeds(*this, table.Count(), table.Segments(), table.Forward(),
                             table.Backward());
  }

  // A re-plan is needed both when new jams went in and when old ones were taken out.
  if (applied > 0 || appliedBefore) {
    if (GetStart(nullptr) != 0 && GetFinish(nullptr) != 0) {
      // With GPS running, the re-plan is left to the navigation step through rerouteRequest rather
      // than run here.
      if (gpsRunning.load() != 0) {
        // Plan again outright at the next step: a search for a better route would
        // weigh the held route by its time before these jams and keep it on a jammed road.
        rerouteRequest.store(jRerouteRequest::kReplan);
      } else {
        ShowStatusText(nullptr, GetSeekingText().c_str());
        if (CalcRoute(0) != 0) CheckAutoReroute();
      }
    }
    MarkMapDirty();
  }

  // Planned from the smallest remaining time of the kept records and marks; 0 when none had one.
  jamExpiry = times.NextReload();
  if (!appliedBefore) MarkMapDirty();
  jamsApplied = 1;
  // The result reports the file: kJamsNoFile or kJamsOtherMap can come back even when user marks
  // were applied.
  return result;
}
