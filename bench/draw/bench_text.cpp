// Text drawing speed in the generated glyph font: glyphs per second for plain and halo text
// ("Tahoma", default width and spacing) at sizes 10 and 16 on a 240 x 320 canvas, lines of
// mixed Latin and Cyrillic drawn at positions that walk over the canvas. A halo glyph counts
// once although it is filled twice (halo variant, then the glyph).
//
// The font is the build's own "system.oaf" (build/demo, beside the bench folder); without it
// the benchmarks report an error.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/graphics/drawText.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;

BitmapFont* SystemFont() {
  static BitmapFont* font = [] {
    const std::u16string folder(platform::FolderPart(platform::ExecutablePath()));
    return LoadBitmapFont(platform::PathJoin(folder, u"../demo/system.oaf").c_str());
  }();
  return font;
}

void BM_Text(benchmark::State& state) {
  BitmapFont* font = SystemFont();
  if (!font) {
    state.SkipWithError("no system.oaf in the build's demo folder");
    return;
  }
  const double size = static_cast<double>(state.range(0));
  const bool halo = state.range(1) != 0;
  GraphicsCanvas* canvas = CreateDibCanvas(font, kWidth, kHeight);
  CanvasClear(canvas, 0xE0E8F0);
  CanvasSelectFont(canvas, u"Tahoma", 0, 0, 0, 0, size, 0.0, 0x202020);
  const std::u16string text = platform::Utf8ToUtf16("Main Street 12, Тверская ул. 7");
  const int32_t length = static_cast<int32_t>(text.size());
  int64_t glyphs = 0;
  int step = 0;
  for (auto _ : state) {
    const int32_t x = (step * 37) % (kWidth - 40) - 20;
    const int32_t y = (step * 23) % kHeight;
    ++step;
    if (halo) {
      CanvasDrawHaloTextPlain(canvas, x, y, text.c_str(), length, 0xFFFFFF, 0x202020);
    } else {
      CanvasDrawText(canvas, x, y, text.c_str(), length);
    }
    glyphs += length;
  }
  state.counters["glyphs_per_second"] =
      benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
  DestroyCanvas(canvas);
}

BENCHMARK(BM_Text)->ArgNames({"size", "halo"})->ArgsProduct({{10, 16}, {0, 1}});

}  // namespace
