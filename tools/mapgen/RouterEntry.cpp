/*
 * Makes the bytes of a "Router.ndx" graph file from a map's last base chart, reaching that chart
 * in one of two ways. The path overload opens the written map file and loads the chart from its
 * archive. The catalog overload reads the catalog text and takes the chart's bytes from the
 * caller's entryBytes, reading them from memory. Both then hand the map set and chart to
 * GraphBytes, which flags the chart, builds the graph and serialises it with a header from the map
 * set. A map without a base chart is an error in both overloads.
 */
#include "tools/mapgen/RouterEntry.h"

#include "engine/core/jRouterTypes.h"
#include "engine/map/jCatalog.h"
#include "engine/map/jInStream.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphFile.h"

namespace mapgen {

namespace router_entry {

bool Fail(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// The graph of the map set's base chart, read already, as the file's bytes.
bool GraphBytes(const jChartSet& mapSet, jUpdatableChart& chart, std::string& bytes,
                std::string* error) {
  // Base flag plus the map set's left-traffic flag, set on the chart before the graph is built
  // from it.
  uint16_t flags = kChartFlagBase;
  if ((mapSet.flags & jChartSetBase::kFlagLeftTraffic) != 0) flags |= kChartFlagLeftTraffic;
  chart.SetFlags(flags);
  jRouter router;
  if (router.BuildGraph(&chart) == 0)
    return router_entry::Fail(error, "the road graph cannot be built");
  // The header comes from the map set's catalog, so the file carries the map's own catalog values;
  // an empty result counts as a failure.
  bytes = GraphFileBytes(GraphHeaderOf(mapSet), router);
  if (bytes.empty()) return router_entry::Fail(error, "the road graph cannot be written");
  return true;
}

}  // namespace router_entry

bool BuildRouterEntry(std::u16string_view mapPath, std::string& bytes, std::string* error) {
  jChartSet mapSet(nullptr);
  if (mapSet.Open(mapPath, nullptr, false) != kMapSetOk) {
    return router_entry::Fail(error, "the map just written cannot be opened");
  }
  const jChartEntry* entry = mapSet.Entry(mapSet.LastBaseEntry());
  if (entry == nullptr) return router_entry::Fail(error, "the map has no base chart");
  jUpdatableChart chart;
  // The string_view is copied into a u16string because c_str needs a terminated string.
  if (chart.LoadFromArchive(mapSet.Archive(), entry->Name(), std::u16string(mapPath).c_str()) !=
      kChartOk) {
    return router_entry::Fail(error, "the base chart cannot be read back");
  }
  return router_entry::GraphBytes(mapSet, chart, bytes, error);
}

bool BuildRouterEntry(std::string_view catalogText,
                      const std::function<const std::string*(std::string_view)>& entryBytes,
                      std::string& bytes, std::string* error) {
  jChartSet mapSet(nullptr);
  jCatalogExtras extras;
  if (ReadCatalogText(mapSet, catalogText, false, extras) != kMapSetOk) {
    return router_entry::Fail(error, "the map's catalog cannot be read");
  }
  const jChartEntry* entry = mapSet.Entry(mapSet.LastBaseEntry());
  if (entry == nullptr) return router_entry::Fail(error, "the map has no base chart");
  // entryBytes returns null when the archive has no entry by that name.
  const std::string* chartBytes = entryBytes(entry->Name());
  if (chartBytes == nullptr) return router_entry::Fail(error, "the map has no base chart entry");
  jUpdatableChart chart;
  // The stream reads the caller's string in place, so that string must stay alive until ReadStream
  // returns.
  jMemoryInStream stream(reinterpret_cast<const uint8_t*>(chartBytes->data()), chartBytes->size());
  if (chart.ReadStream(stream) != kChartOk) {
    return router_entry::Fail(error, "the base chart cannot be read");
  }
  return router_entry::GraphBytes(mapSet, chart, bytes, error);
}

}  // namespace mapgen
