#include "engine/draw/painter/jLineDrawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/polylines/jDash.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/polylines/jOffsetPolyline.h"
#include "engine/draw/tilt/jTiltRibbon.h"
#include "engine/draw/polylines/jPolylineClip.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace line_drawing {

constexpr char kAllocName[] = "jLineDrawing";
// Pieces of a tilted glyph run up to this many points are rounded on the stack.
constexpr int32_t kGlyphPieceStackPoints = 64;

struct LineAttributes {
  int count = 0;
  double extraOffset = 0.0;  // pixels
  double objectWidth = -1.0;  // pixels; negative = none
  bool haveColour = false;
  uint32_t colour = 0;
  const jDrawStyle* styles = nullptr;  // what the style texts gave (ParseObjectStyles)
};

bool ReadLineAttributes(const jCellPainter& painter, const jAttrList& list, LineAttributes& out) {
  const jChart& chart = *painter.Chart();
  return painter.VisitAttributes(list, [&](const jAttribute& attribute) {
    switch (attribute.Key()) {
      case jAttrKey::kStyleText:
        out.count = painter.ParseObjectStyles(attribute, jStylePList::IntoDashes, out.count,
                                              &out.styles);
        break;
      case jAttrKey::kOffsetY:
        out.extraOffset = AttributeLength(attribute, chart, painter.UnitScale());
        break;
      case jAttrKey::kLineWidth:
        out.objectWidth = AttributeLength(attribute, chart, painter.UnitScale());
        break;
      case jAttrKey::kColour:
        out.haveColour = true;
        out.colour = attribute.RawValue();
        break;
      default:
        break;
    }
  });
}

int32_t Widen(int32_t value, int32_t by) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + by, INT32_MIN, INT32_MAX));
}

// Rounds n points into out.
void RoundRun(int32_t n, const jPointD* points, jPoint* out) {
  for (int32_t i = 0; i < n; ++i) {
    out[i] = {RoundToInt(std::clamp(points[i].x, -2.0e9, 2.0e9)),
              RoundToInt(std::clamp(points[i].y, -2.0e9, 2.0e9))};
  }
}

// One part of a line moved sideways by offset (when not 0) into scratch; the points to draw and
// their count, or null when the part cannot be drawn.
const jPointD* OffsetPart(const jPointD* points, int32_t& n, double offset,
                          jPointScratch& scratch) {
  if (offset == 0.0) return points;
  if (!scratch.Ok()) return nullptr;
  n = OffsetPolyline(n, points, offset, scratch.Points());
  return n > 0 ? scratch.Points() : nullptr;
}

// Hands each part of the line, moved sideways by offset, to draw(points, n); a part that cannot
// be moved is left out.
template <class Draw>
void ForEachOffsetPart(const jCellPainter& painter, const jLineGeometry& geometry, double offset,
                       Draw&& draw) {
  int64_t start = 0;
  const int32_t parts = geometry.PartCount();
  for (int32_t part = 0; part < parts; ++part) {
    int32_t n = geometry.PointsOfPart(part);
    const jPointD* points = geometry.points + start;
    start += n;
    jPointScratch moved(painter.ScratchA(), painter.ScratchAPoints(),
                        offset != 0.0 ? 2 * int64_t{n} : 0);
    points = OffsetPart(points, n, offset, moved);
    if (points != nullptr) draw(points, n);
  }
}

}  // namespace line_drawing

void DrawStyledRun(const jCellPainter& painter, GraphicsCanvas* canvas, const jPointD* points,
                   int32_t n, double width, bool ribbon) {
  if (canvas == nullptr || points == nullptr || n < 2) return;
  const jDrawContext* context = painter.DrawContext();
  if (!painter.Tilted() || context == nullptr) {
    const jBox& rect = painter.PaintRect();
    const jBox view = context != nullptr ? context->GetViewRect() : rect;
    if (rect.left <= view.left && rect.top <= view.top && rect.right >= view.right &&
        rect.bottom >= view.bottom) {
      // One shape for the whole run: scan-converted once, its joins round and drawn once.
      CanvasDrawPolylineRoundF(canvas, points, n, -1.0, kCurrentColor);
      return;
    }
    // A part of the view (the strip a drag uncovered) is all that is kept of the drawing: the
    // run is cut to it, widened by half the pen and a pixel of anti-aliasing beyond, before it is
    // filled. The ends the cut makes lie outside the part, caps and all.
    const int32_t reach = (canvas->penWidth + 7) / 8 + 2;
    jPointScratch pieces(painter.ScratchB(), painter.ScratchBPoints(), ClipScratchPoints(n));
    ClipPolylineToRect(
        n, points, pieces.Ok() ? pieces.Points() : nullptr, line_drawing::Widen(rect.left, -reach),
        line_drawing::Widen(rect.top, -reach), line_drawing::Widen(rect.right, reach),
        line_drawing::Widen(rect.bottom, reach),
        [](int32_t count, jPointD* run, jDrawContext*, void* target) {
          CanvasDrawPolylineRoundF(static_cast<GraphicsCanvas*>(target), run, count, -1.0,
                                   kCurrentColor);
        },
        const_cast<jDrawContext*>(context), canvas);
    return;
  }
  if (ribbon) {
    DrawRibbonPolyline(*context, canvas, n, points, width / 2.0);
    return;
  }
  bool havePrevious = false;
  jPointD previous;
  for (int32_t i = 0; i < n; ++i) {
    jPointD p;
    if (context->MapToScreen3D(points[i].x, points[i].y, p.x, p.y) == 0) continue;
    if (p.x < -kProjectedStrokeLimit || p.x > kProjectedStrokeLimit ||
        p.y > kProjectedStrokeLimit) {
      continue;
    }
    if (havePrevious) {
      CanvasDrawLineRoundF(canvas, previous.x, previous.y, p.x, p.y, -1.0, kCurrentColor);
    }
    previous = p;
    havePrevious = true;
  }
}

namespace {

// Dash pieces gathered for one fill: those wholly off the box are dropped, as are empty and
// non-finite ones (nothing to draw).
class DashBatch {
 public:
  DashBatch(GraphicsCanvas* canvas, double left, double top, double right, double bottom)
      : m_canvas(canvas), m_left(left), m_top(top), m_right(right), m_bottom(bottom) {}

  void Add(const jPointD& a, const jPointD& b) {
    if (std::max(a.x, b.x) < m_left || std::min(a.x, b.x) > m_right || std::max(a.y, b.y) < m_top ||
        std::min(a.y, b.y) > m_bottom) {
      return;
    }
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
        (a.x == b.x && a.y == b.y)) {
      return;
    }
    m_ends[2 * m_count] = a;
    m_ends[2 * m_count + 1] = b;
    if (++m_count == kPieces) Flush();
  }

  void Flush() {
    if (m_count > 0) CanvasDrawSegmentsF(m_canvas, m_ends, m_count, -1.0, kCurrentColor);
    m_count = 0;
  }

 private:
  static constexpr int kPieces = 128;
  GraphicsCanvas* m_canvas;
  double m_left, m_top, m_right, m_bottom;
  int m_count = 0;
  jPointD m_ends[2 * kPieces];
};

}  // namespace

void DrawDashedRun(const jCellPainter& painter, DeviceContext dc, const jPointD* points,
                   int32_t n, std::span<const double> dashes, double width, bool ribbon) {
  jDrawContext* context = painter.DrawContext();
  if (context == nullptr || points == nullptr || n < 2 || dashes.empty()) return;
  const int m = static_cast<int>(dashes.size());
  if (!painter.Tilted()) {
    GraphicsCanvas* canvas = painter.CanvasOf(dc);
    if (canvas == nullptr) {
      DrawDashedLine(context, dc, n, points, m, dashes.data());
      return;
    }
    // The pattern is walked from the line's start; the dashes that reach the part of the view
    // being drawn (widened by half the pen and a pixel) are gathered and filled a batch at a
    // time, as one shape.
    const jBox& rect = painter.PaintRect();
    const double reach = canvas->penWidth / 8.0 + 2.0;
    DashBatch batch{canvas, static_cast<double>(rect.left) - reach,
                    static_cast<double>(rect.top) - reach, static_cast<double>(rect.right) + reach,
                    static_cast<double>(rect.bottom) + reach};
    WalkDashPattern(context, n, points, m, dashes.data(), true, &batch,
                    [](const jPointD* piece, void* userData) {
                      static_cast<DashBatch*>(userData)->Add(piece[0], piece[1]);
                    });
    batch.Flush();
    return;
  }
  if (ribbon) {
    DrawDashedRibbon(context, dc, n, points, m, dashes.data(), width / 2.0);
    return;
  }
  jPointScratch projected(painter.ScratchB(), painter.ScratchBPoints(), n);
  if (!projected.Ok()) return;
  painter.ProjectRun(n, points, projected.Points());
  DrawDashedLine(context, dc, n, projected.Points(), m, dashes.data());
}

void GlyphRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData) {
  if (context == nullptr || userData == nullptr || n <= 0) return;
  const auto& run = *static_cast<const jGlyphRun*>(userData);
  jPoint stack[line_drawing::kGlyphPieceStackPoints];
  jPoint* rounded = stack;
  if (n > line_drawing::kGlyphPieceStackPoints) {
    rounded = static_cast<jPoint*>(
        jAlloc(static_cast<uint32_t>(n) * sizeof(jPoint), line_drawing::kAllocName, __LINE__));
    if (rounded == nullptr) return;
  }
  line_drawing::RoundRun(n, points, rounded);
  DrawGlyphsAlongLine(*context, run, n, rounded);
  if (rounded != stack) jFree(rounded, line_drawing::kAllocName, __LINE__);
}

void DrawGlyphRun(const jCellPainter& painter, const jPointD* points, int32_t n,
                  const jGlyphRun& run) {
  jDrawContext* context = painter.DrawContext();
  if (context == nullptr || points == nullptr || n <= 0) return;
  if (!painter.Tilted()) {
    // The rounded points take half the room of the double points.
    jPointScratch scratch(painter.ScratchB(), painter.ScratchBPoints(), (int64_t{n} + 1) / 2);
    if (!scratch.Ok()) return;
    auto* rounded = reinterpret_cast<jPoint*>(scratch.Points());
    line_drawing::RoundRun(n, points, rounded);
    DrawGlyphsAlongLine(*context, run, n, rounded);
    return;
  }
  // The projected run, then the clipper's scratch behind it.
  jPointScratch scratch(painter.ScratchB(), painter.ScratchBPoints(),
                        int64_t{n} + ClipScratchPoints(n));
  if (!scratch.Ok()) return;
  jPointD* projected = scratch.Points();
  painter.ProjectRun(n, points, projected);
  const jBox& rect = painter.PaintRect();
  ClipPolylineToRect(n, projected, projected + n, rect.left, rect.top, rect.right, rect.bottom,
                     GlyphRunCallback, context, const_cast<jGlyphRun*>(&run));
}

void DrawLine(jCellPainter& painter, DeviceContext dc, const jLineGeometry& geometry,
              const jAttrList& list) {
  jDrawContext* context = painter.DrawContext();
  GraphicsCanvas* canvas = painter.CanvasOf(dc);
  const jDrawStyle* styles = painter.StyleSlots();
  if (canvas == nullptr || styles == nullptr || painter.Chart() == nullptr ||
      geometry.points == nullptr) {
    return;
  }
  line_drawing::LineAttributes line;
  if (!line_drawing::ReadLineAttributes(painter, list, line)) return;
  if (line.count > 0 && line.styles != nullptr) styles = line.styles;
  line.count = painter.StylesOrObjectDefault(line.count);
  const bool tilted = painter.Tilted();
  const double unit = painter.UnitScale();

  for (int s = 0; s < line.count; ++s) {
    const jDrawStyle& style = styles[s];
    double dashes[kStyleListValues];
    const int dashCount = style.DashCount();
    for (int i = 0; i < dashCount; ++i) dashes[i] = style.Dashes()[i] * unit;
    double offset = style.offset * unit + line.extraOffset;
    if (tilted) offset *= 0.5;

    if (style.GlyphCount() == 0) {
      double width = style.useObjectValues != 0 && line.objectWidth >= 0.0 ? line.objectWidth
                                                                            : style.width * unit;
      const bool ribbon = width >= kRibbonMinWidth;
      if (tilted) width *= 0.5;
      CanvasSetPenWidthF(canvas, tilted && ribbon ? 1.0 : width);
      CanvasSetColor(canvas,
                     painter.StyleColour(style, line.haveColour, line.colour, jColourUse::Line));
      line_drawing::ForEachOffsetPart(
          painter, geometry, offset, [&](const jPointD* points, int32_t n) {
            if (dashCount == 0) {
              DrawStyledRun(painter, canvas, points, n, width, ribbon);
            } else {
              DrawDashedRun(painter, dc, points, n, std::span<const double>(dashes, dashCount),
                            width, ribbon);
            }
          });
      continue;
    }

    context->SetDCTextColor(
        dc, painter.StyleColour(style, line.haveColour, line.colour, jColourUse::Text));
    const int32_t glyphCount =
        std::min<int32_t>(style.GlyphCount(), dashCount > 0 ? kLineGlyphCodes - 1 : kLineGlyphCodes);
    char16_t text[kLineGlyphCodes];
    double advances[kLineGlyphCodes];
    for (int32_t i = 0; i < glyphCount; ++i) {
      text[i] = static_cast<char16_t>(style.Glyphs()[i]);
      advances[i] = i < dashCount ? dashes[i] : 0.0;
    }
    jGlyphRun run;
    run.dc = dc;
    run.face = style.face;
    run.count = glyphCount;
    run.text = text;
    run.advances = advances;
    run.size = style.size * painter.PointScale();
    // A glyph line repeats its glyphs to the end of the line.
    run.repeat = 1;
    // A glyph a street name covers is taken out once the names are placed (a tilted view's
    // names are placed apart from the flat boxes).
    run.erasable = !tilted;
    line_drawing::ForEachOffsetPart(
        painter, geometry, offset,
        [&](const jPointD* points, int32_t n) { DrawGlyphRun(painter, points, n, run); });
  }
}
