// Anti-aliased polygon fill and line stroking, against Cairo drawing the same shapes into an
// RGB565 image surface in the same run.
//
// Each benchmark times a batch of our calls and then a batch of Cairo's, both building their
// path from the same double coordinates every time, and reports per-call microseconds for each
// and the ratio ours / Cairo (below 1: we are faster). The reported iteration time is ours.
// Cairo fills even-odd like the canvas; its strokes add joins (bevel, the cheapest) that the
// canvas does not draw, and both use butt ends.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"

namespace {

constexpr int32_t kCanvasSide = 480;
constexpr int kBatch = 16;
constexpr ColorRef kFillColor = 0x0030A0E0;  // 0x00BBGGRR
constexpr double kRed = 0xE0 / 255.0, kGreen = 0xA0 / 255.0, kBlue = 0x30 / 255.0;

struct Point {
  double x, y;
};

class Surfaces {
 public:
  Surfaces() {
    canvas_ = CreateDibCanvas(nullptr, kCanvasSide, kCanvasSide);
    CanvasClear(canvas_, 0x00FFFFFF);
    CanvasSetAntiAlias(canvas_, 1);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kCanvasSide, kCanvasSide);
    cr_ = cairo_create(surface_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_source_rgb(cr_, kRed, kGreen, kBlue);
  }
  ~Surfaces() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    DestroyCanvas(canvas_);
  }
  Surfaces(const Surfaces&) = delete;
  Surfaces& operator=(const Surfaces&) = delete;

  GraphicsCanvas* canvas() const { return canvas_; }
  cairo_t* cr() const { return cr_; }

 private:
  GraphicsCanvas* canvas_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// A regular 10-gon of the given diameter, centred off the pixel grid and turned a little so
// no edge is axis-aligned.
std::vector<Point> Decagon(double diameter) {
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i) {
    const double angle = 0.13 + i * 2 * kPi / 10;
    points.push_back(
        {240.3 + diameter / 2 * std::cos(angle), 240.6 + diameter / 2 * std::sin(angle)});
  }
  return points;
}

// A 100-segment random walk across the canvas, segments 10 to 40 pixels.
std::vector<Point> Polyline() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(0, 2 * kPi), length(10, 40);
  std::vector<Point> points{{240.25, 240.75}};
  while (points.size() < 101) {
    const Point& p = points.back();
    const double a = angle(random), l = length(random);
    Point next{p.x + l * std::cos(a), p.y + l * std::sin(a)};
    if (next.x < 10 || next.x > kCanvasSide - 10 || next.y < 10 || next.y > kCanvasSide - 10) {
      continue;
    }
    points.push_back(next);
  }
  return points;
}

void OursPath(GraphicsCanvas* canvas, const std::vector<Point>& points, bool close) {
  CanvasBeginPath(canvas);
  CanvasPathPointF(canvas, points[0].x, points[0].y, kPathKindMove);
  for (size_t i = 1; i < points.size(); ++i) {
    CanvasPathPointF(canvas, points[i].x, points[i].y, kPathKindLine);
  }
  if (close) CanvasCloseFigure(canvas);
}

void CairoPath(cairo_t* cr, const std::vector<Point>& points, bool close) {
  cairo_new_path(cr);
  cairo_move_to(cr, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
  if (close) cairo_close_path(cr);
}

using Clock = std::chrono::steady_clock;

template <typename Ours, typename Theirs>
void RunPaired(benchmark::State& state, Ours ours, Theirs theirs) {
  double oursSeconds = 0, cairoSeconds = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) ours();
    const auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) theirs();
    const auto t2 = Clock::now();
    const double o = std::chrono::duration<double>(t1 - t0).count();
    oursSeconds += o;
    cairoSeconds += std::chrono::duration<double>(t2 - t1).count();
    calls += kBatch;
    state.SetIterationTime(o);
  }
  state.counters["ours_us"] = oursSeconds / calls * 1e6;
  state.counters["cairo_us"] = cairoSeconds / calls * 1e6;
  state.counters["ours/cairo"] = cairoSeconds > 0 ? oursSeconds / cairoSeconds : 0;
}

void BM_FillDecagonAA(benchmark::State& state) {
  Surfaces s;
  const std::vector<Point> shape = Decagon(static_cast<double>(state.range(0)));
  RunPaired(
      state,
      [&] {
        OursPath(s.canvas(), shape, true);
        FillPathAA(s.canvas(), kFillColor, 0);
      },
      [&] {
        CairoPath(s.cr(), shape, true);
        cairo_fill(s.cr());
      });
}
BENCHMARK(BM_FillDecagonAA)->Arg(16)->Arg(64)->Arg(256)->Arg(400)->UseManualTime();

void BM_StrokePolylineAA(benchmark::State& state) {
  Surfaces s;
  const std::vector<Point> line = Polyline();
  const int32_t width = static_cast<int32_t>(state.range(0));
  cairo_set_line_width(s.cr(), static_cast<double>(width));
  RunPaired(
      state,
      [&] {
        OursPath(s.canvas(), line, false);
        StrokePath(s.canvas(), width, kFillColor);
      },
      [&] {
        CairoPath(s.cr(), line, false);
        cairo_stroke(s.cr());
      });
}
BENCHMARK(BM_StrokePolylineAA)->Arg(1)->Arg(5)->UseManualTime();

}  // namespace
