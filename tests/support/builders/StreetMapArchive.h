// The archive of a small street map as the address index's and the search's tests build it: a
// catalog titled "Streets" (code page 1251, 54° to 56° N and 36° to 38° E, scale 1:10 000) with
// the base chart "roads" and the content entry "poi.txt", then the chart, the content entry and
// the "address" entry as given. Header-only.
#pragma once

#include <string>

#include "engine/map/jAddressEntry.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tools/mapwriter/AddressWriter.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace testsupport {

inline bool WriteStreetMapArchive(const std::u16string& path, const std::string& chart,
                                  const std::string& content, const std::string& address) {
  CatalogBuilder catalog;
  CatalogChart base;
  base.name = "@roads";
  base.north = 56.0;
  base.west = 36.0;
  base.south = 54.0;
  base.east = 38.0;
  catalog.Title("Streets").CodePage(1251).Version(1).Scale(10000).Extent(56.0, 36.0, 54.0, 38.0);
  catalog.Chart(base).MapInfo("poi.txt");
  mapwriter::MapArchiveBuilder archive;
  archive.Add("Catalog", catalog.Build(), mapwriter::ArchiveMethod::Stored)
      .Add("roads", chart, mapwriter::ArchiveMethod::Deflated)
      .Add("poi.txt", content, mapwriter::ArchiveMethod::Deflated)
      .Add(kAddressEntryName, address, mapwriter::ArchiveMethod::Deflated);
  return archive.WriteTo(path);
}

}  // namespace testsupport
