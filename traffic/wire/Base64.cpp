/*
 * Decodes Base64 text in groups of up to four alphabet digits, skipping every other character, and
 * keeps counting bytes after the buffer's room is gone.
 */
#include "traffic/wire/Base64.h"

namespace traffic {

int Base64DigitValue(char ch) {
  const signed char c = static_cast<signed char>(ch);
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int DecodeBase64(const char* text, size_t length, uint8_t* buffer, size_t* size) {
  if (text == nullptr || size == nullptr) return 0;
  const bool countOnly = buffer == nullptr;
  const size_t room = *size;
  size_t total = 0;
  bool roomGone = false;
  size_t read = 0;
  while (read < length && text[read] != '\0') {
    uint32_t bits = 0;
    int digits = 0;
    while (digits < 4 && read < length) {
      const int value = Base64DigitValue(text[read++]);
      if (value < 0) continue;
      bits = (bits << 6) | static_cast<uint32_t>(value);
      ++digits;
    }
    // Four digits carry 3 bytes, three carry 2, two carry 1, and a lone digit carries none.
    const size_t bytes = static_cast<size_t>(digits) * 6 / 8;
    // Once the room is short, no later group is stored, but counting goes on so that *size reports
    // the full decoded length.
    if (!roomGone && total + bytes > room) roomGone = true;
    if (!countOnly && !roomGone) {
      // With three digits the 18 bits move up by 6, so the two bytes come from bits 23-16 and
      // 15-8.
      bits <<= (4 - digits) * 6;  // fill 24 bits, first digit highest
      for (size_t i = 0; i < bytes; ++i) {
        buffer[total + i] = static_cast<uint8_t>(bits >> (16 - 8 * i));
      }
    }
    total += bytes;
  }
  *size = total;
  return countOnly || roomGone ? 0 : 1;
}

}  // namespace traffic
