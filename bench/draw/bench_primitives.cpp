// Anti-aliased polygon fill and line stroking (segment by segment with butt ends, and the
// whole-polyline stroke with round joins and ends), against Cairo and, where libagg-dev is
// installed, AGG drawing the same shapes into an RGB565 image in the same run.
//
// Each benchmark times a batch of our calls and then a batch of each peer's, all building their
// path from the same double coordinates every time, and reports per-call microseconds for each
// and the ratios ours / Cairo and ours / AGG (below 1: we are faster). The reported iteration
// time is ours. The peers fill even-odd like the canvas; their wide strokes add joins (bevel, the
// cheapest) that the canvas does not draw, and all use butt ends. AGG draws into RGB565 pixels
// with its scanline rasteriser (exact coverage, no gamma) through its packed scanline, the one it
// advises for solid fills; its 1-pixel lines take its anti-aliased outline renderer.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"

#if ORTNAV_BENCH_AGG
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_rasterizer_outline_aa.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_outline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#endif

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

#if ORTNAV_BENCH_AGG
// AGG's pipeline over an RGB565 buffer of the canvas's size, white, with the fill colour.
class AggSurface {
 public:
  AggSurface()
      : pixels_(static_cast<size_t>(kCanvasSide) * kCanvasSide, 0xFFFF),
        buffer_(reinterpret_cast<agg::int8u*>(pixels_.data()), kCanvasSide, kCanvasSide,
                kCanvasSide * 2),
        format_(buffer_),
        base_(format_),
        color_(0xE0, 0xA0, 0x30),
        outline_(base_, profile_),
        outlineRasterizer_(outline_) {
    profile_.width(1.0);
    outline_.color(color_);
    outlineRasterizer_.line_join(agg::outline_no_join);
  }
  AggSurface(const AggSurface&) = delete;
  AggSurface& operator=(const AggSurface&) = delete;

  agg::path_storage& path() { return path_; }

  void Fill() {
    rasterizer_.reset();
    rasterizer_.filling_rule(agg::fill_even_odd);
    rasterizer_.add_path(path_);
    agg::render_scanlines_aa_solid(rasterizer_, scanline_, base_, color_);
  }
  // Each side strokes by its own kind of method: a line 1 pixel wide through AGG's anti-aliased
  // outline renderer, as the canvas has a line drawer of its own for it; wider lines as AGG's
  // stroke outline filled by the scanline rasteriser, as the canvas fills each segment's outline.
  // Round: round caps and joins (the whole-polyline stroke's peer), through the stroke outline
  // at every width, as ours fills one outline for the whole line.
  void Stroke(double width, bool round = false) {
    if (width <= 1.0 && !round) {
      outlineRasterizer_.add_path(path_);
      return;
    }
    agg::conv_stroke<agg::path_storage> stroke(path_);
    stroke.width(width);
    stroke.line_cap(round ? agg::round_cap : agg::butt_cap);
    stroke.line_join(round ? agg::round_join : agg::bevel_join);
    rasterizer_.reset();
    // The outline overlaps itself where the line crosses itself: filled non-zero.
    rasterizer_.filling_rule(agg::fill_non_zero);
    rasterizer_.add_path(stroke);
    agg::render_scanlines_aa_solid(rasterizer_, scanline_, base_, color_);
  }

 private:
  std::vector<uint16_t> pixels_;
  agg::rendering_buffer buffer_;
  agg::pixfmt_rgb565 format_;
  agg::renderer_base<agg::pixfmt_rgb565> base_;
  agg::rasterizer_scanline_aa<> rasterizer_;
  agg::scanline_p8 scanline_;
  agg::path_storage path_;
  agg::rgba8 color_;
  agg::line_profile_aa profile_;
  agg::renderer_outline_aa<agg::renderer_base<agg::pixfmt_rgb565>> outline_;
  agg::rasterizer_outline_aa<agg::renderer_outline_aa<agg::renderer_base<agg::pixfmt_rgb565>>>
      outlineRasterizer_;
};
#endif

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

#if ORTNAV_BENCH_AGG
void AggPath(agg::path_storage& path, const std::vector<Point>& points, bool close) {
  path.remove_all();
  path.move_to(points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) path.line_to(points[i].x, points[i].y);
  if (close) path.close_polygon();
}
#endif

using Clock = std::chrono::steady_clock;

// Seconds a batch of calls takes.
template <typename Call>
double TimeBatch(Call call) {
  const auto started = Clock::now();
  for (int i = 0; i < kBatch; ++i) call();
  return std::chrono::duration<double>(Clock::now() - started).count();
}

// Ours, then Cairo, then AGG (when built with it) in each iteration.
template <typename Ours, typename Cairo, typename Agg>
void RunPaired(benchmark::State& state, Ours ours, Cairo cairo, [[maybe_unused]] Agg agg) {
  double oursSeconds = 0, cairoSeconds = 0;
  [[maybe_unused]] double aggSeconds = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    const double o = TimeBatch(ours);
    oursSeconds += o;
    cairoSeconds += TimeBatch(cairo);
#if ORTNAV_BENCH_AGG
    aggSeconds += TimeBatch(agg);
#endif
    calls += kBatch;
    state.SetIterationTime(o);
  }
  state.counters["ours_us"] = oursSeconds / calls * 1e6;
  state.counters["cairo_us"] = cairoSeconds / calls * 1e6;
  state.counters["ours/cairo"] = cairoSeconds > 0 ? oursSeconds / cairoSeconds : 0;
#if ORTNAV_BENCH_AGG
  state.counters["agg_us"] = aggSeconds / calls * 1e6;
  state.counters["ours/agg"] = aggSeconds > 0 ? oursSeconds / aggSeconds : 0;
#endif
}

void BM_FillDecagonAA(benchmark::State& state) {
  Surfaces s;
#if ORTNAV_BENCH_AGG
  AggSurface a;
#endif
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
      },
      [&] {
#if ORTNAV_BENCH_AGG
        AggPath(a.path(), shape, true);
        a.Fill();
#endif
      });
}
BENCHMARK(BM_FillDecagonAA)->Arg(16)->Arg(64)->Arg(256)->Arg(400)->UseManualTime();

void BM_StrokePolylineAA(benchmark::State& state) {
  Surfaces s;
#if ORTNAV_BENCH_AGG
  AggSurface a;
#endif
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
      },
      [&] {
#if ORTNAV_BENCH_AGG
        AggPath(a.path(), line, false);
        a.Stroke(static_cast<double>(width));
#endif
      });
}
BENCHMARK(BM_StrokePolylineAA)->Arg(1)->Arg(3)->Arg(5)->Arg(10)->UseManualTime();

// The whole-polyline stroke roads are drawn with (round joins and ends, one outline filled by
// the non-zero rule), against Cairo and AGG stroking with round caps and joins.
void BM_StrokePolylineRoundAA(benchmark::State& state) {
  Surfaces s;
#if ORTNAV_BENCH_AGG
  AggSurface a;
#endif
  const std::vector<Point> line = Polyline();
  std::vector<jPointD> points;
  for (const Point& p : line) points.push_back({p.x, p.y});
  const double width = static_cast<double>(state.range(0));
  cairo_set_line_width(s.cr(), width);
  cairo_set_line_cap(s.cr(), CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(s.cr(), CAIRO_LINE_JOIN_ROUND);
  RunPaired(
      state,
      [&] {
        CanvasDrawPolylineRoundF(s.canvas(), points.data(), static_cast<int32_t>(points.size()),
                                 width, kFillColor);
      },
      [&] {
        CairoPath(s.cr(), line, false);
        cairo_stroke(s.cr());
      },
      [&] {
#if ORTNAV_BENCH_AGG
        AggPath(a.path(), line, false);
        a.Stroke(width, true);
#endif
      });
}
BENCHMARK(BM_StrokePolylineRoundAA)->Arg(1)->Arg(3)->Arg(5)->Arg(10)->UseManualTime();

}  // namespace
