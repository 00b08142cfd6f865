// Opening map sets and loading the map table.
//  - BM_OpenMapSet: open a map archive whose catalog lists 1000 charts and whose coverage chart
//    outlines the map with a 2000-point ring, read the catalog and build the coverage, then
//    close; stored and deflated archives. This is the cost of the first use of a map.
//  - BM_LoadAtlas: replace a map table of 200 maps (500-point coverage rings) from the atlas;
//    the start-up cost when the atlas is up to date. BM_WriteAtlas writes the same table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jMapTable.h"
#include "engine/map/jAtlas.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/File.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::ArchiveMethod;

constexpr int kCatalogCharts = 1000;
constexpr int kCoveragePoints = 2000;
constexpr int kAtlasMaps = 200;
constexpr int kAtlasRingPoints = 500;
constexpr double kTwoPi = 6.283185307179586;

std::string BigCatalog() {
  testsupport::CatalogBuilder catalog;
  catalog.Title("Bench").Scale(10000).Coverage("outline").Layer("Houses").Extent(56, 37, 55, 38);
  for (int i = 0; i < kCatalogCharts; ++i) {
    testsupport::CatalogChart chart;
    chart.name = (i == 0 ? "@" : "") + std::string("cell") + std::to_string(i);
    chart.north = 55.0 + (i % 40 + 1) * 0.025;
    chart.west = 37.0 + (i / 40) * 0.04;
    chart.south = chart.north - 0.025;
    chart.east = chart.west + 0.04;
    chart.scaleLower = 1000;
    chart.scaleUpper = 500000;
    chart.drawOrder = i % 7;
    if (i % 3 == 0) chart.layer = "Houses";
    catalog.Chart(chart);
  }
  return catalog.Build();
}

std::vector<mapwriter::ChartPoint> Outline(int points) {
  std::vector<mapwriter::ChartPoint> ring;
  for (int i = 0; i < points; ++i) {
    const double a = kTwoPi * i / points;
    const double r = 40000.0 * (0.9 + 0.1 * std::sin(7 * a));
    ring.push_back({static_cast<int32_t>(50000 + r * std::cos(a)),
                    static_cast<int32_t>(50000 + r * std::sin(a))});
  }
  ring.push_back(ring.front());
  return ring;
}

void BM_OpenMapSet(benchmark::State& state) {
  const auto method = state.range(0) == 0 ? ArchiveMethod::Stored : ArchiveMethod::Deflated;
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"bench.dcm");
  mapwriter::MapArchiveBuilder()
      .Add("Catalog", BigCatalog(), method)
      .Add("outline", testsupport::RingObjectChart(Outline(kCoveragePoints)), method)
      .WriteTo(path);
  testsupport::HeadlessContext context;
  jMapTableEntry* entry = context.MapTable().AddEntry();
  for (auto _ : state) {
    jChartSet mapSet(&context);
    const int result = mapSet.Open(path, entry, false);
    if (result != 0) state.SkipWithError("the map set did not open");
    benchmark::DoNotOptimize(mapSet.chartCount);
  }
  state.SetLabel(method == ArchiveMethod::Stored ? "stored" : "deflated");
}
BENCHMARK(BM_OpenMapSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A program folder with kAtlasMaps map files and a table that lists them.
struct AtlasFixture {
  AtlasFixture() {
    for (int m = 0; m < kAtlasMaps; ++m) {
      const std::u16string path = folder.File(u"map" + std::u16string(1, u'a' + m % 26) +
                                              std::u16string(1, u'a' + m / 26) + u".dcm");
      platform::WriteFileAtomically(path, "map");
      jMapTableEntry* entry = context.MapTable().AddEntry();
      entry->SetPath(path.c_str());
      entry->preference = 10000 + m;
      auto* mapSet = new jChartSet(&context);
      std::snprintf(mapSet->title, sizeof mapSet->title, "Map %d", m);
      entry->SetMapSet(mapSet);
      entry->points = static_cast<jPoint*>(
          jAlloc(static_cast<uint32_t>(kAtlasRingPoints * sizeof(jPoint)), __FILE__, __LINE__));
      entry->pointCount = kAtlasRingPoints;
      for (int i = 0; i < kAtlasRingPoints; ++i) entry->points[i] = {m * 1000 + i, i * 3};
    }
    WriteAtlas(context, true);
  }

  testsupport::ScopedProgramFolder folder;
  testsupport::HeadlessContext context;
};

void BM_LoadAtlas(benchmark::State& state) {
  AtlasFixture fixture;
  for (auto _ : state) {
    if (LoadAtlas(fixture.context) != 1) state.SkipWithError("the atlas did not load");
    benchmark::DoNotOptimize(fixture.context.MapTable().entries);
  }
  state.SetItemsProcessed(state.iterations() * kAtlasMaps);
}
BENCHMARK(BM_LoadAtlas)->Unit(benchmark::kMillisecond);

void BM_WriteAtlas(benchmark::State& state) {
  AtlasFixture fixture;
  for (auto _ : state) {
    if (WriteAtlas(fixture.context, true) != 1) state.SkipWithError("the atlas was not written");
  }
  state.SetItemsProcessed(state.iterations() * kAtlasMaps);
}
BENCHMARK(BM_WriteAtlas)->Unit(benchmark::kMillisecond);

}  // namespace
