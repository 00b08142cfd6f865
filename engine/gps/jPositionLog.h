// The position log: time-stamped entries from which the traffic client builds jam reports. The
// application appends one entry each time the user confirms a jam; the traffic client takes the
// entries, sends them and clears the log down to its header.
//
// One engine block of 12-byte entries. Entry 0 is a header (the local time of the first append,
// 0, the report value of the first entry); the entries proper follow it. An empty log has no
// block and count 0; otherwise the block holds exactly count entries, header included.
//
// Locks: LogPosition and ClearLastReportValue take the context's LockPositionLog themselves;
// GetPositionLog and ClearPositionLog expect the caller to hold LockMapData and then
// LockPositionLog (the traffic client reads and clears the log as one step).
#pragma once

#include <cstdint>
#include <functional>

class jContext;

// One entry, as the traffic client copies it into a report (12 bytes, no padding).
struct jPositionLogEntry {
  uint32_t localTimeS = 0;  // program time (jTime.h), seconds
  int32_t reserved = 0;     // always 0
  int32_t reportValue = 0;  // the value that came with the jam-report request (the chart)
};
static_assert(sizeof(jPositionLogEntry) == 12, "position-log entries are three 32-bit values");

class jPositionLog {
 public:
  // The count is 16-bit: the log takes no entry beyond this many, header included.
  static constexpr uint16_t kMaxEntries = 0xFFFF;

  // trafficBusy answers whether either traffic-service busy byte of the context is set; while
  // it does, the log is not handed out. An empty function means never busy.
  jPositionLog(jContext& context, std::function<bool()> trafficBusy = {});
  ~jPositionLog();
  jPositionLog(const jPositionLog&) = delete;
  jPositionLog& operator=(const jPositionLog&) = delete;

  // Appends entry (writing the header first on an empty log); 1 when appended. When the block
  // cannot grow the log keeps what it held and 0 is returned.
  int LogPosition(const jPositionLogEntry& entry);

  // The entries after the header and their number; null and count 0 when fewer than two
  // entries are held or while the traffic service is busy. The pointer is valid until the log
  // changes; the caller holds the locks (see above).
  const jPositionLogEntry* GetPositionLog(int32_t& count) const;

  // flag 1: frees the log (count 0). flag 0: keeps the header alone when entries follow it.
  // The caller holds the locks (see above).
  void ClearPositionLog(int flag);

  // A jam report was asked for chart: when the last entry's report value has the chart's
  // magnitude, it becomes 0. Takes LockPositionLog; false when the lock was refused.
  bool ClearLastReportValue(int32_t chart);

  // Entries held, header included, and the block itself (null when empty). For readers that
  // hold LockPositionLog.
  uint16_t EntryCount() const { return m_count; }
  const jPositionLogEntry* Entries() const { return m_entries; }

 private:
  jContext& m_context;
  std::function<bool()> m_trafficBusy;
  jPositionLogEntry* m_entries = nullptr;  // engine block of m_count entries
  uint16_t m_count = 0;
};
