// Numbers and lines of the engine's small text files (route files, saved routes), read and
// written without the locale: a file written in one locale reads back in any other.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The blanks the C library's readers step over ("C" locale isspace), as the text files have them.
inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
inline bool IsBlank(char16_t c) { return c < 0x80 && IsBlank(static_cast<char>(c)); }

// The next line of rest (without "\n" and a "\r" before it), which rest then no longer holds;
// false when rest is empty.
bool NextTextLine(std::string_view& rest, std::string_view& line);

// A decimal number at text[pos] after blanks, as the standard string-to-double conversion reads
// it; pos moves past it. nullopt (pos unchanged) when no number starts there or it is not
// finite.
std::optional<double> ParseLeadingDouble(std::string_view text, size_t& pos);

// A decimal integer at the start of text after blanks, digits up to the first other character
// (strtol's reading, base 10); nullopt when no digit starts it. Values beyond the 64-bit range
// come back as the largest value of their sign.
std::optional<long long> ParseLeadingInteger(std::string_view text);

// Appends value with decimals digits after the point ("%.8f" without the locale).
void AppendFixed(std::string& out, double value, int decimals);
