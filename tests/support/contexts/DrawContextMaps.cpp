/*
 * Writes small map archives for draw-context tests and registers them in a context's map table,
 * either left unopened or opened with a routing index loaded. WriteTestMap takes its catalog
 * fields, layer charts and coverage outline from a TestMapSpec. OpenMapWithRoads and
 * OpenRoutableMap share one tail: they take the base chart of the current map entry and return it
 * only when LoadRoutingIndex returns 1.
 */
#include "tests/support/contexts/DrawContextMaps.h"

#include "engine/core/jContext.h"
#include "engine/core/jMapTable.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace testsupport {

bool WriteTestMap(const std::u16string& path, const TestMapSpec& spec) {
  CatalogBuilder catalog;
  catalog.Title(spec.title).Version(spec.version).Scale(spec.scale);
  if (spec.maxScale != 0) catalog.MaxScale(spec.maxScale);
  if (spec.coverage) catalog.Coverage("outline");
  // The catalog extent is fixed, and the chart box lies 0.1 degree inside it on each side.
  catalog.Extent(56, 37, 55, 38);
  CatalogChart chart;
  chart.north = 55.9;
  chart.west = 37.1;
  chart.south = 55.1;
  chart.east = 37.9;
  // With withBase the chart gets the same "@" prefix as the base chart "@roads" in RoadMapFile.
  chart.name = spec.withBase ? "@base" : "base";
  catalog.Chart(chart);
  for (size_t i = 0; i < spec.layers.size(); ++i) {
    // Each layer copies the base chart's box and differs only in name and layer value; the archive
    // gives every layer the same chart bytes.
    CatalogChart layered = chart;
    layered.name = "layer" + std::to_string(i);
    layered.layer = spec.layers[i];
    catalog.Chart(layered);
  }
  mapwriter::ChartBuilder builder;
  // Without drawnLine the feature gets list 0 instead of a line attribute list.
  const uint32_t list = spec.drawnLine ? builder.AddAttrList(jClassCode::kLine, {}) : 0;
  builder.AddObjectFeature(builder.AddObject({{0, 0}, {500, 800}}), list);
  const std::string chartBytes = builder.Build();
  mapwriter::MapArchiveBuilder archive;
  archive.Add("Catalog", catalog.Build()).Add("base", chartBytes);
  for (size_t i = 0; i < spec.layers.size(); ++i) {
    archive.Add("layer" + std::to_string(i), chartBytes);
  }
  if (spec.coverage) {
    // The ring closes by repeating its first point, a 9000-unit square.
    archive.Add("outline", RingObjectChart({{0, 0}, {9000, 0}, {9000, 9000}, {0, 9000}, {0, 0}}));
  }
  return archive.WriteTo(path);
}

bool AddUnopenedMap(jContext& context, const std::u16string& path) {
  jMapTableEntry* entry = context.MapTable().AddEntry();
  // The entry gets a path and a map set, but the map file is not opened.
  if (entry == nullptr || !entry->SetPath(path.c_str())) return false;
  entry->SetMapSet(new jChartSet(&context));
  return true;
}

jUpdatableChart* OpenMapWithRoads(jDrawContext& context, const std::u16string& path) {
  jMapTableEntry* entry = context.MapTable().AddEntry();
  if (entry == nullptr || !entry->SetPath(path.c_str())) return nullptr;
  entry->SetMapSet(new jChartSet(&context));
  // Each call must return 0; the base chart is then taken from the table's current entry.
  if (context.OpenMapFile(entry, u"") != 0 || context.SelectMapByName(path) != 0) return nullptr;
  jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
  return chart != nullptr && LoadRoutingIndex(context, *chart, u"*") == 1 ? chart : nullptr;
}

jUpdatableChart* OpenRoutableMap(jDrawContext& context, const std::u16string& path,
                                 const std::string& roadChart) {
  // The chart is written with a default RoadMapFile description, and the checks short-circuit, so
  // no later step runs after a failed one.
  if (!RoadMapFile{}.Write(path, roadChart) || !AddUnopenedMap(context, path) ||
      context.SelectMapByName(path) != 0) {
    return nullptr;
  }
  jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
  return chart != nullptr && LoadRoutingIndex(context, *chart, u"*") == 1 ? chart : nullptr;
}

}  // namespace testsupport
