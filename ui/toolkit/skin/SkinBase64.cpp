/*
 * Encodes bytes as Base64 text and decodes it back strictly. The encoder packs each three bytes
 * into a 24-bit value and emits four 6-bit digits, padding the final group with '='. The decoder
 * reverses this group by group and returns nullopt at the first character it cannot accept.
 */
#include "ui/toolkit/skin/SkinBase64.h"

namespace toolkit {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The reverse of kAlphabet: 'A' is 0, 'a' is 26 and '0' is 52. Any other character, '=' included,
// gives -1.
int DigitValue(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}
}  // namespace

std::u16string EncodeBase64(const std::vector<uint8_t>& bytes) {
  std::u16string out;
  // Four characters for every started group of three bytes: 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // Example: 4 bytes leave rest 1, giving two digits and "=="; 5 bytes leave rest 2, giving three
  // digits and one '='.
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> DecodeBase64Strict(std::u16string_view text) {
  // Empty text passes this check and decodes to no bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int d[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char16_t c = text[i + k];
      // '=' is accepted only in the third or fourth place of the final group; anywhere else it
      // reaches DigitValue and fails.
      if (c == u'=' && last && k >= 2) {
        ++padding;
        d[k] = 0;
        continue;
      }
      if (padding > 0) return std::nullopt;  // a digit after '='
      d[k] = DigitValue(c);
      if (d[k] < 0) return std::nullopt;
    }
    const uint32_t v = static_cast<uint32_t>(d[0]) << 18 | static_cast<uint32_t>(d[1]) << 12 |
                       static_cast<uint32_t>(d[2]) << 6 | static_cast<uint32_t>(d[3]);
    out.push_back(static_cast<uint8_t>(v >> 16));
    // Each '=' drops one output byte: two '=' leave one byte, one '=' leaves two, and none leaves
    // three.
    if (padding < 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (padding < 1) out.push_back(static_cast<uint8_t>(v));
  }
  return out;
}

}  // namespace toolkit
