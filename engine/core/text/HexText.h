// Hexadecimal numbers as text, as the name-value files store them: lowercase digits, no prefix.
#pragma once

#include <cstddef>
#include <cstdint>

// Skips leading blanks (spaces, tabs), then reads hexadecimal digits (0-9, a-f, A-F) until
// another character or until maxLength characters, blanks included, have been consumed
// (maxLength <= 0: no limit). Each digit shifts the value left by four bits, so overflow wraps
// in 32 bits. digitCount (may be null) receives the number of digits read. A null text gives 0.
uint32_t HexToInt(const char* text, int maxLength, int* digitCount);

// Writes value in lowercase hexadecimal with the fewest digits ("0" for 0), left-padded with
// '0' to width digits, and returns buffer. When the text and its terminator do not fit in
// capacity bytes, buffer gets an empty text (if capacity > 0) and null is returned.
char* IntToHex(char* buffer, size_t capacity, uint32_t value, int width);

template <size_t N>
char* IntToHex(char (&buffer)[N], uint32_t value, int width) {
  return IntToHex(buffer, N, value, width);
}
