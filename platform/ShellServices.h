// The handheld shell's services that have no Linux counterpart: full-screen state, game keys,
// tray icon, connection manager, COM, sockets start-up, sounds, idle timer, storage cards,
// low-memory notices, menu-bar lookup and the system information texts. Each does the sound
// local thing and records what was asked, so the shell's tests can check the calls; tests also
// set the results the device would give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The shell's full-screen flags: 42 hides taskbar, input panel and start icon; 21 shows them.
inline constexpr uint32_t kShellFullScreenOn = 42;
inline constexpr uint32_t kShellFullScreenOff = 21;
// Sound of a question (the one the message dialog plays).
inline constexpr uint32_t kBeepQuestion = 0x20;

// What the stand-ins were asked, and the results they give. One record for the process; the
// shell calls from the user-interface thread only.
struct ShellServiceRecord {
  std::vector<uint32_t> fullScreenCalls;  // flags, in order
  uint32_t lastFullScreenWindow = 0;
  int gameKeyHolds = 0;  // HoldGameKeys(true) minus HoldGameKeys(false)
  std::vector<std::string> opened;  // ShellOpen targets that were accepted
  bool trayIconShown = false;
  int internetOpen = 0;
  int comInits = 0;
  int socketStarts = 0;
  std::vector<uint32_t> beeps;
  int idleResets = 0;

  // Results a test may set.
  bool internetResult = true;
  uint32_t internetStatus = 0;
  bool runOpenCommand = true;  // false: accept and record, but start no program
  std::u16string oemInfo;      // the device's OEM text; empty here
  int pendingLowMemoryNotices = 0;
};

ShellServiceRecord& ShellServices();
// Back to a fresh record (tests).
void ResetShellServices();

void SetShellFullScreen(uint32_t windowHandle, uint32_t flags);
// Holds the device's application keys for this program (true) or gives them back.
bool HoldGameKeys(bool hold);
// Opens a link or a file with the desktop's handler, through an argument vector (never a shell).
// A link keeps "http://" or "https://", gets "http://" without a scheme; any other scheme is
// refused. False when refused or no handler could be started.
bool ShellOpen(std::u16string_view target);
// The text ShellOpen hands on, or empty when it refuses the target.
std::u16string NormalizeOpenTarget(std::u16string_view target);
void ShowTrayIcon(bool show);
// The connection manager: a result and a status the tests set.
bool OpenInternet(uint32_t* status);
void ReleaseInternet();
bool InitCom();
void UninitCom();
bool StartSockets();
void StopSockets();
void Beep(uint32_t sound);
void ResetIdleTimer();
// The folders of ORTNAV_STORAGE_CARDS (':'-separated, empty parts skipped).
std::vector<std::u16string> StorageCards();
// True once for each injected low-memory notice.
bool TakeLowMemoryNotice();
// The menu bar of a window: there is none here.
uint32_t FindMenuBar(uint32_t windowHandle);
// The system language as the locale names it ("ru_RU" from LANG=ru_RU.UTF-8; "" when unset).
std::u16string SystemLanguageName();
// The device's OEM information text (what the shell record holds; empty by default).
std::u16string OemInfoText();
// "Linux <release>" from uname.
std::u16string OsVersionText();

struct TimeZone {
  int32_t biasMinutes = 0;  // UTC = local time + bias
  std::u16string name;
};
TimeZone TimeZoneInfo();

}  // namespace platform
