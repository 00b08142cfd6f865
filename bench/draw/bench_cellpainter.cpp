// Painting the demo city's cells: every chart of the generated map (grid 10, seed 1, the recipe
// of build/demo/democity.dcm) is loaded, attached to a headless drawing context with a 480 x 640
// canvas and given a cell painter; each iteration has every painter draw its cell over the whole
// view, as one drawing of the map does (extraction, styles, areas with their patterns, cased
// roads, symbols, labels, release). The glyph font is the tests' block face set, so glyphs cost
// what simple outlines cost.
//  - BM_PaintCity/<scale>: all cells at street level (4000), district level (12000) and the
//    whole city (40000). The counter msPerCell is the mean time of one cell.
//  - BM_PaintDensestCell/<scale>: the cell with the most features, alone: ms per cell of a dense
//    cell.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/contexts/HeadlessCellPainter.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;

class PaintedCity {
 public:
  PaintedCity() : m_text(kWidth, kHeight) {
    if (!m_text.Ready()) {
      m_error = "the drawing context could not be made";
      return;
    }
    const std::u16string path = m_folder.File(u"democity.dcm");
    std::string error;
    if (!mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, path, nullptr, &error)) {
      m_error = "the demo city could not be written: " + error;
      return;
    }
    m_mapSet = std::make_unique<jChartSet>(&Context());
    if (m_mapSet->Open(path, nullptr, false) != 0) {
      m_error = "the demo city did not open";
      return;
    }
    for (int32_t i = 0; i < m_mapSet->chartCount; ++i) {
      const jChartEntry* entry = m_mapSet->Entry(i);
      auto chart = std::make_unique<jUpdatableChart>();
      if (entry->IsBase()) chart->SetFlags(kChartFlagBase);
      if (chart->LoadFromArchive(m_mapSet->Archive(), entry->Name(), path.c_str()) != kChartOk ||
          chart->Attach(&Context(), m_mapSet.get()) != 1) {
        m_error = std::string("chart ") + entry->Name() + " did not load";
        return;
      }
      auto painter = std::make_unique<testsupport::HeadlessCellPainter>(chart.get());
      testsupport::HeadlessCellPainter* raw = painter.get();
      chart->SetDrawList(std::move(painter));
      if (raw->Rebuild() == 0) {
        m_error = std::string("chart ") + entry->Name() + " has no painter";
        return;
      }
      m_painters.push_back(raw);
      m_charts.push_back(std::move(chart));
    }
    Context().ZoomToRect(m_mapSet->extentNorth, m_mapSet->extentWest, m_mapSet->extentSouth,
                         m_mapSet->extentEast, 1.0);
  }

  ~PaintedCity() {
    m_charts.clear();
    m_mapSet.reset();
  }

  const std::string& Error() const { return m_error; }
  testsupport::HeadlessDrawContext& Context() { return m_text.Context(); }

  void SetScale(double scale) {
    Context().SetScale(scale);
    for (auto& chart : m_charts) chart->Transform()->Rebuild();
  }

  void Paint(jCellPainter* painter) {
    painter->DrawCell(m_text.Dc(), 0, 0, kWidth - 1, kHeight - 1);
  }
  void Clear() { CanvasClear(m_text.Canvas(), 0xE0E0E0); }

  const std::vector<testsupport::HeadlessCellPainter*>& Painters() const { return m_painters; }
  // The painter of the chart with the most features.
  jCellPainter* Densest() const {
    jCellPainter* densest = nullptr;
    for (auto* painter : m_painters) {
      if (densest == nullptr || painter->ObjectAt(-1) > densest->ObjectAt(-1)) densest = painter;
    }
    return densest;
  }

 private:
  testsupport::TempFolder m_folder;
  testsupport::MapTextSetup m_text;
  std::unique_ptr<jChartSet> m_mapSet;
  std::vector<std::unique_ptr<jUpdatableChart>> m_charts;
  std::vector<testsupport::HeadlessCellPainter*> m_painters;
  std::string m_error;
};

PaintedCity& City() {
  static PaintedCity city;
  return city;
}

void BM_PaintCity(benchmark::State& state) {
  PaintedCity& city = City();
  if (!city.Error().empty()) {
    state.SkipWithError(city.Error().c_str());
    return;
  }
  city.SetScale(static_cast<double>(state.range(0)));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    city.Clear();
    for (auto* painter : city.Painters()) city.Paint(painter);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cells = static_cast<double>(city.Painters().size());
  state.counters["cells"] = cells;
  state.counters["msPerCell"] = ms / (cells * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PaintCity)->Arg(4000)->Arg(12000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_PaintDensestCell(benchmark::State& state) {
  PaintedCity& city = City();
  if (!city.Error().empty()) {
    state.SkipWithError(city.Error().c_str());
    return;
  }
  city.SetScale(static_cast<double>(state.range(0)));
  jCellPainter* painter = city.Densest();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    city.Clear();
    city.Paint(painter);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  state.counters["features"] = static_cast<double>(painter->ObjectAt(-1));
  state.counters["msPerCell"] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PaintDensestCell)->Arg(4000)->Arg(12000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
