#include "ui/toolkit/skin/SkinTextFormat.h"

namespace toolkit {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The end of a conversion starting at the '%' at, just past its letter; npos when the text
// there is no conversion (flags, width, precision and length, then a letter).
size_t ConversionEnd(std::u16string_view format, size_t at) {
  size_t i = at + 1;
  auto any = [&](std::u16string_view set) {
    while (i < format.size() && set.find(format[i]) != std::u16string_view::npos) ++i;
  };
  any(u"-+ #0");
  if (i < format.size() && format[i] == u'*') {
    ++i;
  } else {
    while (i < format.size() && IsDigit(format[i])) ++i;
  }
  if (i < format.size() && format[i] == u'.') {
    ++i;
    if (i < format.size() && format[i] == u'*') {
      ++i;
    } else {
      while (i < format.size() && IsDigit(format[i])) ++i;
    }
  }
  any(u"hlLqjzt");
  if (i >= format.size() || !IsLetter(format[i])) return std::u16string_view::npos;
  return i + 1;
}

}  // namespace

std::u16string FormatSkinText(std::u16string_view format, std::u16string_view value) {
  std::u16string out;
  out.reserve(format.size() + value.size());
  bool used = false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    if (format[i + 1] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    const size_t end = used ? std::u16string_view::npos : ConversionEnd(format, i);
    if (end == std::u16string_view::npos) {
      out += c;  // printed as written
      continue;
    }
    out += value;
    used = true;
    i = end - 1;
  }
  return out;
}

}  // namespace toolkit
