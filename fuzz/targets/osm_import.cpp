// The OpenStreetMap import of mapgen over a small extract: the bytes as an ".osm" file (XML,
// when they open with '<' after any blank) or an ".osm.pbf" file, read and imported into the
// archive's entries with the road graph, as `mapgen --osm FILE --router` does, nothing
// written. Extracts larger than a few dozen kilobytes are left out: they only cost time.
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/Text.h"
#include "tools/mapgen/osm/OsmImport.h"

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;

bool LooksLikeXml(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n') continue;
    return data[i] == '<';
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const std::u16string name = LooksLikeXml(data, size) ? u"extract.osm" : u"extract.osm.pbf";
  osmimport::OsmImportOptions options;
  options.input = platform::Utf16ToUtf8(fuzz::WriteScratchFile(name, data, size));
  options.router = true;
  options.includeTracks = true;
  std::vector<mapgen::MapEntry> entries;
  osmimport::OsmImportSummary summary;
  std::string error;
  osmimport::BuildOsmArchive(options, &entries, &summary, &error);
  fuzz::RemoveScratchFile(name);
  return 0;
}
