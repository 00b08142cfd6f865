/*
 * Supplies the real clock and the global pointer that CurrentClock reads: an installed clock wins,
 * otherwise the process-wide SystemClock is used. The pointer is atomic, and the release store and
 * acquire load order installing against reading across threads.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  uint32_t TickCountMs() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The steady clock's milliseconds are cut to 32 bits, so the count wraps about every 49.7 days
    // and only differences between ticks mean anything.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  LocalDateTime LocalTime() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // localtime_r fills this local tm, so concurrent calls do not share the C library's static
    // buffer.
    localtime_r(&seconds, &tm);
    LocalDateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    // Taken from the same now as the seconds, so the seconds and milliseconds describe one
    // instant.
    t.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    t.dayOfWeek = tm.tm_wday;
    return t;
  }
};

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

void Clock::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Clock& CurrentClock() {
  Clock* clock = g_clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : g_systemClock;
}

void SetClock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace platform
