// The address search on a names map of 300 000 features (mapgen --names) with its address index
// open, at 240 x 320 on the default pack in Russian, run modally through the headless dialog
// runner:
//  - BM_OpenStreetScreen: OnInitDialog started on "addr" to the painted Street screen (and the
//    dialog's end). Aim < 30 ms.
//  - BM_Keystroke: a first letter typed on the Street screen: the key's tap and repaint, then
//    the filter after the typing pause and the repainted list; counters key_ms, filter_ms and
//    paint_ms, their sum keystroke_ms. Aim < 10 ms.
//  - BM_ShowAllHouses: ShowAllResults of the street with the most houses, every house listed
//    (the House screen entered for it first, untimed). Aim < 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/jContext.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/NamesMap.h"
#include "bench/AddressBlocks.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/screens/search/CFullSearch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kWidthPx = 240;
constexpr int32_t kHeightPx = 320;
constexpr char16_t kStreetScreen[] = u"addr";

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The names map opened and current, its index built with every category, and the skin
// started: made once per process.
struct SearchBench {
  testsupport::TempFolder folder;
  testsupport::MapFixtureHost host;
  screens::CFixedContentSource source;
  std::unique_ptr<testsupport::DefaultSkinSession> skin;
  jUpdatableChart* chart = nullptr;

  bool Open() {
    shellbase::SetScreenSize(kWidthPx, kHeightPx);
    skin = std::make_unique<testsupport::DefaultSkinSession>(1251);
    if (!skin->Written()) return false;
    const std::u16string path = folder.File(u"names300k.dcm");
    if (!mapgen::WriteNamesMap({300000, 8, 1}, path, nullptr, nullptr)) return false;
    chart = testsupport::OpenRoadMap(host, path);
    if (chart == nullptr) return false;
    host.context.MapTable().current = host.context.MapTable().count - 1;
    source.context = &host.context;
    screens::SetContentSource(&source);
    screens::GetContentEnumerator().Refresh(screens::kRefreshRebuild);
    screens::GetContentEnumerator().Refresh(screens::kRefreshAll);
    return true;
  }
  jChartSet* MapSet() { return jChartSet::Of(host.context.CurrentChartSet()); }
};

SearchBench* Bench() {
  static std::unique_ptr<SearchBench> bench;
  static bool tried = false;
  if (!tried) {
    tried = true;
    bench = std::make_unique<SearchBench>();
    if (!bench->Open()) bench.reset();
  }
  return bench.get();
}

void BM_OpenStreetScreen(benchmark::State& state) {
  SearchBench* bench = Bench();
  if (bench == nullptr) {
    state.SkipWithError("names map or pack not available");
    return;
  }
  testsupport::SkinDialogRunner runner({kWidthPx, kHeightPx});
  for (auto _ : state) {
    screens::CFullSearch dialog;
    dialog.SetStartScreen(kStreetScreen);
    const auto run = runner.Run(dialog, "frame opened\n");
    if (dialog.Screen() != screens::kSearchStreet || run.frames.empty()) {
      state.SkipWithError("the Street screen did not open");
      return;
    }
  }
}
BENCHMARK(BM_OpenStreetScreen)->Unit(benchmark::kMillisecond);

// The search with the times of its key taps, its filtering timer ticks and the paints after
// them.
class TimedSearch : public screens::CFullSearch {
 public:
  void OnPointerUp(int32_t x, int32_t y) override {
    const Clock::time_point start = Clock::now();
    CFullSearch::OnPointerUp(x, y);
    keyMs += Millis(Clock::now() - start);
    m_paintAfter = true;
  }
  void OnMenuTimer(uint32_t id) override {
    const size_t before = ListControl().Results().size();
    const Clock::time_point start = Clock::now();
    CFullSearch::OnMenuTimer(id);
    if (ListControl().Results().size() != before) {
      filterMs += Millis(Clock::now() - start);
      m_paintAfter = true;
      ++filters;
    }
  }
  void OnPaint(platform::gdi::Dc& dc) override {
    const Clock::time_point start = Clock::now();
    CFullSearch::OnPaint(dc);
    if (m_paintAfter) paintMs += Millis(Clock::now() - start);
    m_paintAfter = false;
  }

  double keyMs = 0.0;
  double filterMs = 0.0;
  double paintMs = 0.0;
  int filters = 0;

 private:
  bool m_paintAfter = false;
};

void BM_Keystroke(benchmark::State& state) {
  SearchBench* bench = Bench();
  const toolkit::SearchGroup* streets =
      bench != nullptr ? screens::GetContentEnumerator().GetEngine().GetGroup(screens::GetStreetWord(), false)
                       : nullptr;
  if (streets == nullptr || streets->empty()) {
    state.SkipWithError("names map or pack not available");
    return;
  }
  // The first letter of the first street: a letter that searches the whole group.
  const std::u16string first(screens::GetContentEnumerator().GetEngine().GetItem(streets->front())->Text(), 1);
  const std::string script = "type " + platform::Utf16ToUtf8(first) + "\nwait 1200\nframe typed\n";
  testsupport::SkinDialogRunner runner({kWidthPx, kHeightPx});
  double key = 0.0, filter = 0.0, paint = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    TimedSearch dialog;
    dialog.SetStartScreen(kStreetScreen);
    state.ResumeTiming();
    const auto run = runner.Run(dialog, script);
    if (!run.error.empty() || dialog.filters == 0) {
      state.SkipWithError(("typing failed: " + run.error).c_str());
      return;
    }
    key += dialog.keyMs;
    filter += dialog.filterMs;
    paint += dialog.paintMs;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["key_ms"] = key / runs;
  state.counters["filter_ms"] = filter / runs;
  state.counters["paint_ms"] = paint / runs;
  state.counters["keystroke_ms"] = (key + filter + paint) / runs;
  state.counters["streets"] = static_cast<double>(streets->size());
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShowAllHouses(benchmark::State& state) {
  SearchBench* bench = Bench();
  if (bench == nullptr) {
    state.SkipWithError("names map or pack not available");
    return;
  }
  const benchsupport::HouseBlock block = benchsupport::LargestHouseBlock(*bench->MapSet());
  screens::NamedFeature street;
  if (block.houses == 0 || !screens::ReadNamedFeature(*bench->chart, static_cast<uint32_t>(block.key), street)) {
    state.SkipWithError("no house block");
    return;
  }
  const std::u16string name(street.name);
  const std::u16string_view word = screens::GetStreetWord();
  for (auto _ : state) {
    state.PauseTiming();
    screens::CFullSearch dialog;
    dialog.ChosenItem() = toolkit::SearchItem(word.data(), name.c_str(), block.key, nullptr, false);
    dialog.EnterHouse();
    state.ResumeTiming();
    if (dialog.ShowAllResults() != 1) {
      state.SkipWithError("show all failed");
      return;
    }
  }
  state.counters["houses"] = block.houses;
  state.counters["marks"] = static_cast<double>(bench->host.context.Marks().Count());
}
BENCHMARK(BM_ShowAllHouses)->Unit(benchmark::kMillisecond);

}  // namespace
