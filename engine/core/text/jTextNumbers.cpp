/*
 * Splits text into lines and reads and writes numbers with std::from_chars and std::to_chars,
 * which ignore the locale, so a file written in one locale reads back the same in any other. None
 * of the functions keeps state.
 */
#include "engine/core/text/jTextNumbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

bool NextTextLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const size_t end = rest.find('\n');
  line = rest.substr(0, end);
  // When no '\n' remains, the whole rest is the last line and rest becomes empty, so "a\nb" gives
  // "a" then "b", while "a\n" gives only "a".
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

std::optional<double> ParseLeadingDouble(std::string_view text, size_t& pos) {
  size_t i = pos;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // from_chars takes no leading '+'; strtod does.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                         std::chars_format::general);
  // Out-of-range text such as "1e999" sets ec, and "inf" or "nan" parse but are not finite, so
  // both give nullopt with pos left unchanged.
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  pos = static_cast<size_t>(end - text.data());
  return value;
}

std::optional<long long> ParseLeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // The sign is taken here because from_chars accepts only '-'; "-5" parses 5 and is negated
  // below.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  // Blanks or a sign with no digit after them ("-", "  x") give nullopt.
  if (ec != std::errc() || end == text.data() + i) return std::nullopt;
  return negative ? -value : value;
}

void AppendFixed(std::string& out, double value, int decimals) {
  std::array<char, 400> buffer;
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, decimals);
  // When the digits do not fit the 400-byte buffer (a huge value with many decimals), a lone '0'
  // is appended instead.
  if (ec != std::errc()) {
    out += '0';
    return;
  }
  out.append(buffer.data(), end);
}
