/*
 * Turns the stored login text into a login and a password, and back again. Each character's low
 * byte is XOR-ed with the key character at the same position, cycling through the key, and written
 * as two hex digits. The two helpers do this per character for both directions.
 */
#include "traffic/LoginScramble.h"

#include <cstdio>

namespace traffic {

namespace login_scramble {
// Both letter cases are accepted, so stored text with upper-case digits still decodes; -1 tells
// the caller to stop decoding.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void AppendScrambled(std::u16string& out, char16_t c, std::u16string_view key, size_t position) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  // Only low bytes take part, so a character above U+00FF loses its high byte. For example, 'A'
  // (0x41) with key character 'a' (0x61) gives 0x20, written "20".
  unsigned value = (static_cast<unsigned>(c) & 0xFF) ^
                   (static_cast<unsigned>(key[position % key.size()]) & 0xFF);
  out.push_back(kDigits[value >> 4]);
  out.push_back(kDigits[value & 0xF]);
}
}  // namespace login_scramble

std::u16string UnscrambleLogin(std::u16string& stored, std::u16string_view key) {
  if (key.empty()) key = kEmptyLoginKey;
  std::u16string_view text(stored);
  if (text.size() > kMaxLoginChars) text = text.substr(0, kMaxLoginChars);
  std::u16string plain;
  // Each output character takes two stored characters, and the loop needs both, so a trailing odd
  // digit is skipped; with the 255-character cut above, at most 127 characters decode.
  for (size_t d = 0; 2 * d + 1 < text.size(); ++d) {
    int high = login_scramble::HexValue(text[2 * d]);
    int low = login_scramble::HexValue(text[2 * d + 1]);
    if (high < 0 || low < 0) break;
    unsigned byte = static_cast<unsigned>(high * 16 + low);
    plain.push_back(
        static_cast<char16_t>((byte ^ (static_cast<unsigned>(key[d % key.size()]))) & 0xFF));
  }
  size_t bar = plain.find(u'|');
  std::u16string password;
  // A bar at position 0 does not split the text: it stays in the login and the password is empty.
  if (bar != std::u16string::npos && bar > 0) {
    password = plain.substr(bar + 1);
    plain.resize(bar);
  }
  stored = plain;
  return password;
}

std::u16string ScrambleLogin(std::u16string_view login, std::u16string_view password,
                             std::u16string_view key) {
  if (key.empty()) key = kEmptyLoginKey;
  if (login.size() > kMaxLoginChars) login = login.substr(0, kMaxLoginChars);
  std::u16string out;
  size_t position = 0;
  for (char16_t c : login) login_scramble::AppendScrambled(out, c, key, position++);
  // The bar takes its own key position, so the password's positions match what UnscrambleLogin
  // expects after it.
  if (!password.empty()) {
    login_scramble::AppendScrambled(out, u'|', key, position++);
    for (char16_t c : password) login_scramble::AppendScrambled(out, c, key, position++);
  }
  return out;
}

}  // namespace traffic
