#include "traffic/VersionCheck.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "traffic/wire/Md5Text.h"
#include "traffic/wire/PostForm.h"

namespace traffic {
namespace {

constexpr size_t kReplyVersionField = 0;
constexpr size_t kReplyResultField = 4;
constexpr size_t kReplyLinkField = 5;

std::string WholeNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// Unreserved characters and '@' stay as they are, so the usual values go out unchanged; '&',
// '=' and the rest cannot split a value into fields.
std::string FormValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '@';
    if (keep) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

bool ParseWholeNumber(std::string_view text, int* value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

std::mutex& OemMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<std::u16string()>& OemSource() {
  static std::function<std::u16string()> source;
  return source;
}

}  // namespace

uint32_t MakeInstallationId(int64_t nowSeconds, uint32_t randomNumber) {
  const uint32_t id = static_cast<uint32_t>(static_cast<uint64_t>(nowSeconds)) | (randomNumber << 16);
  return id != 0 ? id : 1;  // 0 means "none yet" in the store
}

std::string VersionCheckDigestInput(uint32_t identifier) {
  return WholeNumber(static_cast<double>(identifier) - 71.0) + kVersionCheckProduct +
         kVersionCheckPlatform;
}

std::string VersionCheckForm(uint32_t identifier, std::u16string_view oemText,
                             int32_t screenWidthPx, int32_t screenHeightPx) {
  const std::string digest = MD5Hex(VersionCheckDigestInput(identifier).c_str()).substr(0, 32);
  std::string form;
  form += "a=" + FormValue(kVersionCheckPlatform);
  form += "&b=" + FormValue(kVersionCheckProduct);
  form += "&c=" + FormValue(platform::Utf16ToUtf8(oemText));
  form += "&d=" + WholeNumber(static_cast<double>(identifier));
  form += "&j=" + WholeNumber(1.0);
  form += "&q=" + digest;
  form += "&r=1";
  form += "&s=" + std::to_string(screenHeightPx);
  form += "&t=" + std::to_string(screenWidthPx);
  form += "&u=0";
  return form;
}

VersionReply ParseVersionReply(std::string_view reply) {
  const size_t nul = reply.find('\0');
  if (nul != std::string_view::npos) reply = reply.substr(0, nul);
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= reply.size()) {
    size_t bar = reply.find('|', start);
    if (bar == std::string_view::npos) bar = reply.size();
    if (bar > start) fields.push_back(reply.substr(start, bar - start));
    start = bar + 1;
  }
  VersionReply parsed;
  int result = 0;
  if (fields.size() <= kReplyResultField) {
    parsed.problem = std::to_string(fields.size()) + " fields, the result code is field " +
                     std::to_string(kReplyResultField + 1);
    return parsed;
  }
  if (!ParseWholeNumber(fields[kReplyResultField], &result)) {
    parsed.problem = "the result code (field " + std::to_string(kReplyResultField + 1) +
                     ") is not a number: \"" + jLogQuote(fields[kReplyResultField]) + "\"";
    return parsed;
  }
  parsed.result = result;
  if (result == 0 || result == 1) {
    parsed.versionText = std::string(fields[kReplyVersionField]);
    if (fields.size() > kReplyLinkField) parsed.linkText = std::string(fields[kReplyLinkField]);
  }
  return parsed;
}

int VersionCheckRequest(std::u16string& versionText, std::u16string& linkText,
                        const VersionCheckEnvironment& environment) {
  versionText.clear();
  linkText.clear();
  if (environment.settings == nullptr) return kVersionCheckFailed;
  platform::SettingsStore& settings = *environment.settings;
  const std::string url =
      platform::Utf16ToUtf8(settings.GetString(kBrevmoServerSetting, kDefaultBrevmoServer));
  if (url.empty()) return kVersionReplyNothing;

  auto identifier = static_cast<uint32_t>(settings.GetInt(kBrevmoIdSetting, 0));
  if (identifier == 0) {
    const uint32_t randomNumber = environment.random ? environment.random() : 0;
    identifier = MakeInstallationId(environment.nowSeconds, randomNumber);
    // Kept before the network is used, so a failed check still keeps the installation's name.
    settings.SetInt(kBrevmoIdSetting, static_cast<int32_t>(identifier));
    settings.Flush();
  }
  const std::string form = VersionCheckForm(identifier, environment.oemText,
                                            environment.screenWidthPx, environment.screenHeightPx);

  std::string reply;
  if (PostForm(url.c_str(), form.c_str(), &reply, environment.limits) != kPostFormOk) return kVersionCheckFailed;

  const VersionReply parsed = ParseVersionReply(reply);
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
  environment.settings = application->Profile("Settings");
  environment.screenWidthPx = application->GetDisplay().ScreenWidth();
  environment.screenHeightPx = application->GetDisplay().ScreenHeight();
  {
    std::lock_guard lock(OemMutex());
    if (OemSource()) environment.oemText = OemSource()();
  }
  environment.nowSeconds = static_cast<int64_t>(std::time(nullptr));
  // The handheld run-time's generator gave 15 bits; the system's entropy source does as well.
  environment.random = []() -> uint32_t {
    try {
      return static_cast<uint32_t>(std::random_device{}()) & 0x7FFFu;
    } catch (...) {
      return 0;  // the time alone still names the installation
    }
  };
  return VersionCheckRequest(versionText, linkText, environment);
}

void SetVersionCheckOemSource(std::function<std::u16string()> source) {
  std::lock_guard lock(OemMutex());
  OemSource() = std::move(source);
}

}  // namespace traffic
