// Composing and presenting a 480 x 640 screen (aim below 2 ms): a full-screen view painting a
// fresh picture every frame with a dialog above it, through the framework's paint pass onto the
// headless display.
#include <benchmark/benchmark.h>

#include "platform/fw/Application.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/Window.h"
#include "platform/gdi/Shapes.h"

namespace bench_fw {

using namespace platform::fw;

using platform::gdi::Rect;

namespace {

class Filled final : public Window {
 public:
  explicit Filled(uint32_t seed) : m_seed(seed) {}
  ~Filled() override { Destroy(); }
  void OnPaint(platform::gdi::Dc& dc) override {
    ++m_seed;
    for (int32_t y = 0; y < ScreenHeight(); y += 40) {
      platform::gdi::FillRect(dc, Rect{0, y, ScreenWidth(), y + 40}, (m_seed * 2654435761u + y) & 0xFFFFFF);
    }
  }

 private:
  uint32_t m_seed;
};

void BM_ComposeAndPresent480x640(benchmark::State& state) {
  HeadlessDisplay display(DisplayConfig{480, 640});
  Application app(display);
  Filled view(1);
  Filled dialog(2);
  view.Create(nullptr, Rect{0, 0, 480, 640});
  dialog.Create(nullptr, Rect{40, 200, 440, 440});
  app.PumpPending();
  for (auto _ : state) {
    view.Invalidate();
    dialog.Invalidate();
    app.PumpPending();
  }
  benchmark::DoNotOptimize(display.PixelAt(10, 10));
}
BENCHMARK(BM_ComposeAndPresent480x640)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bench_fw
