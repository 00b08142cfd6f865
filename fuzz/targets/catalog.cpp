// "Catalog" texts of map archives, and the map-information lines they point to.
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jCatalog.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  for (const bool catalogOnly : {true, false}) {
    jChartSet mapSet(nullptr);
    jCatalogExtras extras;
    ReadCatalogText(mapSet, text, catalogOnly, extras);
  }
  jMapInfo info{};
  ParseMapInfoLine(text.substr(0, text.find('\n')), info);
  return 0;
}
