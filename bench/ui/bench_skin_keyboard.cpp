// The list keyboard at 480 x 640 on the keyboard test pack (day palette), painted into a
// dialog-sized canvas as the dialog's paint does:
//  - BM_KeyPress: a key press and the pressed key alone painted (paint mode 64). Aim < 1 ms.
//  - BM_KeyRelease: the release that types the character and the full repaint that shows it
//    (list part and keys). Aim < 4 ms.
//  - BM_ListFilter: on 300k names, the filter after the typing pause (a first letter, which
//    searches the whole list) and the list's repaint; counters filter_us and paint_us. Aim
//    < 8 ms together.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "platform/gdi/Dc.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/KeyboardSkinPack.h"
#include "tests/support/skin/KeyboardSkinSession.h"
#include "tests/support/skin/SearchEngineFill.h"
#include "tools/mapwriter/NameCorpus.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace {

constexpr int32_t kWidthPx = 480;
constexpr int32_t kHeightPx = 640;
constexpr size_t kListNames = 300000;
constexpr uint64_t kCorpusSeed = 11;

// The pack in a program folder of its own, started once for the process and cleared as the
// process ends.
void StartSkin() {
  static std::unique_ptr<testsupport::KeyboardSkinSession> session;
  if (session) return;
  shellbase::SetScreenSize(kWidthPx, kHeightPx);
  session = std::make_unique<testsupport::KeyboardSkinSession>();
  skinview::ApplySkinPalette(kWidthPx, kHeightPx, false);
}

struct Screen {
  Screen() : canvas(CreateDibCanvas(nullptr, kWidthPx, kHeightPx)), dc(CanvasGetDC(canvas)) {}
  ~Screen() { DestroyCanvas(canvas); }
  GraphicsCanvas* canvas;
  platform::gdi::Dc dc;
  const platform::gdi::Rect rect{0, 0, kWidthPx, kHeightPx};
};

void PaintFull(toolkit::CVirtKeyboard& keyboard, Screen& screen) {
  keyboard.DrawBackground(screen.dc, screen.rect, screen.canvas);
  keyboard.DrawItems(screen.dc, screen.rect, screen.canvas, u"");
}

void BM_KeyPress(benchmark::State& state) {
  StartSkin();
  toolkit::CVirtKeyboard keyboard;
  keyboard.Load(u"alpha-en", false);
  keyboard.Build({0, 0, kWidthPx, kHeightPx}, 0);
  keyboard.SetText(u"Main street");  // past the first letter's caps
  Screen screen;
  PaintFull(keyboard, screen);
  const platform::gdi::Point key = testsupport::KeyCentre(kWidthPx, kHeightPx, 4);
  for (auto _ : state) {
    keyboard.OnLButtonDown(key.x, key.y);
    keyboard.DrawItems(screen.dc, screen.rect, screen.canvas, toolkit::kFilterPressed);
    state.PauseTiming();
    keyboard.OnLButtonUp(key.x, key.y);
    keyboard.SetText(u"Main street");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KeyPress)->Unit(benchmark::kMicrosecond);

void BM_KeyRelease(benchmark::State& state) {
  StartSkin();
  toolkit::CVirtKeyboard keyboard;
  keyboard.Load(u"alpha-en", false);
  keyboard.Build({0, 0, kWidthPx, kHeightPx}, 0);
  Screen screen;
  PaintFull(keyboard, screen);
  const platform::gdi::Point key = testsupport::KeyCentre(kWidthPx, kHeightPx, 4);
  for (auto _ : state) {
    state.PauseTiming();
    keyboard.SetText(u"Main street");
    keyboard.OnLButtonDown(key.x, key.y);
    state.ResumeTiming();
    keyboard.OnLButtonUp(key.x, key.y);
    PaintFull(keyboard, screen);
  }
}
BENCHMARK(BM_KeyRelease)->Unit(benchmark::kMicrosecond);

void BM_ListFilter(benchmark::State& state) {
  StartSkin();
  static const std::vector<std::u16string> names =
      mapwriter::NameCorpus::Make(kListNames, kCorpusSeed);
  toolkit::CSearchEngine engine;
  testsupport::FillSearchEngine(engine, names);
  toolkit::CVirtKeyboard list;
  list.Load(u"names", false);
  list.SetItems(&engine, u"", nullptr);
  list.Build({0, 0, kWidthPx, kHeightPx}, 0);
  Screen screen;
  double filterUs = 0;
  double paintUs = 0;
  bool flip = false;
  for (auto _ : state) {
    // Each first letter searches the whole list again.
    const auto start = std::chrono::steady_clock::now();
    list.SetText(flip ? u"у" : u"л");
    const auto filtered = std::chrono::steady_clock::now();
    list.DrawBackground(screen.dc, screen.rect, screen.canvas);
    const auto painted = std::chrono::steady_clock::now();
    flip = !flip;
    filterUs += std::chrono::duration<double, std::micro>(filtered - start).count();
    paintUs += std::chrono::duration<double, std::micro>(painted - filtered).count();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["filter_us"] = filterUs / runs;
  state.counters["paint_us"] = paintUs / runs;
  state.counters["results"] = static_cast<double>(list.Results().size());
}
BENCHMARK(BM_ListFilter)->Unit(benchmark::kMillisecond);

}  // namespace
