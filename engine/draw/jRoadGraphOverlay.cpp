/*
 * Draws the road-graph overlay for one chart's painter: for each road object in view it lays
 * arrows along one-way roads, a glyph at each banned turn and speed symbols per direction, each
 * part switched by a flag of the overlay word. Road i is chart object i; the router keeps its
 * forward direction at index i and its backward one at roadCount + i, for edges and link lists
 * alike, and CollectBans turns link targets back into signed road numbers for SegmentEnds.
 * DrawShownRoadGraph is the entry from the map drawing and calls the painter only at scales near
 * the catalog's. Points go from chart coordinates through the chart's transform to pixels; the
 * view is mapped back once so objects can be skipped by their bounds.
 */
#include "engine/draw/jRoadGraphOverlay.h"

#include <cstdlib>

#include "engine/core/geometry/PointScale.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jRouterTypes.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jams/jJamOverlay.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace {

// Sizes in points: arrow advance and glyph, banned-turn glyph.
constexpr double kArrowAdvancePoints = 10.0;
constexpr double kArrowGlyphPoints = 15.0;
constexpr double kBannedGlyphPoints = 14.0;
constexpr double kWidenPoints = 10.0;
// Pixels, not scaled by point size: how far beyond the drawn rectangle speed symbols may still be
// placed.
constexpr int32_t kSymbolMargin = 50;
// Only roads whose view scale is within this multiple of the catalog scale show the overlay.
constexpr double kShownScaleFactor = 4.0;

struct Directions {
  bool forward;
  bool backward;
};

// A direction is open when the road has it and it is not closed.
Directions OpenDirections(const jRouter& router, uint32_t road) {
  // The state bits tell which directions the road has; the backward direction's edge lies at
  // roadCount + road.
  const uint8_t state = router.RoadState(road);
  return {(state & kRoadForwardOnly) != 0 && !router.edges[road].IsClosed(),
          (state & kRoadBackwardOnly) != 0 && !router.edges[router.roadCount + road].IsClosed()};
}

// The banned turns out of one direction as (from, to) pairs in the geometry's signs: the first
// link of a direction is the search's placeholder and never shown.
int32_t CollectBans(const jRouter& router, uint32_t direction, int32_t from, int32_t* pairs,
                    int32_t count) {
  // Appends after the count pairs already held and returns the new count, so the forward and
  // backward calls share one cap of kRoadGraphMaxBans. Links are read only below linkCount +
  // kReservedLinks.
  const uint32_t n = router.roadCount;
  const uint32_t links = static_cast<uint32_t>(router.linkCount) + kReservedLinks;
  const uint32_t first = router.FirstLinkOf(direction);
  const uint32_t number = router.LinkCountOf(direction);
  for (uint32_t k = 1; k < number && count < kRoadGraphMaxBans; ++k) {
    const uint32_t index = first + k;
    if (index >= links) break;
    const jRouterLink link = router.links[index];
    if (!link.IsBanned()) continue;
    const uint32_t target = link.Target();
    // Targets 0 and n would both become road 0, whose sign cannot be told; targets from 2n up lie
    // past both directions. With n = 100, target 30 gives 30 and target 130 gives -30.
    if (target == 0 || target >= 2 * n || target == n) continue;
    pairs[2 * count] = from;
    pairs[2 * count + 1] =
        target >= n ? -static_cast<int32_t>(target - n) : static_cast<int32_t>(target);
    ++count;
  }
  return count;
}

}  // namespace

const char16_t* BannedTurnGlyphs(double radians) {
  // Past the threshold either way the sharp glyphs; within it the sign decides, and exactly 0
  // counts as left.
  if (radians > kRoadGraphTurnRadians) return u"lin";
  if (radians < -kRoadGraphTurnRadians) return u"opq";
  return radians >= 0.0 ? u"rin" : u"spq";
}

void jCellPainter::DrawRoadGraphOverlay(DeviceContext dc, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom, uint32_t flags) {
  jUpdatableChart* chart = Chart();
  // With one object or fewer there is no road object to draw.
  if (chart == nullptr || chart->ObjectCount() <= 1 || !PrepareScales()) return;
  jDrawContext& context = *m_context;
  const jRouter* router = chart->Router();
  if (router == nullptr || !router->HasGraph() || router->linkHeads == nullptr) return;
  const jChartSetBase* mapSet = chart->MapSet();
  // In current-chart-only mode an edited map set shows no overlay.
  if (context.drawingMode == kDrawCurrentChartOnly && mapSet != nullptr &&
      (mapSet->flags & jChartSetBase::kFlagEdited) != 0) {
    return;
  }
  // Nothing of it in the perspective view.
  if (context.CameraOn() || context.GetCanvas(dc) == nullptr) return;
  const jAffineTransform* transform = chart->Transform();
  if (transform == nullptr) return;

  const double p = PointScaleMm(context);
  const int32_t m = RoundToInt(kWidenPoints * p);
  // Widened by 10 points so symbols anchored just outside the rectangle still draw their inside
  // part; InverseBox then gives the chart-coordinate box objects are tested against.
  m_paintRect = {left - m, top - m, right + m, bottom + m};
  jPointD min;
  jPointD max;
  if (!transform->InverseBox(m_paintRect.left, m_paintRect.top, m_paintRect.right,
                             m_paintRect.bottom, min, max)) {
    return;
  }
  const jBox box{RoundToInt(min.x), RoundToInt(min.y), RoundToInt(max.x), RoundToInt(max.y)};

  const bool leftTraffic = chart->HasFlag(kChartFlagLeftTraffic);
  const bool night = context.IsNight();
  const double scale = context.Scale();
  const auto* set = dynamic_cast<const jChartSet*>(mapSet);
  double reference = set != nullptr ? set->scale : 0.0;
  if (!(reference > 0.0) && chart->Projection() != nullptr) {
    reference = chart->Projection()->Scale();
  }
  // With a catalog scale of 50000 and a view scale of 10000, zoom is 5; at or beyond the reference
  // scale, or with no reference, it is 0 and turn symbols stay at the junction.
  const double zoom = scale < reference ? reference / scale : 0.0;
  const jBox symbolRect{left - kSymbolMargin, top - kSymbolMargin, right + kSymbolMargin,
                        bottom + kSymbolMargin};
  const uint32_t n = router->roadCount;
  const uint32_t objects = chart->ObjectCount();

  // Objects from min(n, objects) - 1 down to 1; object 0 is never drawn.
  for (uint32_t i = (n < objects ? n : objects) - 1; i >= 1; --i) {
    const jObjectRecord* object = chart->Object(i);
    if (object == nullptr) continue;
    const uint32_t count = object->PointCount();
    if (count < 2) continue;
    const jChartBounds bounds = object->Bounds(*chart);
    if (bounds.max.x < box.left || bounds.min.x > box.right || bounds.max.y < box.top ||
        bounds.min.y > box.bottom) {
      continue;
    }
    const Directions open = OpenDirections(*router, i);

    // Arrows show only when exactly one direction is open; points the transform rejects are
    // dropped, and the line is reversed when only the backward direction is open so the glyphs
    // follow it.
    if ((flags & kRoadGraphArrows) != 0 && open.forward != open.backward) {
      jPointScratch scratch(nullptr, 0, count);
      if (scratch.Ok()) {
        auto* points = reinterpret_cast<jPoint*>(scratch.Points());
        int32_t kept = 0;
        for (uint32_t k = 0; k < count; ++k) {
          const jPoint c = object->PointAt(k, *chart);
          jPointD out;
          if (transform->Forward(c.x, c.y, out)) points[kept++] = {RoundToInt(out.x), RoundToInt(out.y)};
        }
        if (open.backward) ReversePoints(points, kept);
        context.SetDCTextColor(dc, context.MakeColor(0, night ? 160 : 255, 0));
        const double advance = kArrowAdvancePoints * p;
        jGlyphRun run;
        run.dc = dc;
        run.face = u"S52-C";
        run.count = 1;
        run.text = leftTraffic ? u"a" : u"t";
        run.advances = &advance;
        run.size = kArrowGlyphPoints * p;
        run.repeat = 1;
        if (kept >= 2) DrawGlyphsAlongLine(context, run, kept, points);
      }
    }

    if ((flags & kRoadGraphBannedTurns) != 0) {
      // Forward bans are tagged with +i, backward ones with -i, and both fill this one array.
      int32_t pairs[2 * kRoadGraphMaxBans];
      int32_t bans = CollectBans(*router, i, static_cast<int32_t>(i), pairs, 0);
      bans = CollectBans(*router, n + i, -static_cast<int32_t>(i), pairs, bans);
      for (int32_t b = 0; b < bans; ++b) {
        jPoint ends[3];
        // A pair whose ends SegmentEnds cannot give is skipped.
        if (chart->SegmentEnds(pairs[2 * b], pairs[2 * b + 1], ends) == 0) continue;
        const double k = TurnAngle(ends[0], ends[1], ends[2]);
        jPointD s1;
        jPointD s2;
        if (!transform->Forward(ends[0].x, ends[0].y, s1) ||
            !transform->Forward(ends[1].x, ends[1].y, s2)) {
          continue;
        }
        int32_t l = 0;
        if (s1.x != s2.x || s1.y != s2.y) {
          // The angle is kept in [0, 360); a result of -90 becomes 270, and equal screen points
          // leave 0.
          l = RoundToInt(Atan2(s2.y - s1.y, s1.x - s2.x) * kDegreesPerRadian) % 360;
          if (l < 0) l += 360;
        }
        // Zoomed in, turn symbols step back along the incoming road so they clear the junction.
        if (zoom != 0.0 && std::abs(k) > kRoadGraphTurnRadians) {
          s2.x += CosDeg(l) * zoom * p;
          s2.y -= SinDeg(l) * zoom * p;
        }
        DrawLayeredGlyph(context, dc, RoundToInt(s2.x), RoundToInt(s2.y),
                         kBannedGlyphPoints * p, l, BannedTurnGlyphs(k));
      }
    }

    if ((flags & kRoadGraphSpeeds) != 0) {
      // -1 marks a direction that is absent or closed.
      const int32_t vf = open.forward ? router->edges[i].Speed() : -1;
      const int32_t vr = open.backward ? router->edges[n + i].Speed() : -1;
      const bool selected = context.selectedObject == static_cast<int32_t>(i);
      // Checked before the scratch points are taken, so a road with no open direction costs
      // nothing.
      if (vf < 0 && vr < 0) continue;
      jPointScratch scratch(nullptr, 0, count);
      if (!scratch.Ok()) continue;
      jPointD* points = scratch.Points();
      int32_t kept = 0;
      for (uint32_t k = 0; k < count; ++k) {
        const jPoint c = object->PointAt(k, *chart);
        if (transform->Forward(c.x, c.y, points[kept])) ++kept;
      }
      const double fade = night ? kJamNightFade : 0.0;
      const int32_t side = leftTraffic ? -1 : 1;
      // Different speeds, or the selected road, draw one symbol on each side, the sides swapped
      // for left-hand traffic; equal speeds draw one symbol centred on the road.
      if (vf != vr || selected) {
        if (vf >= 0) DrawJamSymbol(context, dc, kept, points, vf, side, fade, symbolRect);
        if (vr >= 0) DrawJamSymbol(context, dc, kept, points, vr, -side, fade, symbolRect);
      } else {
        DrawJamSymbol(context, dc, kept, points, vf, 0, fade, symbolRect);
      }
    }
  }
}

void DrawShownRoadGraph(jDrawContext& context, DeviceContext dc, const jBox& rect) {
  const uint32_t flags = context.graphOverlayFlags;
  if (flags == 0) return;
  auto* mapSet = dynamic_cast<jChartSet*>(context.CurrentChartSet());
  if (mapSet == nullptr) return;
  jUpdatableChart* base = mapSet->BaseChart();
  if (base == nullptr) return;
  auto* painter = dynamic_cast<jCellPainter*>(base->DrawList());
  if (painter == nullptr) return;
  // With a catalog scale of 20000 the overlay shows up to view scale 80000.
  if (context.Scale() > kShownScaleFactor * mapSet->scale) return;
  painter->DrawRoadGraphOverlay(dc, rect.left, rect.top, rect.right, rect.bottom, flags);
}
