/*
 * Reads a map archive's catalog text into a map set, one line at a time. Small scanners read
 * tokens, numbers and '|' fields the way the C library reads them. The line parsers build on them,
 * and ReadCatalogText drives them: keyword lines set map-set fields or change state that later
 * chart lines take up (current layer, area height, junction, names), the first other line must be
 * the extent, and each later line becomes a chart entry. ReadCatalogLayers walks the same text
 * only for its layer table and hidden-layer mask.
 */
#include "engine/map/jCatalog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/core/text/jTextNumbers.h"
#include "engine/map/chart/jChartSet.h"

namespace {

// Bytes of a refused line the log quotes.
constexpr size_t kLoggedLineBytes = 60;

// An empty line counts as blank too, so the caller may take line.front() only after this test.
bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// substr clamps to the text, so a text shorter than the prefix compares unequal and never reads
// past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Reads a line the way scanf reads "%s %lg %d": blanks between fields are skipped, and a number
// ends at the first character that cannot continue it.
class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : m_line(line) {}

  // Takes the longest run of non-blank characters after any blanks; false only when the line has
  // nothing left.
  bool Token(std::string_view& token) {
    SkipBlanks();
    const size_t start = m_pos;
    while (m_pos < m_line.size() && !IsBlank(m_line[m_pos])) ++m_pos;
    token = m_line.substr(start, m_pos - start);
    return !token.empty();
  }

  // Finite numbers only: an infinite or undefined extent is no extent.
  bool Double(double& value) {
    SkipBlanks();
    size_t pos = m_pos;
    if (pos < m_line.size() && m_line[pos] == '+') ++pos;
    const char* begin = m_line.data() + pos;
    const char* end = m_line.data() + m_line.size();
    const auto [next, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || !std::isfinite(value)) return false;
    m_pos = static_cast<size_t>(next - m_line.data());
    return true;
  }

  // Parsed into 64 bits so that a value beyond 32 bits is refused and not wrapped: "3000000000"
  // fails. As with scanf, "12.5" yields 12 and leaves ".5" for the next read.
  bool Int(int32_t& value) {
    SkipBlanks();
    size_t pos = m_pos;
    if (pos < m_line.size() && m_line[pos] == '+') ++pos;
    const char* begin = m_line.data() + pos;
    const char* end = m_line.data() + m_line.size();
    int64_t wide = 0;
    const auto [next, error] = std::from_chars(begin, end, wide);
    if (error != std::errc() || wide < std::numeric_limits<int32_t>::min() ||
        wide > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    value = static_cast<int32_t>(wide);
    m_pos = static_cast<size_t>(next - m_line.data());
    return true;
  }

 private:
  void SkipBlanks() {
    while (m_pos < m_line.size() && IsBlank(m_line[m_pos])) ++m_pos;
  }

  std::string_view m_line;
  size_t m_pos = 0;
};

// A decimal value as atoi reads it: leading blanks, a sign, digits up to the first other
// character; 0 when there are none. Saturates instead of overflowing.
int32_t DecimalValue(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  int64_t value = 0;
  // The limit is one above INT32_MAX so that "-2147483648" negates to INT32_MIN exactly. Any
  // longer run of digits stays pinned at the limit, and a positive result is cut back to
  // INT32_MAX: "99999999999" gives 2147483647.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    if (value > kLimit) value = kLimit;
    ++pos;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

int16_t Clamp16(int32_t value) {
  if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(value);
}

// The next '|'-separated field of a map-information text; false when there is none.
bool NextField(std::string_view& rest, std::string_view& field, bool& more) {
  // The last field is the text after the final bar, and more then turns false. Example: "1|A|"
  // yields "1", "A", "" and then false.
  if (!more) return false;
  const size_t bar = rest.find(kMapInfoSeparator);
  if (bar == std::string_view::npos) {
    field = rest;
    more = false;
  } else {
    field = rest.substr(0, bar);
    rest = rest.substr(bar + 1);
  }
  return true;
}

}  // namespace

// Always writes all capacity bytes. Example: capacity 32 and a 40-byte text copies 31 bytes and
// zeroes the 32nd.
void CopyBoundedText(char* field, size_t capacity, std::string_view text) {
  if (field == nullptr || capacity == 0) return;
  const size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
  if (length > 0) std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, capacity - length);
}

bool ParseCatalogExtentLine(std::string_view line, jCatalogExtent& extent) {
  LineScanner scanner(line);
  int32_t marker = 0;
  if (!scanner.Int(marker) || marker != kExtentLineMarker) return false;
  // The fifth and sixth numbers stay 0 when the line has only four or five numbers.
  double numbers[6] = {};
  int count = 0;
  while (count < 6 && scanner.Double(numbers[count])) ++count;
  // North, west, south and east are the least an extent needs.
  if (count < 4) return false;
  int32_t value = 0;
  // The integer is read only after all six numbers. Its failure is ignored, so value then stays 0.
  // Text after it is never looked at.
  if (count == 6) scanner.Int(value);
  extent.north = numbers[0] * kRadiansPerDegree;
  extent.west = numbers[1] * kRadiansPerDegree;
  extent.south = numbers[2] * kRadiansPerDegree;
  extent.east = numbers[3] * kRadiansPerDegree;
  extent.further[0] = numbers[4] * kRadiansPerDegree;
  extent.further[1] = numbers[5] * kRadiansPerDegree;
  extent.value = value;
  return true;
}

bool ParseCatalogChartLine(std::string_view line, jCatalogChartLine& chart) {
  LineScanner scanner(line);
  std::string_view name;
  // A name of 28 bytes or more is refused rather than cut. On any false return the numeric fields
  // of chart may already hold the numbers read before the failure.
  if (!scanner.Token(name) || name.size() >= kChartNameBytes) return false;
  if (!scanner.Double(chart.north) || !scanner.Double(chart.west) || !scanner.Double(chart.south) ||
      !scanner.Double(chart.east)) {
    return false;
  }
  if (!scanner.Int(chart.scaleLower) || !scanner.Int(chart.scaleUpper) ||
      !scanner.Int(chart.drawOrder)) {
    return false;
  }
  CopyBoundedText(chart.name, sizeof chart.name, name);
  return true;
}

bool ParseLayerName(std::string_view line, std::string& name, bool& off) {
  const size_t open = line.find(kLayerNameOpen);
  if (open == std::string_view::npos) return false;
  const size_t close = line.find(kLayerNameClose, open + 1);
  if (close == std::string_view::npos) return false;
  // The name is cut to kLayerNameBytes - 1 bytes. "off" counts wherever it appears after the '>',
  // not only as its own word.
  name.assign(line.substr(open + 1, std::min(close - open - 1, kLayerNameBytes - 1)));
  off = line.substr(close + 1).find(kCatalogOff) != std::string_view::npos;
  return true;
}

bool ParseMapInfoLine(std::string_view line, jMapInfo& info) {
  std::string_view rest = line;
  std::string_view field;
  bool more = true;
  // The marker goes through DecimalValue, so " 1" and "1abc" are both taken as marker 1.
  if (!NextField(rest, field, more) || DecimalValue(field) != kMapInfoMarker) return false;
  std::memset(info.title, 0, sizeof info.title);
  std::memset(info.text, 0, sizeof info.text);
  info.fifthField = 0;
  info.thirdField = 0;
  info.sixthField = 0;
  // The defaults are set before any field is read, so fields missing at the end keep 0 and the
  // size keeps 14.
  info.textSize = kDefaultMapInfoTextSize;
  if (NextField(rest, field, more)) CopyBoundedText(info.title, sizeof info.title, field);
  if (NextField(rest, field, more)) info.thirdField = static_cast<uint16_t>(DecimalValue(field));
  if (NextField(rest, field, more)) {
    const size_t colon = field.find(kMapInfoSizeSeparator);
    CopyBoundedText(info.text, sizeof info.text, field.substr(0, colon));
    if (colon != std::string_view::npos) {
      const int32_t size = DecimalValue(field.substr(colon + 1));
      // A size of 0 (or one with no digits) leaves the default 14 in place.
      if (size != 0) info.textSize = static_cast<uint16_t>(size);
    }
  }
  if (NextField(rest, field, more)) info.fifthField = static_cast<uint16_t>(DecimalValue(field));
  if (NextField(rest, field, more)) info.sixthField = static_cast<uint16_t>(DecimalValue(field));
  return true;
}

int ReadCatalogText(jChartSet& mapSet, std::string_view text, bool catalogOnly,
                    jCatalogExtras& extras) {
  // maxScale is not among the cleared fields, so a catalog without "#scamax:" leaves whatever
  // value the map set already held.
  std::memset(mapSet.title, 0, sizeof mapSet.title);
  std::memset(mapSet.localTitle, 0, sizeof mapSet.localTitle);
  std::memset(mapSet.copyright, 0, sizeof mapSet.copyright);
  mapSet.codePage = 0;
  mapSet.version = 0;
  mapSet.subversion = 0;
  mapSet.scale = 0;
  // The flag follows the catalog read last, not every catalog the map set ever read.
  mapSet.flags &= static_cast<uint16_t>(~jChartSetBase::kFlagLeftTraffic);
  extras.coverageName.clear();

  // These values persist from one line to the next: a keyword line sets them, and every later
  // chart line takes them until another keyword line changes them.
  int currentLayer = 0;
  int16_t areaHeight = 0;
  bool junction = false;
  bool names = false;
  bool haveExtent = false;
  std::string layerName;

  // A refused line is logged with its number and (the start of) its text.
  int32_t lineNumber = 0;
  // Logs the line and records the refusal with lineNumber before returning the invalid-catalog
  // code. Blank lines are counted too, so the number matches the line's place in the text.
  auto refuse = [&](jCatalogRefusal kind, const char* what, std::string_view line) {
    jErrorLogDated("bad catalog line %d: %s: \"%s\"", static_cast<int>(lineNumber), what,
                   jLogQuote(line, kLoggedLineBytes).c_str());
    jRefuse(kind, lineNumber);
    return kMapSetBadCatalog;
  };
  size_t start = 0;
  while (start < text.size()) {
    // A final line feed ends the text. No empty line is made after it, because start then equals
    // text.size().
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsBlankLine(line)) continue;

    // The first keyword that is a prefix of the line wins. A keyword line that matches none of
    // them is skipped, like any other keyword line.
    if (line.front() == kCatalogKeywordMark) {
      // The text after a keyword, once the line is found to start with it.
      std::string_view value;
      auto keyword = [&](std::string_view word) {
        if (!StartsWith(line, word)) return false;
        value = line.substr(word.size());
        return true;
      };
      if (keyword(kCatalogTitle)) {
        CopyBoundedText(mapSet.title, sizeof mapSet.title, value);
      } else if (keyword(kCatalogLocalTitle)) {
        CopyBoundedText(mapSet.localTitle, sizeof mapSet.localTitle, value);
      } else if (keyword(kCatalogCopyright)) {
        CopyBoundedText(mapSet.copyright, sizeof mapSet.copyright, value);
      } else if (keyword(kCatalogCodePage)) {
        mapSet.codePage = static_cast<uint16_t>(DecimalValue(value));
      } else if (keyword(kCatalogVersion)) {
        mapSet.version = static_cast<uint16_t>(DecimalValue(value));
      } else if (keyword(kCatalogSubversion)) {
        mapSet.subversion = static_cast<uint16_t>(DecimalValue(value));
      } else if (keyword(kCatalogScale)) {
        mapSet.scale = DecimalValue(value);
      } else if (keyword(kCatalogMaxScale)) {
        mapSet.maxScale = DecimalValue(value);
      } else if (keyword(kCatalogLayer)) {
        bool off = false;
        // A "#layer" line without a "<...>" name resets the current layer to 0.
        currentLayer =
            ParseLayerName(line, layerName, off) ? mapSet.LayerNumber(layerName, off) : 0;
      } else if (keyword(kCatalogLeftTraffic)) {
        mapSet.flags |= jChartSetBase::kFlagLeftTraffic;
      } else if (keyword(kCatalogAreaHeight)) {
        areaHeight = Clamp16(DecimalValue(value));
      } else if (keyword(kCatalogJunction)) {
        // Any "off" in the rest of the line turns junctions off; a bare "#junction" turns them on.
        junction = value.find(kCatalogOff) == std::string_view::npos;
      } else if (keyword(kCatalogNames)) {
        names = value.find(kCatalogOff) == std::string_view::npos;
      } else if (keyword(kCatalogFont)) {
        mapSet.AddFont(value);
      } else if (keyword(kCatalogCoverage)) {
        extras.coverageName.assign(value.substr(0, kCoverageNameBytes - 1));
      } else if (keyword(kCatalogMapInfo)) {
        // The record is passed on without its '#' (the line begins "*"). A null result is taken as
        // out of memory.
        if (!catalogOnly && mapSet.AddMapInfo(line.substr(1)) == nullptr) return kMapSetNoMemory;
      }
      continue;
    }

    // The first non-blank, non-keyword line must be the extent line. Anything else there makes the
    // whole catalog invalid.
    if (!haveExtent) {
      jCatalogExtent extent;
      if (!ParseCatalogExtentLine(line, extent)) {
        return refuse(jCatalogRefusal::kBadExtentLine,
                      "the extent line is not marker 1 and four numbers", line);
      }
      mapSet.extentNorth = extent.north;
      mapSet.extentWest = extent.west;
      mapSet.extentSouth = extent.south;
      mapSet.extentEast = extent.east;
      mapSet.extentFurther[0] = extent.further[0];
      mapSet.extentFurther[1] = extent.further[1];
      mapSet.extentValue = extent.value;
      haveExtent = true;
      continue;
    }
    // With catalogOnly the walk stops here, so chart lines are neither parsed nor checked.
    if (catalogOnly) break;

    // The entry is added before its line is parsed, so a refused chart line leaves an unfilled
    // entry in the map set.
    jChartEntry* entry = mapSet.AddEntry();
    if (entry == nullptr) return kMapSetNoMemory;
    jCatalogChartLine chart;
    if (!ParseCatalogChartLine(line, chart))
      return refuse(jCatalogRefusal::kBadChartLine, "not a chart line of eight fields", line);
    entry->drawOrder = Clamp16(chart.drawOrder);
    entry->areaHeight = areaHeight;
    if (junction) entry->flags |= jChartEntry::kFlagJunction;
    if (names) entry->flags |= jChartEntry::kFlagNames;
    std::memcpy(entry->name, chart.name, sizeof entry->name);
    bool off = false;
    entry->layer = static_cast<int16_t>(
        ParseLayerName(line, layerName, off) ? mapSet.LayerNumber(layerName, off) : currentLayer);
    entry->north = static_cast<float>(chart.north * kRadiansPerDegree);
    entry->west = static_cast<float>(chart.west * kRadiansPerDegree);
    entry->south = static_cast<float>(chart.south * kRadiansPerDegree);
    entry->east = static_cast<float>(chart.east * kRadiansPerDegree);
    entry->scaleLower = chart.scaleLower;
    // An upper scale of 0 in the catalog is stored as kNoUpperScale.
    entry->scaleUpper = chart.scaleUpper == 0 ? jChartEntry::kNoUpperScale : chart.scaleUpper;
    if (entry->HasStarFlag()) ++mapSet.starCount;
  }
  // Empty text, or text of only blank and keyword lines, ends here.
  if (!haveExtent) {
    jErrorLogDated("bad catalog: no extent line in %d lines", static_cast<int>(lineNumber));
    jRefuse(jCatalogRefusal::kNoExtentLine, lineNumber);
    return kMapSetBadCatalog;
  }
  return kMapSetOk;
}

namespace {

// The next line of text from start (its line feed and a carriage return before it dropped);
// start moves past it.
std::string_view NextLine(std::string_view text, size_t& start) {
  // Callers call this only while start < text.size(), so the length passed to memchr never
  // underflows.
  const void* feed = std::memchr(text.data() + start, '\n', text.size() - start);
  const size_t end = feed != nullptr
                         ? static_cast<size_t>(static_cast<const char*>(feed) - text.data())
                         : text.size();
  std::string_view line = text.substr(start, end - start);
  start = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

uint32_t ReadCatalogLayers(jChartSet& mapSet, std::string_view text) {
  uint32_t hidden = 0;
  std::string layerName;
  auto chartLayer = [&](std::string_view line, int currentLayer) {
    bool off = false;
    // Most chart lines name no layer of their own.
    const int layer = std::memchr(line.data(), kLayerNameOpen, line.size()) != nullptr &&
                              ParseLayerName(line, layerName, off)
                          ? mapSet.LayerNumber(layerName, off)
                          : currentLayer;
    // A negative layer number n sets bit -n - 1 when -n is at most kMaxLayers. Example: layer -3
    // sets bit 2 (value 4). A layer of 0 or above sets nothing.
    if (layer < 0 && -layer <= kMaxLayers) hidden |= 1u << (-layer - 1);
  };
  // Without any "#layer" text the current layer is always 0, so only lines that name a layer after
  // '<' can add a bit.
  if (text.find(kCatalogLayer) == std::string_view::npos) {
    // No "#layer" line: only the chart lines that name a layer count, found by their '<'
    // rather than by a walk over every line.
    size_t start = 0;
    while (start < text.size()) {
      const std::string_view line = NextLine(text, start);
      if (IsBlankLine(line) || line.front() == kCatalogKeywordMark) continue;
      // NextLine has already consumed the extent line, so start now points at the first line after
      // it.
      break;  // the extent line
    }
    // Chart lines of one layer end alike ("<Buildings>"): a line whose text from its '<' on is
    // the last one's is in the same layer, already counted.
    std::string_view lastTail;
    while (start < text.size()) {
      const char* open = static_cast<const char*>(
          std::memchr(text.data() + start, kLayerNameOpen, text.size() - start));
      if (open == nullptr) break;
      const auto at = static_cast<size_t>(open - text.data());
      // Searches back from the '<' to the previous line feed within the unread text. Without one,
      // the line starts at start.
      const void* before = memrchr(text.data() + start, '\n', at - start);
      const size_t lineStart =
          before != nullptr
              ? static_cast<size_t>(static_cast<const char*>(before) - text.data()) + 1
              : start;
      start = lineStart;
      // The whole line is consumed, so a second '<' on the same line is never searched for
      // separately.
      const std::string_view line = NextLine(text, start);
      const std::string_view tail = line.substr(at - lineStart);
      // lastTail holds the tail of the last line counted, so a run of lines with the same tail
      // calls LayerNumber once. Example: a thousand lines ending "<Roads> off" add one layer row
      // and one bit. Keyword lines that contain a '<' are skipped here.
      if (line.front() == kCatalogKeywordMark || tail == lastTail) continue;
      chartLayer(line, 0);
      lastTail = tail;
    }
    return hidden;
  }
  int currentLayer = 0;
  bool haveExtent = false;
  size_t start = 0;
  // This follows ReadCatalogText's order: blank lines skipped, keyword lines handled, the first
  // other line taken as the extent and skipped, and every later line treated as a chart line under
  // the current layer.
  while (start < text.size()) {
    const std::string_view line = NextLine(text, start);
    if (IsBlankLine(line)) continue;
    if (line.front() == kCatalogKeywordMark) {
      if (StartsWith(line, kCatalogLayer)) {
        bool off = false;
        // As in ReadCatalogText, a "#layer" line that names no layer resets the current layer to
        // 0.
        currentLayer =
            ParseLayerName(line, layerName, off) ? mapSet.LayerNumber(layerName, off) : 0;
      }
      continue;
    }
    if (!haveExtent) {
      haveExtent = true;
      continue;
    }
    chartLayer(line, currentLayer);
  }
  return hidden;
}
