#include "shell/Backlight.h"

#include <mutex>

#include "platform/Power.h"

namespace shell {

namespace {
std::mutex g_backlightMutex;
platform::PowerRequirementHandle g_backlight = 0;
}  // namespace

// The GPS reader thread re-holds it while the user-interface thread may release it.
void HoldBacklight() {
  std::lock_guard<std::mutex> lock(g_backlightMutex);
  if (g_backlight != 0) return;
  g_backlight = platform::SetPowerRequirement(kBacklightDevice, platform::DevicePowerState::D0);
}

void ReleaseBacklight() {
  std::lock_guard<std::mutex> lock(g_backlightMutex);
  if (g_backlight == 0) return;
  platform::ReleasePowerRequirement(g_backlight);
  g_backlight = 0;
}

bool BacklightHeld() {
  std::lock_guard<std::mutex> lock(g_backlightMutex);
  return g_backlight != 0;
}

}  // namespace shell
