/*
 * Runs one version check. It reads the server setting, makes and stores an installation identifier
 * on first use, and builds the signed form. It then posts the form and turns the parsed reply's
 * texts into UTF-16. The production overload fills a VersionCheckEnvironment from the running
 * application and hands it to the testable overload. The OEM text source is process-wide, set and
 * called only under its own mutex.
 */
#include "traffic/VersionCheck.h"

#include <ctime>
#include <mutex>
#include <random>
#include <utility>

#include "engine/core/text/jErrorLog.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "traffic/wire/PostForm.h"

namespace traffic {
namespace version_check {

// Function-local statics are built on first use, so setting the source works before or after the
// first check.
std::mutex& OemMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<std::u16string()>& OemSource() {
  static std::function<std::u16string()> source;
  return source;
}

}  // namespace version_check

int VersionCheckRequest(std::u16string& versionText, std::u16string& linkText,
                        const VersionCheckEnvironment& environment) {
  // Both texts are cleared first, so every early return leaves them empty.
  versionText.clear();
  linkText.clear();
  if (environment.settings == nullptr) return kVersionCheckFailed;
  platform::SettingsStore& settings = *environment.settings;
  const std::string url =
      platform::Utf16ToUtf8(settings.GetString(kBrevmoServerSetting, kDefaultBrevmoServer));
  // This check comes before the identifier is made, so an unset server neither posts nor writes
  // anything to the store.
  if (url.empty()) return kVersionReplyNothing;

  // The identifier is stored as a signed int and cast back, so its bit pattern survives the round
  // trip; 0 means none has been made yet.
  auto identifier = static_cast<uint32_t>(settings.GetInt(kBrevmoIdSetting, 0));
  if (identifier == 0) {
    // Without a generator the number is 0, and the identifier comes from the time alone.
    const uint32_t randomNumber = environment.random ? environment.random() : 0;
    identifier = MakeInstallationId(environment.nowSeconds, randomNumber);
    // Kept before the network is used, so a failed check still keeps the installation's name.
    settings.SetInt(kBrevmoIdSetting, static_cast<int32_t>(identifier));
    settings.Flush();
  }
  const std::string form = VersionCheckForm(identifier, environment.oemText,
                                            environment.screenWidthPx, environment.screenHeightPx);

  std::string reply;
  // Any PostForm result other than kPostFormOk gives -1 with both texts empty.
  if (PostForm(url.c_str(), form.c_str(), &reply, environment.limits) != kPostFormOk) return kVersionCheckFailed;

  const VersionReply parsed = ParseVersionReply(reply);
  // A refused reply is logged but still returned: its result stays kVersionReplyNothing (3) and
  // its texts are empty.
  if (!parsed.problem.empty()) {
    jErrorLogDated("version check: reply of %zu bytes refused: %s", reply.size(),
                   parsed.problem.c_str());
  }
  versionText = platform::Utf8ToUtf16(parsed.versionText);
  linkText = platform::Utf8ToUtf16(parsed.linkText);
  return parsed.result;
}

int VersionCheckRequest(std::u16string& versionText, std::u16string& linkText) {
  versionText.clear();
  linkText.clear();
  platform::fw::Application* application = platform::fw::Application::Current();
  if (application == nullptr) return kVersionCheckFailed;
  VersionCheckEnvironment environment;
  // If this profile is null, the inner overload returns -1.
  environment.settings = application->Profile("Settings");
  environment.screenWidthPx = application->GetDisplay().ScreenWidth();
  environment.screenHeightPx = application->GetDisplay().ScreenHeight();
  {
    std::lock_guard lock(version_check::OemMutex());
    // The source runs while the lock is held, so a concurrent SetVersionCheckOemSource waits until
    // it returns.
    if (version_check::OemSource()) environment.oemText = version_check::OemSource()();
  }
  environment.nowSeconds = static_cast<int64_t>(std::time(nullptr));
  // The handheld run-time's generator gave 15 bits; the system's entropy source does as well.
  environment.random = []() -> uint32_t {
    try {
      // The mask keeps 15 bits, so after the shift in MakeInstallationId the number covers bits 16
      // to 30.
      return static_cast<uint32_t>(std::random_device{}()) & 0x7FFFu;
    } catch (...) {
      return 0;  // the time alone still names the installation
    }
  };
  return VersionCheckRequest(versionText, linkText, environment);
}

void SetVersionCheckOemSource(std::function<std::u16string()> source) {
  std::lock_guard lock(version_check::OemMutex());
  version_check::OemSource() = std::move(source);
}

}  // namespace traffic
