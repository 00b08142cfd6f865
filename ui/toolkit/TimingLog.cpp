#include "ui/toolkit/TimingLog.h"

#include "platform/Clock.h"

namespace toolkit {

CTimingLog* CTimingLog::Instance() {
  // Never destroyed: start-up and tear-down steps may log from a static's destructor at exit.
  static CTimingLog* const log = new CTimingLog;
  return log;
}

void CTimingLog::Add(std::u16string_view text) {
  const uint32_t ticksMs = platform::TickCountMs();
  // Unsigned subtraction keeps the delta right across the tick count's wrap.
  const uint32_t deltaMs = m_absolute.empty() ? 0 : ticksMs - m_absolute.back().ms;
  if (m_absolute.size() >= kMaxTimingEntries) {
    const auto half = static_cast<std::ptrdiff_t>(kMaxTimingEntries / 2);
    m_absolute.erase(m_absolute.begin(), m_absolute.begin() + half);
    m_deltas.erase(m_deltas.begin(), m_deltas.begin() + half);
  }
  m_absolute.push_back({ticksMs, std::u16string(text)});
  m_deltas.push_back({deltaMs, std::u16string(text)});
}

void CTimingLog::Clear() {
  m_absolute.clear();
  m_deltas.clear();
}

}  // namespace toolkit
