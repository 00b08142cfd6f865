// Content text files of a map: reading their lines (file or archive entry), parsing a data line,
// finding a line's point, and placing a file's points on the map.
#include <charconv>
#include <cstring>
#include <string>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/points/jPointList.h"
#include "engine/map/jArchive.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jInStream.h"
#include "engine/map/jMapTableOps.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/ContentFileLines.h"

namespace screens {

namespace {

// Marks a content file's source as an entry of the map archive: "*" and the entry name, not a path
// beside the map.
constexpr char kArchiveMark = '*';
// Ends each field of a content line; ParseContentLine overwrites each bar it uses with a NUL.
constexpr char kBar = '|';
constexpr uint32_t kErrorIcon = 16;
constexpr char kSourceName[] = "ContentEnumerator";


// Skips blanks and a '+' as the C library's number readers do, then reads what belongs to the
// number; 0 when nothing does. Never the locale's decimal point.
const char* NumberStart(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+' && text[1] != '-') ++text;
  return text;
}

// Reads a decimal with from_chars, so the decimal point is always '.', whatever the locale. Text
// that does not start with a number gives 0.0; "55.75abc" gives 55.75.
double ReadDecimal(const char* text) {
  const char* start = NumberStart(text);
  double value = 0.0;
  const auto [end, error] = std::from_chars(start, start + std::strlen(start), value);
  return error == std::errc() ? value : 0.0;
}

// Reads into 64 bits so that values beyond int32_t are clamped, not dropped: "3000000000" gives
// INT32_MAX. A value that does not fit even 64 bits is a from_chars error and gives 0.
int32_t ReadWhole(const char* text) {
  const char* start = NumberStart(text);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(start, start + std::strlen(start), value);
  if (error != std::errc()) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The context goes back through the out parameter even when it is null. The map set is null with
// it.
jChartSet* CurrentMapSet(jContext*& context) {
  context = ContentSource().Context();
  return context != nullptr ? jChartSet::Of(context->CurrentChartSet()) : nullptr;
}

// Decodes bytes under the given code page and cuts the result to maxChars UTF-16 units.
std::u16string DecodeCut(int codePage, std::string_view text, size_t maxChars) {
  std::u16string decoded = platform::DecodeCodePage(codePage, text);
  if (decoded.size() > maxChars) decoded.resize(maxChars);
  return decoded;
}

}  // namespace

// ---- Reading lines ----

ContentFileLines::~ContentFileLines() {
  if (m_file != nullptr) std::fclose(m_file);
  if (m_text != nullptr) jFree(m_text, kSourceName, __LINE__);
}

void* OpenMapArchive(jContext& context, jChartSet& mapSet) {
  // An archive closed so that it can be reopened on demand is reopened from the map's path before
  // it is handed out.
  if (mapSet.GetArchiveState() == jChartSet::ArchiveState::Lost) {
    mapSet.OpenArchive(MapPathOf(context, mapSet));
  }
  return mapSet.Archive();
}

bool ContentFileLines::Open(jContext* context, jChartSet* mapSet, const char* source) {
  if (source == nullptr) return false;
  // The source is read at most kMapInfoSourceBytes long, so a record field without a terminating
  // zero stays in bounds.
  const size_t sourceLength = strnlen(source, kMapInfoSourceBytes);
  const std::string_view path(source, sourceLength);
  if (!path.empty() && path[0] == kArchiveMark) {
    if (context == nullptr || mapSet == nullptr) return false;
    void* archive = OpenMapArchive(*context, *mapSet);
    if (archive == nullptr) return false;
    const std::string entry(path.substr(1));
    m_text = ReadArchiveEntry(archive, entry.c_str(), m_size);
    if (m_text == nullptr) return false;
    char header[kContentLineBytes];
    int32_t none = 0;
    // The header is the first non-empty piece of the entry. Resetting the counter after skipping
    // it makes the first data line number 1.
    if (!Next(header, none)) return false;
    m_number = 0;
    return true;
  }
  m_file = platform::OpenFile(platform::Utf8ToUtf16(path), "rb");
  if (m_file == nullptr) return false;
  char header[kContentLineBytes];
  return std::fgets(header, sizeof header, m_file) != nullptr;
}

bool ContentFileLines::Next(char* line, int32_t& number) {
  if (m_file != nullptr) {
    // Each fgets call is one line, a blank one too. A line longer than 255 bytes comes back in
    // several calls, each with its own number.
    if (std::fgets(line, kContentLineBytes, m_file) == nullptr) return false;
    number = ++m_number;
    return true;
  }
  if (m_text == nullptr) return false;
  // Empty pieces between line feeds are no lines.
  while (m_offset < m_size && m_text[m_offset] == '\n') ++m_offset;
  // After the leading feeds are skipped, the end of the block means no more lines. For
  // "h\n\nA|1|2" the header is "h", and the next call skips both feeds and returns "A|1|2".
  if (m_offset >= m_size) return false;
  const char* start = m_text + m_offset;
  const void* feed = std::memchr(start, '\n', m_size - m_offset);
  const uint64_t length =
      feed != nullptr ? static_cast<uint64_t>(static_cast<const char*>(feed) - start) : m_size - m_offset;
  // The offset stops on the line feed itself; the next call skips it with the skipping loop above.
  m_offset += length;
  // Bytes beyond 255 are dropped, not handed out as a further line as the file branch does. A '\r'
  // before the feed stays in the line.
  const size_t kept = length < kContentLineBytes - 1 ? static_cast<size_t>(length) : kContentLineBytes - 1;
  std::memcpy(line, start, kept);
  line[kept] = '\0';
  number = ++m_number;
  return true;
}

char* ReadArchiveEntry(void* archive, const char* entryName, uint64_t& size) {
  // The size is reset first, so every failure reports 0 bytes along with the null result.
  size = 0;
  if (archive == nullptr || entryName == nullptr) return nullptr;
  jArchiveInStream stream(archive, entryName, u"");
  if (!stream.IsOpen()) return nullptr;
  const uint64_t declared = stream.EntryInfo().uncompressedSize;
  // The declared size is checked before allocating, so a huge header cannot cause a huge
  // allocation.
  if (declared > kMaxContentEntryBytes) {
    jErrorLog("content entry %s in %s: %llu bytes declared, at most %llu expected", entryName,
              jArchivePathForLog(archive).c_str(), static_cast<unsigned long long>(declared),
              static_cast<unsigned long long>(kMaxContentEntryBytes));
    return nullptr;
  }
  // One byte more than the entry holds, for the terminating zero.
  auto* text = static_cast<char*>(jAlloc(static_cast<uint32_t>(declared + 1), kSourceName, __LINE__));
  if (text == nullptr) {
    shellbase::ShowMessageBox(shellbase::UiText(u"@no_memory"), kErrorIcon);
    return nullptr;
  }
  // A deflated entry inflates at once, checked as a read would be: the library's own reading
  // takes several times as long, and a country's content files are read at every opening.
  const bool read =
      declared == 0 || (stream.IsStored() ? stream.Read(static_cast<uint32_t>(declared), text)
                                          : stream.InflateWhole(reinterpret_cast<uint8_t*>(text)));
  // A failed read frees the block and reports the position where the stream stopped, next to the
  // declared size.
  if (!read) {
    jErrorLog("content entry %s in %s: %llu bytes declared, the read stops at byte %llu",
              entryName, jArchivePathForLog(archive).c_str(),
              static_cast<unsigned long long>(declared),
              static_cast<unsigned long long>(stream.Position()));
    jFree(text, kSourceName, __LINE__);
    shellbase::ShowMessageBox(shellbase::UiText(u"@read_failure"), kErrorIcon);
    return nullptr;
  }
  text[declared] = '\0';
  size = declared;
  return text;
}

char* ReadArchiveText(void* archive, const char* entryName) {
  uint64_t size = 0;
  return ReadArchiveEntry(archive, entryName, size);
}

// ---- Lines and points ----

int CutContentLine(char* line) {
  // Returns 0 for a comment ('#'), a line that starts with a line break, a null line, and a line
  // without any bar.
  if (line == nullptr || line[0] == '#' || line[0] == '\n' || line[0] == '\r') return 0;
  char* bar = std::strchr(line, kBar);
  if (bar == nullptr) return 0;
  *bar = '\0';
  // There is no result 2: a name with one value after it ("A|5") yields 1, and the value is not
  // read.
  char* secondBar = std::strchr(bar + 1, kBar);
  if (secondBar == nullptr) return 1;
  *secondBar = '\0';
  char* thirdBar = std::strchr(secondBar + 1, kBar);
  if (thirdBar == nullptr) return 3;
  *thirdBar = '\0';
  // Only three bars are cut. Text after the third bar stays whole in the fourth field, where
  // ReadWhole stops at any later bar.
  return 4;
}

int ParseContentLine(char* line, double& first, double& second, int32_t& n) {
  const int fields = CutContentLine(line);
  // With fewer than three fields, first, second and n keep whatever the caller passed in.
  if (fields < 3) return fields;
  // The fields follow one another, each ended by the NUL that was its bar.
  const char* field = line + std::strlen(line) + 1;
  first = ReadDecimal(field);
  field += std::strlen(field) + 1;
  second = ReadDecimal(field);
  if (fields == 3) {
    n = 0;
    return 3;
  }
  field += std::strlen(field) + 1;
  n = ReadWhole(field);
  return 4;
}

int GetContentPoint(int32_t lineNumber, const char* path, char* lineOut, int32_t& n,
                    jGeoPoint& pointA, jGeoPoint& pointB) {
  // lineOut must hold kContentLineBytes bytes, because the whole buffer is copied below.
  if (path == nullptr || lineOut == nullptr) return 0;
  lineOut[0] = '\0';
  jContext* context = nullptr;
  jChartSet* mapSet = CurrentMapSet(context);
  ContentFileLines lines;
  if (!lines.Open(context, mapSet, path)) return 0;
  int32_t number = 0;
  bool found = false;
  while (number < lineNumber && lines.Next(lineOut, number)) found = number == lineNumber;
  if (!found) {
    lineOut[0] = '\0';
    return 0;
  }
  char parsed[kContentLineBytes];
  // ParseContentLine cuts the line in place, so it works on a copy; the caller gets the uncut
  // text.
  std::memcpy(parsed, lineOut, kContentLineBytes);
  double first = 0.0;
  double second = 0.0;
  int32_t value = 0;
  const int result = ParseContentLine(parsed, first, second, value);
  if (result == 3 || result == 4) {
    n = value;
    pointA = jGeoPoint{first * kRadiansPerDegree, second * kRadiansPerDegree};
    pointB = pointA;
  }
  // Returns 1 for any line that exists. n and both points change only when the line has
  // coordinates.
  return 1;
}

int AddContentPoint(char* line, const jMapInfo& record, jGeoPoint& minPoint, jGeoPoint& maxPoint,
                    bool asFound) {
  double first = 0.0;
  double second = 0.0;
  int32_t n = 0;
  const int parsed = ParseContentLine(line, first, second, n);
  if (parsed != 3 && parsed != 4) return 0;
  jContext* context = ContentSource().Context();
  if (context == nullptr) return 0;
  std::string label;
  // A nonzero n from the line wins; otherwise the record's fifthField, read as 16 bits, is the
  // key.
  const int32_t key = n != 0 ? n : static_cast<int16_t>(record.fifthField);
  if (key != 0) {
    label.assign(record.text, strnlen(record.text, sizeof record.text));
    // With a key, the label starts with the record's text, then ":textSize:key|", then the name.
    // For text "poi", textSize 3 and key 7 that is "poi:3:7|Cafe".
    char keys[40];
    std::snprintf(keys, sizeof keys, ":%d:%d|", static_cast<int>(static_cast<int16_t>(record.textSize)),
                  static_cast<int>(key));
    label += keys;
  }
  std::string_view name(line);
  // The name ends at the first '^' if there is one.
  if (const size_t caret = name.find('^'); caret != std::string_view::npos) name = name.substr(0, caret);
  label += name;
  const std::u16string text = DecodeCut(record.thirdField, label, kMaxNameChars);
  const double latitude = first * kRadiansPerDegree;
  const double longitude = second * kRadiansPerDegree;
  jPointNode* node = asFound ? context->AddFoundPoint(latitude, longitude, text.c_str())
                             : context->AddMark(latitude, longitude, text.c_str());
  if (node == nullptr) return 0;
  node->pointClass = record.sixthField;
  // The box grows in degrees, not in the radians the point was placed at.
  minPoint.latitude = std::min(minPoint.latitude, first);
  minPoint.longitude = std::min(minPoint.longitude, second);
  maxPoint.latitude = std::max(maxPoint.latitude, first);
  maxPoint.longitude = std::max(maxPoint.longitude, second);
  return 1;
}

std::u16string ContentCategoryName(const jMapInfo& record) {
  std::u16string title = platform::DecodeCodePage(
      record.thirdField,
      std::string_view(record.title, strnlen(record.title, sizeof record.title)));
  if (title.size() > kMaxNameChars) title.resize(kMaxNameChars);
  // Only the exact built-in title is translated; other titles come back decoded and cut.
  if (title != kPointsOfInterestTitle) return title;
  // Without a language text the key comes back: the map's own title then.
  constexpr std::u16string_view kKey = u"@points_of_interest";
  std::u16string text = shellbase::UiText(kKey);
  // UiText returns the key without its '@' when there is no language text, so the map's own title
  // is kept in that case.
  return text.empty() || text == kKey.substr(1) ? title : text;
}

int LoadContentPoints(int32_t contentId, std::u16string_view name) {
  if (contentId == -1 && name.empty()) return 0;
  jContext* context = nullptr;
  jChartSet* mapSet = CurrentMapSet(context);
  if (mapSet == nullptr) return 0;
  const jMapInfo* record = nullptr;
  for (int32_t i = 0; i < mapSet->mapInfoCount && record == nullptr; ++i) {
    // Records are first matched by content id, the sixthField read as 16 bits. Only when none
    // matches is the lookup by category name tried.
    if (contentId != -1 && static_cast<int16_t>(mapSet->mapInfos[i].sixthField) == contentId) {
      record = &mapSet->mapInfos[i];
    }
  }
  for (int32_t i = 0; i < mapSet->mapInfoCount && record == nullptr && !name.empty(); ++i) {
    // By the name its category is listed under.
    if (ContentCategoryName(mapSet->mapInfos[i]) == name) record = &mapSet->mapInfos[i];
  }
  if (record == nullptr) return 0;
  ContentFileLines lines;
  if (!lines.Open(context, mapSet, record->source)) return 0;
  // Both bounds start 2π beyond any latitude or longitude in degrees, so the first point sets
  // them.
  jGeoPoint min{2.0 * kPi, 2.0 * kPi};
  jGeoPoint max{-2.0 * kPi, -2.0 * kPi};
  char line[kContentLineBytes];
  int32_t number = 0;
  int handed = 0;
  while (lines.Next(line, number)) {
    AddContentPoint(line, *record, min, max, true);
    // Every data line is counted, also comments and lines that place no point.
    ++handed;
  }
  return handed;
}

}  // namespace screens
