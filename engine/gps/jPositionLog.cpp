/*
 * Keeps the log in one engine block that grows by exactly one entry per append. The first append
 * allocates room for the header and the entry; later appends reallocate, up to kMaxEntries.
 * Readers get the block from entry 1 on. Clearing either frees the block or shrinks it to the
 * header, whose time then stays for later appends.
 */
#include "engine/gps/jPositionLog.h"

#include <cstdlib>
#include <utility>

#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jTime.h"

namespace {

constexpr uint32_t kEntryBytes = sizeof(jPositionLogEntry);

}  // namespace

jPositionLog::jPositionLog(jContext& context, std::function<bool()> trafficBusy)
    : m_context(context), m_trafficBusy(std::move(trafficBusy)) {}

jPositionLog::~jPositionLog() {
  if (m_entries != nullptr) jFree(m_entries, __FILE__, __LINE__);
}

int jPositionLog::LogPosition(const jPositionLogEntry& entry) {
  jContextLock lock(m_context, &jContext::LockPositionLog);
  if (!lock.Held()) return 0;

  if (m_count == 0) {
    m_entries = static_cast<jPositionLogEntry*>(jAlloc(2 * kEntryBytes, __FILE__, __LINE__));
    if (m_entries == nullptr) return 0;
    jPositionLogEntry header;
    header.localTimeS = static_cast<uint32_t>(GetLocalTimeT());
    header.reserved = 0;
    header.reportValue = entry.reportValue;
    m_entries[0] = header;
    m_count = 1;
  } else {
    // The count is 16-bit, so one more entry would wrap it to 0.
    if (m_count >= kMaxEntries) return 0;
    // On failure the old block stays valid: the entries the user already confirmed are kept.
    void* grown = jRealloc(m_entries, (static_cast<uint32_t>(m_count) + 1) * kEntryBytes,
                           __FILE__, __LINE__);
    if (grown == nullptr) return 0;
    m_entries = static_cast<jPositionLogEntry*>(grown);
  }
  m_entries[m_count] = entry;
  ++m_count;
  return 1;
}

const jPositionLogEntry* jPositionLog::GetPositionLog(int32_t& count) const {
  count = 0;
  if (m_count < 2 || m_entries == nullptr) return nullptr;
  if (m_trafficBusy && m_trafficBusy()) return nullptr;
  count = m_count - 1;
  return m_entries + 1;
}

void jPositionLog::ClearPositionLog(int flag) {
  if (flag != 0) {
    if (m_entries != nullptr) jFree(m_entries, __FILE__, __LINE__);
    m_entries = nullptr;
    m_count = 0;
    return;
  }
  if (m_count < 2) return;
  // A failed shrink leaves the larger block in place; the header is still its first entry.
  void* shrunk = jRealloc(m_entries, kEntryBytes, __FILE__, __LINE__);
  if (shrunk != nullptr) m_entries = static_cast<jPositionLogEntry*>(shrunk);
  // The count drops to 1 even when the shrink failed; the extra space is only left unused.
  m_count = 1;
}

bool jPositionLog::ClearLastReportValue(int32_t chart) {
  jContextLock lock(m_context, &jContext::LockPositionLog);
  if (!lock.Held()) return false;
  if (m_count == 0 || m_entries == nullptr) return true;
  jPositionLogEntry& last = m_entries[m_count - 1];
  // Magnitudes are compared in long long, so a negative chart matches its positive value and the
  // lowest int32 value does not overflow.
  if (std::llabs(static_cast<long long>(last.reportValue)) ==
      std::llabs(static_cast<long long>(chart))) {
    last.reportValue = 0;
  }
  // This returns true also when nothing was cleared or the log is empty; it returns false only for
  // a refused lock.
  return true;
}
