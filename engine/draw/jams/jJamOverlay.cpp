/*
 * Draws the traffic-jam overlay of a routing chart, either as offset coloured lines or as roadside
 * symbols. DrawJamOverlay builds one list from the router's closed roads (CollectClosedRoads) and
 * the context's applied jam list (BuildJamDrawList). It walks that list, projects each road's
 * points through the chart's transform, and picks the line form or the symbol form from the mode,
 * the scale and the camera tilt. In the symbol form each clipped run reaches DrawJamSymbolRun, and
 * DrawJamSymbolClipped in the tilted view, which call DrawJamSymbol with a per-road jJamRunRecord.
 * FadeJamColour darkens every colour at night.
 */
#include "engine/draw/jams/jJamOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jChartSetBase.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jams/jJamColor.h"
#include "engine/draw/jNightPalette.h"
#include "engine/draw/polylines/jOffsetPolyline.h"
#include "engine/draw/polylines/jPolylineClip.h"
#include "engine/draw/polylines/jRunDrawing.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jJamSpeeds.h"

namespace jam_overlay {

constexpr char kAllocName[] = "jJamOverlay.cpp";
// Margins, pixels: the painter's rectangle grows by 10 points, the symbols' by 50 pixels, the
// symbol form's runs by 10.
constexpr double kWidenPoints = 10.0;
// A run's midpoint is tested against the view grown by kSymbolRunMargin here and again by
// kSymbolMargin in DrawJamSymbolRun, so in the flat view it may lie up to 60 pixels beyond the
// view.
constexpr int32_t kSymbolMargin = 50;
constexpr int32_t kSymbolRunMargin = 10;
// Beyond this multiple of the reference scale the overlay draws thin lines.
constexpr double kZoomedOutFactor = 5.0;
// The perspective view treats the scale as this much smaller.
constexpr double kTiltedScaleFactor = 0.75;
// Above this scale in the perspective view the side offset shrinks.
constexpr double kTiltedOffsetScale = 20000.0;
// When sc is above kTiltedOffsetScale, the side offset is divided by sc times this value: at sc
// 50000 the divisor is 2, so the offset halves.
constexpr double kTiltedOffsetShrink = 0.00004;
// Sizes of the symbol glyphs and texts, points before the symbol size factor.
constexpr double kArrowGlyphPoints = 115.0;
constexpr double kSpeedDiscPoints = 105.0;
constexpr double kClosedDiscPoints = 85.0;
constexpr double kClosedBarPoints = 110.0;
constexpr double kSpeedTextPoints = 9.0;
// The speed text sits this many offsets ahead of the arrow.
constexpr double kSpeedTextLead = 5.0;
constexpr uint32_t kAlignBaselineLeft = 24;
constexpr uint32_t kAlignBaselineCentre = 30;
constexpr char16_t kSymbolFace[] = u"S52-C";
constexpr char16_t kClosedFace[] = u"S52-4";

// A direction counts as closed only when its edge's speed is exactly 0.
bool ClosedEdge(const jRouterEdge& edge) { return edge.Speed() == 0; }

// The text of a number, UTF-16.
int32_t NumberText(int32_t value, char16_t* out, int32_t room) {
  // Copies the decimal digits one by one into out, stopping one short of room so the terminating 0
  // always fits, and returns the characters written. room must be at least 1, since out[n] is
  // written even when no digit is copied. With room 16 any int32 fits, as its text has at most 11
  // characters.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  int32_t n = 0;
  for (; n < room - 1 && digits[n] != 0; ++n) out[n] = static_cast<char16_t>(digits[n]);
  out[n] = 0;
  return n;
}

}  // namespace jam_overlay

// Walks the roads from roadCount - 1 down to 1, so road 0 is never listed. It reads the forward
// edge at index road and the backward edge at roadCount + road. The count grows for every closed
// road even when out is null or full, so the result is the total needed, not the number written;
// JamDrawListSize relies on this.
int32_t CollectClosedRoads(const jRouter& router, uint32_t* out, int32_t capacity) {
  if (!router.HasGraph() || router.roadInfo == nullptr) return 0;
  const uint32_t n = router.roadCount;
  int32_t count = 0;
  for (uint32_t road = n - 1; road >= 1; --road) {
    const bool forward = jam_overlay::ClosedEdge(router.edges[road]);
    const bool backward = jam_overlay::ClosedEdge(router.edges[n + road]);
    uint32_t flags = 0;
    bool closed = false;
    switch (router.RoadState(road)) {
      case kRoadForwardOnly:
        closed = forward;
        flags = kJamEntryForwardOnly;
        break;
      case kRoadBackwardOnly:
        closed = backward;
        flags = kJamEntryReverseOnly;
        break;
      case kRoadBothWays:
        closed = forward || backward;
        // Closed both ways gives no direction flag; closed one way gives that direction's flag.
        // For example, forward closed and backward open gives kJamEntryForwardOnly.
        flags = forward && backward ? 0u : (forward ? kJamEntryForwardOnly : kJamEntryReverseOnly);
        break;
      // A road in any other state is never listed.
      default:
        break;
    }
    if (closed) {
      // The entry's speed is 0, which the overlay reads as closed.
      if (out != nullptr && count < capacity) out[count] = MakeJamEntry(road, 0, flags);
      ++count;
    }
  }
  return count;
}

int64_t JamDrawListSize(const jRouter& router, const jJamSpeedList& applied) {
  // A null entry array or a negative count adds nothing. The sum is int64 so that DrawJamOverlay
  // can reject a size whose byte count would overflow.
  const int64_t applying = applied.Entries() != nullptr ? std::max(applied.Count(), 0) : 0;
  return CollectClosedRoads(router, nullptr, 0) + applying;
}

int32_t BuildJamDrawList(const jRouter& router, const jJamSpeedList& applied, uint32_t* out,
                         int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  // CollectClosedRoads returns the full total, which can exceed capacity, so it is clamped to what
  // was written. The applied entries then fill only the room left.
  int32_t count = std::min(CollectClosedRoads(router, out, capacity), capacity);
  const uint32_t* entries = applied.Entries();
  for (int32_t i = 0; entries != nullptr && i < applied.Count() && count < capacity; ++i) {
    out[count++] = entries[i];
  }
  return count;
}

uint32_t FadeJamColour(uint32_t colour, double fade) {
  // Fade 0 leaves the colour untouched. Otherwise lightness is divided by it, so kJamNightFade of
  // 2 halves it.
  if (fade == 0.0) return colour;
  jHls hls = RgbToHls(colour);
  hls.lightness /= fade;
  return HlsToRgb(hls);
}

uint32_t JamSymbolColour(int32_t speed, const jDrawContext& context) {
  // Above 50, green stays 255 and red falls toward 0; up to 50, red stays 255 and green rises. For
  // speed 80, red is (100 - 80) * 5.1 = 102; for speed 20, green is 20 * 5.1 = 102. Speeds clamp
  // to the range 0 to 100.
  if (speed > 50) {
    const int32_t v = std::min(speed, 100);
    return context.MakeColor(RoundToInt((100 - v) * 5.1), 255, 0);
  }
  return context.MakeColor(255, RoundToInt(std::max(speed, 0) * 5.1), 0);
}

void jCellPainter::DrawJamSymbol(jDrawContext& context, DeviceContext dc, int32_t n,
                                 const jPointD* points, int32_t speed, int32_t direction,
                                 double fade, const jBox& rect) {
  // The symbol goes at the run's midpoint from PolylineMidpoint, which also yields the direction
  // dx, dy for the arrow. A midpoint outside rect draws nothing, so each call draws at most one
  // symbol. w scales every glyph and text size.
  if (n <= 0 || points == nullptr) return;
  const double w = PointScaleMm(context) * kJamSymbolSizeFactor;
  jPointD half;
  double dx = 0.0;
  double dy = 0.0;
  PolylineMidpoint(n, points, half, dx, dy, nullptr);
  if (half.x < rect.left || half.y < rect.top || half.x > rect.right || half.y > rect.bottom) {
    return;
  }
  const int32_t mx = RoundToInt(half.x);
  const int32_t my = RoundToInt(half.y);
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr) return;
  CanvasSetTextAlign(canvas, jam_overlay::kAlignBaselineLeft);

  // A speed or a direction gives a coloured glyph plus the speed number, and with a direction but
  // speed 0 the number 0 is still drawn. Only speed 0 with no direction falls through to the
  // closed symbol.
  if (speed != 0 || direction != 0) {
    const uint32_t colour = FadeJamColour(JamSymbolColour(speed, context), fade);
    double ax = mx;
    double ay = my;
    if (direction != 0) {
      CanvasSelectFont(canvas, jam_overlay::kSymbolFace, 0, 0, 0, 0,
                       jam_overlay::kArrowGlyphPoints * w, 0.0, colour);
      // A negative direction points the arrow along dx, dy and a positive one against it. The unit
      // vector becomes a cosine and sine scaled by 256 for CanvasSetTextDirection.
      const double ux = direction < 0 ? dx : -dx;
      const double uy = direction < 0 ? dy : -dy;
      const double len = std::sqrt(ux * ux + uy * uy);
      // A zero-length direction skips the arrow and leaves the number at the midpoint.
      if (len > 0.0) {
        const int32_t c = static_cast<int32_t>(256.0 * ux / len);
        const int32_t k = static_cast<int32_t>(256.0 * uy / len);
        const double t = kJamArrowOffset;
        CanvasSetTextDirection(canvas, c, k);
        TracedDrawText(canvas, RoundToInt(k * t * w / 256.0 + half.x),
                       RoundToInt(half.y - c * t * w / 256.0), u"w", 1);
        // The number's anchor lies (t + kSpeedTextLead) * w pixels from the midpoint along (k,
        // -c), at right angles to the arrow. Example: an arrow along +x gives c = 256 and k = 0,
        // so with t = 0 the anchor is at half.x, half.y - 5 * w.
        ax = RoundToInt(k * (t + jam_overlay::kSpeedTextLead) * w / 256.0 + half.x);
        ay = RoundToInt(half.y - c * (t + jam_overlay::kSpeedTextLead) * w / 256.0);
        // Resets the angle so the speed number is drawn unrotated.
        CanvasSetTextAngle(canvas, 0.0);
      }
    } else {
      CanvasSelectFont(canvas, jam_overlay::kSymbolFace, 0, 0, 0, 0,
                       jam_overlay::kSpeedDiscPoints * w, 0.0, colour);
      TracedDrawText(canvas, mx, my, u",", 1);
    }
    char16_t text[16];
    const int32_t length = jam_overlay::NumberText(speed, text, 16);
    CanvasSelectFont(canvas, GetUIFontFace(), 0, 0, 0, 0,
                     kJamSpeedTextFactor * w * jam_overlay::kSpeedTextPoints, 0.0,
                     context.MakeColor(0, 0, 0));
    CanvasSetTextAlign(canvas, jam_overlay::kAlignBaselineCentre);
    CanvasTextMetrics metrics{};
    CanvasGetFontMetrics(canvas, &metrics);
    // The baseline drops by half the font height less the descent, so the number sits about
    // centred vertically on the anchor.
    TracedDrawTextF(canvas, ax + 0.5, ay + metrics.height / 2.0 - metrics.descent, text, length);
    return;
  }

  // Closed both ways: a red disc with a white bar.
  const uint32_t red = FadeJamColour(context.MakeColor(255, 0, 0), fade);
  // Both colours go through the same fade as the other symbols. The first glyph is drawn haloed
  // with white and red, then the second glyph goes over it at the same point, larger and white.
  const uint32_t white = FadeJamColour(context.MakeColor(255, 255, 255), fade);
  CanvasSelectFont(canvas, jam_overlay::kClosedFace, 0, 0, 0, 0, jam_overlay::kClosedDiscPoints * w,
                   0.0, context.MakeColor(0, 0, 0));
  TracedDrawHaloText(canvas, mx, my, u",", 1, 0, 0, 0, white, red);
  CanvasSetFontSize(canvas, jam_overlay::kClosedBarPoints * w);
  CanvasSetTextColor(canvas, white);
  TracedDrawText(canvas, mx, my, u"+", 1);
}

void DrawJamSymbolRun(int32_t n, jPointD* points, jDrawContext* context, void* userData) {
  // An empty run, a null argument or a record without rect draws nothing. The tilted view skips
  // the flat margin test here and leaves it to DrawJamSymbolClipped after projection.
  const auto* record = static_cast<const jJamRunRecord*>(userData);
  if (n <= 0 || points == nullptr || context == nullptr || record == nullptr ||
      record->rect == nullptr) {
    return;
  }
  const jBox& r = *record->rect;
  if (record->tilted != 0) {
    ClipProjectedRun(n, points, context, r, DrawJamSymbolClipped, userData);
    return;
  }
  jCellPainter::DrawJamSymbol(
      *context, record->dc, n, points, record->speed, record->direction, record->fade,
      jBox{r.left - jam_overlay::kSymbolMargin, r.top - jam_overlay::kSymbolMargin,
           r.right + jam_overlay::kSymbolMargin, r.bottom + jam_overlay::kSymbolMargin});
}

void DrawJamSymbolClipped(int32_t n, jPointD* points, jDrawContext* context, void* userData) {
  const auto* record = static_cast<const jJamRunRecord*>(userData);
  if (n <= 0 || points == nullptr || context == nullptr || record == nullptr ||
      record->rect == nullptr) {
    return;
  }
  // Only the top edge differs from the flat case: it moves down by a sixth of the height, using
  // integer division. For top 0 and bottom 600, a symbol's midpoint must lie at y 100 or below.
  const jBox& r = *record->rect;
  // Nothing in the top sixth: the far distance under the horizon is too crowded for symbols.
  jCellPainter::DrawJamSymbol(
      *context, record->dc, n, points, record->speed, record->direction, record->fade,
      jBox{r.left - jam_overlay::kSymbolMargin, r.top + (r.bottom - r.top) / 6,
           r.right + jam_overlay::kSymbolMargin, r.bottom + jam_overlay::kSymbolMargin});
}

// Returns without drawing when mode is 0, when the chart, context, canvas, router graph or
// transform is missing, when ObjectAt(-1) is not positive, or when only the current chart is drawn
// and the router has a route. Modes 1 and 3 select the line form; other modes use the symbol form
// unless zoomed out in the flat view.
void jCellPainter::DrawJamOverlay(DeviceContext dc, const jBox& rect, int32_t mode) {
  jUpdatableChart* chart = Chart();
  if (chart == nullptr || m_context == nullptr || mode == 0) return;
  jDrawContext& context = *m_context;
  if (context.GetCanvas(dc) == nullptr) return;
  const jRouter* router = chart->Router();
  if (router == nullptr || !router->HasGraph() || ObjectAt(-1) <= 0) return;
  if (context.drawingMode == kDrawCurrentChartOnly && router->HasRoute()) return;
  const jAffineTransform* transform = chart->Transform();
  if (transform == nullptr) return;

  const uint32_t roads = router->roadCount;
  const int64_t size = JamDrawListSize(*router, context.appliedJamSpeeds);
  // The list's byte size must fit an int32 because jAlloc takes a uint32 and the counts are int32;
  // an empty list draws nothing. After the allocation the loop only continues, so every path
  // reaches the jFree at the end.
  if (size <= 0 || size > INT32_MAX / static_cast<int64_t>(sizeof(uint32_t))) return;
  auto* list = static_cast<uint32_t*>(
      jAlloc(static_cast<uint32_t>(size * sizeof(uint32_t)), jam_overlay::kAllocName, __LINE__));
  if (list == nullptr) return;
  const int32_t count =
      BuildJamDrawList(*router, context.appliedJamSpeeds, list, static_cast<int32_t>(size));

  const double s = PointScaleMm(context);
  // m is the 10-point margin in pixels. Lines and runs are clipped to widened rather than to rect
  // itself.
  const int32_t m = RoundToInt(jam_overlay::kWidenPoints * s);
  const jBox widened{rect.left - m, rect.top - m, rect.right + m, rect.bottom + m};
  const bool tilted = context.CameraOn();
  // The visible box in chart units. The tilted view's camera plane reaches past the rectangle,
  // so there every road is visited and the clipping does the culling.
  jBox visible{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  jPointD min;
  jPointD max;
  // When InverseBox fails, the box stays unbounded and no road is culled by its bounds.
  if (!tilted && transform->InverseBox(widened.left, widened.top, widened.right, widened.bottom,
                                       min, max)) {
    visible = {RoundToInt(min.x), RoundToInt(min.y), RoundToInt(max.x), RoundToInt(max.y)};
  }

  double sc = context.Scale();
  if (tilted) sc *= jam_overlay::kTiltedScaleFactor;
  const auto* mapSet = dynamic_cast<const jChartSet*>(chart->MapSet());
  double reference = mapSet != nullptr ? mapSet->scale : 0.0;
  // The reference scale is the map set's scale, or the projection's when that is not positive. If
  // neither is positive, reference stays 0 and any positive scale counts as zoomed out.
  if (!(reference > 0.0) && chart->Projection() != nullptr) {
    reference = chart->Projection()->Scale();
  }
  const bool leftTraffic =
      chart->MapSet() != nullptr && (chart->MapSet()->flags & jChartSetBase::kFlagLeftTraffic) != 0;
  // With reference 10000, sc 60000 is zoomed out and sc 40000 is not. The tilted view compares
  // 0.75 of its scale, so it reaches zoomed out later.
  const bool zoomedOut = jam_overlay::kZoomedOutFactor * reference < sc;
  const bool lineForm = mode == 1 || mode == 3 || (zoomedOut && !tilted);
  const double fade = context.IsNight() ? kJamNightFade : 0.0;
  GraphicsCanvas* canvas = context.GetCanvas(dc);

  // d is the side offset of the jam lines, 2 points in pixels. Left-hand traffic negates it, which
  // swaps the sides the forward and backward lines take; dirSign flips the symbol arrows to match.
  double d = 2.0 * s;
  if (tilted && sc > jam_overlay::kTiltedOffsetScale)
    d = d / (sc * jam_overlay::kTiltedOffsetShrink);
  if (leftTraffic) d = -d;
  // symbolRect is the view grown by 10 pixels and bounds the symbol midpoints, while the runs
  // themselves are clipped to widened.
  const jBox symbolRect = [&] {
    const jBox view = context.GetViewRect();
    return jBox{view.left - jam_overlay::kSymbolRunMargin, view.top - jam_overlay::kSymbolRunMargin,
                view.right + jam_overlay::kSymbolRunMargin,
                view.bottom + jam_overlay::kSymbolRunMargin};
  }();
  const int32_t dirSign = leftTraffic ? -1 : 1;

  for (int32_t i = count - 1; i >= 0; --i) {
    const uint32_t entry = list[i];
    const uint32_t road = JamEntryRoad(entry);
    // Road 0 and out-of-range roads from the applied list are skipped.
    if (road == 0 || road >= roads) continue;
    const jObjectRecord* object = chart->Object(road);
    if (object == nullptr) continue;
    const uint32_t pointCount = object->PointCount();
    if (pointCount < 2) continue;
    const jChartBounds bounds = object->Bounds(*chart);
    if (bounds.max.x < visible.left || bounds.min.x > visible.right ||
        bounds.max.y < visible.top || bounds.min.y > visible.bottom) {
      continue;
    }
    const int32_t speed = JamEntrySpeed(entry);
    const bool forwardOnly = (entry & kJamEntryForwardOnly) != 0;
    const bool backwardOnly = (entry & kJamEntryReverseOnly) != 0;
    // In the line form when zoomed out, entries with speed 0, closed roads included, are not drawn
    // at all.
    if (lineForm && speed == 0 && zoomedOut) continue;

    // The road's points, their offset copy (at most 2n - 2) and the clipper's scratch.
    const int64_t n = pointCount;
    jPointScratch scratch(nullptr, 0, n + 2 * n + ClipScratchPoints(2 * n));
    if (!scratch.Ok()) continue;
    jPointD* points = scratch.Points();
    jPointD* offset = points + n;
    jPointD* clip = offset + 2 * n;
    int32_t kept = 0;
    for (uint32_t p = 0; p < pointCount; ++p) {
      const jPoint c = object->PointAt(p, *chart);
      jPointD out;
      // Points the transform cannot map are dropped, so kept can end below pointCount. The symbol
      // form also drops repeats of the previous point; the line form keeps them.
      if (!transform->Forward(c.x, c.y, out)) continue;
      if (!lineForm && kept > 0 && out.x == points[kept - 1].x && out.y == points[kept - 1].y) {
        continue;
      }
      points[kept++] = out;
    }
    if (kept < 2) continue;

    if (!lineForm) {
      jJamRunRecord record;
      record.dc = dc;
      record.rect = &symbolRect;
      record.tilted = tilted ? 1 : 0;
      record.speed = speed;
      // Forward-only takes dirSign and backward-only its opposite. An unflagged entry gets
      // direction 0, which DrawJamSymbol draws as a disc, or as the closed symbol when its speed
      // is 0.
      record.direction = forwardOnly ? dirSign : (backwardOnly ? -dirSign : 0);
      record.fade = fade;
      ClipPolylineToRect(kept, points, clip, widened.left, widened.top, widened.right,
                         widened.bottom, DrawJamSymbolRun, &context, &record);
      continue;
    }

    const uint32_t colour = FadeJamColour(JamColor(speed, context), fade);
    const jRunCallback thick = tilted ? ProjectedThickRunCallback : ThickRunCallback;
    // A flagged entry or a nonzero speed draws one or two side lines. Only an unflagged speed-0
    // entry, a road closed both ways, reaches the code after this block.
    if (forwardOnly || backwardOnly || speed != 0) {
      const double width = (zoomedOut || mode == 1 ? 2.0 : context.JamLineWidth()) * s;
      for (const double side : {-1.0, 1.0}) {
        // The -1 side is drawn for backward-only entries and the +1 side for forward-only ones,
        // and an unflagged jam draws both. Example: a two-way entry of speed 30 gives lines at -d
        // and +d; a forward-only closure gives only the one at +d.
        const bool wanted = side < 0 ? (backwardOnly || (!forwardOnly && speed != 0))
                                     : (forwardOnly || (!backwardOnly && speed != 0));
        if (!wanted) continue;
        // OffsetPolyline writes into offset, which holds 2n points; fewer than 2 output points
        // draw nothing.
        const int shifted = OffsetPolyline(kept, points, side * d, offset);
        if (shifted < 2) continue;
        CanvasSetColor(canvas, colour);
        CanvasSetPenWidthF(canvas, width);
        // Zoomed out or mode 1 draws a plain thick line. Otherwise JamRunCallback, or its
        // projected variant, receives a jJamRunRecord whose direction follows the side.
        if (zoomedOut || mode == 1) {
          ClipPolylineToRect(shifted, offset, clip, widened.left, widened.top, widened.right,
                             widened.bottom, thick, &context, dc);
        } else {
          // The arrow points the way the traffic on this side drives: along the points on the
          // forward side, against them on the backward one.
          jJamRunRecord record;
          record.dc = dc;
          record.rect = &widened;
          record.speed = speed;
          record.direction = side > 0 ? 1 : -1;
          record.fade = fade;
          CanvasSetTextColor(canvas, colour);
          ClipPolylineToRect(shifted, offset, clip, widened.left, widened.top, widened.right,
                             widened.bottom, tilted ? ProjectedJamRunCallback : JamRunCallback,
                             &context, &record);
        }
      }
      continue;
    }

    // Closed both ways: two lines at the spacing, or the road line itself.
    CanvasSetColor(canvas, colour);
    CanvasSetPenWidthF(canvas, 2.0 * s);
    const double spacing = context.JamOverlayValue();
    if (spacing != 0.0) {
      for (const double side : {1.0, -1.0}) {
        // The spacing is taken as a percentage of d: spacing 50 with d = 2s puts the two lines at
        // +s and -s. A spacing of 0 draws the road's own line instead.
        const int shifted = OffsetPolyline(kept, points, side * spacing * d * 0.01, offset);
        if (shifted < 2) continue;
        ClipPolylineToRect(shifted, offset, clip, widened.left, widened.top, widened.right,
                           widened.bottom, thick, &context, dc);
      }
    } else {
      ClipPolylineToRect(kept, points, clip, widened.left, widened.top, widened.right,
                         widened.bottom, thick, &context, dc);
    }
  }
  jFree(list, jam_overlay::kAllocName, __LINE__);
}
