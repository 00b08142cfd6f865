// A map with damaged chart content drawn: the bytes are the map archive's entries (MapEntries.h),
// built into an archive with right CRCs and drawn as map_drawing draws a damaged map, flat and
// tilted with its buildings.
#include <string>
#include <vector>

#include "fuzz/DrawMap.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/MapEntries.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<fuzz::ArchiveEntry> entries = fuzz::DecodeEntries(fuzz::AsText(data, size));
  fuzz::RemoveScratchFile(u"entries.dcm");
  if (entries.empty()) return 0;
  mapwriter::MapArchiveBuilder archive;
  for (const fuzz::ArchiveEntry& entry : entries)
    archive.Add(entry.name, entry.bytes, entry.method);
  if (!archive.WriteTo(fuzz::ScratchFolder() + u"entries.dcm")) return 0;
  fuzz::DrawScratchMap("entries");
  return 0;
}
