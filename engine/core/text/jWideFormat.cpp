/*
 * Turns a UTF-16 printf-style format into UTF-8 text. The format is converted to UTF-8 first, then
 * walked one conversion at a time: each is parsed into a Conversion, rebuilt as a narrow spec and
 * handed to snprintf, with wide text arguments converted to UTF-8 beforehand. Every helper
 * consumes arguments from the one va_list pointer, so they are read strictly in the format's
 * order. jWholeUtf8Prefix and jCutToWholeUtf8 cut both the format and the result on character
 * boundaries.
 */
#include "engine/core/text/jWideFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/Text.h"

// Steps back from the last byte over continuation bytes to the lead byte, and keeps the whole
// length only when the lead's sequence fits; for "aé" cut at 2 bytes, text[1] is 0xC3 and needs 2
// bytes, 1+2 > 2, so 1 is returned.
size_t jWholeUtf8Prefix(const char* text, size_t length) {
  if (length == 0) return 0;
  size_t lead = length - 1;
  while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
  const auto byte = static_cast<unsigned char>(text[lead]);
  size_t needed = 1;
  if ((byte & 0xE0) == 0xC0) {
    needed = 2;
  } else if ((byte & 0xF0) == 0xE0) {
    needed = 3;
  } else if ((byte & 0xF8) == 0xF0) {
    needed = 4;
  }
  return lead + needed > length ? lead : length;
}

void jCutToWholeUtf8(std::string& text, size_t maxBytes) {
  // Only a longer text is cut, so a text within maxBytes stays as it is.
  if (text.size() > maxBytes) text.resize(jWholeUtf8Prefix(text.data(), maxBytes));
}

namespace {

// One parsed conversion, kept in pieces so Spec can rebuild it for snprintf with the precision or
// length modifier left out where the argument passed needs that.
struct Conversion {
  std::string flags;
  bool hasWidth = false;
  int width = 0;
  // A bare '.' reads as precision 0; only a missing '.' or a negative '*' precision leaves -1.
  int precision = -1;  // none
  std::string length;
  char type = 0;

  std::string Spec(bool withPrecision, bool withLength, char asType) const {
    // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in "." + to_string().
    std::string spec = "%";
    spec += flags;
    if (hasWidth) spec += std::to_string(width);
    if (withPrecision && precision >= 0) {
      spec += '.';
      spec += std::to_string(precision);
    }
    if (withLength) spec += length;
    spec += asType;
    return spec;
  }
};

template <typename T>
void AppendFormatted(std::string& out, const std::string& spec, T value) {
  // Measures first with a null buffer, then writes into out grown by one extra byte for snprintf's
  // terminator and trims that byte; a failing or empty result appends nothing.
  const int needed = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (needed <= 0) return;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(needed) + 1);
  std::snprintf(out.data() + start, static_cast<size_t>(needed) + 1, spec.c_str(), value);
  out.resize(start + static_cast<size_t>(needed));
}

void AppendText(std::string& out, const Conversion& c, const std::string& text) {
  // Text always goes through "%s" with the flags and width, so "%-8s" pads the UTF-8 text,
  // counting bytes, not characters.
  AppendFormatted(out, c.Spec(false, false, 's'), text.c_str());
}

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

template <typename Signed, typename Unsigned>
void AppendInteger(std::string& out, const Conversion& c, va_list* args) {
  // h and hh read an int, as variadic promotion passes them; the kept length modifier makes
  // snprintf narrow the value.
  if (c.type == 'd' || c.type == 'i') {
    AppendFormatted(out, c.Spec(true, true, c.type), static_cast<Signed>(va_arg(*args, Signed)));
  } else {
    AppendFormatted(out, c.Spec(true, true, c.type),
                    static_cast<Unsigned>(va_arg(*args, Unsigned)));
  }
}

// Formats one conversion; false when it is not one this formatter knows.
bool AppendConversion(std::string& out, const Conversion& c, va_list* args) {
  const std::string& len = c.length;
  const bool narrow = len == "h" || len == "hh";
  switch (c.type) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
      if (len.empty() || narrow) {
        AppendInteger<int, unsigned>(out, c, args);
      } else if (len == "l") {
        AppendInteger<long, unsigned long>(out, c, args);
      } else if (len == "ll") {
        AppendInteger<long long, unsigned long long>(out, c, args);
      } else if (len == "j") {
        AppendInteger<intmax_t, uintmax_t>(out, c, args);
      } else if (len == "z") {
        AppendInteger<std::make_signed_t<size_t>, size_t>(out, c, args);
      } else if (len == "t") {
        AppendInteger<ptrdiff_t, std::make_unsigned_t<ptrdiff_t>>(out, c, args);
      } else {
        return false;
      }
      return true;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
      if (len == "L") {
        // Only L keeps its length in the spec; "l" is dropped because %lf and %f both take a
        // double.
        AppendFormatted(out, c.Spec(true, true, c.type), va_arg(*args, long double));
      } else if (len.empty() || len == "l") {
        AppendFormatted(out, c.Spec(true, false, c.type), va_arg(*args, double));
      } else {
        return false;
      }
      return true;
    case 'p':
      AppendFormatted(out, c.Spec(false, false, 'p'), va_arg(*args, void*));
      return true;
    case 'c': {
      // A %c argument arrives promoted to int; without h its low 16 bits are taken as one UTF-16
      // unit and converted to UTF-8.
      const int value = va_arg(*args, int);
      if (narrow) {
        AppendText(out, c, std::string(1, static_cast<char>(value)));
      } else {
        const char16_t wide = static_cast<char16_t>(value);
        AppendText(out, c, platform::Utf16ToUtf8(std::u16string_view(&wide, 1)));
      }
      return true;
    }
    case 's': {
      std::string text;
      if (narrow) {
        const char* s = va_arg(*args, const char*);
        text = s != nullptr ? s : "(null)";
        if (c.precision >= 0 && text.size() > static_cast<size_t>(c.precision)) {
          text.resize(static_cast<size_t>(c.precision));
        }
      } else if (len.empty() || len == "l") {
        const char16_t* s = va_arg(*args, const char16_t*);
        if (s == nullptr) {
          text = "(null)";
        } else {
          std::u16string_view wide(s, platform::WideLength(s));
          // The precision counts wide characters, as a wide format means it.
          if (c.precision >= 0) wide = wide.substr(0, static_cast<size_t>(c.precision));
          text = platform::Utf16ToUtf8(wide);
        }
      } else {
        // Other lengths on s, such as ll, are refused, so the rest of the format is written
        // literally.
        return false;
      }
      AppendText(out, c, text);
      return true;
    }
    default:
      return false;
  }
}

std::string FormatWide(const std::string& format, va_list* args, size_t maxBytes) {
  std::string out;
  size_t i = 0;
  const size_t size = format.size();
  // Digits after the value reaches 100000 are still consumed but no longer added, so a run like
  // 99999999 yields 999999 instead of overflowing int.
  auto readNumber = [&](int& value) {
    value = 0;
    while (i < size && format[i] >= '0' && format[i] <= '9') {
      if (value < 100000) value = value * 10 + (format[i] - '0');
      ++i;
    }
  };
  // The byte limit is checked only between pieces, so the last conversion may run past maxBytes;
  // jFormatWide cuts the result afterwards.
  while (i < size && out.size() < maxBytes) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    const size_t start = i++;
    if (i < size && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Conversion c;
    while (i < size && IsOneOf(format[i], "-+ #0")) c.flags += format[i++];
    if (i < size && format[i] == '*') {
      ++i;
      c.hasWidth = true;
      // A '*' width is consumed from the arguments before the value, in printf's order; a negative
      // width is emitted by Spec as "-n", which snprintf reads as the '-' flag.
      c.width = va_arg(*args, int);
    } else if (i < size && format[i] >= '0' && format[i] <= '9') {
      c.hasWidth = true;
      readNumber(c.width);
    }
    if (i < size && format[i] == '.') {
      ++i;
      if (i < size && format[i] == '*') {
        ++i;
        c.precision = va_arg(*args, int);
        if (c.precision < 0) c.precision = -1;
      } else {
        readNumber(c.precision);
      }
    }
    while (i < size && c.length.size() < 2 && IsOneOf(format[i], "hljztL")) c.length += format[i++];
    if (i < size) c.type = format[i++];
    // A format ending mid-conversion, or an unknown conversion, writes the format from its '%' on
    // literally and reads no more arguments: "%d%n" prints the number, then "%n".
    if (c.type == 0 || !AppendConversion(out, c, args)) {
      out.append(format, start, std::string::npos);
      break;
    }
  }
  return out;
}

}  // namespace

std::string jFormatWide(const char16_t* format, va_list* args, size_t maxFormatBytes,
                        size_t maxBytes) {
  if (format == nullptr) return std::string();
  std::string narrow =
      platform::Utf16ToUtf8(std::u16string_view(format, platform::WideLength(format)));
  // The cut applies to the UTF-8 form, so maxFormatBytes counts bytes after conversion, not UTF-16
  // units.
  jCutToWholeUtf8(narrow, maxFormatBytes);
  std::string out = FormatWide(narrow, args, maxBytes);
  jCutToWholeUtf8(out, maxBytes);
  return out;
}
