// Small map files and a map host for tests of map sets, the map table and the atlas.
//
// Charts are chart streams from ChartBuilder with its default projection (55 N 37 E, scale
// 10000, 100 pixels per mm): a base chart with two roads, and coverage charts whose first
// feature is a ring (one object, or the parts of a block of table 1).
//
// MapFixtureHost is a jMapHost over a HeadlessContext whose map-table lock can be made to fail;
// it records the status texts and calls and answers the settings as a test sets them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/map/jMapHost.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace testsupport {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using mapwriter::ChartWord;
using mapwriter::MapArchiveBuilder;


// A chart with two road objects (each its own feature).
std::string SmallBaseChart();
// A chart whose feature 1 is one object through the ring's points.
std::string RingObjectChart(const std::vector<ChartPoint>& ring);
// A chart whose feature 1 is a block of table 1 with one part per piece, each piece an object
// walked backwards when reversed says so.
std::string RingPartsChart(const std::vector<std::vector<ChartPoint>>& pieces,
                           const std::vector<bool>& reversed);

class LockableContext : public HeadlessContext {
 public:
  int LockMapData(int flag) override {
    if (flag != 0 && failMapData) return 0;
    return HeadlessContext::LockMapData(flag);
  }
  int LockRoute(int flag) override {
    if (flag != 0 && failRoute) return 0;
    return HeadlessContext::LockRoute(flag);
  }
  bool failMapData = false;
  bool failRoute = false;
};

class MapFixtureHost : public jMapHost {
 public:
  jContext& MapContext() override { return context; }
  void SetStatusText(std::u16string_view text) override { statusTexts.emplace_back(text); }
  bool CreateCellPainter(jUpdatableChart& chart) override {
    ++cellPainters;
    return failCellPainter ? false : jMapHost::CreateCellPainter(chart);
  }
  void ClearPositionLog() override { ++positionLogClears; }
  bool MappedMemoryOn() const override { return mappedMemory; }

  LockableContext context;
  std::vector<std::u16string> statusTexts;
  int cellPainters = 0;
  int positionLogClears = 0;
  bool failCellPainter = false;
  bool mappedMemory = false;
};

}  // namespace testsupport
