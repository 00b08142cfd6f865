/*
 * Converts between 32-bit unsigned values and lowercase hexadecimal text without a prefix. Parsing
 * stops at the first non-digit, and formatting builds the digits in reverse in a small local array
 * before copying them out, padded.
 */
#include "engine/core/text/HexText.h"

namespace {

constexpr int kMaxHexDigits = 8;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

uint32_t HexToInt(const char* text, int maxLength, int* digitCount) {
  uint32_t value = 0;
  int digits = 0;
  if (text != nullptr) {
    const bool limited = maxLength > 0;
    int consumed = 0;
    // With maxLength <= 0 the scan runs until a non-digit, so the text must hold one, such as its
    // terminator.
    auto more = [&] { return !limited || consumed < maxLength; };
    while (more() && (text[consumed] == ' ' || text[consumed] == '\t')) ++consumed;
    while (more()) {
      const int digit = HexDigitValue(text[consumed]);
      if (digit < 0) break;
      // Bits shifted past 32 are lost: "123456789" reads as 0x23456789.
      value = (value << 4) | static_cast<uint32_t>(digit);
      ++digits;
      ++consumed;
    }
  }
  if (digitCount != nullptr) *digitCount = digits;
  return value;
}

char* IntToHex(char* buffer, size_t capacity, uint32_t value, int width) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (buffer == nullptr || capacity == 0) return nullptr;

  char digits[kMaxHexDigits];
  int count = 0;
  do {
    digits[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);

  const size_t padding = width > count ? static_cast<size_t>(width - count) : 0;
  const size_t length = padding + static_cast<size_t>(count);
  // The text needs length + 1 bytes for its terminator: value 0xff with width 4 gives "00ff" and
  // needs capacity 5.
  if (length >= capacity) {
    buffer[0] = '\0';
    return nullptr;
  }
  size_t out = 0;
  for (; out < padding; ++out) buffer[out] = '0';
  while (count > 0) buffer[out++] = digits[--count];
  buffer[out] = '\0';
  return buffer;
}
