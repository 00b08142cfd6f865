// One step of a map drag as the user sees it: Monaco (imported from OpenStreetMap into the
// build's program folder, with the build's font) on a 480 x 640 display at 192 dots per inch,
// headless, at 1:5 000 and 1:25 000. The pointer is pressed in the middle of the view and every
// iteration moves it 24 pixels further (DragTo): the view moves, the map already drawn moves
// along, the 24-pixel strip that came into view is drawn, and the frame is presented with its
// furniture and overlays. The pointer walks a square of 8 steps a side, so that the view stays
// over the town. BM_DragStepDiagonal moves 17 pixels across and 17 down a step (two strips).
// Times in milliseconds; CPU time is the figure to read on a loaded machine.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/HandheldDisplay.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContextLock.h"
#include "engine/screen/jScreenContext.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessScreenContext.h"

namespace {

constexpr int32_t kWidth = bench::kHandheldWidth;
constexpr int32_t kHeight = bench::kHandheldHeight;
constexpr jBox kScreen{0, 0, kWidth - 1, kHeight - 1};
// Port Hercule, between the Rock and Monte-Carlo, as the frame benchmark shows it.
constexpr double kMonacoLatitudeDeg = 43.7340;
constexpr double kMonacoLongitudeDeg = 7.4230;
constexpr int32_t kStepsPerSide = 8;

// Points the program folder at the build's before the context loads its font from there.
struct ProgramFolder {
  ProgramFolder() { platform::SetProgramFolder(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR)); }
  ~ProgramFolder() { platform::SetProgramFolder(u""); }
};

class MonacoScreen {
 public:
  explicit MonacoScreen(double scale)
      : m_display(bench::HandheldDisplayConfig()), m_context(&m_display) {
    m_context.SetViewSize(kWidth, kHeight);
    const std::u16string path =
        platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/monaco.dcm");
    if (!platform::FileExists(path)) {
      m_error = "no monaco.dcm in the build's program folder";
      return;
    }
    if (!testsupport::AddUnopenedMap(m_context, path) || m_context.SelectMapByName(path) != 0) {
      m_error = "Monaco did not open";
      return;
    }
    const jGeoPoint centre{kMonacoLatitudeDeg * kRadiansPerDegree,
                           kMonacoLongitudeDeg * kRadiansPerDegree};
    const jPoint middle{kWidth / 2, kHeight / 2};
    m_context.SetView(scale, &centre, &middle);
    // The first frame loads the cells.
    m_context.Present(nullptr, kScreen);
  }

  const std::string& Error() const { return m_error; }
  testsupport::HeadlessScreenContext& Context() { return m_context; }

 private:
  ProgramFolder m_folder;
  platform::fw::HeadlessDisplay m_display;
  testsupport::HeadlessScreenContext m_context;
  std::string m_error;
};

// Drags around a square, (stepX, stepY) a step, turned a quarter at each corner.
void RunDrag(benchmark::State& state, int32_t stepX, int32_t stepY) {
  platform::SetDebugOutputSink([](std::string_view) {});
  MonacoScreen screen(static_cast<double>(state.range(0)));
  if (!screen.Error().empty()) {
    state.SkipWithError(screen.Error().c_str());
    platform::SetDebugOutputSink({});
    return;
  }
  auto& context = screen.Context();
  int32_t x = kWidth / 2;
  int32_t y = kHeight / 2;
  {
    jContextLock view(context, &jContext::LockView);
    context.BeginDrag(x, y);
  }
  int64_t step = 0;
  for (auto _ : state) {
    // Right, down, left, up: (sx, sy) turned by a quarter each side.
    const int64_t side = (step++ / kStepsPerSide) % 4;
    const int32_t sx = side == 0 ? stepX : side == 1 ? -stepY : side == 2 ? -stepX : stepY;
    const int32_t sy = side == 0 ? stepY : side == 1 ? stepX : side == 2 ? -stepY : -stepX;
    x += sx;
    y += sy;
    jContextLock view(context, &jContext::LockView);
    context.DragTo(x, y);
  }
  {
    jContextLock view(context, &jContext::LockView);
    context.EndDrag(x, y);
  }
  platform::SetDebugOutputSink({});
}

void BM_DragStep(benchmark::State& state) { RunDrag(state, 24, 0); }
BENCHMARK(BM_DragStep)->Arg(5000)->Arg(25000)->Unit(benchmark::kMillisecond);

void BM_DragStepDiagonal(benchmark::State& state) { RunDrag(state, 17, 17); }
BENCHMARK(BM_DragStepDiagonal)->Arg(5000)->Arg(25000)->Unit(benchmark::kMillisecond);

}  // namespace
