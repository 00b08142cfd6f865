/*
 * Forwards to the current application's callback timers; when there is no application, Set returns
 * 0 and Kill returns false.
 */
#include "traffic/reports/CReportTimer.h"

#include <utility>

#include "platform/fw/Application.h"

namespace traffic {

uint32_t CReportTimer::Set(uint32_t periodMs, std::function<void()> callback) {
  platform::fw::Application* application = platform::fw::Application::Current();
  if (application == nullptr) return 0;
  return application->SetCallbackTimer(periodMs, std::move(callback));
}

bool CReportTimer::Kill(uint32_t id) {
  platform::fw::Application* application = platform::fw::Application::Current();
  return application != nullptr && application->KillCallbackTimer(id);
}

// A function-local static, made on the first call and shared after that.
CReportTimer& ApplicationReportTimer() {
  static CReportTimer timer;
  return timer;
}

}  // namespace traffic
