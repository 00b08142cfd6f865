// The corner-preserving clamp of object polylines to the clip box. Points outside the box are
// pulled onto its edges rather than dropped, and a segment that passes outside a corner leaves
// that corner behind, so a clipped area is still a closed outline along the box. Each segment
// is looked at once; the output of one object is at most three points per input point.
#include <cstring>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/draw/jDrawList.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace {

// One edge of the clip box: a vertical line x = value or a horizontal line y = value; low
// edges are the left and the top ones.
struct Edge {
  bool vertical;
  double value;
  bool low;
};

int RegionBit(const Edge& e) {
  if (e.vertical) return e.low ? kRegionLeft : kRegionRight;
  return e.low ? kRegionTop : kRegionBottom;
}

// Where the line through p and n crosses the edge's line.
jPointD Cross(const jPointD& p, const jPointD& n, const Edge& e) {
  if (e.vertical) return {e.value, SegmentYAtX(p, n, e.value)};
  return {SegmentXAtY(p, n, e.value), e.value};
}

// A point at or beyond an edge: <= against left and top, >= against right and bottom.
bool AtOrBeyond(const jPointD& q, const Edge& e) {
  const double c = e.vertical ? q.x : q.y;
  return e.low ? c <= e.value : c >= e.value;
}

bool StrictlyBeyond(const jPointD& q, const Edge& e) {
  const double c = e.vertical ? q.x : q.y;
  return e.low ? c < e.value : c > e.value;
}

// The box corner where a vertical and a horizontal edge meet (in either order).
jPointD Corner(const Edge& a, const Edge& b) {
  const Edge& v = a.vertical ? a : b;
  const Edge& h = a.vertical ? b : a;
  return {v.value, h.value};
}

Edge LeftEdge(const jClipRect& box) { return {true, box.left, true}; }
Edge RightEdge(const jClipRect& box) { return {true, box.right, false}; }
Edge TopEdge(const jClipRect& box) { return {false, box.top, true}; }
Edge BottomEdge(const jClipRect& box) { return {false, box.bottom, false}; }

// P beyond edge e (only), opposite edge e2; N shares no region bit with P.
int ClipFromSide(const jPointD& p, const jPointD& n, int codeN, const Edge& e, const Edge& e2,
                 const jClipRect& box, jPointD out[2]) {
  if (codeN == 0) {
    out[0] = Cross(p, n, e);
    return 1;
  }
  // The perpendicular edge N lies beyond, if any.
  int gBit;
  Edge g{};
  if (e.vertical) {
    gBit = codeN & (kRegionTop | kRegionBottom);
    if (gBit != 0) g = gBit == kRegionTop ? TopEdge(box) : BottomEdge(box);
  } else {
    gBit = codeN & (kRegionLeft | kRegionRight);
    if (gBit != 0) g = gBit == kRegionLeft ? LeftEdge(box) : RightEdge(box);
  }
  const jPointD qe = Cross(p, n, e);
  if (gBit == 0) {  // N beyond the opposite edge only
    out[0] = qe;
    out[1] = Cross(p, n, e2);
    return 2;
  }
  if (AtOrBeyond(qe, g)) {  // the segment passes outside the corner of e and g
    out[0] = Corner(e, g);
    return 1;
  }
  out[0] = qe;
  if ((codeN & RegionBit(e2)) == 0) {
    out[1] = Cross(p, n, g);
    return 2;
  }
  const jPointD qe2 = Cross(p, n, e2);
  out[1] = StrictlyBeyond(qe2, g) ? Cross(p, n, g) : qe2;
  return 2;
}

// P in the corner region of e (vertical) and f (horizontal); e2 and f2 are their opposites.
int ClipFromCorner(const jPointD& p, const jPointD& n, int codeN, const Edge& e, const Edge& f,
                   const Edge& e2, const Edge& f2, jPointD out[2]) {
  const jPointD qe = Cross(p, n, e);
  const jPointD entry = StrictlyBeyond(qe, f) ? Cross(p, n, f) : qe;
  const bool beyondE2 = (codeN & RegionBit(e2)) != 0;
  const bool beyondF2 = (codeN & RegionBit(f2)) != 0;
  if (!beyondE2 && !beyondF2) {
    out[0] = entry;
    return 1;
  }
  // The line leaving past the far vertical edge e2.
  auto leaveAcrossE2 = [&]() {
    const jPointD qe2 = Cross(p, n, e2);
    if (AtOrBeyond(qe2, f)) {
      out[0] = Corner(e2, f);
      return 1;
    }
    out[0] = entry;
    out[1] = qe2;
    return 2;
  };
  if (!beyondF2) return leaveAcrossE2();
  const jPointD qf2 = Cross(p, n, f2);
  if (AtOrBeyond(qf2, e)) {
    out[0] = Corner(e, f2);
    return 1;
  }
  if (!beyondE2 || !StrictlyBeyond(qf2, e2)) {
    out[0] = entry;
    out[1] = qf2;
    return 2;
  }
  // The opposite corner region.
  return leaveAcrossE2();
}

// Where a segment from an inside point p to n (region codeN) leaves the box.
jPointD ExitPoint(const jPointD& p, const jPointD& n, int codeN, const jClipRect& box) {
  switch (codeN) {
    case kRegionLeft:
      return {box.left, SegmentYAtX(p, n, box.left)};
    case kRegionRight:
      return {box.right, SegmentYAtX(p, n, box.right)};
    case kRegionTop:
      return {SegmentXAtY(p, n, box.top), box.top};
    case kRegionBottom:
      return {SegmentXAtY(p, n, box.bottom), box.bottom};
    default:
      break;
  }
  // A corner region: the crossing with the vertical edge, unless that lies beyond the
  // horizontal one.
  const double x = (codeN & kRegionLeft) != 0 ? box.left : box.right;
  const jPointD q{x, SegmentYAtX(p, n, x)};
  if ((codeN & kRegionTop) != 0 && q.y < box.top) return {SegmentXAtY(p, n, box.top), box.top};
  if ((codeN & kRegionBottom) != 0 && q.y > box.bottom) {
    return {SegmentXAtY(p, n, box.bottom), box.bottom};
  }
  return q;
}

bool SamePoint(const jPointD& a, const jPointD& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

double SegmentXAtY(const jPointD& a, const jPointD& b, double y) {
  return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
}

double SegmentYAtX(const jPointD& a, const jPointD& b, double x) {
  return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

int jDrawList::ClampPoint(jPointD& point, const jClipRect& box) {
  int code = 0;
  if (point.x < box.left) {
    code = kRegionLeft;
    point.x = box.left;
  } else if (point.x > box.right) {
    code = kRegionRight;
    point.x = box.right;
  }
  if (point.y < box.top) {
    code |= kRegionTop;
    point.y = box.top;
  } else if (point.y > box.bottom) {
    code |= kRegionBottom;
    point.y = box.bottom;
  }
  return code;
}

int jDrawList::ClipFromSideX(const jPointD& p, const jPointD& n, int codeN, double nearX,
                             double farX, const jClipRect& box, jPointD out[2]) {
  const bool low = p.x < nearX;
  return ClipFromSide(p, n, codeN, {true, nearX, low}, {true, farX, !low}, box, out);
}

int jDrawList::ClipFromSideY(const jPointD& p, const jPointD& n, int codeN, double nearY,
                             double farY, const jClipRect& box, jPointD out[2]) {
  const bool low = p.y < nearY;
  return ClipFromSide(p, n, codeN, {false, nearY, low}, {false, farY, !low}, box, out);
}

int jDrawList::ClipFromTopLeft(const jPointD& p, const jPointD& n, int codeN, const jClipRect& box,
                               jPointD out[2]) {
  return ClipFromCorner(p, n, codeN, LeftEdge(box), TopEdge(box), RightEdge(box), BottomEdge(box),
                        out);
}

int jDrawList::ClipFromTopRight(const jPointD& p, const jPointD& n, int codeN, const jClipRect& box,
                                jPointD out[2]) {
  return ClipFromCorner(p, n, codeN, RightEdge(box), TopEdge(box), LeftEdge(box), BottomEdge(box),
                        out);
}

int jDrawList::ClipFromBottomLeft(const jPointD& p, const jPointD& n, int codeN,
                                  const jClipRect& box, jPointD out[2]) {
  return ClipFromCorner(p, n, codeN, LeftEdge(box), BottomEdge(box), RightEdge(box), TopEdge(box),
                        out);
}

int jDrawList::ClipFromBottomRight(const jPointD& p, const jPointD& n, int codeN,
                                   const jClipRect& box, jPointD out[2]) {
  return ClipFromCorner(p, n, codeN, RightEdge(box), BottomEdge(box), LeftEdge(box), TopEdge(box),
                        out);
}

int jDrawList::ClipSegment(const jPointD& p, int codeP, const jPointD& n, int codeN,
                           const jClipRect& box, jPointD out[2]) {
  switch (codeP) {
    case kRegionLeft:
      return ClipFromSideX(p, n, codeN, box.left, box.right, box, out);
    case kRegionRight:
      return ClipFromSideX(p, n, codeN, box.right, box.left, box, out);
    case kRegionTop:
      return ClipFromSideY(p, n, codeN, box.top, box.bottom, box, out);
    case kRegionBottom:
      return ClipFromSideY(p, n, codeN, box.bottom, box.top, box, out);
    case kRegionLeft | kRegionTop:
      return ClipFromTopLeft(p, n, codeN, box, out);
    case kRegionRight | kRegionTop:
      return ClipFromTopRight(p, n, codeN, box, out);
    case kRegionLeft | kRegionBottom:
      return ClipFromBottomLeft(p, n, codeN, box, out);
    case kRegionRight | kRegionBottom:
      return ClipFromBottomRight(p, n, codeN, box, out);
    default:
      return 0;
  }
}

uint32_t jDrawList::ClipObject(uint32_t objectIndex) {
  if (m_objects == nullptr || m_chart == nullptr || objectIndex >= m_objectCount) {
    return m_sharedCursor;
  }
  jClippedObject& clipped = m_objects[objectIndex];
  if (clipped.count > 0) return m_sharedCursor;
  const jObjectRecord* record = m_chart->Object(objectIndex);
  const jAffineTransform* transform = m_chart->Transform();
  if (record == nullptr || transform == nullptr || m_clipScratch == nullptr) return m_sharedCursor;
  const uint32_t pointCount = record->PointCount();
  // Objects of three-value points are not drawn through the draw list.
  if (pointCount == 0 || record->HasThreeValues()) return m_sharedCursor;
  // At most three points come out per point; the scratch was sized for the longest object.
  const uint64_t worstCase = 3ull * pointCount;
  if (worstCase > m_scratchPoints) return m_sharedCursor;

  const uint8_t* data = record->Points(*m_chart);
  auto load = [&](uint32_t i) {
    jPointD p;
    const uint8_t* raw = data + size_t{i} * 8;
    transform->Forward(ReadI32LE(raw), ReadI32LE(raw + 4), p);
    return p;
  };
  const jClipRect& box = m_clipRect;
  jPointD* out = m_clipScratch + 1;  // after the sentinel
  uint32_t written = 0;

  jPointD prev = load(0);
  jPointD clamped = prev;
  int codeP = ClampPoint(clamped, box);
  out[written++] = clamped;

  // An object wholly outside the chart box costs its two end points.
  const jChartBounds bounds = record->Bounds(*m_chart);
  const bool walkAll = bounds.min.x <= m_chartBox.right && bounds.min.y <= m_chartBox.bottom &&
                       bounds.max.x >= m_chartBox.left && bounds.max.y >= m_chartBox.top;
  const uint32_t firstNext = walkAll ? 1 : (pointCount >= 2 ? pointCount - 1 : pointCount);

  for (uint32_t i = firstNext; i < pointCount; ++i) {
    const jPointD next = load(i);
    jPointD nextClamped = next;
    const int codeN = ClampPoint(nextClamped, box);
    const int shared = codeP & codeN;
    if (codeP == 0 && codeN == 0) {
      if (!SamePoint(next, out[written - 1])) out[written++] = next;
    } else if (shared != 0) {
      if (shared == kRegionLeft || shared == kRegionRight || shared == kRegionTop ||
          shared == kRegionBottom) {
        // A run along one edge keeps only its first and its last point.
        const bool alongX = (shared & (kRegionLeft | kRegionRight)) != 0;
        const jPointD& last = out[written - 1];
        const bool sameLine =
            written >= 2 && (alongX ? out[written - 2].x == last.x : out[written - 2].y == last.y);
        if (sameLine) {
          out[written - 1] = nextClamped;
        } else {
          out[written++] = nextClamped;
        }
      }
      // Both in the same corner region: the corner is already the last point.
    } else if (codeP == 0) {
      out[written++] = ExitPoint(prev, next, codeN, box);
      out[written++] = nextClamped;
    } else {
      jPointD crossing[2];
      const int k = ClipSegment(prev, codeP, next, codeN, box, crossing);
      for (int c = 0; c < k; ++c) out[written++] = crossing[c];
      out[written++] = nextClamped;
    }
    prev = next;
    codeP = codeN;
  }

  // A part word holds at most 23 bits of count.
  if (written > jPartBuffer::kPartCountMask) return m_sharedCursor;
  if (written <= static_cast<uint32_t>(jClippedObject::kSharedPoints)) {
    if (m_pointCache == nullptr || m_sharedCursor + written > m_cacheEntries) return m_sharedCursor;
    jPointD* shared = m_pointCache + m_sharedCursor;
    std::memcpy(shared, out, written * sizeof(jPointD));
    clipped.Borrow(shared, static_cast<int32_t>(written));
    m_sharedCursor += written;
  } else {
    jPointD* place = TakeClippedPoints(written);
    if (place == nullptr) {
      m_extractionWhole = false;
      return m_sharedCursor;
    }
    std::memcpy(place, out, written * sizeof(jPointD));
    clipped.Borrow(place, static_cast<int32_t>(written));
  }
  return m_sharedCursor;
}
