/*
 * Converts route files to and from points in radians, and loads them into or saves them from the
 * draw context's route line. ParseRouteFile and FormatRouteFile work on text alone and never touch
 * the context. LoadRouteLine checks the size, reads and parses the file, and copies the points
 * into an engine block before it takes LockRoute, so a refused file leaves the line as it was.
 * SaveRouteLine formats the points under the lock and writes the file after releasing it. Both
 * name the line after the path with SetRouteLineName.
 */
#include "engine/draw/route/jRouteLineFile.h"

#include <cstring>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/core/text/jTextNumbers.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/route/jRouteFileNumbers.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace route_line_file {

constexpr char kAllocName[] = "jDrawContext";
// The shortest point line is a digit, a blank, a digit and the line break.
constexpr size_t kMinPointLineBytes = 4;

bool InRange(double value, double limit) { return value >= -limit && value <= limit; }

void LogBadRouteFile(std::u16string_view path, const char* problem) {
  jErrorLogDated("route file %s: %s", platform::Utf16ToUtf8(path).c_str(), problem);
}

}  // namespace route_line_file

bool ParseRouteFile(std::string_view text, std::vector<jGeoPoint>& points, std::string* problem) {
  points.clear();
  // Stores the reason when the caller asked for one and yields false, so each check ends in a
  // single return.
  const auto refuse = [&](std::string what) {
    if (problem != nullptr) *problem = std::move(what);
    return false;
  };
  const auto quoted = [](std::string_view line) { return " \"" + jLogQuote(line) + "\""; };
  std::string_view rest = text;
  std::string_view header;
  if (!NextTextLine(rest, header)) return refuse("the file is empty");
  const std::string expected = "; expected \"" + std::to_string(kRouteFileVersion) + "|count\"";
  const size_t bar = header.find('|');
  if (bar == std::string_view::npos) return refuse("header without '|':" + quoted(header) + expected);
  const std::optional<long long> version = ParseLeadingInteger(header.substr(0, bar));
  const std::optional<long long> count = ParseLeadingInteger(header.substr(bar + 1));
  if (!version || *version != kRouteFileVersion || !count || *count < 0) {
    return refuse("bad header" + quoted(header) + expected);
  }
  // Every point needs a line of its own of at least "0 0\n": a count beyond what the bytes
  // left can hold is refused before any allocation.
  if (static_cast<unsigned long long>(*count) >
      (rest.size() + 1) / route_line_file::kMinPointLineBytes) {
    // Worked case: the 7 bytes "0 0\n0 0" after the header give (7 + 1) / 4 = 2 points; the + 1
    // lets the last line go without a line break.
    return refuse("count " + std::to_string(*count) + " in the header, but the " +
                  std::to_string(rest.size()) + " bytes after it hold at most " +
                  std::to_string((rest.size() + 1) / route_line_file::kMinPointLineBytes) +
                  " points");
  }
  for (long long i = 0; i < *count; ++i) {
    const auto where = [i] { return "line " + std::to_string(i + 2); };
    std::string_view line;
    if (!NextTextLine(rest, line)) {
      return refuse("the file ends at " + where() + ", point " + std::to_string(i + 1) + " of " +
                    std::to_string(*count));
    }
    size_t pos = 0;
    const std::optional<double> latitude = ParseLeadingDouble(line, pos);
    if (!latitude) return refuse(where() + " is not \"latitude longitude\":" + quoted(line));
    const std::optional<double> longitude = ParseLeadingDouble(line, pos);
    if (!longitude) return refuse(where() + " is not \"latitude longitude\":" + quoted(line));
    if (!route_line_file::InRange(*latitude, kRouteFileMaxLatitudeDeg) ||
        !route_line_file::InRange(*longitude, kRouteFileMaxLongitudeDeg)) {
      return refuse(where() + " lies off the earth (at most 90 and 180 degrees):" + quoted(line));
    }
    // Stored in radians; the degree limits were checked before the conversion.
    points.push_back({*latitude * kRadiansPerDegree, *longitude * kRadiansPerDegree});
  }
  return true;
}

std::string FormatRouteFile(const jGeoPoint* points, int32_t count) {
  // A null array or a negative count writes a header with count 0 and no point lines, which
  // ParseRouteFile reads back as an empty line.
  if (points == nullptr || count < 0) count = 0;
  std::string text = std::to_string(kRouteFileVersion) + '|' + std::to_string(count) + '\n';
  for (int32_t i = 0; i < count; ++i) {
    AppendFixed(text, points[i].latitude * kDegreesPerRadian, kRouteFileDegreeDecimals);
    text += ' ';
    AppendFixed(text, points[i].longitude * kDegreesPerRadian, kRouteFileDegreeDecimals);
    text += '\n';
  }
  return text;
}

void SetRouteLineName(jRouteLine& line, std::u16string_view path) {
  const size_t separator = path.find_last_of(u"\\/");
  const size_t start = separator == std::u16string_view::npos ? 0 : separator + 1;
  const size_t dot = path.rfind(u'.');
  size_t length = path.size() - start;
  // A dot before the last separator belongs to a folder, not to the name: "a.b/route" keeps
  // "route", while "C:\maps\home.way" gives "home".
  if (dot != std::u16string_view::npos && dot >= start) length = dot - start;
  // One character is kept for the terminator, which the memset supplies.
  if (length > jRouteLine::kNameChars - 1) length = jRouteLine::kNameChars - 1;
  std::memset(line.name, 0, sizeof line.name);
  std::memcpy(line.name, path.data() + start, length * sizeof(char16_t));
}

int SaveRouteLine(jDrawContext& context, std::u16string_view path) {
  std::string text;
  {
    jContextLock lock(context, &jContext::LockRoute);
    if (!lock.Held()) return 0;
    // Only the formatting runs under the lock; the file is written after the lock is released.
    text = FormatRouteFile(context.routeLine.points, context.routeLine.pointCount);
  }
  if (!platform::WriteFileAtomically(path, text)) {
    route_line_file::LogBadRouteFile(path, "cannot be written");
    return 0;
  }
  SetRouteLineName(context.routeLine, path);
  return 1;
}

int LoadRouteLine(jDrawContext& context, std::u16string_view path) {
  const int64_t size = platform::FileSize(path);
  if (size < 0) {
    route_line_file::LogBadRouteFile(path, "cannot be opened");
    return 0;
  }
  // Negative sizes were handled above, so this limits readable files before their bytes are read
  // into memory.
  if (size > kMaxRouteFileBytes) {
    route_line_file::LogBadRouteFile(path, ("of " + std::to_string(size) + " bytes, at most " +
                                            std::to_string(kMaxRouteFileBytes))
                                               .c_str());
    return 0;
  }
  std::string text;
  if (!platform::ReadWholeFile(path, text)) {
    route_line_file::LogBadRouteFile(path, "cannot be read");
    return 0;
  }
  std::vector<jGeoPoint> points;
  std::string problem;
  if (!ParseRouteFile(text, points, &problem)) {
    route_line_file::LogBadRouteFile(path, ("not a route file: " + problem).c_str());
    return 0;
  }
  // A file with count 0 leaves block null, and the line becomes empty.
  jGeoPoint* block = nullptr;
  if (!points.empty()) {
    block = static_cast<jGeoPoint*>(jAlloc(static_cast<uint32_t>(points.size() * sizeof(jGeoPoint)),
                                           route_line_file::kAllocName, __LINE__));
    if (block == nullptr) {
      route_line_file::LogBadRouteFile(
          path, ("no memory for its " + std::to_string(points.size()) + " points").c_str());
      return 0;
    }
    std::memcpy(block, points.data(), points.size() * sizeof(jGeoPoint));
  }
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held()) {
    // The points were allocated before locking, so a refused lock must give them back.
    jFree(block, route_line_file::kAllocName, __LINE__);
    return 0;
  }
  jRouteLine& line = context.routeLine;
  // The line is replaced only here, after every check has passed, so no failure above ever touches
  // it.
  line.Reset();
  line.points = block;
  line.pointCount = static_cast<int32_t>(points.size());
  line.RestartPrompts();
  SetRouteLineName(line, path);
  context.MarkMapDirty();
  return 1;
}
