/*
 * Draws the planned route's screen polyline, then arrows along it. DrawRoutePolyline clips the
 * points to the view widened by a margin. ChosenRunCallback draws each clipped run as a 3D ribbon
 * when the camera is on, and as two round-capped strokes otherwise. Both forms paint the band
 * colour first, then the narrower core colour on top. The arrows then walk the whole unclipped
 * polyline as a dash pattern whose spacing follows the map scale. DrawRouteArrow fills one
 * triangle per dash, or two for the shrunk style.
 */
#include "engine/draw/route/jRoutePolyline.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/polylines/jDash.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/polylines/jPolylineClip.h"
#include "engine/draw/tilt/jTiltRibbon.h"

namespace {

// Inset of the second triangle of a shrunk arrow, in ribbon mode and flat.
constexpr double kArrowInsetRibbon = 0.15;
constexpr double kArrowInsetFlat = 1.0;
// An arrow that has less than this share of its length left before a part's end starts in the
// next part instead.
constexpr double kArrowRoomShare = 2.0 / 3.0;
// Halvings of the arrow spacing at most (far beyond any real scale).
constexpr int kMaxSpacingDoublings = 60;

// Selects the library ribbon widths and arrow sizes whenever Scene3DLibrary has a projection set.
bool LibraryProjection() { return Scene3DLibrary::Instance().IsProjectionSet(); }

// The core's half-width and the band's, in plane units.
void RibbonHalfWidths(const jDrawContext& context, double& core, double& band) {
  const double s = PointScaleMm(context);
  if (LibraryProjection()) {
    core = kRouteRibbonLibraryPoints * s;
    band = core + kRouteRibbonLibraryBandExtra;
  } else {
    band = kRouteRibbonPoints * s;
    // The core is the band less a fixed inset, but never under half the band. Example: band 10 and
    // extra 3 give core 7; band 4 gives max(1, 2) = 2.
    core = std::max(band - kRouteRibbonBandExtraPx, band * 0.5);
  }
}

void RibbonRun(jDrawContext& context, DeviceContext dc, int32_t n, const jPointD* points,
               bool dim) {
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr || points == nullptr || n < 2) return;
  double core = 0.0;
  double band = 0.0;
  RibbonHalfWidths(context, core, band);
  // The band goes down first so that the core drawn over it leaves the band showing only at the
  // edges.
  CanvasSetColor(canvas, RouteBandColor(context));
  DrawRibbonPolyline(context, canvas, n, points, band);
  CanvasSetColor(canvas, RouteCoreColor(context, dim));
  DrawRibbonPolyline(context, canvas, n, points, core);
}

// Each segment is drawn as its own round-capped line in the canvas's current colour and pen width.
void StrokeRun(GraphicsCanvas* canvas, int32_t n, const jPointD* points) {
  for (int32_t i = 1; i < n; ++i) {
    CanvasDrawLineRoundF(canvas, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, -1.0,
                         kCurrentColor);
  }
}

void FlatRun(jDrawContext& context, DeviceContext dc, int32_t n, const jPointD* points, bool dim) {
  if (n < 2 || points == nullptr) return;
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr) return;
  const double band = kRouteFlatBandPoints * PointScaleMm(context);
  CanvasSetColor(canvas, RouteBandColor(context));
  CanvasSetPenWidthF(canvas, band);
  StrokeRun(canvas, n, points);
  CanvasSetColor(canvas, RouteCoreColor(context, dim));
  // The second stroke narrows by kRouteFlatCoreInsetPx, so the band shows as an edge of half that
  // width on each side.
  CanvasSetPenWidthF(canvas, band - kRouteFlatCoreInsetPx);
  StrokeRun(canvas, n, points);
}

// What the clipper hands every run of DrawRoutePolyline.
struct RunChoice {
  // The device context each run draws into.
  DeviceContext dc;
  // True when the camera is on: runs are drawn as ribbons and arrows go through MapToScreen3D.
  bool tilted;
  // Picks the dimmer core colour.
  bool dim;
};

// userData must point to a RunChoice; only DrawRoutePolyline passes one, held on its stack for the
// clip call.
void ChosenRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData) {
  if (context == nullptr || userData == nullptr) return;
  const RunChoice& choice = *static_cast<const RunChoice*>(userData);
  if (choice.tilted) {
    RibbonRun(*context, choice.dc, n, points, choice.dim);
  } else {
    FlatRun(*context, choice.dc, n, points, choice.dim);
  }
}

// Which side of the rectangle a point lies beyond: bit 0 left, 1 above, 2 right, 3 below.
int Outcode(const jPointD& p, const jBox& box) {
  // When two points share a bit, both lie beyond the same side, so the segment between them cannot
  // cross the box. Example: a.x and b.x both left of box.left set bit value 1 in each, and the AND
  // is non-zero.
  return (p.x < box.left ? 1 : 0) | (p.y < box.top ? 2 : 0) | (p.x > box.right ? 4 : 0) |
         (p.y > box.bottom ? 8 : 0);
}

// One nautical mile on screen, measured from the view's origin northward; 0 when the view
// cannot say.
double PixelsPerMile(const jDrawContext& context) {
  double latitude = 0.0;
  double longitude = 0.0;
  if (!context.ScreenToGeo(0.0, 0.0, latitude, longitude)) return 0.0;
  jPointD north;
  if (!context.ProjectForward(latitude + kArcMinuteRad, longitude, north)) return 0.0;
  // The length is taken from (0, 0), the origin's own position, to the point one arc minute (a
  // nautical mile) north of it.
  const double m = std::sqrt(north.x * north.x + north.y * north.y);
  return std::isfinite(m) ? m : 0.0;
}

// Does nothing in plain drawing, without a canvas, or when the scale is unknown. The style is the
// number of spacing doublings, and any doubling shrinks the arrows unless the view follows the
// position.
void DrawArrows(jDrawContext& context, DeviceContext dc, int32_t n, const jPointD* points,
                bool tilted, const jBox& widened) {
  if (context.plainDrawing.load() != 0) return;
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr) return;
  const jBox rect = context.GetViewRect();
  const double m = PixelsPerMile(context);
  if (!(m > 0.0)) return;
  const double s = PointScaleMm(context);
  const jRouteArrowSizes& sizes =
      !tilted ? kFlatArrowPoints
              : (LibraryProjection() ? kTiltedLibraryArrowPoints : kTiltedArrowPoints);
  double length = sizes.length * s;
  double halfWidth = sizes.halfWidth * s;
  double spacing = 0.0;
  int style = 0;
  if (!RouteArrowSpacing(m, sizes.leastSpacing * s, spacing, style)) return;
  // Following the position keeps the full arrows whatever the spacing.
  if (context.follow.load() != 0) style = 0;
  if (style != 0) {
    length *= kRouteArrowShrink;
    halfWidth *= kRouteArrowShrink;
  }

  CanvasSetPenWidth(canvas, 1);
  CanvasSetColor(canvas, RouteBandColor(context));
  // One arrow length drawn, the rest of the spacing left empty.
  const double pattern[2] = {length, spacing - length};
  const double width = static_cast<double>(rect.right) - rect.left;
  const double height = static_cast<double>(rect.bottom) - rect.top;
  const double diagonal = std::sqrt(width * width + height * height);
  // Distance still to go before the next arrow starts; it carries across parts and segments, so
  // the spacing stays even over joints.
  double dist = 0.0;
  for (int32_t i = 1; i < n; ++i) {
    const jPointD& a = points[i - 1];
    const jPointD& b = points[i];
    if ((Outcode(a, widened) & Outcode(b, widened)) != 0) continue;
    const double segment = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    if (!(segment > 0.0) || !std::isfinite(segment)) continue;
    // Segments longer than the view diagonal are split so each dash walk stays short. Example:
    // diagonal 1000 and segment 3600 give RoundToInt(3.6) + 1 = 5 parts of 720.
    const int parts = diagonal > 0.0 && segment > diagonal ? RoundToInt(segment / diagonal) + 1 : 1;
    const jPointD e{(b.x - a.x) / parts, (b.y - a.y) / parts};
    const double partLength = segment / parts;
    for (int p = 0; p < parts; ++p) {
      const jPointD start{a.x + e.x * p, a.y + e.y * p};
      // A part shorter than the distance still owed holds no arrow start and only uses up that
      // distance.
      if (partLength < dist) {
        dist -= partLength;
        continue;
      }
      // r is what remains after the last whole spacing. Example: spacing 100, length 20,
      // partLength 250 and dist 0 give r = 50. Since 50 ≥ 13.3, the piece is stretched to 270 so
      // the arrow at 200 completes, and dist becomes 50. With partLength 210, r = 10 and dist =
      // -10, so the next part's piece begins 10 before its start, at the same arrow.
      const double r = std::fmod(partLength - dist, spacing);
      const double from = dist / partLength;
      const jPointD pieceStart{start.x + e.x * from, start.y + e.y * from};
      jPointD pieceEnd;
      if (r < kArrowRoomShare * length) {
        pieceEnd = {start.x + e.x, start.y + e.y};
        dist = -r;
      } else {
        const double over = (partLength + length) / partLength;
        pieceEnd = {start.x + e.x * over, start.y + e.y * over};
        dist = spacing - r;
      }
      // dist is already updated before a piece off the box is skipped, so skipping it keeps the
      // spacing phase.
      if ((Outcode(start, widened) & Outcode(pieceEnd, widened)) != 0) continue;
      DashContext dash;
      InitDashContext(&dash, dc, halfWidth, style, jPoint{rect.left, rect.top},
                      jPoint{rect.right, rect.bottom}, tilted, &context);
      const jPointD piece[2] = {pieceStart, pieceEnd};
      // Each dash of length `length` reaches DrawRouteArrow with the DashContext as its userData.
      WalkDashPattern(&context, 2, piece, 2, pattern, false, &dash, DrawRouteArrow);
    }
  }
}

}  // namespace

// Night mode uses half the blue.
uint32_t RouteBandColor(const jDrawContext& context) {
  return context.IsNight() ? context.MakeColor(0, 0, 128) : context.MakeColor(0, 0, 255);
}

// Night mode halves the yellow, and dim lowers it further in both modes.
uint32_t RouteCoreColor(const jDrawContext& context, bool dim) {
  if (context.IsNight()) {
    return dim ? context.MakeColor(96, 96, 0) : context.MakeColor(128, 128, 0);
  }
  return dim ? context.MakeColor(192, 192, 0) : context.MakeColor(255, 255, 0);
}

void DrawRouteRunRibbon(jDrawContext& context, DeviceContext dc, int32_t n,
                        const jPointD* points) {
  RibbonRun(context, dc, n, points, false);
}

void DrawRouteRunRibbonDim(jDrawContext& context, DeviceContext dc, int32_t n,
                           const jPointD* points) {
  RibbonRun(context, dc, n, points, true);
}

void DrawRouteRunFlat(jDrawContext& context, DeviceContext dc, int32_t n, const jPointD* points) {
  FlatRun(context, dc, n, points, false);
}

void DrawRouteRunFlatDim(jDrawContext& context, DeviceContext dc, int32_t n,
                         const jPointD* points) {
  FlatRun(context, dc, n, points, true);
}

// Here userData is the DeviceContext itself, not a RunChoice, and runs are always drawn undimmed.
void DrawRouteRunRibbonCallback(int32_t n, jPointD* points, jDrawContext* context,
                                void* userData) {
  if (context == nullptr) return;
  RibbonRun(*context, static_cast<DeviceContext>(userData), n, points, false);
}

void DrawRouteRunFlatCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData) {
  if (context == nullptr) return;
  FlatRun(*context, static_cast<DeviceContext>(userData), n, points, false);
}

// The spacing starts at the base distance in pixels and doubles until it reaches leastSpacing,
// with at most 60 doublings. Example: a base of 8 pixels against a least spacing of 30 goes 16, 32
// and gives doublings 2. False with spacing 0 for a non-positive or non-finite scale.
bool RouteArrowSpacing(double pixelsPerMile, double leastSpacing, double& spacing,
                       int& doublings) {
  doublings = 0;
  spacing = 0.0;
  if (!(pixelsPerMile > 0.0) || !std::isfinite(pixelsPerMile)) return false;
  double divisor = kNauticalMileM / kRouteArrowBaseSpacingM;
  spacing = pixelsPerMile / divisor;
  while (spacing < leastSpacing && doublings < kMaxSpacingDoublings) {
    divisor *= 0.5;
    ++doublings;
    spacing = pixelsPerMile / divisor;
  }
  return true;
}

void DrawRoutePolyline(jDrawContext& context, DeviceContext dc, int32_t n, const jPointD* points,
                       bool dim) {
  if (n <= 0 || points == nullptr) return;
  const bool tilted = context.CameraOn();
  const jBox view = context.jContext::GetViewRect();
  const int32_t margin = RoundToInt(kRouteClipMarginPoints * PointScaleMm(context));
  // The margin is applied in 64 bits and saturated, so view edges near the int32 limits cannot
  // wrap.
  const jBox widened{SaturateToInt32(int64_t{view.left} - margin),
                     SaturateToInt32(int64_t{view.top} - margin),
                     SaturateToInt32(int64_t{view.right} + margin),
                     SaturateToInt32(int64_t{view.bottom} + margin)};
  RunChoice choice{dc, tilted, dim};
  ClipPolylineToRect(n, points, nullptr, widened.left, widened.top, widened.right, widened.bottom,
                     ChosenRunCallback, &context, &choice);
  // Arrows are drawn after every run, so they lie on top, and they walk the full point list rather
  // than the clipped runs.
  DrawArrows(context, dc, n, points, tilted, widened);
}

// Fills a triangle with its apex at piece[0] and a base 2 × halfWidth wide across piece[1].
void DrawRouteArrow(const jPointD* piece, void* userData) {
  const DashContext* dash = static_cast<const DashContext*>(userData);
  if (piece == nullptr || dash == nullptr || dash->context == nullptr) return;
  const jPointD s = piece[0];
  const jPointD end = piece[1];
  const double dx = end.x - s.x;
  const double dy = end.y - s.y;
  const double len = FastSqrt(dx * dx + dy * dy);
  if (!(len > 0.0)) return;
  const jPointD e{dx / len, dy / len};
  const jPointD nrm{e.y, -e.x};
  const double w = dash->halfWidth;
  jPointD figure[8];
  int count = 0;
  figure[count++] = s;
  figure[count++] = {end.x + w * nrm.x, end.y + w * nrm.y};
  figure[count++] = {end.x - w * nrm.x, end.y - w * nrm.y};
  figure[count++] = s;
  // The second triangle is the first inset by t on every side. The apex moves t·h/w along the
  // axis, the base moves back t, and the half-base becomes g = w − t(h + w)/len. Example: w 3, len
  // 4, h 5 and t 1 give an apex shift of 5/3 and g = 1.
  if (dash->arrowStyle != 0 && w > 0.0) {
    const double t = dash->ribbon ? kArrowInsetRibbon : kArrowInsetFlat;
    const double h = std::sqrt(w * w + len * len);
    const double g = w - t * (h + w) / len;
    figure[count++] = {s.x + e.x * t * h / w, s.y + e.y * t * h / w};
    figure[count++] = {end.x + g * nrm.x - t * e.x, end.y + g * nrm.y - t * e.y};
    figure[count++] = {end.x - g * nrm.x - t * e.x, end.y - g * nrm.y - t * e.y};
    figure[count++] = figure[4];
  }
  jDrawContext& context = *dash->context;
  GraphicsCanvas* canvas = context.GetCanvas(dash->dc);
  if (canvas == nullptr) return;
  if (dash->ribbon) {
    for (int i = 0; i < count; ++i) {
      double x = 0.0;
      double y = 0.0;
      // A corner behind the eye or off the clip box drops the arrow: a cut arrow reads wrong.
      if (context.MapToScreen3D(figure[i].x, figure[i].y, x, y) == 0 || x < dash->clipLeft ||
          x > dash->clipRight || y < dash->clipTop || y > dash->clipBottom) {
        return;
      }
      figure[i] = {x, y};
    }
  }
  CanvasBeginPath(canvas);
  for (int i = 0; i < count; ++i) {
    // Each group of four points is one closed figure: the three corners, then the first one again.
    CanvasPathPointF(canvas, figure[i].x, figure[i].y, i % 4 == 0 ? kPathKindMove : kPathKindLine);
    if (i % 4 == 3) CanvasCloseFigure(canvas);
  }
  FillPath(canvas, kCurrentColor, 0);
}

void jCellPainter::DrawPlannedRouteLine(DeviceContext dc, int32_t n, jPointD* points) {
  // The planned route line from the cell painter is always drawn with the dim core colour.
  if (m_context != nullptr) DrawRoutePolyline(*m_context, dc, n, points, true);
}
