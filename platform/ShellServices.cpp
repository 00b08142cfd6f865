/*
 * Keeps one process-wide record: most calls append what was asked and answer with results that
 * tests set in it. Only the connection-manager and sockets fields are changed under g_networkLock,
 * and only the pending notices under g_noticeLock. The rest are reached from the user-interface
 * thread alone. ShellOpen can start the desktop's opener as a child process. The language, OS
 * version and time-zone texts come from the environment, uname and the C library's local time.
 */
#include "platform/ShellServices.h"

#include <algorithm>

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/DebugOutput.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

extern char** environ;

namespace platform {

namespace {
ShellServiceRecord g_record;
// Guards the connection-manager and sockets fields, which other threads reach.
std::mutex g_networkLock;
// Guards the pending notices, which the system's watching threads deliver.
std::mutex g_noticeLock;
// Set and cleared by the display's thread while the UI thread may beep.
std::atomic<BeepOutput> g_beepOutput{nullptr};

// A case-insensitive prefix test, used for the link schemes.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}
}  // namespace

ShellServiceRecord& ShellServices() { return g_record; }
void ResetShellServices() {
  // Both locks are taken, always in this order, so no network call or notice delivery sees a
  // half-reset record.
  std::lock_guard guard(g_networkLock);
  std::lock_guard notices(g_noticeLock);
  g_record = ShellServiceRecord{};
}

void SetShellFullScreen(uint32_t windowHandle, uint32_t flags) {
  g_record.fullScreenCalls.push_back(flags);
  g_record.lastFullScreenWindow = windowHandle;
}

bool HoldGameKeys(bool hold) {
  if (!g_record.gameKeysResult) return false;
  // Holds and releases are counted without checking pairing, so more releases than holds gives a
  // negative count.
  g_record.gameKeyHolds += hold ? 1 : -1;
  return true;
}

std::u16string NormalizeOpenTarget(std::u16string_view target) {
  if (target.empty()) return {};
  if (StartsWithNoCase(target, u"http://") || StartsWithNoCase(target, u"https://")) {
    return std::u16string(target);
  }
  // A scheme is letters, digits, '+', '-', '.' before a ':' (not a one-letter drive).
  size_t colon = target.find(u':');
  // With colon > 1, "C:\x" (colon at 1) counts as a drive and not a scheme. "mailto:x" (colon at
  // 6, all letters) is a scheme and is refused.
  if (colon != std::u16string_view::npos && colon > 1) {
    bool scheme = true;
    for (size_t i = 0; i < colon; ++i) {
      char16_t c = target[i];
      bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                c == u'+' || c == u'-' || c == u'.';
      if (!ok) {
        scheme = false;
        break;
      }
    }
    // An empty result is how ShellOpen learns of the refusal.
    if (scheme) return {};
  }
  // A local file is opened as it is; anything else is taken for a host name.
  if (target.front() == u'/' || target.front() == u'\\') return NormalizeSeparators(target);
  return u"http://" + std::u16string(target);
}

bool ShellOpen(std::u16string_view target) {
  std::u16string normal = NormalizeOpenTarget(target);
  if (normal.empty()) {
    DebugOutput("open: refused a target with an unsupported scheme");
    return false;
  }
  std::string argument = Utf16ToUtf8(normal);
  // The target is recorded before the opener runs, so it is in the record even when starting it
  // fails.
  g_record.opened.push_back(argument);
  if (!g_record.runOpenCommand) return true;
  if (access("/usr/bin/xdg-open", X_OK) != 0) {
    DebugOutput("open: xdg-open is not installed; nothing opened");
    return false;
  }
  char program[] = "/usr/bin/xdg-open";
  // The target is one argv entry, passed as it is with no shell to split or expand it. The
  // writable array exists because argv takes non-const char pointers.
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    DebugOutput("open: xdg-open could not be started");
    return false;
  }
  // xdg-open hands the target on and ends at once; reap it so no zombie is left.
  int status = 0;
  // Blocks until the child exits. Success needs a normal exit with status 0.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ShowTrayIcon(bool show) { g_record.trayIconShown = show; }

bool AddTrayIcon(const TrayIcon& icon) {
  if (!g_record.trayAddResult) return false;
  g_record.trayIcons.push_back(icon);
  g_record.trayIconShown = true;
  return true;
}

bool DeleteTrayIcon(uint32_t window, uint32_t id) {
  // Each deletion is recorded, even one that finds no icon. The fields other than window and id
  // stay 0.
  g_record.deletedTrayIcons.push_back(TrayIcon{window, id, 0, 0, 0});
  auto& icons = g_record.trayIcons;
  const auto found = std::find_if(icons.begin(), icons.end(), [&](const TrayIcon& icon) {
    return icon.window == window && icon.id == id;
  });
  if (found == icons.end()) return false;
  icons.erase(found);
  // The tray counts as shown exactly while icons remain in it.
  g_record.trayIconShown = !icons.empty();
  return true;
}

uint32_t LoadProgramIcon(uint32_t resourceId) {
  // Icon handles only need to be distinct and non-zero; the resource id makes them so.
  constexpr uint32_t kIconHandleBase = 0x10000;
  // For example, resource 101 gives 0x10065.
  return kIconHandleBase + resourceId;
}

uint32_t EstablishInternet(const InternetRequest& request, uint32_t* connection, uint32_t* status) {
  std::lock_guard guard(g_networkLock);
  g_record.internetRequests.push_back(request);
  // The status is written before the result is checked, so a failed establish reports it too.
  if (status) *status = g_record.internetStatus;
  if (!g_record.internetResult) return g_record.internetFailure;
  ++g_record.internetOpen;
  // The connection number is the count of requests so far, failed ones included: the third request
  // gets 3. It is never 0.
  if (connection) *connection = static_cast<uint32_t>(g_record.internetRequests.size());
  return 0;
}

bool ReleaseInternetConnection(uint32_t /*connection*/) {
  std::lock_guard guard(g_networkLock);
  ++g_record.internetReleases;
  if (!g_record.internetReleaseResult) return false;
  // The open count stops at zero when releases outnumber successful establishes.
  if (g_record.internetOpen > 0) --g_record.internetOpen;
  return true;
}

bool InitCom() {
  ++g_record.comInits;
  return true;
}
void UninitCom() {
  if (g_record.comInits > 0) --g_record.comInits;
}
bool StartSockets() { return StartSockets(kSocketsVersion22) == 0; }

int StartSockets(uint16_t version) {
  std::lock_guard guard(g_networkLock);
  g_record.socketVersions.push_back(version);
  // A failed start is recorded among the versions but not counted as started.
  if (g_record.socketStartError != 0) return g_record.socketStartError;
  ++g_record.socketStarts;
  return 0;
}

void StopSockets() {
  std::lock_guard guard(g_networkLock);
  if (g_record.socketStarts > 0) --g_record.socketStarts;
}

void Beep(uint32_t sound) {
  g_record.beeps.push_back(sound);
  // Heard where an audio device opens (the windowed program), as the menu's click is.
  if (BeepOutput output = g_beepOutput.load()) output(sound);
}
void SetBeepOutput(BeepOutput output) { g_beepOutput.store(output); }
void ResetIdleTimer() { ++g_record.idleResets; }

std::vector<std::u16string> StorageCards() {
  std::vector<std::u16string> cards;
  const char* value = std::getenv("ORTNAV_STORAGE_CARDS");
  if (!value) return cards;
  std::string_view rest(value);
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view part = rest.substr(0, colon);
    // For example, "/a::/b:" gives "/a" and "/b".
    if (!part.empty()) cards.push_back(FromNativePath(part));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return cards;
}

void DeliverLowMemoryNotice() {
  std::lock_guard guard(g_noticeLock);
  ++g_record.pendingLowMemoryNotices;
}

void DeliverShellChangeNotice(ShellChangeNotice notice) {
  std::lock_guard guard(g_noticeLock);
  g_record.pendingShellChanges.push_back(std::move(notice));
}

bool TakeLowMemoryNotice() {
  std::lock_guard guard(g_noticeLock);
  // Each delivered notice is taken exactly once, in any order with respect to the change notices.
  if (g_record.pendingLowMemoryNotices <= 0) return false;
  --g_record.pendingLowMemoryNotices;
  return true;
}

bool TakeShellChangeNotice(ShellChangeNotice& notice) {
  std::lock_guard guard(g_noticeLock);
  if (g_record.pendingShellChanges.empty()) return false;
  notice = std::move(g_record.pendingShellChanges.front());
  g_record.pendingShellChanges.pop_front();
  return true;
}

uint32_t FindMenuBar(uint32_t) { return 0; }

std::u16string SystemLanguageName() {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view text(value);
    // Cuts the codeset and modifier: "ru_RU.UTF-8" gives "ru_RU", and "de_DE@euro" gives "de_DE".
    text = text.substr(0, text.find_first_of(".@"));
    // The first variable that is set decides; a C or POSIX locale means no language, and later
    // variables are not consulted.
    if (text == "C" || text == "POSIX") return u"";
    return Utf8ToUtf16(text);
  }
  return u"";
}

std::u16string OemInfoText() { return g_record.oemInfo; }

std::u16string OsVersionText() {
  utsname name{};
  if (uname(&name) != 0) return u"Linux";
  return u"Linux " + Utf8ToUtf16(name.release);
}

TimeZone TimeZoneInfo() {
  TimeZone zone;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) {
    // tm_gmtoff is in seconds east of UTC and the bias has the opposite sign: UTC+3 gives 10800 /
    // 60 = 180, so the bias is -180.
    zone.biasMinutes = static_cast<int32_t>(-local.tm_gmtoff / 60);
    if (local.tm_zone) zone.name = Utf8ToUtf16(local.tm_zone);
    // The offsets in the middle of winter and of summer tell whether the zone keeps daylight
    // time; the smaller one is the standard time's.
    int32_t offsets[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      std::tm probe{};
      probe.tm_year = local.tm_year;
      // Noon on the 15th of January and of July, with tm_isdst -1 so mktime decides whether
      // daylight time applies.
      probe.tm_mon = i == 0 ? 0 : 6;
      probe.tm_mday = 15;
      probe.tm_hour = 12;
      probe.tm_isdst = -1;
      std::time_t t = std::mktime(&probe);
      std::tm out{};
      offsets[i] = localtime_r(&t, &out) ? static_cast<int32_t>(out.tm_gmtoff / 60) : 0;
    }
    // For offsets of 60 and 120, the standard offset is 60, biasOfZone is -60 and daylightBias is
    // -(120 - 60) = -60. Taking the minimum also holds where January is summer.
    const int32_t standard = std::min(offsets[0], offsets[1]);
    zone.biasOfZoneMinutes = -standard;
    // Equal offsets mean the zone keeps no daylight time, so both dates stay false and
    // daylightBias stays 0.
    if (offsets[0] != offsets[1]) {
      zone.hasStandardDate = true;
      zone.hasDaylightDate = true;
      zone.daylightBiasMinutes = -(std::max(offsets[0], offsets[1]) - standard);
    }
  }
  return zone;
}

}  // namespace platform
