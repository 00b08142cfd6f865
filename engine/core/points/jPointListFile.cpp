#include "engine/core/points/jPointListFile.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/text/jDamagedFile.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/core/text/jTextNumbers.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace {

constexpr int kAngleDecimals = 8;
constexpr double kMaxLatitudeDeg = 90.0;
constexpr double kMaxLongitudeDeg = 180.0;
constexpr char kFieldSeparator = '|';
constexpr char kCommentMark = '#';
constexpr char kTextKind[] = "bookmark";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// A declared code page of 0 means the system's, which is UTF-8 here.
constexpr int kSystemCodePageAlias = 0;

// Closes the stream when reading ends, whichever way it ends.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A field that holds only a decimal integer (blanks around it allowed); nullopt otherwise.
// Values beyond 64 bits come back as the largest value, which no caller accepts.
std::optional<long long> ParseIntegerField(std::string_view field) {
  field = TrimBlanks(field);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  long long value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (end != field.data() + field.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<long long>::max();
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// The standard decimal conversion of a number at the start of text (blanks skipped, text that is
// no number gives 0). nullopt for a value that is not finite: no real position has one, and it
// would poison every projection of the point.
std::optional<double> ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '+' && (i + 1 == text.size() || text[i + 1] != '-')) ++i;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                         std::chars_format::general);
  (void)end;
  if (ec == std::errc::invalid_argument) return 0.0;
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A position the earth has: finite, latitude within ±90°, longitude within ±180° (a hair of
// rounding allowed, so a point saved at a pole or on the date line reads back).
bool IsValidPositionDegrees(double latitudeDeg, double longitudeDeg) {
  constexpr double kRoundingDeg = 1e-9;
  return std::isfinite(latitudeDeg) && std::isfinite(longitudeDeg) &&
         std::fabs(latitudeDeg) <= kMaxLatitudeDeg + kRoundingDeg &&
         std::fabs(longitudeDeg) <= kMaxLongitudeDeg + kRoundingDeg;
}

bool IsValidPositionRadians(double latitude, double longitude) {
  return IsValidPositionDegrees(latitude * kDegreesPerRadian, longitude * kDegreesPerRadian);
}

// One whole line without its "\n" (and a "\r" before it); false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line += static_cast<char>(c);
    c = std::getc(file);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool ReadBytes(std::FILE* file, void* out, size_t size) {
  return size == 0 || std::fread(out, 1, size, file) == size;
}

bool ReadU16(std::FILE* file, uint16_t& value) {
  unsigned char b[2];
  if (!ReadBytes(file, b, sizeof b)) return false;
  value = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool ReadF64(std::FILE* file, double& value) {
  unsigned char b[8];
  if (!ReadBytes(file, b, sizeof b)) return false;
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  value = std::bit_cast<double>(bits);
  return true;
}

// Reads the binary points after the magic and the count into list, in file order. A short read
// or a name longer than the form allows ends the reading with what was read so far; the text
// returned then says where (empty when every point was read).
std::string ReadBinaryPoints(std::FILE* file, uint16_t count, jPointList& list) {
  std::array<unsigned char, kPointListMaxBinaryName * 2> nameBytes;
  std::u16string name;
  int badPositions = 0;
  int firstBad = 0;
  for (uint16_t i = 0; i < count; ++i) {
    double latitude = 0.0;
    double longitude = 0.0;
    uint16_t length = 0;
    const long offset = std::ftell(file);
    const auto where = [&] {
      return "point " + std::to_string(i + 1) + " of " + std::to_string(count) + " (byte " +
             std::to_string(offset) + ")";
    };
    if (!ReadF64(file, latitude) || !ReadF64(file, longitude) || !ReadU16(file, length)) {
      return "file ends inside " + where();
    }
    if (length > kPointListMaxBinaryName) {
      return where() + " has a name of " + std::to_string(length) + " units, at most " +
             std::to_string(kPointListMaxBinaryName) + "; reading stopped";
    }
    if (!ReadBytes(file, nameBytes.data(), length * 2u)) return "file ends inside " + where();
    if (!IsValidPositionRadians(latitude, longitude)) {
      if (badPositions++ == 0) firstBad = i + 1;
      continue;
    }
    name.resize(length);
    for (uint16_t k = 0; k < length; ++k) {
      name[k] = static_cast<char16_t>(nameBytes[2 * k] | (nameBytes[2 * k + 1] << 8));
    }
    jPointNode* node = list.Push(latitude, longitude);
    if (node != nullptr) node->SetName(name);
  }
  if (badPositions > 0) {
    return std::to_string(badPositions) + " points without a valid position skipped (the first " +
           "is point " + std::to_string(firstBad) + " of " + std::to_string(count) + ")";
  }
  return {};
}

// The code page to decode a text file's names with, from the number its first line declares.
int NameCodePage(long long declared, int interfaceCodePage) {
  if (declared == kSystemCodePageAlias) return platform::kCodePageUtf8;
  if (declared >= std::numeric_limits<int>::min() && declared <= std::numeric_limits<int>::max() &&
      platform::IsSupportedCodePage(static_cast<int>(declared))) {
    return static_cast<int>(declared);
  }
  return platform::IsSupportedCodePage(interfaceCodePage) ? interfaceCodePage
                                                          : platform::kCodePageUtf8;
}

// The code page declared by a valid first line: version 1 in the first field and a number in
// the third. nullopt when the line is not one.
std::optional<long long> ParseHeader(std::string_view line) {
  if (line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  const size_t first = line.find(kFieldSeparator);
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = line.find(kFieldSeparator, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const size_t third = line.find(kFieldSeparator, second + 1);
  const std::optional<long long> version = ParseIntegerField(line.substr(0, first));
  if (!version || *version != kPointListTextVersion) return std::nullopt;
  const std::string_view codePageField = line.substr(
      second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1);
  return ParseIntegerField(codePageField);
}

// The lines of a text file skipped as damaged: for each kind, how many and the first one.
struct SkippedLines {
  int badPositions = 0;  // point lines with a position off the earth
  int badLines = 0;      // lines that are neither blank, a comment nor a point
  int firstBadPosition = 0;
  int firstBadLine = 0;
};

// Reads the text form into list in file order; false when the first line is not valid (it is
// then left in line).
bool ReadTextPoints(std::FILE* file, int interfaceCodePage, jPointList& list,
                    SkippedLines& skipped, std::string& line) {
  if (!ReadLine(file, line)) return false;
  const std::optional<long long> declared = ParseHeader(line);
  if (!declared) return false;
  const int codePage = NameCodePage(*declared, interfaceCodePage);

  int& badPositions = skipped.badPositions;
  int& badLines = skipped.badLines;
  int lineNumber = 1;
  while (ReadLine(file, line)) {
    ++lineNumber;
    if (!line.empty() && line.front() == kCommentMark) continue;
    if (TrimBlanks(line).empty()) continue;
    const size_t first = line.find(kFieldSeparator);
    const size_t second =
        first == std::string::npos ? first : line.find(kFieldSeparator, first + 1);
    if (second == std::string::npos) {
      if (badLines++ == 0) skipped.firstBadLine = lineNumber;
      continue;
    }
    const std::string_view text(line);
    const std::optional<double> latitude = ParseDecimal(text.substr(first + 1, second - first - 1));
    const std::optional<double> longitude = ParseDecimal(text.substr(second + 1));
    if (!latitude || !longitude || !IsValidPositionDegrees(*latitude, *longitude)) {
      if (badPositions++ == 0) skipped.firstBadPosition = lineNumber;
      continue;
    }
    jPointNode* node = list.Push(*latitude * kRadiansPerDegree, *longitude * kRadiansPerDegree);
    if (node != nullptr) node->SetName(platform::DecodeCodePage(codePage, text.substr(0, first)));
  }
  return true;
}

// The name as the text form can carry it.
std::u16string WritableName(const jPointNode& node) {
  std::u16string name(node.name != nullptr ? node.Name() : std::u16string_view(kUnnamedPointText));
  for (char16_t& c : name) {
    if (c == u'|' || c == u'\n' || c == u'\r') c = u' ';
  }
  if (!name.empty() && name.front() == kCommentMark) name.insert(name.begin(), u' ');
  return name;
}

void AppendAngle(std::string& out, double radians) {
  AppendFixed(out, radians * kDegreesPerRadian, kAngleDecimals);
}

void LogBadPointList(std::u16string_view path, std::string_view problem) {
  jErrorLogDated("point list %s: %.*s", platform::Utf16ToUtf8(path).c_str(),
                 static_cast<int>(problem.size()), problem.data());
}

}  // namespace

int LoadPointListFile(std::u16string_view path, jPointList& list, int interfaceCodePage) {
  FileHandle file(platform::OpenFile(path, "rb"));
  if (!file) return 1;

  jPointList loaded;
  uint16_t magic = 0;
  uint16_t count = 0;
  // Whatever was skipped is kept aside before a save can drop it for good.
  bool damaged = false;
  if (ReadU16(file.get(), magic) && magic == kPointListBinaryMagic && ReadU16(file.get(), count)) {
    const std::string problem = ReadBinaryPoints(file.get(), count, loaded);
    if (!problem.empty()) {
      LogBadPointList(path, problem);
      damaged = true;
    }
  } else {
    std::rewind(file.get());
    SkippedLines skipped;
    std::string firstLine;
    if (!ReadTextPoints(file.get(), interfaceCodePage, loaded, skipped, firstLine)) {
      // The line as found, cut short, against the forms expected.
      LogBadPointList(path, "neither a binary point list (magic " +
                                std::to_string(kPointListBinaryMagic) +
                                ") nor text with a valid first line (\"" +
                                std::to_string(kPointListTextVersion) + "|...|code page\"): \"" +
                                jLogQuote(firstLine) + "\"");
      file.reset();
      KeepDamagedFile(path);
      return 0;
    }
    // One line for whatever was skipped.
    std::string problem;
    if (skipped.badPositions > 0) {
      problem = std::to_string(skipped.badPositions) +
                " lines without a valid position skipped (the first is line " +
                std::to_string(skipped.firstBadPosition) + ")";
    }
    if (skipped.badLines > 0) {
      if (!problem.empty()) problem += ", ";
      problem += std::to_string(skipped.badLines) + " lines that are not points skipped (the " +
                 "first is line " + std::to_string(skipped.firstBadLine) + ")";
    }
    if (!problem.empty()) LogBadPointList(path, problem);
    damaged = !problem.empty();
  }
  file.reset();
  if (damaged) KeepDamagedFile(path);
  // The nodes were pushed in file order, so the last point read is at the head.
  loaded.Reverse();
  list.PrependList(std::move(loaded));
  return 1;
}

int SavePointListFile(std::u16string_view path, const jPointList& list, int interfaceCodePage) {
  int codePage = platform::IsSupportedCodePage(interfaceCodePage) ? interfaceCodePage
                                                                  : platform::kCodePageUtf8;
  std::vector<std::u16string> names;
  int badPositions = 0;
  for (const jPointNode* node = list.Head(); node != nullptr; node = node->next) {
    if (!IsValidPositionRadians(node->latitude, node->longitude)) {
      ++badPositions;
      continue;
    }
    names.push_back(WritableName(*node));
    if (!platform::CodePageCanHold(codePage, names.back())) codePage = platform::kCodePageUtf8;
  }

  std::string text = std::to_string(kPointListTextVersion) + kFieldSeparator + kTextKind +
                     kFieldSeparator + std::to_string(codePage) + '\n';
  size_t index = 0;
  for (const jPointNode* node = list.Head(); node != nullptr; node = node->next) {
    if (!IsValidPositionRadians(node->latitude, node->longitude)) continue;
    text += platform::EncodeCodePage(codePage, names[index++]);
    text += kFieldSeparator;
    AppendAngle(text, node->latitude);
    text += kFieldSeparator;
    AppendAngle(text, node->longitude);
    text += '\n';
  }

  if (badPositions > 0) {
    LogBadPointList(path,
                    std::to_string(badPositions) + " points without a valid position not written");
  }
  platform::AtomicFileWriter writer(path);
  if (!writer.IsOpen() || !writer.Write(text) || !writer.Commit()) return 0;
  return 1;
}
