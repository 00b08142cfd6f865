// Small map files for tests of the drawing level's map operations (jam loading, map lists, map
// switching): a catalog with a title, a version and optionally layers, and one base chart (or
// none) with a road, written to a path; and a helper that puts a map into a context's table the
// way the atlas reader leaves it (an unopened map set).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class jContext;
class jDrawContext;
class jUpdatableChart;

namespace testsupport {

struct TestMapSpec {
  std::string title = "City";
  int version = 7;
  bool withBase = true;  // a '@' chart entry; without one the map has no base cell
  // Chart entries with a layer each ("<name>"), in catalog order, all shown.
  std::vector<std::string> layers;
  int scale = 10000;
  int maxScale = 0;  // "#scamax:" when not 0
  // A coverage chart ("#coverage:") outlining the map: the map table then lists the map by its
  // catalog's head and opens it at its first use.
  bool coverage = false;
  // The charts' one object as a line the cell painter draws (a line list); without it the
  // object's feature has no list, and the painter, which then has nothing to draw, begins no
  // cell of the chart.
  bool drawnLine = false;
};

// Writes the map archive; false when the archive cannot be written.
bool WriteTestMap(const std::u16string& path, const TestMapSpec& spec = {});

// Appends a map-table entry for path with a fresh, unopened map set; false on failure.
bool AddUnopenedMap(jContext& context, const std::u16string& path);

// Puts the map file at path (a map the program folder holds) into the context's table, opens
// it and makes it the current map, its base chart loaded and its road graph placed where the
// context's graph location says: the base chart, or null when a step fails.
jUpdatableChart* OpenMapWithRoads(jDrawContext& context, const std::u16string& path);

// Writes a road chart (RoadMapBuilder::Chart) as the map file at path and makes it the context's
// current map, its base chart loaded and its road graph on the heap: the base chart, or null
// when a step fails.
jUpdatableChart* OpenRoutableMap(jDrawContext& context, const std::u16string& path,
                                 const std::string& roadChart);

}  // namespace testsupport
