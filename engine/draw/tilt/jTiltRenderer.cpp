/*
 * Collects the raised shapes of a tilted frame as screen-space faces and paints them in one pass.
 * DrawBuildingFace projects a building's walls into one array of faces and its roof into a pool of
 * points described by one entry per roof. AddRaisedStrip and AddArrows put strip quads, their
 * shadows and arrow triangles into a second array of faces. Every face is projected through the
 * shared camera when it is added, so the camera must already be set up for the frame. DrawFaces
 * paints walls, then roofs, then strips; ResetFaces empties all four arrays for the next frame.
 */
#include "engine/draw/tilt/jTiltRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/draw/tilt/jMeasuredPath.h"
#include "engine/draw/tilt/jTiltCamera.h"

namespace {

// Scale denominators below this give every building its walls.
constexpr double kWallsAlwaysBelowScale = 20000.0;
// Screen y taken for a building's centre at those scales: below any view's wall line.
constexpr double kNearCentreY = 1000.0;
// Shares of the view's height under its top: above the first a building is dropped, above the
// second it gets only its roof.
constexpr int32_t kDropShare = 16;
constexpr int32_t kRoofOnlyShare = 8;
// Channel shift of a wall lit head-on.
constexpr double kWallShade = -50.0;
// Bounds of a wall's view scalar: beyond it the wall is not drawn.
constexpr double kMaxViewScalar = 1.0;
// Depth of the winding test's probe line below the vertex.
constexpr double kWindingProbe = 100.0;
// Extent of the bounds search of a footprint.
constexpr double kFarCoordinate = 1e30;
// Band of screen y a painted face must lie in; anything outside was not projected.
constexpr double kPaintLowY = -100.0;
constexpr double kPaintHighY = 10000.0;
// Shade set on the canvas while a strip face is painted; it goes back to 0 after each face.
constexpr int kStripShade = 5;
// Translucency level that FillPath gets for faces flagged translucent, such as a strip's shadow.
constexpr int kTranslucentLevel = 8;
// A row of arrows stops after this many (a step far smaller than the line would never end).
constexpr int32_t kMaxArrowsPerRow = 65536;
// Share of the full width kept at a strip's two tapered ends and on each side of an arrow's base.
constexpr double kTaper = 0.5;

jPointD Add(const jPointD& a, const jPointD& b) { return {a.x + b.x, a.y + b.y}; }
jPointD Sub(const jPointD& a, const jPointD& b) { return {a.x - b.x, a.y - b.y}; }
jPointD Mul(const jPointD& a, double k) { return {a.x * k, a.y * k}; }
// The normal (uy, -ux) of a unit vector.
jPointD Normal(const jPointD& u) { return {u.y, -u.x}; }

// Unit direction of the segment that starts at p, from its stored deltas and length.
jPointD SegmentUnit(const PathPoint& p) { return {p.dx / p.length, p.dy / p.length}; }

// The unit vector from a to b; fallback when they coincide.
jPointD UnitBetween(const PathPoint& a, const PathPoint& b, const jPointD& fallback) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // The negated test also sends a NaN length to the fallback.
  if (!(length > 0.0)) return fallback;
  return {dx / length, dy / length};
}

// Failed projections are written as kBeyondHorizonY or kAboveHorizonY, both far outside this band.
bool InPaintBand(double y) { return y >= kPaintLowY && y <= kPaintHighY; }

// Orders faces by key; a key that is not a number goes last, so the order stays strict.
bool KeyBefore(const FaceQuad& a, const FaceQuad& b) {
  if (std::isnan(a.key)) return false;
  if (std::isnan(b.key)) return true;
  return a.key < b.key;
}

void PaintQuad(GraphicsCanvas* canvas, const FaceQuad& quad) {
  // One corner outside the paint band drops the whole quad.
  for (const jPointD& corner : quad.corners) {
    if (!InPaintBand(corner.y)) return;
  }
  CanvasBeginPath(canvas);
  CanvasPathPointF(canvas, quad.corners[0].x, quad.corners[0].y, kPathKindMove);
  for (int i = 1; i < 4; ++i) {
    CanvasPathPointF(canvas, quad.corners[i].x, quad.corners[i].y, kPathKindLine);
  }
  CanvasCloseFigure(canvas);
  if ((quad.colourFlags & kFaceStrip) != 0) CanvasSetShade(canvas, kStripShade);
  const ColorRef colour = quad.colourFlags & kFaceColourMask;
  // Outlined faces are stroked 1 pixel wide and not filled; the others are filled, translucent
  // ones at kTranslucentLevel.
  if ((quad.colourFlags & kFaceOutline) != 0) {
    StrokePath(canvas, 1, colour);
  } else {
    FillPath(canvas, colour, (quad.colourFlags & kFaceTranslucent) != 0 ? kTranslucentLevel : 0);
  }
  CanvasSetShade(canvas, 0);
}

void PaintSorted(GraphicsCanvas* canvas, FaceArray<FaceQuad>& faces) {
  FaceQuad* data = faces.Data();
  if (data == nullptr) return;
  // The sort is ascending and stable: lower keys paint first and end up underneath, and faces with
  // equal keys keep the order they were added in.
  std::stable_sort(data, data + faces.Count(), KeyBefore);
  for (int32_t i = 0; i < faces.Count(); ++i) PaintQuad(canvas, data[i]);
}

}  // namespace

// Brightens or darkens a 0x00BBGGRR colour: the shift is the light (NaN taken as 0, clamped to
// -1..1) times -50, negated for a negative sign and truncated toward zero. It is added to each of
// the three low channels, which are clamped to 0..255, and the top byte comes back 0. Example:
// 0x00808080 with light 0.5 and sign 1 gives shift -25 and 0x00676767; with sign -1 it gives
// 0x00999999.
uint32_t ShadeWallColour(uint32_t colour, double light, double sign) {
  const double lit = std::isnan(light) ? 0.0 : std::clamp(light, -1.0, 1.0);
  const auto shift = static_cast<int32_t>(lit * (sign < 0.0 ? -1.0 : 1.0) * kWallShade);
  uint32_t result = 0;
  for (int bits = 0; bits <= 16; bits += 8) {
    const int32_t channel =
        std::clamp(static_cast<int32_t>((colour >> bits) & 0xFFu) + shift, 0, 255);
    result |= static_cast<uint32_t>(channel) << bits;
  }
  return result;
}

// Reads a ring's winding at vertex k, its topmost vertex when called from DrawBuildingFace. It
// returns true when the ring reaches k from the left and leaves to the right. It is false for a
// null ring, no points, k out of range, or a ring whose points all share k's x.
bool RingTurnsAt(const jPointD* ring, int32_t n, int32_t k) {
  if (ring == nullptr || n <= 0 || k < 0 || k >= n) return false;
  const jPointD& p = ring[k];
  int32_t a = k;
  // Walks back, wrapping round, to the nearest vertex whose x differs from p's, passing over
  // duplicate points and vertical edges.
  do {
    a = a == 0 ? n - 1 : a - 1;
  } while (a != k && ring[a].x == p.x);
  if (a == k) return false;
  int32_t b = k;
  do {
    b = b == n - 1 ? 0 : b + 1;
  } while (b != k && ring[b].x == p.x);
  if (b == k) return false;
  const jPointD& pa = ring[a];
  const jPointD& pb = ring[b];
  // A horizontal neighbouring edge decides directly, by the side of p it lies on.
  if (pa.y == p.y) return pa.x < p.x;
  if (pb.y == p.y) return p.x < pb.x;
  // Compares where the two edges' lines reach 100 below p. With p at (0,0), pa at (-10,20) and pb
  // at (5,10), xa = -50 and xb = 50, so the result is true.
  const double xa = p.x + kWindingProbe * (pa.x - p.x) / (pa.y - p.y);
  const double xb = p.x + kWindingProbe * (pb.x - p.x) / (pb.y - p.y);
  return xa < xb;
}

// Holds the camera by reference, so the camera must outlive the renderer.
jPerspectiveRenderer::jPerspectiveRenderer(const jPerspective& camera)
    : m_camera(camera),
      m_walls(kWallCapacity),
      m_roofEntries(kRoofEntryCapacity),
      m_roofPoints(kRoofPointCapacity),
      m_strips(kStripCapacity) {}

// Returns null instead of throwing when the renderer cannot be allocated; jRendererDrawing then
// drops every shape.
std::unique_ptr<jPerspectiveRenderer> InitRenderer(const jPerspective& camera) {
  return std::unique_ptr<jPerspectiveRenderer>(new (std::nothrow)
                                                   jPerspectiveRenderer(camera));
}

// DrawFaces leaves the arrays as they are, so without this call the previous frame's faces would
// paint again.
void jPerspectiveRenderer::ResetFaces() {
  m_walls.SetCount(0);
  m_roofEntries.SetCount(0);
  m_roofPoints.SetCount(0);
  m_strips.SetCount(0);
}

void jPerspectiveRenderer::DrawBuildingFace(const jPointD* points, const int32_t* ringCounts,
                                            uint32_t colour, double height, const jBox& rect,
                                            double scale) {
  // Only the first ring, the outline, sets the bounds and the winding. ringCounts must end with 0,
  // and a first ring of fewer than 3 points drops the building.
  if (points == nullptr || ringCounts == nullptr || ringCounts[0] < 3) return;
  const int32_t n = ringCounts[0];
  double minX = kFarCoordinate;
  double minY = kFarCoordinate;
  double maxX = -kFarCoordinate;
  double maxY = -kFarCoordinate;
  // Index of the first point with the least y, the topmost point, where RingTurnsAt reads the
  // winding.
  int32_t top = 0;
  for (int32_t i = 0; i < n; ++i) {
    const jPointD& p = points[i];
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
    if (p.y < minY) {
      minY = p.y;
      top = i;
    }
  }
  // At detailed scales the centre row is taken as 1000, which passes both tests below; at other
  // scales the centre of the bounds is projected.
  double centreY = kNearCentreY;
  if (!(scale < kWallsAlwaysBelowScale)) {
    jPointD screen;
    m_camera.MapToScreenPt({(minX + maxX) * 0.5, (minY + maxY) * 0.5}, screen);
    centreY = screen.y;
  }
  // Computed in 64 bits so that bottom - top cannot overflow. Example: with top 0 and bottom 800,
  // a centre above row 50 drops the building, rows 50 to 100 give only its roof, and rows below
  // 100 give walls and roof.
  const int64_t h = int64_t{rect.bottom} - rect.top;
  if (centreY < static_cast<double>(rect.top + h / kDropShare)) return;
  if (centreY > static_cast<double>(rect.top + h / kRoofOnlyShare)) {
    // The one sign found on the outline serves every ring, holes included, both for culling and
    // for shading.
    const double sign = RingTurnsAt(points, n, top) ? -1.0 : 1.0;
    const jPointD* ring = points;
    for (const int32_t* count = ringCounts; *count > 0; ++count) {
      AddWalls(ring, *count, sign, colour, height);
      ring += *count;
    }
  }
  const int32_t roof = AddRoofPoints(points, ringCounts, height);
  if (roof > 0 && !m_roofEntries.Append(RoofEntry{roof, colour})) {
    // Without its entry the points would be taken for the next roof's.
    m_roofPoints.SetCount(m_roofPoints.Count() - roof);
  }
}

void jPerspectiveRenderer::AddWalls(const jPointD* ring, int32_t n, double sign, uint32_t colour,
                                    double height) {
  // Room for all n - 1 walls is reserved first, and a ring that cannot get it gets no walls. Walls
  // stand only on edges between consecutive points, with none from the last point back to the
  // first.
  if (n < 3 || !m_walls.Reserve(int64_t{m_walls.Count()} + n - 1)) return;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const jPointD& p = ring[i];
    const jPointD& q = ring[i + 1];
    double view = 0.0;
    double light = 0.0;
    if (m_camera.ScalarViewLight(p, q, view, light) == 0) continue;
    // Walls facing away from the eye are never projected.
    if (view > kMaxViewScalar || view * sign < 0.0) continue;
    FaceQuad quad;
    // Corners go foot p, foot q, top q, top p; any corner the camera cannot project drops the
    // wall.
    if (m_camera.MapToScreenPt(p, quad.corners[0]) == 0 ||
        m_camera.MapToScreenPt(q, quad.corners[1]) == 0 ||
        m_camera.MapToScreen3D(q, height, quad.corners[2]) == 0 ||
        m_camera.MapToScreen3D(p, height, quad.corners[3]) == 0) {
      continue;
    }
    quad.colourFlags = ShadeWallColour(colour, light, sign);
    // The wall's two foot ends: the lower on the screen, the nearer.
    quad.key = quad.corners[0].y + quad.corners[1].y;
    // Writes into the reserved slot just past the count, then counts it.
    FaceQuad* slot = m_walls.At(m_walls.Count());
    if (slot == nullptr) return;
    *slot = quad;
    m_walls.SetCount(m_walls.Count() + 1);
  }
}

int32_t jPerspectiveRenderer::AddRoofPoints(const jPointD* points, const int32_t* ringCounts,
                                            double height) {
  int64_t total = 0;
  for (const int32_t* count = ringCounts; *count > 0; ++count) total += *count;
  const int32_t start = m_roofPoints.Count();
  // All rings, holes included, go into one roof; the total is checked against the 32-bit count
  // before reserving.
  if (total <= 0 || total > INT32_MAX - start || !m_roofPoints.Reserve(start + total)) return -1;
  RoofPoint* out = m_roofPoints.Data() + start;
  const jPointD* point = points;
  for (const int32_t* count = ringCounts; *count > 0; ++count) {
    for (int32_t i = 0; i < *count; ++i, ++point, ++out) {
      jPointD screen;
      // One point that cannot be projected drops the whole roof. The count is not advanced, so the
      // points already written are overwritten by the next roof.
      if (m_camera.MapToScreen3D(*point, height, screen) == 0) return -1;
      *out = RoofPoint{screen.x, screen.y, i == 0 ? kRoofRingStart : kRoofRingPoint};
    }
  }
  m_roofPoints.SetCount(start + static_cast<int32_t>(total));
  return static_cast<int32_t>(total);
}

void jPerspectiveRenderer::AddRaisedStrip(const jPointD* points, int32_t count, uint32_t colour,
                                          double level, double halfWidth, double startValue,
                                          double middleValue, double endValue, bool shadows,
                                          double startFraction, double endFraction, bool caps) {
  const MeasuredPath path(points, count,
                          {halfWidth, startValue, middleValue, endValue, startFraction,
                           endFraction, caps});
  const int32_t segments = path.SegmentCount();
  if (segments <= 1) return;
  // Reserves one quad per segment, or two with shadows, before anything is added; a path that
  // cannot get the room adds nothing.
  if (!m_strips.Reserve(int64_t{m_strips.Count()} + (shadows ? 2 : 1) * int64_t{segments})) {
    return;
  }
  double bias = level * kLevelFactor;
  // Strips on the ground go under every raised one.
  if (!(startValue > 0.0 || middleValue > 0.0 || endValue > 0.0)) bias -= 1.0;
  const double w = halfWidth;

  for (int32_t j = 0; j < segments; ++j) {
    const PathPoint& p = path.At(j);
    const PathPoint& q = path.At(j + 1);
    jPointD offsetP;
    jPointD offsetQ;
    const bool cap = j == 0 || j == segments - 1;
    if (cap && p.length == 0.0) continue;
    const jPointD own = SegmentUnit(p);
    // The first and last segments taper. Example: with half width 4, the offsets are 2 at the
    // first point and 4 at the second, and the last segment narrows the same way.
    if (j == 0) {
      offsetP = Mul(Normal(own), w * kTaper);
      offsetQ = Mul(Normal(own), w);
    } else if (j == segments - 1) {
      offsetP = Mul(Normal(own), w);
      offsetQ = Mul(Normal(own), w * kTaper);
    } else if (segments == 3) {
      offsetP = offsetQ = Mul(Normal(own), w);
    } else {
      // Inner corners follow the bisecting directions, so neighbouring quads meet.
      offsetP = Mul(Normal(UnitBetween(path.At(j - 1), q, own)), w);
      offsetQ = Mul(Normal(UnitBetween(p, path.At(j + 2), own)), w);
    }
    const jPointD at{p.x, p.y};
    const jPointD to{q.x, q.y};
    const jPointD flat[4] = {Add(at, offsetP), Sub(at, offsetP), Sub(to, offsetQ),
                             Add(to, offsetQ)};
    FaceQuad quad;
    quad.colourFlags = (colour & kFaceColourMask) | kFaceStrip;
    // Higher strips, and strips of higher levels, get larger keys and so paint later, on top.
    quad.key = std::max(p.value, p.valueNext) + bias;

    FaceQuad shadow;
    bool shadowProjected = false;
    // Only a segment raised at both ends casts a shadow: its outline projected on the map plane,
    // translucent and under a fixed key.
    const bool hasShadow = shadows && p.value > 0.0 && p.valueNext > 0.0;
    if (hasShadow) {
      shadowProjected = m_camera.MapToScreenArray(4, flat, shadow.corners) != 0;
      shadow.colourFlags = kFaceStrip | kFaceTranslucent;
      shadow.key = kShadowKey;
    }
    const double heights[4] = {p.value, p.value, p.valueNext, p.valueNext};
    bool raised = true;
    for (int c = 0; c < 4 && raised; ++c) {
      raised = m_camera.MapToScreen3D(flat[c], heights[c], quad.corners[c]) != 0;
    }
    // A raised corner that cannot be projected drops the segment and its shadow too.
    if (!raised) continue;
    m_strips.Append(quad);
    if (shadowProjected) m_strips.Append(shadow);
  }
}

// Places arrow triangles every step units along the path, the first half a step after its start.
// With StartLength 0, EndLength 35 and step 10, arrows stand at 5, 15 and 25.
void jPerspectiveRenderer::AddArrows(const jPointD* points, int32_t count, uint32_t colour,
                                     double level, double arrowSize, double step,
                                     double startValue, double middleValue, double endValue,
                                     bool forward, bool outline, double startFraction,
                                     double endFraction) {
  // A step that is not positive would never reach the end.
  if (!(step > 0.0) || !std::isfinite(step)) return;
  const MeasuredPath path(points, count,
                          {arrowSize, startValue, middleValue, endValue, startFraction,
                           endFraction, true});
  if (path.SegmentCount() <= 1) return;
  const double w = arrowSize;
  const double s = forward ? w : -w;
  const int32_t endPoint = path.PointCount() - 1;
  int32_t j = 1;  // the first kept point, after the start cap
  double before = path.StartLength();
  int32_t arrows = 0;
  for (double d = path.StartLength() + step * 0.5; d < path.EndLength() && arrows < kMaxArrowsPerRow;
       d += step, ++arrows) {
    // Moves j forward to the segment holding distance d; before is the path length up to that
    // segment's start.
    while (j < endPoint && d > before + path.At(j).length) {
      before += path.At(j).length;
      ++j;
    }
    if (j >= endPoint) break;
    const PathPoint& p = path.At(j);
    if (!(p.length > 0.0)) continue;
    const jPointD u = SegmentUnit(p);
    const jPointD centre = Add(jPointD{p.x, p.y}, Mul(u, d - before));
    // Tip and base lie arrowSize along the segment on either side of the centre, swapped when
    // forward is false.
    const jPointD tip = Add(centre, Mul(u, s));
    const jPointD base = Sub(centre, Mul(u, s));
    const jPointD side{-u.y, u.x};
    // Heights at the tip and the base follow the segment's linear slope from value to valueNext.
    const double slope = (p.valueNext - p.value) / p.length;
    const double tipHeight = p.value + (d - before + s) * slope;
    const double baseHeight = p.value + (d - before - s) * slope;
    FaceQuad quad;
    if (m_camera.MapToScreen3D(tip, tipHeight, quad.corners[0]) == 0 ||
        m_camera.MapToScreen3D(Add(base, Mul(side, w * kTaper)), baseHeight,
                                    quad.corners[2]) == 0 ||
        m_camera.MapToScreen3D(Sub(base, Mul(side, w * kTaper)), baseHeight,
                                    quad.corners[3]) == 0) {
      continue;
    }
    // The triangle is stored as a quad with its tip given twice.
    quad.corners[1] = quad.corners[0];
    quad.colourFlags = (colour & kFaceColourMask) | (outline ? kFaceOutline : 0u);
    quad.key = level * kLevelFactor + std::max(p.value, p.valueNext);
    m_strips.Append(quad);
  }
}

// Walls are painted in key order, then every roof over them in the order added, then strips and
// arrows in key order over both.
void jPerspectiveRenderer::DrawFaces(GraphicsCanvas* canvas) {
  if (canvas == nullptr) return;
  PaintSorted(canvas, m_walls);

  const RoofPoint* points = m_roofPoints.Data();
  int64_t next = 0;
  for (int32_t e = 0; e < m_roofEntries.Count(); ++e) {
    const RoofEntry& roof = m_roofEntries.Data()[e];
    const int64_t first = next;
    next += roof.pointCount;
    // Entries take consecutive runs of the point pool; an entry with no points, or one running
    // past the pool, stops the roofs.
    if (roof.pointCount <= 0 || next > m_roofPoints.Count()) break;
    CanvasBeginPath(canvas);
    bool skipped = false;
    for (int64_t i = first; i < next; ++i) {
      const RoofPoint& point = points[i];
      // A roof with any point outside the paint band is left unfilled as a whole.
      if (!InPaintBand(point.y)) {
        skipped = true;
        continue;
      }
      // Each ring is closed before the next ring starts, so the rings stay separate figures.
      if (i != first && point.kind == kRoofRingStart) CanvasCloseFigure(canvas);
      CanvasPathPointF(canvas, point.x, point.y, point.kind);
    }
    if (skipped) continue;
    CanvasCloseFigure(canvas);
    FillPath(canvas, roof.colour & kFaceColourMask, 0);
  }

  PaintSorted(canvas, m_strips);
}
