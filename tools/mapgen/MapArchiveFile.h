// The assembly of a map archive shared by the demo city and the OpenStreetMap import: the
// entries, the catalog entry that seals them and the file written from them. Entry dates and the
// catalog's subversion are derived from a hash of the content rather than the clock, so a
// changed map never matches the memory image or the road-graph cache of an earlier one, while an
// unchanged one keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapgen/CatalogWriter.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace mapgen {

struct MapEntry {
  std::string name;  // the archive's entry name
  std::string bytes;
  mapwriter::ArchiveMethod method = mapwriter::ArchiveMethod::Deflated;
  mapwriter::ArchiveDate date;
};

// A valid date of a zip entry (2001-2025, two-second steps) drawn from a hash.
mapwriter::ArchiveDate DateFromHash(uint64_t hash);

// How the building-footprint charts are kept. Stored, not deflated: they are the largest charts
// and are read at every near scale, where inflating them was most of the first frame's cost;
// storing them costs file size only.
inline constexpr mapwriter::ArchiveMethod kBuildingChartMethod = mapwriter::ArchiveMethod::Stored;
// How the area and street charts of the nearest scales are kept. Stored for the same reason:
// every close-up first frame reads them whole, and inflating them was a third of its cost; the
// charts of the farther scales are small and stay deflated.
inline constexpr mapwriter::ArchiveMethod kDetailChartMethod = mapwriter::ArchiveMethod::Stored;
// How the road chart a route is searched on and the road graph ("Router.ndx") are kept. Stored:
// a route beyond a region opens the overview's, and inflating them was most of that route's
// cost; read stored, they are one read each with their checksum.
inline constexpr mapwriter::ArchiveMethod kRoutingDataMethod = mapwriter::ArchiveMethod::Stored;

// How the name charts after the base chart ("#names" in the catalog) are kept. Stored: the
// address index reads them whole at its first opening, a country's millions of names in large
// reads, where inflating them was most of that opening; a names map grows by about four fifths.
inline constexpr mapwriter::ArchiveMethod kNameChartMethod = mapwriter::ArchiveMethod::Stored;

// An entry, not yet dated; deflated unless method says otherwise.
MapEntry NewEntry(std::string name, std::string bytes,
                  mapwriter::ArchiveMethod method = mapwriter::ArchiveMethod::Deflated);

// The archive entry of a catalog chart: its name without the leading flag characters.
std::string ArchiveName(std::string_view chartName);

// Sets the catalog's subversion from a hash of the entries and the catalog text, puts the stored
// catalog entry first and dates every entry from its content. False (entries unchanged) when
// the catalog cannot be written.
bool SealCatalog(Catalog& catalog, std::vector<MapEntry>& entries);

// Writes the entries to a temporary file beside path, which then replaces path. With withRouter
// the archive also holds "Router.ndx", the road graph of its routing chart, dated as the newest
// entry so that it is never older than the charts. False, with a reason, when the file cannot be
// written (path is then left as it was). entries must not be empty. Deflated entries take the
// zlib level given.
bool WriteMapArchive(std::vector<MapEntry> entries, std::u16string_view path, bool withRouter,
                     std::string* error, int deflateLevel = mapwriter::kBestDeflateLevel);

}  // namespace mapgen
