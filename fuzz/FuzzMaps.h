// The small maps some fuzz targets open and seedgen writes seeds for. Target and seeds must
// agree on them: a road-graph file is read only for the catalog and chart it was made for, and
// NMEA fixes guide along a route only where they lie on its roads.
#pragma once

#include <string>

#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace fuzz {

// A --- B --- C with B - D - E - C below, and a road F - G joined to nothing: the route from A
// to D turns right at B, and a car that misses the turn is re-routed by C and E.
inline testsupport::RoadMapBuilder LoopRoadMap() {
  testsupport::RoadMapBuilder map(R"(
A-------B-------C
        |       |
        |       |
        D-------E

                        F---G
)");
  map.Road("AB", testsupport::RoadSpec().Name(u"West Street"));
  map.Road("BC", testsupport::RoadSpec().Name(u"East Street"));
  map.Road("BD", testsupport::RoadSpec().Name(u"Cross Street"));
  map.Road("DE");
  map.Road("CE");
  map.Road("FG");
  return map;
}

// A map archive of one catalog (no charts) that an atlas entry can name.
inline bool WriteAtlasMap(const std::u16string& path, const std::string& title) {
  testsupport::CatalogChart base;
  base.name = "@base";
  base.north = 55.9;
  base.west = 37.1;
  base.south = 55.1;
  base.east = 37.9;
  const std::string catalog = testsupport::CatalogBuilder()
                                  .Title(title)
                                  .LocalTitle(title + " loc")
                                  .Copyright("(c) " + title)
                                  .CodePage(1252)
                                  .Version(5)
                                  .Subversion(6)
                                  .Scale(20000)
                                  .MaxScale(500000)
                                  .Extent(56, 37, 55, 38)
                                  .Chart(base)
                                  .Build();
  return mapwriter::MapArchiveBuilder().Add("Catalog", catalog).WriteTo(path);
}

}  // namespace fuzz
