// The version check's wire format: the installation's identifier, the signed form and the
// reply's fields. Apart from the exchange (VersionCheck.cpp), so the test server that answers
// the check links the format without the HTTP client.
#include "traffic/VersionCheck.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/core/text/jErrorLogSubject.h"
#include "platform/Text.h"
#include "traffic/wire/Md5Text.h"

namespace traffic {
namespace version_check_form {

// These are zero-based indices into the non-empty fields; the header's field numbers count from 1.
constexpr size_t kReplyVersionField = 0;
constexpr size_t kReplyResultField = 4;
constexpr size_t kReplyLinkField = 5;

// "%.0f" prints without decimals, so every uint32_t identifier, up to 4294967295, prints exactly
// in the 64-byte buffer.
std::string WholeNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

// Unreserved characters and '@' stay as they are, so the usual values go out unchanged; '&',
// '=' and the rest cannot split a value into fields.
std::string FormValue(std::string_view value) {
  // Each byte is encoded on its own, so a multi-byte UTF-8 character becomes several %XX groups;
  // "a b" becomes "a%20b".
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
  // from_chars accepts a leading '-' but no '+' or whitespace. The whole text must be used, so
  // "12x" fails, and out-of-range values also fail.
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

}  // namespace version_check_form

uint32_t MakeInstallationId(int64_t nowSeconds, uint32_t randomNumber) {
  // For example, time 0x12345678 with number 0x7FFF gives 0x7FFF5678: the shifted bits overlap the
  // time's high half, and bits of the number above 15 are shifted out.
  const uint32_t id =
      static_cast<uint32_t>(static_cast<uint64_t>(nowSeconds)) | (randomNumber << 16);
  // 0 results only when the time's low 32 bits and the shifted number are both zero.
  return id != 0 ? id : 1;  // 0 means "none yet" in the store
}

std::string VersionCheckDigestInput(uint32_t identifier) {
  // The subtraction is done in double, so identifier 1000 gives "929" and identifier 70 gives "-1"
  // before the product and platform texts.
  return version_check_form::WholeNumber(static_cast<double>(identifier) - 71.0) +
         kVersionCheckProduct + kVersionCheckPlatform;
}

std::string VersionCheckForm(uint32_t identifier, std::u16string_view oemText,
                             int32_t screenWidthPx, int32_t screenHeightPx) {
  // At most the first 32 characters of MD5Hex's text are sent.
  const std::string digest = MD5Hex(VersionCheckDigestInput(identifier).c_str()).substr(0, 32);
  std::string form;
  form += "a=" + version_check_form::FormValue(kVersionCheckPlatform);
  form += "&b=" + version_check_form::FormValue(kVersionCheckProduct);
  // The OEM text is converted to UTF-8 first, so its non-ASCII characters go out percent-encoded.
  form += "&c=" + version_check_form::FormValue(platform::Utf16ToUtf8(oemText));
  form += "&d=" + version_check_form::WholeNumber(static_cast<double>(identifier));
  form += "&j=" + version_check_form::WholeNumber(1.0);
  form += "&q=" + digest;
  form += "&r=1";
  // "s" carries the height and "t" the width.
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
  // The test is "<=", so the text after the last bar is read too. Empty pieces are dropped, so
  // "a||b" gives two fields and the later indices shift. An empty reply gives 0 fields.
  while (start <= reply.size()) {
    size_t bar = reply.find('|', start);
    if (bar == std::string_view::npos) bar = reply.size();
    if (bar > start) fields.push_back(reply.substr(start, bar - start));
    start = bar + 1;
  }
  VersionReply parsed;
  int result = 0;
  // Fewer than five fields leave the result at kVersionReplyNothing, with the reason in problem.
  if (fields.size() <= version_check_form::kReplyResultField) {
    parsed.problem = std::to_string(fields.size()) + " fields, the result code is field " +
                     std::to_string(version_check_form::kReplyResultField + 1);
    return parsed;
  }
  if (!version_check_form::ParseWholeNumber(fields[version_check_form::kReplyResultField],
                                            &result)) {
    parsed.problem =
        "the result code (field " + std::to_string(version_check_form::kReplyResultField + 1) +
        ") is not a number: \"" + jLogQuote(fields[version_check_form::kReplyResultField]) + "\"";
    return parsed;
  }
  parsed.result = result;
  // For example, "1.2|x|y|z|0|http" has six fields: result 0, version "1.2", link "http". With
  // exactly five fields the link stays empty.
  if (result == 0 || result == 1) {
    parsed.versionText = std::string(fields[version_check_form::kReplyVersionField]);
    if (fields.size() > version_check_form::kReplyLinkField)
      parsed.linkText = std::string(fields[version_check_form::kReplyLinkField]);
  }
  return parsed;
}

}  // namespace traffic
