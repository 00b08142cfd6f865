// The program version check: a signed form describing this installation is posted to the
// partner's data service, and its reply gives a result code and two texts. The shell reads
// 0 as "a newer version is available" and 1 as "a newer version is required"; -1 means the
// exchange failed. A reply without a result code gets one error-log line (its size and the
// field found; never the server's address, which may carry a login).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/net/HttpPost.h"

namespace platform {
class SettingsStore;
}

namespace traffic {

inline constexpr char kVersionCheckPlatform[] = "wm";
inline constexpr char kVersionCheckProduct[] = "Trafeo@Brevmo1.4.161";
inline constexpr char kBrevmoServerSetting[] = "BrevmoServer";
inline constexpr char kBrevmoIdSetting[] = "BrevmoID";
// No server out of the box: the check runs once the user names one ("BrevmoServer").
inline constexpr char16_t kDefaultBrevmoServer[] = u"";
// The reply's answer when it says nothing the shell acts on (too few fields, a bad code).
inline constexpr int kVersionReplyNothing = 3;
// The check's result when the exchange failed.
inline constexpr int kVersionCheckFailed = -1;

// What the check reads of its surroundings; the production overload fills it from the running
// application, tests give their own.
struct VersionCheckEnvironment {
  platform::SettingsStore* settings = nullptr;  // the "Settings" key
  int32_t screenWidthPx = 0;
  int32_t screenHeightPx = 0;
  std::u16string oemText;
  int64_t nowSeconds = 0;                // seconds since 1970
  std::function<uint32_t()> random;      // the generator the identifier is mixed from
  platform::HttpPostLimits limits;
};

// The identifier made for a new installation: the time's low 32 bits OR the number shifted
// left by 16; never 0.
uint32_t MakeInstallationId(int64_t nowSeconds, uint32_t randomNumber);
// "%.0f%s%s" of (identifier - 71, product, platform): the text the signature digests.
std::string VersionCheckDigestInput(uint32_t identifier);
// The form body; values are percent-encoded except unreserved characters and '@'.
std::string VersionCheckForm(uint32_t identifier, std::u16string_view oemText,
                             int32_t screenWidthPx, int32_t screenHeightPx);

struct VersionReply {
  int result = kVersionReplyNothing;
  std::string versionText;  // field 1, for results 0 and 1 only
  std::string linkText;     // field 6, for results 0 and 1 only
  std::string problem;      // why a reply without a result code was refused; empty otherwise
};
// Fields split on '|' with empty ones skipped; the text ends at its end or at a NUL.
VersionReply ParseVersionReply(std::string_view reply);

// Without a server set, nothing is posted or stored and the answer is kVersionReplyNothing.
int VersionCheckRequest(std::u16string& versionText, std::u16string& linkText,
                        const VersionCheckEnvironment& environment);
// The running application's settings, screen and clock; -1 without an application.
int VersionCheckRequest(std::u16string& versionText, std::u16string& linkText);

// The device's OEM information text for the production check; empty until set.
void SetVersionCheckOemSource(std::function<std::u16string()> source);

}  // namespace traffic
