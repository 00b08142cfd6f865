#include "tools/mapgen/MapArchiveFile.h"

#include "engine/map/jCatalog.h"
#include "engine/route/graph/jGraphFile.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tools/mapgen/city/CityRandom.h"
#include "tools/mapgen/RouterEntry.h"

namespace mapgen {

namespace {

constexpr int kSubversionRange = 32767;  // a positive 16-bit value

uint64_t EntryHash(const MapEntry& entry, uint64_t hash) {
  hash = HashBytes(entry.name, hash);
  hash = HashBytes(std::string_view("\0", 1), hash);
  return HashBytes(entry.bytes, hash);
}

// EntryHash continued from both values at once.
void EntryHashTwice(const MapEntry& entry, uint64_t& first, uint64_t& second) {
  HashBytesTwice(entry.name, first, second);
  HashBytesTwice(std::string_view("\0", 1), first, second);
  HashBytesTwice(entry.bytes, first, second);
}

bool Fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

}  // namespace

mapwriter::ArchiveDate DateFromHash(uint64_t hash) {
  mapwriter::ArchiveDate date;
  date.year = 2001 + static_cast<int>(hash % 25);
  date.month = 1 + static_cast<int>((hash >> 8) % 12);
  date.day = 1 + static_cast<int>((hash >> 16) % 28);
  date.hour = static_cast<int>((hash >> 24) % 24);
  date.minute = static_cast<int>((hash >> 32) % 60);
  date.second = 2 * static_cast<int>((hash >> 40) % 30);
  return date;
}

MapEntry NewEntry(std::string name, std::string bytes, mapwriter::ArchiveMethod method) {
  MapEntry entry;
  entry.name = std::move(name);
  entry.bytes = std::move(bytes);
  entry.method = method;
  return entry;
}

std::string ArchiveName(std::string_view chartName) {
  size_t skip = 0;
  while (skip < chartName.size() && skip < 3 &&
         (chartName[skip] == '@' || chartName[skip] == '*' || chartName[skip] == '&')) {
    ++skip;
  }
  return std::string(chartName.substr(skip));
}

bool SealCatalog(Catalog& catalog, std::vector<MapEntry>& entries) {
  // The subversion stands for everything else: the entries and the catalog without it.
  std::string catalogText;
  if (!WriteCatalog(catalog, catalogText)) return false;
  // Each entry's date is hashed from the entry alone, in the same walk over its bytes.
  const uint64_t dateStart = HashBytes("date");
  uint64_t hash = HashBytes(catalogText);
  std::vector<uint64_t> dates(entries.size(), dateStart);
  for (size_t i = 0; i < entries.size(); ++i) EntryHashTwice(entries[i], hash, dates[i]);
  catalog.subversion = 1 + static_cast<int>(hash % kSubversionRange);
  if (!WriteCatalog(catalog, catalogText)) return false;
  for (size_t i = 0; i < entries.size(); ++i) entries[i].date = DateFromHash(dates[i]);
  MapEntry catalogEntry = NewEntry(kCatalogEntryName, std::move(catalogText));
  catalogEntry.method = mapwriter::ArchiveMethod::Stored;
  catalogEntry.date = DateFromHash(EntryHash(catalogEntry, dateStart));
  entries.insert(entries.begin(), std::move(catalogEntry));
  return true;
}

bool WriteMapArchive(std::vector<MapEntry> entries, std::u16string_view path, bool withRouter,
                     std::string* error, int deflateLevel) {
  if (withRouter) {
    // The graph is built from the map as the engine reads it, then added to it: from the
    // catalog and the base chart as they are about to be written, not from an archive written
    // only to be read back.
    const auto named = [&entries](std::string_view name) -> const std::string* {
      for (const MapEntry& entry : entries) {
        if (entry.name == name) return &entry.bytes;
      }
      return nullptr;
    };
    const std::string* catalog = named(kCatalogEntryName);
    if (catalog == nullptr) return Fail(error, "the map has no catalog");
    MapEntry router;
    router.name = kRouterEntryName;
    router.method = kRoutingDataMethod;
    if (!BuildRouterEntry(*catalog, named, router.bytes, error)) return false;
    router.date = entries.front().date;
    for (const MapEntry& entry : entries) {
      if (entry.date.DosDateTime() > router.date.DosDateTime()) router.date = entry.date;
    }
    entries.push_back(std::move(router));
  }
  mapwriter::MapArchiveBuilder archive;
  for (MapEntry& entry : entries) {
    archive.Adopt(std::move(entry.name), std::move(entry.bytes), entry.method, entry.date);
  }
  entries.clear();
  const std::u16string temp = std::u16string(path) + u".tmp";
  // Compressed on every core: at best compression deflate is most of a large import's end.
  if (!archive.WriteTo(temp, 0, deflateLevel)) {
    platform::RemoveFile(temp);
    return Fail(error, "cannot write " + platform::Utf16ToUtf8(temp));
  }
  if (!platform::RenameFile(temp, path)) {
    platform::RemoveFile(temp);
    return Fail(error, "cannot replace " + platform::Utf16ToUtf8(path));
  }
  return true;
}

}  // namespace mapgen
