// Writes zip archives for maps and tests through minizip's zip API: entries stored or deflated,
// each with an explicit modification date and time (the map set keys chart memory images on it).
// Map archives are built from this core: a "Catalog" entry, chart entries from ChartBuilder and
// whatever else a test needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mapwriter {

// A local date and time as a zip entry header keeps it (two-second steps, years 1980-2107).
struct ArchiveDate {
  int year = 2020;
  int month = 1;  // 1-12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  // Time in the low 16 bits, date in the high 16 bits, as the zip directory stores them.
  uint32_t DosDateTime() const;
};

enum class ArchiveMethod { Stored, Deflated };

// zlib's best compression, the level maps are written at unless the writer says otherwise.
inline constexpr int kBestDeflateLevel = 9;

class MapArchiveBuilder {
 public:
  MapArchiveBuilder& Add(std::string_view name, std::string_view bytes,
                         ArchiveMethod method = ArchiveMethod::Deflated, ArchiveDate date = {});
  // As Add, taking the bytes instead of copying them: a map's entries are most of its import's
  // memory.
  MapArchiveBuilder& Adopt(std::string name, std::string bytes,
                           ArchiveMethod method = ArchiveMethod::Deflated, ArchiveDate date = {});
  // Writes the archive anew; false when any step of minizip or zlib fails. Deflated entries are
  // compressed on up to threads threads (0: one a core) at the zlib level given; the bytes
  // written are the same for any number, and those of minizip deflating at that level itself.
  bool WriteTo(std::u16string_view path, unsigned threads = 1, int level = kBestDeflateLevel) const;
  size_t EntryCount() const { return m_entries.size(); }

 private:
  struct Entry {
    std::string name;
    std::string bytes;
    ArchiveMethod method;
    ArchiveDate date;
  };
  std::vector<Entry> m_entries;
};

}  // namespace mapwriter
