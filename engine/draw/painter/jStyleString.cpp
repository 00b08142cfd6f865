#include "engine/draw/painter/jStyleString.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/text/jTextNumbers.h"

namespace {

// Longer number texts are not numbers a style writer meant; they read as 0.
constexpr size_t kMaxNumberChars = 48;
// Integers stop growing here: far beyond every field they fill, far inside int64_t.
constexpr int64_t kIntegerCeiling = int64_t{1} << 40;

constexpr char16_t kStyleStart = u'#';

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The blanks the C library's number readers step over.
double Bounded(double value, uint32_t& issues) {
  if (value > kMaxStyleMagnitude) {
    issues |= kStyleIssueOutOfRange;
    return kMaxStyleMagnitude;
  }
  if (value < -kMaxStyleMagnitude) {
    issues |= kStyleIssueOutOfRange;
    return -kMaxStyleMagnitude;
  }
  return value;
}

// A read position in one style string. The string ends at the end of the text or at its first
// zero character; a '#' ends it too, but only where the grammar looks for one.
class StyleReader {
 public:
  explicit StyleReader(std::u16string_view text) : m_text(text.substr(0, text.find(u'\0'))) {}

  bool AtEnd() const { return m_pos >= m_text.size(); }
  // At the end of this style string: the end of the text or the next string's '#'.
  bool AtStop() const { return AtEnd() || m_text[m_pos] == kStyleStart; }
  char16_t Peek() const { return AtEnd() ? u'\0' : m_text[m_pos]; }
  char16_t Take() { return AtEnd() ? u'\0' : m_text[m_pos++]; }

  // A decimal double as strtod reads one, or false (position unchanged) when there is none.
  bool ReadDouble(double& value, uint32_t& issues) {
    size_t p = SkipBlanks(m_pos);
    const size_t start = p;
    if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-')) ++p;
    size_t digits = 0;
    while (p < m_text.size() && IsDigit(m_text[p])) ++p, ++digits;
    if (p < m_text.size() && m_text[p] == u'.') {
      ++p;
      while (p < m_text.size() && IsDigit(m_text[p])) ++p, ++digits;
    }
    if (digits == 0) return false;
    bool positiveExponent = false;
    if (p < m_text.size() && (m_text[p] == u'e' || m_text[p] == u'E')) {
      size_t q = p + 1;
      bool negative = false;
      if (q < m_text.size() && (m_text[q] == u'+' || m_text[q] == u'-'))
        negative = m_text[q++] == u'-';
      if (q < m_text.size() && IsDigit(m_text[q])) {
        while (q < m_text.size() && IsDigit(m_text[q])) ++q;
        positiveExponent = !negative;
        p = q;
      }
    }
    m_pos = p;

    const size_t length = p - start;
    if (length > kMaxNumberChars) {
      issues |= kStyleIssueTruncated;
      value = 0.0;
      return true;
    }
    char ascii[kMaxNumberChars];
    size_t n = 0;
    for (size_t i = start; i < p; ++i) {
      if (i == start && m_text[i] == u'+') continue;  // from_chars takes no '+'
      ascii[n++] = static_cast<char>(m_text[i]);
    }
    double parsed = 0.0;
    const std::from_chars_result result = std::from_chars(ascii, ascii + n, parsed);
    if (result.ec == std::errc::result_out_of_range) {
      // Too large keeps its sign (and is cut below); too small is zero.
      parsed = positiveExponent ? (ascii[0] == '-' ? -HUGE_VAL : HUGE_VAL) : 0.0;
    } else if (result.ec != std::errc() || std::isnan(parsed)) {
      parsed = 0.0;
    }
    value = Bounded(parsed, issues);
    return true;
  }

  // An integer as strtol reads one (base 10 or 16, optional sign, "0x" before hexadecimal
  // digits), or false (position unchanged) when there is none. Saturates far beyond any field.
  bool ReadInteger(int base, int64_t& value) {
    size_t p = SkipBlanks(m_pos);
    bool negative = false;
    if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-'))
      negative = m_text[p++] == u'-';
    if (base == 16 && p + 2 < m_text.size() && m_text[p] == u'0' &&
        (m_text[p + 1] == u'x' || m_text[p + 1] == u'X') && HexValue(m_text[p + 2]) >= 0) {
      p += 2;
    }
    int64_t magnitude = 0;
    size_t digits = 0;
    while (p < m_text.size()) {
      const int d = base == 16 ? HexValue(m_text[p]) : (IsDigit(m_text[p]) ? m_text[p] - u'0' : -1);
      if (d < 0) break;
      magnitude = magnitude >= kIntegerCeiling ? kIntegerCeiling : magnitude * base + d;
      ++p, ++digits;
    }
    if (digits == 0) return false;
    m_pos = p;
    value = negative ? -magnitude : magnitude;
    return true;
  }

 private:
  size_t SkipBlanks(size_t p) const {
    while (p < m_text.size() && IsBlank(m_text[p])) ++p;
    return p;
  }

  std::u16string_view m_text;
  size_t m_pos = 0;
};

// A number where the grammar wants one; 0 (flagged) when there is none.
double ReadDoubleValue(StyleReader& reader, uint32_t& issues) {
  double value = 0.0;
  if (!reader.ReadDouble(value, issues)) issues |= kStyleIssueNoNumber;
  return value;
}

void ReadDroppedInteger(StyleReader& reader, uint32_t& issues) {
  int64_t value = 0;
  if (!reader.ReadInteger(10, value)) issues |= kStyleIssueNoNumber;
}

// Doubles separated by ':' into list (count first), replacing what it held; null reads and
// drops them.
void ReadDoubleList(StyleReader& reader, double* list, uint32_t& issues) {
  int count = 0;
  for (;;) {
    double value = 0.0;
    if (!reader.ReadDouble(value, issues)) {
      issues |= kStyleIssueNoNumber;
      break;
    }
    if (count < kStyleListValues) {
      if (list != nullptr) list[1 + count] = value;
      ++count;
    } else {
      issues |= kStyleIssueTruncated;
    }
    if (reader.Peek() != u':') break;
    reader.Take();
  }
  if (list != nullptr) list[0] = count;
}

// Decimal glyph codes separated by ':', appended to the glyph list.
void ReadGlyphList(StyleReader& reader, jDrawStyle& style, uint32_t& issues) {
  for (;;) {
    int64_t code = 0;
    if (!reader.ReadInteger(10, code)) {
      issues |= kStyleIssueNoNumber;
      break;
    }
    if (code < 0 || code > 0xFFFF) issues |= kStyleIssueOutOfRange;
    const int count = style.GlyphCount();
    if (count < kStyleGlyphCodes) {
      style.glyphs[1 + count] = static_cast<uint16_t>(code);
      style.glyphs[0] = static_cast<uint16_t>(count + 1);
    } else {
      style.glyphs[0] = kStyleGlyphCodes;
      issues |= kStyleIssueTruncated;
    }
    if (reader.Peek() != u':') break;
    reader.Take();
  }
}

// "NAME:SIZE": the face up to the ':' (cut to the record's room), then the size.
void ReadFace(StyleReader& reader, jDrawStyle& style, uint32_t& issues) {
  int n = 0;
  while (!reader.AtStop() && reader.Peek() != u':') {
    const char16_t c = reader.Take();
    if (n < kStyleFaceChars) {
      style.face[n++] = c;
    } else {
      issues |= kStyleIssueTruncated;
    }
  }
  style.face[n] = u'\0';
  if (reader.Peek() != u':') {
    issues |= kStyleIssueUnterminated;
    return;
  }
  reader.Take();
  style.size = ReadDoubleValue(reader, issues);
}

// "RRGGBB" as 0x00BBGGRR.
uint32_t ReadColour(StyleReader& reader, uint32_t& issues) {
  int64_t value = 0;
  if (!reader.ReadInteger(16, value)) {
    issues |= kStyleIssueNoNumber;
    return 0;
  }
  if (value < 0 || value > 0xFFFFFF) issues |= kStyleIssueOutOfRange;
  const uint32_t rgb = static_cast<uint32_t>(value) & 0xFFFFFF;
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}

}  // namespace

bool ParseStyleString(std::u16string_view text, jDrawStyle& style, jStylePList pList,
                      uint32_t* issuesOut) {
  uint32_t issues = 0;
  StyleReader reader(text);
  reader.Take();  // the string's '#'

  bool useObjectValues = false;
  double sizeFactor = 1.0;
  // Right after a key and its value, one character of any kind may stand as the separator.
  bool separatorAllowed = false;
  while (!reader.AtStop()) {
    const char16_t key = reader.Take();
    switch (key) {
      case u'*':
        useObjectValues = true;
        break;
      case u'f':
        ReadFace(reader, style, issues);
        break;
      case u'z':
        sizeFactor = ReadDoubleValue(reader, issues);
        break;
      case u'r':
        style.colour = ReadColour(reader, issues);
        break;
      case u'w':
        style.width = ReadDoubleValue(reader, issues);
        break;
      case u'o':
        style.offset = ReadDoubleValue(reader, issues);
        break;
      case u'x':
        style.x = ReadDoubleValue(reader, issues);
        break;
      case u'y':
        style.y = ReadDoubleValue(reader, issues);
        break;
      case u'd':
        if (reader.AtStop()) {
          issues |= kStyleIssueUnterminated;
          break;
        }
        {
          const char16_t selector = reader.Take();
          ReadDoubleList(reader, selector == u'x' ? style.dashes : style.dashes2, issues);
        }
        break;
      case u'p':
        ReadDoubleList(reader, pList == jStylePList::IntoDashes ? style.dashes : nullptr, issues);
        break;
      case u's':
        ReadGlyphList(reader, style, issues);
        break;
      case u'k':
        while (!reader.AtStop() && reader.Peek() != u'}') reader.Take();
        if (reader.Peek() == u'}') {
          reader.Take();
        } else {
          issues |= kStyleIssueUnterminated;
        }
        break;
      case u'a':
        if (reader.AtStop()) {
          issues |= kStyleIssueUnterminated;
          break;
        }
        reader.Take();
        ReadDroppedInteger(reader, issues);
        break;
      case u'l':
      case u'm':
      case u'n':
      case u't':
        ReadDroppedInteger(reader, issues);
        break;
      case u'b':
      case u'e':
        ReadDoubleValue(reader, issues);
        break;
      default:
        if (!separatorAllowed) issues |= kStyleIssueUnknownKey;
        separatorAllowed = false;
        continue;
    }
    separatorAllowed = true;
  }

  style.size = Bounded(style.size * sizeFactor, issues);
  if (useObjectValues) style.useObjectValues = 1;
  if (issuesOut != nullptr) *issuesOut |= issues;
  return useObjectValues;
}

int SplitStyleText(std::u16string_view text, std::span<std::u16string_view> out, uint32_t* issues) {
  text = text.substr(0, text.find(u'\0'));
  if (text.empty() || text[0] != kStyleStart) return 0;
  const size_t room = out.size() < size_t{kMaxStyles} ? out.size() : size_t{kMaxStyles};
  size_t start = text.size() > 1 && text[1] == kStyleStart ? 1 : 0;
  size_t count = 0;
  while (count < room) {
    const size_t next = text.find(kStyleStart, start + 1);
    out[count++] = text.substr(start, next == std::u16string_view::npos ? next : next - start);
    if (next == std::u16string_view::npos) return static_cast<int>(count);
    start = next;
  }
  if (issues != nullptr && room == size_t{kMaxStyles}) *issues |= kStyleIssueTooManyStyles;
  return static_cast<int>(count);
}

int ParseStyleText(std::u16string_view text, std::span<jDrawStyle> slots, jStylePList pList,
                   uint32_t* issues) {
  std::u16string_view strings[kMaxStyles];
  const size_t room = slots.size() < size_t{kMaxStyles} ? slots.size() : size_t{kMaxStyles};
  const int count = SplitStyleText(text, std::span(strings, room), issues);
  for (int i = 0; i < count; ++i) {
    slots[i].Clear();
    ParseStyleString(strings[i], slots[i], pList, issues);
  }
  if (count == 1) slots[0].useObjectValues = 1;
  return count;
}
