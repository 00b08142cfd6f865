// The point information's lines.
//  - BM_PointInfoFillLines: CInfoDlg::FillLines on Monaco at the casino square (its address and
//    every point-of-interest symbol within 10 pixels at 1:5000, with their icons drawn), the
//    default skin pack loaded. Milliseconds per fill; the aim is below 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/map/jMapTableOps.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "ui/screens/CInfoDlg.h"

namespace {

constexpr double kSquareLatDeg = 43.7395;
constexpr double kSquareLonDeg = 7.4276;

void BM_PointInfoFillLines(benchmark::State& state) {
  const std::string folder = ORTNAV_PROGRAM_FOLDER_DIR;
  const std::u16string map = platform::Utf8ToUtf16(folder + "/monaco.dcm");
  if (!platform::FileExists(map)) {
    state.SkipWithError("no monaco.dcm in the build's program folder");
    return;
  }
  testsupport::DefaultSkinSession skin;
  testsupport::HeadlessDrawContext context;
  if (!skin.Written() || !testsupport::AddUnopenedMap(context, map) ||
      context.SelectMapByName(map) != 0) {
    state.SkipWithError("Monaco or the skin pack could not be opened");
    return;
  }
  jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
  const jGeoPoint square{kSquareLatDeg * kRadiansPerDegree, kSquareLonDeg * kRadiansPerDegree};
  context.SetViewSize(240, 320);
  context.SetTrueScale(true);
  const jPoint anchor{120, 160};
  context.SetView(5000.0, &square, &anchor);
  screens::CInfoDlg dialog(nullptr);
  dialog.context = &context;
  for (auto _ : state) benchmark::DoNotOptimize(dialog.FillLines(square, chart));
  state.counters["lines"] = static_cast<double>(dialog.linePositions.size());
}
BENCHMARK(BM_PointInfoFillLines)->Unit(benchmark::kMillisecond);

}  // namespace
