// The context's GPS port with the backlight and the jam timer, the reader's tick, power resume,
// GPS silence, the port-search text, the document's GPS pause and its game input.
#include <string>

#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "platform/Clock.h"
#include "platform/serial/SerialPort.h"
#include "platform/Text.h"
#include "platform/ShellServices.h"
#include "shell/Backlight.h"
#include "shell/context/ContextHost.h"
#include "shell/context/ContextStrings.h"
#include "shell/context/OrtaviaContext.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "ui/toolkit/skin/SkinTextFormat.h"
#include "host/DeviceDependent.h"

namespace shell {

namespace {

// The view's jam-refresh timer: first after this long, the refresh itself 45 s after the start.
constexpr uint32_t kJamTimerMs = 30000;
constexpr int64_t kFirstJamRefreshS = 45;
// The reader's ticks between two wake-ups of the device.
constexpr uint32_t kTicksPerWake = 60;
// Baud indices 1..8 name a rate; any other shows 0.
constexpr int kMaxBaudIndex = 8;

// Seconds of a local date and time counted from 1970-01-01 as if it were UTC.
int64_t LocalSeconds(const platform::LocalDateTime& t) {
  const int64_t y = t.month <= 2 ? t.year - 1 : t.year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t m = t.month;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

OrtaviaContext::~OrtaviaContext() {
  // No reader tick or power notice may reach this level once it is going.
  StopGps();
  StopPowerThread();
  ReleaseBacklight();
}

void OrtaviaContext::OnResume() {
  ShowStatusText(nullptr, shellbase::UiText(u"@status_waking").c_str());
  wakingUp.store(1);
  jGPSContext::OnResume();
  wakingUp.store(0);
  Scene3DLibrary::Instance().PowerResume();
  if (Host() != nullptr) Host()->PostToFrame(kMsgPowerResumed, 0, 0);
}

void OrtaviaContext::OnGpsSilence(uint32_t silenceLimitMs, uint32_t lastFixMs) {
  jGPSContext::OnGpsSilence(silenceLimitMs, lastFixMs);
  if (Host() != nullptr) Host()->PostToFrame(kMsgGpsSilence, 0, 0);
}

int OrtaviaContext::OpenPort() {
  const int opened = jGPSContext::OpenPort();
  if (opened == 0) return opened;
  HoldBacklight();
  if (jamRefreshMinutes != 0 && Host() != nullptr) {
    SetViewTimer(kJamRefreshTimerId, kJamTimerMs);
    Host()->SetNextJamRefresh(LocalSeconds(platform::LocalNow()) + kFirstJamRefreshS);
  }
  return opened;
}

int OrtaviaContext::ClosePort() {
  const int result = jGPSContext::ClosePort();
  if ((GetPortState() & 1) != 0) {
    HoldBacklight();
    return result;
  }
  ReleaseBacklight();
  if (Host() != nullptr) {
    Host()->SetNextJamRefresh(0);
    KillViewTimer(kJamRefreshTimerId);
  }
  return result;
}

// Every 60th tick keeps the device awake during a drive. The device's way of doing so was a
// synthetic Shift key, which reached whatever window had the focus; the idle timer's reset does
// the same without typing into anything.
int OrtaviaContext::ReadNmea() {
  if (m_positionTicks.fetch_add(1) % kTicksPerWake == kTicksPerWake - 1) {
    platform::ResetIdleTimer();
    HoldBacklight();
  }
  return jGPSContext::ReadNmea();
}

std::u16string GpsPortSearchText(int port, int baudIndex, int codePage) {
  const uint32_t baud = baudIndex >= 1 && baudIndex <= kMaxBaudIndex
                            ? platform::BaudRateForIndex(static_cast<uint8_t>(baudIndex))
                            : 0;
  const std::string numbers = std::to_string(port) + " " + std::to_string(baud);
  return toolkit::FormatSkinText(toolkit::InterfaceText(u"@status_gps_search", codePage),
                                 platform::Utf8ToUtf16(numbers));
}

void OrtaviaContext::ShowPortSearchText(int port, int baudIndex) {
  const std::u16string text = GpsPortSearchText(port, baudIndex, GetCodePage());
  ShowStatusText(nullptr, text.c_str());
}

void OrtaviaContext::PauseGps() {
  if (gpsPauseState != kGpsOn || (GetPortState() & 1) == 0) return;
  const bool following = follow.load() != 0;
  if (following) SetFollowPosition(0, 0);
  StopGps();
  gpsPauseState = following ? kGpsPausedFollowing : kGpsPaused;
}

void OrtaviaContext::ResumeGps() {
  if (gpsPauseState <= kGpsOn || wakingUp.load() != 0) return;
  const bool started = StartGps() != 0;
  if (started && gpsPauseState == kGpsPausedFollowing) SetFollowPosition(1, 0);
  gpsPauseState = kGpsOn;
}

}  // namespace shell
