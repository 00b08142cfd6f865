/*
 * Reads a replay track into points in radians. ReadReplayTrack first limits the read by checking
 * that the path exists and by its size, then hands the text to ParseReplayTrack. That function
 * goes line by line, using ReadNumber for the two numbers. The first bad line rejects the whole
 * text, and the point count must lie between the minimum and maximum.
 */
#include "tools/render/ReplayTrack.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/geometry/jTrig.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace render {
namespace {

// Files larger than this are not track files.
constexpr size_t kMaxTrackFileBytes = 64u << 20;

// The next blank-separated number at pos; false when there is none.
bool ReadNumber(const std::string& line, size_t& pos, double& value) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  // Only blanks were left after pos, so there is no number.
  if (pos >= line.size()) return false;
  const char* start = line.c_str() + pos;
  char* end = nullptr;
  value = std::strtod(start, &end);
  // "inf" and "nan" parse but are refused as not finite.
  if (end == start || !std::isfinite(value)) return false;
  pos += static_cast<size_t>(end - start);
  // The number must end at a blank or at the end of the line, so "51.5,0.1" fails at the comma
  // instead of giving 51.5.
  return pos >= line.size() || line[pos] == ' ' || line[pos] == '\t';
}

}  // namespace

bool ParseReplayTrack(const std::string& text, std::vector<jGeoPoint>& points,
                      std::string& error) {
  // On failure, points keeps those read before the bad line.
  points.clear();
  std::istringstream in(text);
  std::string line;
  size_t lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // Skipped lines still count, so error messages name the line as it stands in the file.
    if (first == std::string::npos || line[first] == '#') continue;
    size_t pos = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    const bool numbers = ReadNumber(line, pos, latitude) && ReadNumber(line, pos, longitude) &&
                         line.find_first_not_of(" \t", pos) == std::string::npos;
    // The ranges are inclusive, so 90 and -180 are accepted.
    if (!numbers || !(std::fabs(latitude) <= 90.0) || !(std::fabs(longitude) <= 180.0)) {
      error = "line " + std::to_string(lineNumber) + " is not \"lat lon\" in degrees";
      return false;
    }
    // The check comes before the push, so at most kMaxReplayPoints are kept and one more data line
    // fails.
    if (points.size() >= kMaxReplayPoints) {
      error = "more than " + std::to_string(kMaxReplayPoints) + " points";
      return false;
    }
    points.push_back(jGeoPoint{latitude * kRadiansPerDegree, longitude * kRadiansPerDegree});
  }
  // A file with only comments, or with a single point, fails here.
  if (points.size() < kMinReplayPoints) {
    error = "a track needs at least " + std::to_string(kMinReplayPoints) + " points";
    return false;
  }
  return true;
}

bool ReadReplayTrack(const std::string& path, std::vector<jGeoPoint>& points,
                     std::string& error) {
  const std::u16string widePath = platform::Utf8ToUtf16(path);
  // Only a regular file has a size that bounds the read: a device or a pipe may never end.
  if (!platform::FileExists(widePath)) {
    error = "cannot read " + path + " (not a file)";
    return false;
  }
  const int64_t size = platform::FileSize(widePath);
  // A file that is too large is refused before any of it is read; a negative size is caught at the
  // read below.
  if (size > static_cast<int64_t>(kMaxTrackFileBytes)) {
    error = path + " is too large for a track";
    return false;
  }
  std::string text;
  if (size < 0 || !platform::ReadWholeFile(widePath, text)) {
    error = "cannot read " + path;
    return false;
  }
  if (!ParseReplayTrack(text, points, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace render
