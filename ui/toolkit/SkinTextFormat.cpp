/*
 * Substitutes one value for the first printf-style conversion in a skin format string.
 */
#include "ui/toolkit/SkinTextFormat.h"

namespace toolkit {
namespace {

bool IsConversionPart(char16_t c) {
  return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0' || c == u'.' ||
         (c >= u'1' && c <= u'9') || c == u'l' || c == u'h' || c == u'L' || c == u'q' ||
         c == u'j' || c == u'z' || c == u't' || c == u'*';
}

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

std::u16string FormatSkinText(std::u16string_view format, std::u16string_view value) {
  std::u16string out;
  out.reserve(format.size() + value.size());
  bool used = false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // A lone trailing % is copied as is.
    if (c != u'%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    if (format[i + 1] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < format.size() && IsConversionPart(format[end])) ++end;
    // Flags, width and length letters are dropped along with the conversion letter. A later
    // conversion, or a % not followed by a letter, copies only the % and leaves the rest as text.
    // Example: "%5.1f%%" with "3" gives "3%".
    if (used || end >= format.size() || !IsLetter(format[end])) {
      out += c;  // printed as written
      continue;
    }
    out += value;
    used = true;
    i = end;
  }
  return out;
}

}  // namespace toolkit
