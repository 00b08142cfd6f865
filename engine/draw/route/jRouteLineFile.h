// Route files (".way"): a route line as 8-bit text, one record per line.
//   "1|<count>"                 the version, always 1, and the number of points;
//   "<lat> <lon>"               count lines, degrees with eight decimals, blank-separated.
// The file is outside input: the count is checked against the lines the file holds before
// anything is allocated, and every coordinate must be a finite number within +-90 and +-180
// degrees; a file that breaks any rule is refused whole and the current line stays. Numbers are
// read and written without the locale; a file is written to a temporary file and renamed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

class jDrawContext;
class jRouteLine;

inline constexpr int kRouteFileVersion = 1;
// The largest route file read (bytes); a route of a million points stays well below it.
inline constexpr int64_t kMaxRouteFileBytes = 64 << 20;

// The points of a route file's text (radians), or false when the text is not a valid one (with
// what was wrong, its line and value, in *problem when asked).
bool ParseRouteFile(std::string_view text, std::vector<jGeoPoint>& points,
                    std::string* problem = nullptr);
// The text of a route file for count points.
std::string FormatRouteFile(const jGeoPoint* points, int32_t count);

// The line's name from a path: after the last '\' or '/', up to the path's last '.' (unless it
// lies before the name), at most 31 characters.
void SetRouteLineName(jRouteLine& line, std::u16string_view path);

// Writes the context's route line to path and names the line after it; 1, or 0 when the file
// cannot be written (the name then stays). Reads the line under LockRoute.
int SaveRouteLine(jDrawContext& context, std::u16string_view path);
// Reads path into the context's route line under LockRoute, restarts the prompts and names the
// line after it; 1, or 0 (line unchanged, a line in the error log) when the file cannot be read,
// is not a valid route file or the points cannot be allocated.
int LoadRouteLine(jDrawContext& context, std::u16string_view path);
