// Writer of a map archive's "Catalog" entry (the format and its keywords: jCatalog.h). The text
// is 8-bit in the map's code page, lines ended by a line feed: the keyword lines first, then
// the extent line
//   1 north west south east latitude longitude 0          (degrees; the last two: the centre)
// and one line per chart
//   name north west south east lower upper order [<layer>]
// where the name carries its flag characters ('@' the routing chart, '*' the chart the search
// indexes), upper 0 means no limit and order is the drawing order. An "#areaheight:" line goes
// before the first chart of each building height and "#areaheight:0" after the last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mapgen {

struct CatalogExtent {
  double north = 0.0;  // degrees
  double west = 0.0;
  double south = 0.0;
  double east = 0.0;
};

struct CatalogChart {
  std::string name;  // with its flag characters, at most 27 bytes
  CatalogExtent extent;
  int32_t scaleLower = 0;
  int32_t scaleUpper = 0;  // 0: no limit
  int32_t drawOrder = 0;
  int32_t areaHeight = 0;
  bool junction = false;  // a chart of raised junctions ("#junction" in force)
  bool names = false;     // a name chart the address index reads ("#names" in force)
  std::string layer;  // empty: always shown
};

struct Catalog {
  std::string title;       // cut to the catalog's 31 bytes
  std::string localTitle;  // in the code page, cut to 31 bytes
  std::string copyright;   // cut to 63 bytes
  int codePage = 1251;
  int version = 1;
  int subversion = 0;
  int32_t scale = 0;
  int32_t maxScale = 0;  // "#scamax:", the largest scale drawn beside other maps; 0: none
  CatalogExtent extent;
  double centreLatitude = 0.0;              // degrees
  double centreLongitude = 0.0;             // degrees
  std::vector<std::string> mapInfoEntries;  // archive entries of map-information texts
  std::string coverage;                     // the archive entry of the coverage chart; empty: none
  std::vector<CatalogChart> charts;
};

// The text; false (nothing written) when a chart's name does not fit the catalog, since a cut
// name would name another entry.
bool WriteCatalog(const Catalog& catalog, std::string& text);

}  // namespace mapgen
