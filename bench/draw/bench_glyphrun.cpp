// Glyph runs along polylines: runs per second for the two kinds the map draws most, the dashes
// of a flag connector ("k" of "S52-5", repeated, measured widths) and one-way arrows ("a" of
// "S52-C" every 40 pixels, repeated), each along a zig-zag road of 12 segments crossing a
// 240 x 320 view, at point scales of a plain and a double-resolution display. A counter gives
// the glyphs drawn per second too.
//
// The font is the build's own "system.oaf" (build/demo, beside the bench folder), copied into a
// temporary program folder for the draw context; without it the benchmarks report an error.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jTextTrace.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;

// The demo font's bytes, read once before any test folder replaces the program folder.
const std::string& DemoFontBytes() {
  static const std::string bytes = [] {
    const std::u16string bench(platform::FolderPart(platform::ExecutablePath()));
    std::string contents;
    if (!platform::ReadWholeFile(platform::PathJoin(bench, u"../demo/system.oaf"), contents)) {
      contents.clear();
    }
    return contents;
  }();
  return bytes;
}

std::vector<jPoint> ZigZagRoad() {
  std::vector<jPoint> road;
  for (int i = 0; i <= 12; ++i) road.push_back({-20 + i * 24, i % 2 == 0 ? 40 : 290});
  return road;
}

void BM_GlyphRun(benchmark::State& state) {
  const std::string& font = DemoFontBytes();
  testsupport::ScopedProgramFolder folder;
  if (font.empty() || !platform::WriteFileAtomically(folder.File(kSystemFontFile), font)) {
    state.SkipWithError("no system.oaf in the build's demo folder");
    return;
  }

  const double pixelsPerMm = static_cast<double>(state.range(0));
  const bool arrows = state.range(1) != 0;
  testsupport::HeadlessDrawContext context(pixelsPerMm);
  if (context.GlyphFont() == nullptr || !context.MakeCanvases(kWidth, kHeight)) {
    state.SkipWithError("the draw context has no font or canvas");
    return;
  }
  SetTextTraceHook({});
  const double pointScale = pixelsPerMm * 0.35278;
  const std::vector<jPoint> road = ZigZagRoad();
  const double arrowSpacing[] = {40.0};  // pixels

  jGlyphRun run;
  run.dc = context.Dc(0);
  run.count = 1;
  run.repeat = 1;
  if (arrows) {
    run.face = u"S52-C";
    run.text = u"a";
    run.advances = arrowSpacing;
    run.size = 35.0 * pointScale;
  } else {
    run.face = u"S52-5";
    run.text = u"k";
    run.size = 20.0 * pointScale;
  }
  context.SetDCTextColor(run.dc, 0xFF0000);

  // Glyphs in one run, counted once through the trace.
  int64_t glyphsPerRun = 0;
  SetTextTraceHook([&](const jTextTraceEntry&) { ++glyphsPerRun; });
  DrawGlyphsAlongLine(context, run, static_cast<int32_t>(road.size()), road.data());
  SetTextTraceHook({});

  int64_t runs = 0;
  for (auto _ : state) {
    DrawGlyphsAlongLine(context, run, static_cast<int32_t>(road.size()), road.data());
    ++runs;
  }
  state.counters["runs_per_second"] =
      benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kIsRate);
  state.counters["glyphs_per_second"] = benchmark::Counter(
      static_cast<double>(runs * glyphsPerRun), benchmark::Counter::kIsRate);
  state.counters["glyphs_per_run"] = static_cast<double>(glyphsPerRun);
}

BENCHMARK(BM_GlyphRun)->ArgNames({"px_per_mm", "arrows"})->ArgsProduct({{4, 8}, {0, 1}});

}  // namespace
