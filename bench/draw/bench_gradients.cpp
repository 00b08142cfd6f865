// Gradient fills of a 240 x 320 screen against Cairo's RGB565 image surface with a linear
// gradient pattern of the same colours (and alphas).
//
// Pairs: BM_Ours/<shape> and BM_Cairo/<shape> time each side alone; BM_Ratio/<shape> runs both in
// every iteration and reports ours_ns, cairo_ns and ratio (ours / cairo, below 1 = faster).
// Shapes: 0 vertical, 1 horizontal, 2 vertical with alpha, 3 horizontal with alpha.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>

#include "engine/graphics/gradients.h"
#include "engine/graphics/graphics.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;
// AddStop takes red from the low byte, green from the next and blue from the third, so the two
// sides get the same colours from these values.
constexpr ColorRef kTop = 0x00F0A020;     // 0x00BBGGRR
constexpr ColorRef kBottom = 0x00102080;
// Cairo gets these as fractions of 256: 64 gives 0.25 and 224 gives 0.875.
constexpr int kAlpha1 = 64;               // of 256
constexpr int kAlpha2 = 224;

enum Shape { kVertical, kHorizontal, kVerticalAlpha, kHorizontalAlpha, kShapeCount };
// Indexed by Shape, so the order must match the enum; benchmark ranges 0 to 3 pick the label from
// here.
const char* const kShapeNames[kShapeCount] = {"vertical", "horizontal", "vertical_alpha",
                                              "horizontal_alpha"};

struct Ours {
  // The canvas is created with the object, so each benchmark allocates it once, outside its timed
  // loop.
  GraphicsCanvas* canvas = CreateDibCanvas(nullptr, kWidth, kHeight);
  ~Ours() { DestroyCanvas(canvas); }
  void Draw(int shape) {
    switch (shape) {
      case kVertical:
        CanvasGradientRectV(canvas, 0, 0, kWidth - 1, kHeight - 1, kTop, kBottom);
        break;
      case kHorizontal:
        CanvasGradientRectH(canvas, 0, 0, kWidth - 1, kHeight - 1, kTop, kBottom);
        break;
      case kVerticalAlpha:
        CanvasGradientRectAlphaV(canvas, 0, 0, kWidth - 1, kHeight - 1, kTop, kBottom, kAlpha1,
                                 kAlpha2);
        break;
      // Takes kHorizontalAlpha and any other value, so an out-of-range shape still draws.
      default:
        CanvasGradientRectAlphaH(canvas, 0, 0, kWidth - 1, kHeight - 1, kTop, kBottom, kAlpha1,
                                 kAlpha2);
        break;
    }
    // Reading a pixel of the first row keeps the fill from being optimised away.
    benchmark::DoNotOptimize(canvas->pixels[kWidth / 2]);
  }
};

void AddStop(cairo_pattern_t* pattern, double offset, ColorRef color, double alpha) {
  // Each 8-bit channel is scaled to 0..1. For kTop 0x00F0A020 that is red 0x20/255 ≈ 0.125, green
  // 0xA0/255 ≈ 0.627, blue 0xF0/255 ≈ 0.941.
  cairo_pattern_add_color_stop_rgba(pattern, offset, (color & 0xFF) / 255.0,
                                    ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0,
                                    alpha);
}

struct Cairo {
  // Members initialise in declaration order, so the surface exists before cairo_create uses it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* patterns[kShapeCount] = {};

  Cairo() {
    for (int shape = 0; shape < kShapeCount; ++shape) {
      const bool vertical = shape == kVertical || shape == kVerticalAlpha;
      const bool alpha = shape == kVerticalAlpha || shape == kHorizontalAlpha;
      // Pixel centres of the first and last row (column), as ours ramps between them.
      cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, 0.5, 0, kHeight - 0.5)
                                    : cairo_pattern_create_linear(0.5, 0, kWidth - 0.5, 0);
      AddStop(p, 0.0, kTop, alpha ? kAlpha1 / 256.0 : 1.0);
      AddStop(p, 1.0, kBottom, alpha ? kAlpha2 / 256.0 : 1.0);
      // All four patterns are built in the constructor, so Draw times only setting the source and
      // filling.
      patterns[shape] = p;
    }
  }
  ~Cairo() {
    // The patterns go first, then the context, then the surface it draws on.
    for (cairo_pattern_t* p : patterns) cairo_pattern_destroy(p);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void Draw(int shape) {
    cairo_set_source(cr, patterns[shape]);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_fill(cr);
    // The flush finishes pending drawing before the data pointer is taken.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
};

void BM_Ours(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  state.SetLabel(kShapeNames[shape]);
  Ours ours;
  for (auto _ : state) ours.Draw(shape);
  // Each iteration fills 240 × 320 = 76800 pixels, so items per second is pixels per second.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Cairo(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  state.SetLabel(kShapeNames[shape]);
  Cairo cairo;
  for (auto _ : state) cairo.Draw(shape);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Ratio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int shape = static_cast<int>(state.range(0));
  state.SetLabel(kShapeNames[shape]);
  Ours ours;
  Cairo cairo;
  // Ours always runs first in an iteration, and each side's time is summed on its own.
  Clock::duration oursTime{}, cairoTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ours.Draw(shape);
    const auto t1 = Clock::now();
    cairo.Draw(shape);
    const auto t2 = Clock::now();
    oursTime += t1 - t0;
    cairoTime += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  // Mean nanoseconds per iteration for one draw of this side.
  const double oursNs = std::chrono::duration<double, std::nano>(oursTime).count() / n;
  const double cairoNs = std::chrono::duration<double, std::nano>(cairoTime).count() / n;
  state.counters["ours_ns"] = oursNs;
  state.counters["cairo_ns"] = cairoNs;
  // If Cairo's total is zero, the ratio reads 0 instead of dividing by zero.
  state.counters["ratio"] = cairoNs > 0 ? oursNs / cairoNs : 0;
}

// DenseRange(0, 3) gives one run per Shape value, passed as range(0).
BENCHMARK(BM_Ours)->DenseRange(0, kShapeCount - 1);
BENCHMARK(BM_Cairo)->DenseRange(0, kShapeCount - 1);
BENCHMARK(BM_Ratio)->DenseRange(0, kShapeCount - 1);

}  // namespace
