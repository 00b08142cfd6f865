// Extraction of the visible features of the demo city: every chart of the generated map (the
// same recipe as build/demo/democity.dcm: grid 10, seed 1) is loaded and attached to a headless
// drawing context, and each iteration runs ExtractVisible and ReleaseVisible of every chart's
// draw list over a 480 x 640 view centred on the city, as one drawing of the map does.
//  - BM_ExtractVisible/<scale>: at street level (4000), district level (12000) and the whole city
//    (40000). Items processed are the features visited, so the report gives features per
//    second; the counters say how many of them came out with geometry and how many points.
//  - BM_ExtractVisibleNoClip/<scale>: the same with clipping off, as the perspective extrusion
//    asks for, to show what the clamp costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/draw/jDrawList.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;

// Visits every feature of its chart, as the cell painter of an ordinary chart does.
class EveryFeatureList : public jDrawList {
 public:
  using jDrawList::jDrawList;
  void RebuildObjectList() override {}
  int32_t ObjectAt(int32_t i) const override {
    const int32_t count = static_cast<int32_t>(Chart()->FeatureCount()) - 1;
    return i == -1 ? (count > 0 ? count : 0) : i + 1;
  }
  void DrawCell(DeviceContext, int32_t, int32_t, int32_t, int32_t) override {}
};

// The demo city's charts, loaded and attached, each with its draw list.
class DemoCity {
 public:
  DemoCity() {
    const std::u16string path = m_folder.File(u"democity.dcm");
    std::string error;
    if (!mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, path, nullptr, &error)) {
      m_error = "the demo city could not be written: " + error;
      return;
    }
    m_context.SetViewSize(kWidth, kHeight);
    if (m_mapSet.Open(path, nullptr, false) != 0) {
      m_error = "the demo city did not open";
      return;
    }
    for (int32_t i = 0; i < m_mapSet.chartCount; ++i) {
      const jChartEntry* entry = m_mapSet.Entry(i);
      auto chart = std::make_unique<jUpdatableChart>();
      if (chart->LoadFromArchive(m_mapSet.Archive(), entry->Name(), path.c_str()) != kChartOk ||
          chart->Attach(&m_context, &m_mapSet) != 1) {
        m_error = std::string("chart ") + entry->Name() + " did not load";
        return;
      }
      auto list = std::make_unique<EveryFeatureList>(chart.get());
      list->Rebuild();
      m_lists.push_back(list.get());
      chart->SetDrawList(std::move(list));
      m_charts.push_back(std::move(chart));
    }
    m_context.ZoomToRect(m_mapSet.extentNorth, m_mapSet.extentWest, m_mapSet.extentSouth,
                         m_mapSet.extentEast, 1.0);
  }

  ~DemoCity() { m_charts.clear(); }

  const std::string& Error() const { return m_error; }

  void SetScale(double scale) {
    m_context.SetScale(scale);
    // The context rebuilds the transforms of its open charts; make sure of it for the bench.
    for (auto& chart : m_charts) chart->Transform()->Rebuild();
  }

  const std::vector<EveryFeatureList*>& Lists() const { return m_lists; }

 private:
  testsupport::TempFolder m_folder;
  testsupport::HeadlessDrawContext m_context;
  jChartSet m_mapSet{&m_context};
  std::vector<std::unique_ptr<jUpdatableChart>> m_charts;
  std::vector<EveryFeatureList*> m_lists;
  std::string m_error;
};

DemoCity& City() {
  static DemoCity city;
  return city;
}

void RunExtraction(benchmark::State& state, uint32_t flags) {
  DemoCity& city = City();
  if (!city.Error().empty()) {
    state.SkipWithError(city.Error().c_str());
    return;
  }
  city.SetScale(static_cast<double>(state.range(0)));
  int64_t features = 0;
  int64_t withGeometry = 0;
  int64_t points = 0;
  for (EveryFeatureList* list : city.Lists()) {
    features += list->ObjectAt(-1);
    list->ExtractVisible(0, 0, kWidth - 1, kHeight - 1, flags);
    for (int32_t f = 1; f <= list->ObjectAt(-1); ++f) {
      const jPartBuffer* geometry = list->FeatureGeometry(static_cast<uint32_t>(f));
      if (geometry == nullptr || !geometry->HasPoints()) continue;
      ++withGeometry;
      points += geometry->Parts() != nullptr ? static_cast<int64_t>(geometry->PartPointSum())
                                             : geometry->Top();
    }
    list->ReleaseVisible();
  }
  for (auto _ : state) {
    for (EveryFeatureList* list : city.Lists()) {
      list->ExtractVisible(0, 0, kWidth - 1, kHeight - 1, flags);
      benchmark::DoNotOptimize(list->WorkBlock());
      list->ReleaseVisible();
    }
  }
  state.SetItemsProcessed(state.iterations() * features);
  state.counters["features"] = static_cast<double>(features);
  state.counters["withGeometry"] = static_cast<double>(withGeometry);
  state.counters["points"] = static_cast<double>(points);
}

void BM_ExtractVisible(benchmark::State& state) { RunExtraction(state, 0); }
BENCHMARK(BM_ExtractVisible)->Arg(4000)->Arg(12000)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_ExtractVisibleNoClip(benchmark::State& state) { RunExtraction(state, kExtractNoClip); }
BENCHMARK(BM_ExtractVisibleNoClip)
    ->Arg(4000)
    ->Arg(12000)
    ->Arg(40000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
