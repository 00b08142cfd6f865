/*
 * A test-driven clock. The constructor installs it as the platform clock, and the destructor
 * clears that with nullptr. Advance moves the atomic tick count, then, under the mutex, carries
 * milliseconds into seconds and lets timegm and gmtime_r roll minutes, days, months, years and the
 * weekday over. Because the arithmetic is done as UTC, no daylight-saving shift enters.
 */
#include "tests/support/fakes/FakeClock.h"

#include <ctime>

namespace testsupport {

FakeClock::FakeClock(platform::LocalDateTime start, uint32_t ticksMs)
    : m_local(start), m_ticksMs(ticksMs) {
  platform::SetClock(this);
}

FakeClock::~FakeClock() { platform::SetClock(nullptr); }

void FakeClock::Advance(uint32_t ms) {
  std::lock_guard lock(m_mutex);
  m_ticksMs.fetch_add(ms);  // wraps at 2^32 like the real tick count
  // Example: millisecond 900 plus 250 gives a total of 1150, so the millisecond becomes 150 and
  // one second is carried.
  const uint32_t total = static_cast<uint32_t>(m_local.millisecond) + ms;
  m_local.millisecond = static_cast<int>(total % 1000);
  std::tm tm{};
  tm.tm_year = m_local.year - 1900;
  tm.tm_mon = m_local.month - 1;
  tm.tm_mday = m_local.day;
  tm.tm_hour = m_local.hour;
  tm.tm_min = m_local.minute;
  tm.tm_sec = m_local.second + static_cast<int>(total / 1000);
  const std::time_t t = timegm(&tm);  // normalises the carried seconds
  gmtime_r(&t, &tm);
  m_local.year = tm.tm_year + 1900;
  m_local.month = tm.tm_mon + 1;
  m_local.day = tm.tm_mday;
  m_local.hour = tm.tm_hour;
  m_local.minute = tm.tm_min;
  m_local.second = tm.tm_sec;
  m_local.dayOfWeek = tm.tm_wday;
}

}  // namespace testsupport
