// The handheld shell's services that have no Linux counterpart: full-screen state, game keys,
// tray icon, connection manager, COM, sockets start-up, sounds, idle timer, storage cards,
// the queue of low-memory and removed-card notices, menu-bar lookup and the system information
// texts. Each does the sound local thing and records what was asked, so the shell's tests can check
// the calls; tests also set the results the device would give.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform {

// The shell's full-screen flags: 42 hides taskbar, input panel and start icon; 21 shows them.
inline constexpr uint32_t kShellFullScreenOn = 42;
inline constexpr uint32_t kShellFullScreenOff = 21;
// Sound of a question (the one the message dialog plays).
inline constexpr uint32_t kBeepQuestion = 0x20;
// Sound of an exclamation (a done deed: a bookmark kept, the beep command).
inline constexpr uint32_t kBeepExclamation = 0x30;

// A tray icon as the shell keeps it: the window that owns it, its id, what the record carries
// (flags: 1 a callback message, 2 an icon), the callback message and the icon's handle.
struct TrayIcon {
  uint32_t window = 0;
  uint32_t id = 0;
  uint32_t flags = 0;
  uint32_t callbackMessage = 0;
  uint32_t icon = 0;
};
inline constexpr uint32_t kTrayIconMessage = 0x1;
inline constexpr uint32_t kTrayIconIcon = 0x2;

// The shell's change notice of a removed storage card (its event number and the card's path).
inline constexpr uint32_t kShellChangeDriveRemoved = 128;
struct ShellChangeNotice {
  uint32_t event = 0;
  std::u16string path;
};

// The connection manager's request for a connection (its synchronous establish).
struct InternetRequest {
  std::u16string destination;  // the destination network's name
  uint32_t priority = 0;
  bool exclusive = false;
  uint32_t timeoutMs = 0;
};
inline constexpr char16_t kInternetDestination[] = u"The Internet";
// Idle background: the connection waits for nothing the user does.
inline constexpr uint32_t kInternetPriorityIdle = 0x80;
// The manager's general failure result.
inline constexpr uint32_t kInternetFailed = 0x80004005;
// Windows Sockets versions: 1.1 around a download, 2.2 for the traffic worker.
inline constexpr uint16_t kSocketsVersion11 = 0x0101;
inline constexpr uint16_t kSocketsVersion22 = 0x0202;

// What the stand-ins were asked, and the results they give. One record for the process; the
// shell calls from the user-interface thread. The connection manager and the sockets start-up
// are also called by the traffic client's threads: those calls change the record under a lock
// of their own, and tests read it once the calls have ended.
struct ShellServiceRecord {
  std::vector<uint32_t> fullScreenCalls;  // flags, in order
  uint32_t lastFullScreenWindow = 0;
  int gameKeyHolds = 0;  // HoldGameKeys(true) minus HoldGameKeys(false)
  std::vector<std::string> opened;  // ShellOpen targets that were accepted
  bool trayIconShown = false;
  std::vector<TrayIcon> trayIcons;       // the icons in the tray now
  std::vector<TrayIcon> deletedTrayIcons;  // (window, id) of every deletion asked, in order
  int internetOpen = 0;
  int comInits = 0;
  int socketStarts = 0;
  std::vector<InternetRequest> internetRequests;
  int internetReleases = 0;
  std::vector<uint16_t> socketVersions;  // as StartSockets was asked
  std::vector<uint32_t> beeps;
  int idleResets = 0;

  // Results a test may set.
  bool internetResult = true;
  bool gameKeysResult = true;  // false: HoldGameKeys fails (and changes nothing)
  uint32_t internetStatus = 0;
  uint32_t internetFailure = kInternetFailed;  // the result when internetResult is false
  bool internetReleaseResult = true;
  int socketStartError = 0;  // not 0: StartSockets fails with this code
  bool runOpenCommand = true;  // false: accept and record, but start no program
  std::u16string oemInfo;      // the device's OEM text; empty here
  // Delivered notices not yet taken (change them directly only while no watch runs).
  int pendingLowMemoryNotices = 0;
  std::deque<ShellChangeNotice> pendingShellChanges;
  bool trayAddResult = true;  // false: adding an icon fails
};

ShellServiceRecord& ShellServices();
// Back to a fresh record (tests).
void ResetShellServices();

void SetShellFullScreen(uint32_t windowHandle, uint32_t flags);
// Holds the device's application keys for this program (true) or gives them back; false when
// the device refuses (the record's gameKeysResult).
bool HoldGameKeys(bool hold);
// Opens a link or a file with the desktop's handler, through an argument vector (never a shell).
// A link keeps "http://" or "https://", gets "http://" without a scheme; any other scheme is
// refused. False when refused or no handler could be started.
bool ShellOpen(std::u16string_view target);
// The text ShellOpen hands on, or empty when it refuses the target.
std::u16string NormalizeOpenTarget(std::u16string_view target);
void ShowTrayIcon(bool show);
// Adds an icon to the tray: false (nothing added) when the shell refuses. Deleting finds the
// icon by window and id; false when there is none.
bool AddTrayIcon(const TrayIcon& icon);
bool DeleteTrayIcon(uint32_t window, uint32_t id);
// The handle of the program's icon resource id (a stand-in value, never 0).
uint32_t LoadProgramIcon(uint32_t resourceId);
// The synchronous establish: 0 with *connection set when granted, else the failure result;
// *status is the manager's connection status either way. Records the request.
uint32_t EstablishInternet(const InternetRequest& request, uint32_t* connection, uint32_t* status);
// True when the manager accepts the release of the connection.
bool ReleaseInternetConnection(uint32_t connection);
bool InitCom();
void UninitCom();
bool StartSockets();
// The sockets start-up at a version: 0, or the error code the tests set.
int StartSockets(uint16_t version);
void StopSockets();
// Recorded, and sounded through the beep output when one is set (the windowed display sets the
// audio output's PlayBeep of platform/fw/sdl/Sound.h while its window is open; sound files go
// through SoundFile.h's output the same way).
void Beep(uint32_t sound);
// Kept apart so a program with no window links no audio library: null (the default) keeps
// beeps recorded only.
using BeepOutput = bool (*)(uint32_t sound);
void SetBeepOutput(BeepOutput output);
void ResetIdleTimer();
// The folders of ORTNAV_STORAGE_CARDS (':'-separated, empty parts skipped).
std::vector<std::u16string> StorageCards();
// The system's notices (any thread): a request to free memory, a removed storage card. The
// watches of MemoryPressure.h and MountWatch.h deliver them; tests may deliver their own.
void DeliverLowMemoryNotice();
void DeliverShellChangeNotice(ShellChangeNotice notice);
// True once for each delivered low-memory notice.
bool TakeLowMemoryNotice();
// The oldest delivered change notice of the shell, taken; false when none is waiting.
bool TakeShellChangeNotice(ShellChangeNotice& notice);
// The menu bar of a window: there is none here.
uint32_t FindMenuBar(uint32_t windowHandle);
// The system language as the locale names it ("ru_RU" from LANG=ru_RU.UTF-8; "" when unset).
std::u16string SystemLanguageName();
// The device's OEM information text (what the shell record holds; empty by default).
std::u16string OemInfoText();
// "Linux <release>" from uname.
std::u16string OsVersionText();

struct TimeZone {
  int32_t biasMinutes = 0;  // UTC = local time + bias, now
  std::u16string name;
  // The zone's rule as the device describes it: the standard time's bias is biasOfZone +
  // standardBias, the daylight time's biasOfZone + daylightBias; each "date" says the zone
  // changes into that time during the year.
  int32_t biasOfZoneMinutes = 0;
  int32_t standardBiasMinutes = 0;
  int32_t daylightBiasMinutes = 0;
  bool hasStandardDate = false;
  bool hasDaylightDate = false;
};
TimeZone TimeZoneInfo();

}  // namespace platform
