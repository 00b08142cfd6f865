// The render window's replayed track: a text file of points, one "lat lon" line each (degrees,
// separated by blanks), played back by the GPS level's track replay one point a second. Blank
// lines and lines starting with '#' are skipped; anything else that is not two numbers within
// +-90 and +-180 makes the file unusable, named by its line.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

namespace render {

// A track holds at least this many points (a replay needs a next point to head for).
inline constexpr size_t kMinReplayPoints = 2;
// A longer file is refused rather than held whole.
inline constexpr size_t kMaxReplayPoints = 1000000;

// The points (radians) of the text; false with a reason.
bool ParseReplayTrack(const std::string& text, std::vector<jGeoPoint>& points,
                      std::string& error);
// The points of the file at path; false with a reason.
bool ReadReplayTrack(const std::string& path, std::vector<jGeoPoint>& points, std::string& error);

}  // namespace render
