// Loading one chart body of about 10 MB two ways:
// - FromDeflatedEntry: the chart stream read from a deflated entry of a map archive, inflated
//   and parsed record by record into a heap body (the first load of a map);
// - FromMemoryImage: the same chart opened from its memory image: a 212-byte header read, a
//   read-only mapping, and one pass over the body for its sum (every later load).
// The image file is freshly written, so its pages come from the page cache: the figures compare
// the work of the two paths, not the speed of a storage card. Times are per load, in ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/map/jArchive.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartImage.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr char kEntryName[] = "base.chart";
constexpr uint32_t kIdentifier = 0x3B8E6A2Fu;
constexpr int kObjects = 20000;
constexpr int kPointsPerObject = 62;  // 20000 x (62 x 8 + 4 index bytes) = 10 MB of object data

// A map archive with one deflated chart entry and the chart's memory image beside it, made once.
struct Fixture {
  testsupport::TempFolder folder;
  std::u16string mapPath = folder.File(u"bench.dcm");
  std::u16string imagePath = jChartImagePath(mapPath);
  uint32_t bodySize = 0;
  bool ready = false;

  Fixture() {
    // Roads and outlines as a random walk in chart units: deltas of a few hundred units, as a
    // city map has them, so the entry deflates about as well as a real one.
    mapwriter::ChartBuilder builder;
    std::mt19937 random(1113);
    std::uniform_int_distribution<int32_t> start(-2000000, 2000000);
    std::uniform_int_distribution<int32_t> step(-300, 300);
    for (int i = 0; i < kObjects; ++i) {
      std::vector<mapwriter::ChartPoint> points(kPointsPerObject);
      int32_t x = start(random);
      int32_t y = start(random);
      for (auto& p : points) {
        x += step(random);
        y += step(random);
        p = {x, y};
      }
      const uint32_t list = builder.AddAttrList(
          1652, {mapwriter::ChartAttr::Int(148, i % 7), mapwriter::ChartAttr::Int(132, 5000)});
      builder.AddObjectFeature(builder.AddObject(std::move(points)), list);
    }
    bodySize = builder.BodySize();
    if (!mapwriter::MapArchiveBuilder()
             .Add("Catalog", "#scale:10000\n@base.chart\n", mapwriter::ArchiveMethod::Stored)
             .Add(kEntryName, builder.Build(), mapwriter::ArchiveMethod::Deflated)
             .WriteTo(mapPath)) {
      return;
    }
    jArchiveHandle archive = jOpenArchive(mapPath);
    jChart chart;
    ready = archive != nullptr &&
            chart.LoadFromArchive(archive, kEntryName, mapPath.c_str()) == kChartOk &&
            chart.SaveImage(imagePath.c_str(), kIdentifier) == kChartOk;
    jCloseArchive(archive);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_ChartLoad_FromDeflatedEntry(benchmark::State& state) {
  Fixture& f = Shared();
  jArchiveHandle archive = f.ready ? jOpenArchive(f.mapPath) : nullptr;
  if (archive == nullptr) {
    state.SkipWithError("no map archive");
    return;
  }
  for (auto _ : state) {
    jChart chart;
    if (chart.LoadFromArchive(archive, kEntryName, f.mapPath.c_str()) != kChartOk) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(chart.Body());
  }
  jCloseArchive(archive);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.bodySize);
  state.counters["body_mb"] = f.bodySize / 1e6;
}
BENCHMARK(BM_ChartLoad_FromDeflatedEntry)->Unit(benchmark::kMillisecond);

void BM_ChartLoad_FromMemoryImage(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ready) {
    state.SkipWithError("no memory image");
    return;
  }
  for (auto _ : state) {
    jChart chart;
    if (chart.OpenImage(f.imagePath.c_str(), kIdentifier) != kChartOk) {
      state.SkipWithError("open failed");
      break;
    }
    benchmark::DoNotOptimize(chart.Body());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.bodySize);
  state.counters["body_mb"] = f.bodySize / 1e6;
}
BENCHMARK(BM_ChartLoad_FromMemoryImage)->Unit(benchmark::kMillisecond);

}  // namespace
