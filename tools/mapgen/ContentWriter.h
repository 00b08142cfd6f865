// Writer of a content text entry: the points of interest the address search lists as one
// category and puts on the map as found points. 8-bit text in its own code page, lines ended
// by a line feed:
//   1|name|code page|symbol face:symbol size|default glyph|content id
//   name|latitude|longitude|glyph          (decimal degrees, one line per point)
// A point is shown with its glyph of the symbol face; names hold no '|', '^' or line breaks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mapgen {

struct ContentPoint {
  std::string name;  // 8-bit, in the entry's code page
  double latitudeDeg = 0.0;
  double longitudeDeg = 0.0;
  int glyph = 0;
};

struct ContentHeader {
  std::string name;  // at most 47 bytes
  int codePage = 1251;
  std::string symbolFace;
  int symbolSize = 14;
  int defaultGlyph = 0;
  int contentId = 1;
};

std::string WriteContentEntry(const ContentHeader& header, const std::vector<ContentPoint>& points);

}  // namespace mapgen
