#include "tools/common/JsonText.h"

#include <cstdint>
#include <cstdio>

#include "platform/Text.h"

namespace toolcommon {
namespace json_text {

// The length of the valid UTF-8 sequence starting at text[at], or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF are not valid).
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  size_t length = 0;
  uint32_t value = 0;
  uint32_t least = 0;
  // Lead bytes 0xC0 and 0xC1 are left out because they could only start an overlong two-byte form.
  // 0x80 to 0xBF are continuation bytes and cannot lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // Rejects a sequence cut short by the end of the text before any byte past the end is read.
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so two bytes are
  // copied. E0 80 80 gives 0, which is below 0x800, and is rejected as overlong.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

void AppendEscapedByte(std::string& out, uint8_t byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
  out += escaped;
}

}  // namespace json_text

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (size_t at = 0; at < utf8.size();) {
    const char ch = utf8[at];
    const auto byte = static_cast<uint8_t>(ch);
    if (byte >= 0x80) {
      const size_t length = json_text::Utf8SequenceLength(utf8, at);
      // An invalid byte costs one escape, and the scan restarts at the next byte. A following
      // valid sequence is therefore still copied whole.
      if (length == 0) {
        json_text::AppendEscapedByte(out, byte);
        ++at;
      } else {
        out.append(utf8.substr(at, length));
        at += length;
      }
      continue;
    }
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Covers the control bytes with no short escape, such as 0x01, and DEL. Every other
        // printable ASCII byte is copied unchanged.
        if (byte < 0x20 || byte == 0x7F) {
          json_text::AppendEscapedByte(out, byte);
        } else {
          out += ch;
        }
    }
    ++at;
  }
  out += '"';
}

void AppendJsonString(std::string& out, std::u16string_view text) {
  AppendJsonString(out, platform::Utf16ToUtf8(text));
}

std::string JsonString(std::string_view utf8) {
  std::string out;
  AppendJsonString(out, utf8);
  return out;
}

std::string JsonString(std::u16string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

}  // namespace toolcommon
