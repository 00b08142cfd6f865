// The traffic worker's periodic jam-report collection timer. In the program it is a window-less
// timer of the application framework, so its callback runs on the user-interface thread while
// that thread pumps messages; without an application (tools, most tests) nothing is armed.
// Tests put a timer of their own in its place and fire it by hand.
#pragma once

#include <cstdint>
#include <functional>

namespace traffic {

class CReportTimer {
 public:
  virtual ~CReportTimer() = default;
  // Starts a timer that calls callback every periodMs; its id, or 0 when none was started.
  virtual uint32_t Set(uint32_t periodMs, std::function<void()> callback);
  // Stops timer id; false when no such timer runs.
  virtual bool Kill(uint32_t id);
};

// The framework's timer, shared by every worker that was given no other.
CReportTimer& ApplicationReportTimer();

}  // namespace traffic
