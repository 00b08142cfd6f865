/*
 * Keeps the timers in a vector that is searched linearly, so lookups are linear in the count. Each
 * Set stamps a rising order number, and that number breaks ties between equally late timers.
 * TakeDue re-arms the taken timer from the current tick, not from its old due time.
 */
#include "platform/fw/Timers.h"

#include <algorithm>

namespace platform::fw {
namespace {

// How far past due a tick is (negative: not yet due), wrap-safe.
int32_t Lateness(uint32_t dueMs, uint32_t nowMs) { return static_cast<int32_t>(nowMs - dueMs); }

}  // namespace

void TimerSet::Set(uint32_t id, uint32_t periodMs, uint32_t nowMs) {
  const uint32_t period = std::clamp(periodMs, kMinPeriodMs, kMaxPeriodMs);
  // A period of 0 becomes 10 ms. A restart also takes a fresh order stamp, so it loses ties to
  // timers set before it.
  const Timer timer{id, period, nowMs + period, m_nextOrder++};
  for (Timer& t : m_timers) {
    if (t.id == id) {
      t = timer;
      return;
    }
  }
  m_timers.push_back(timer);
}

bool TimerSet::Kill(uint32_t id) {
  const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                               [id](const Timer& t) { return t.id == id; });
  if (it == m_timers.end()) return false;
  m_timers.erase(it);
  return true;
}

bool TimerSet::IsSet(uint32_t id) const {
  return std::any_of(m_timers.begin(), m_timers.end(),
                     [id](const Timer& t) { return t.id == id; });
}

bool TimerSet::TakeDue(uint32_t nowMs, uint32_t& id) {
  Timer* best = nullptr;
  for (Timer& t : m_timers) {
    const int32_t late = Lateness(t.dueMs, nowMs);
    if (late < 0) continue;
    if (best == nullptr) {
      best = &t;
      continue;
    }
    const int32_t bestLate = Lateness(best->dueMs, nowMs);
    // The latest timer wins. For example, at now 100 a timer due at 80 (late 20) is taken before
    // one due at 95 (late 5).
    if (late > bestLate || (late == bestLate && t.order < best->order)) best = &t;
  }
  if (best == nullptr) return false;
  id = best->id;
  best->dueMs = nowMs + best->periodMs;
  return true;
}

uint32_t TimerSet::MsUntilNext(uint32_t nowMs) const {
  uint32_t soonest = kNoTimer;
  for (const Timer& t : m_timers) {
    const int32_t late = Lateness(t.dueMs, nowMs);
    // The negation is done in 64 bits, so even the most negative lateness turns into a positive
    // wait.
    const uint32_t wait = late >= 0 ? 0u : static_cast<uint32_t>(-static_cast<int64_t>(late));
    soonest = std::min(soonest, wait);
  }
  return soonest;
}

}  // namespace platform::fw
