// A process-wide record of named checkpoints with their tick counts, kept to see how long the
// building of search indexes and list screens takes. Every checkpoint is held twice: with its
// absolute tick count and with the milliseconds since the checkpoint before it (0 for the first
// after a Clear). Nothing in the program reads the entries; tests look at them through Entries.
// The ticks come from the platform clock, so a test's fake clock decides them.
//
// The log is bounded: past kMaxTimingEntries the older half is dropped, so a long run that keeps
// adding checkpoints without a Clear does not grow without end. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

inline constexpr size_t kMaxTimingEntries = 4096;

struct TimingEntry {
  uint32_t ms = 0;
  std::u16string text;
};

class CTimingLog {
 public:
  // Never null.
  static CTimingLog* Instance();

  CTimingLog() = default;
  CTimingLog(const CTimingLog&) = delete;
  CTimingLog& operator=(const CTimingLog&) = delete;

  void Add(std::u16string_view text);
  void Clear();

  // Absolute entries: ticks since system start. Delta entries: milliseconds since the
  // checkpoint before.
  const std::vector<TimingEntry>& Entries() const { return m_absolute; }
  const std::vector<TimingEntry>& Deltas() const { return m_deltas; }

 private:
  std::vector<TimingEntry> m_absolute;
  std::vector<TimingEntry> m_deltas;
};

}  // namespace toolkit
