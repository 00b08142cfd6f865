#include "engine/draw/labels/jLabelBoxes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jErasableGlyphs.h"
#include "engine/draw/labels/jKeptLabelPass.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/route/jRouteOutline.h"
#include "engine/graphics/drawText.h"

namespace {

// The opposite edge lies three estimated text heights across the base edge (the estimate is a
// third of a line's cell), a baseline-anchored text three quarters of that above it.
constexpr double kBoxHeightFactor = 3.0;
constexpr double kBaselineShare = 0.75;

// Masks of the text drawing's alignment bits (drawText.h): centring sets every horizontal bit,
// baseline every vertical one.
constexpr uint32_t kHorizontalBits = kTextAlignCenter;
constexpr uint32_t kVerticalBits = kTextAlignBaseline;

struct Vec {
  double x;
  double y;
};

Vec ToVec(const jPoint& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// The box as a polygon: base start, base end, opposite end, opposite start.
void Corners(const jLabelBox& box, Vec out[4]) {
  out[0] = ToVec(box.baseStart);
  out[1] = ToVec(box.baseEnd);
  out[2] = ToVec(box.oppositeEnd);
  out[3] = ToVec(box.oppositeStart);
}

// Separating-axis test of two convex polygons (a segment is a polygon of two corners): they
// meet unless an edge normal of one separates them; touching counts as meeting.
bool ConvexMeet(const Vec* a, int na, const Vec* b, int nb) {
  const auto separated = [](const Vec* p, int np, const Vec* q, int nq) {
    for (int i = 0; i < np; ++i) {
      const Vec& from = p[i];
      const Vec& to = p[(i + 1) % np];
      const Vec axis{-(to.y - from.y), to.x - from.x};
      if (axis.x == 0.0 && axis.y == 0.0) continue;
      double minP = 0.0;
      double maxP = 0.0;
      double minQ = 0.0;
      double maxQ = 0.0;
      for (int k = 0; k < np; ++k) {
        const double d = p[k].x * axis.x + p[k].y * axis.y;
        minP = k == 0 ? d : std::min(minP, d);
        maxP = k == 0 ? d : std::max(maxP, d);
      }
      for (int k = 0; k < nq; ++k) {
        const double d = q[k].x * axis.x + q[k].y * axis.y;
        minQ = k == 0 ? d : std::min(minQ, d);
        maxQ = k == 0 ? d : std::max(maxQ, d);
      }
      if (maxP < minQ || maxQ < minP) return true;
    }
    return false;
  };
  return !separated(a, na, b, nb) && !separated(b, nb, a, na);
}

double Length(const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The box grown by distance pixels at each end and on each side.
jLabelBox Grown(const jLabelBox& box, double distance) {
  const Vec base{static_cast<double>(box.baseEnd.x) - box.baseStart.x,
                 static_cast<double>(box.baseEnd.y) - box.baseStart.y};
  const Vec across{static_cast<double>(box.oppositeStart.x) - box.baseStart.x,
                   static_cast<double>(box.oppositeStart.y) - box.baseStart.y};
  const double baseLength = Length(base);
  const double acrossLength = Length(across);
  // A box without a direction grows along x, one without a height across it.
  const Vec along = baseLength > 0.0 ? Vec{base.x / baseLength, base.y / baseLength} : Vec{1, 0};
  const Vec side = acrossLength > 0.0 ? Vec{across.x / acrossLength, across.y / acrossLength}
                                      : Vec{-along.y, along.x};
  const auto moved = [&](const jPoint& p, double a, double s) {
    return jPoint{RoundToInt(p.x + along.x * a + side.x * s),
                  RoundToInt(p.y + along.y * a + side.y * s)};
  };
  return {moved(box.baseStart, -distance, -distance), moved(box.baseEnd, distance, -distance),
          moved(box.oppositeStart, -distance, distance),
          moved(box.oppositeEnd, distance, distance)};
}

double BaseLength(const jLabelBox& box) {
  return Length({static_cast<double>(box.baseEnd.x) - box.baseStart.x,
                 static_cast<double>(box.baseEnd.y) - box.baseStart.y});
}

// ConvexMeet of two boxes, unrolled for four corners each, the same products in the same
// order: the declutter's most frequent test, run for every placed box a name's pieces reach.
// The axes of an upright box are x and y, on which two boxes whose bounds meet are not apart:
// only the other box's axes are tested (aAxes, bAxes: whether each box's own axes are).
bool BoxesMeetAxes(const jLabelBox& a, const jLabelBox& b, bool aAxes, bool bAxes) {
  const auto xs = [](const jLabelBox& box, double* out) {
    out[0] = box.baseStart.x;
    out[1] = box.baseEnd.x;
    out[2] = box.oppositeEnd.x;
    out[3] = box.oppositeStart.x;
  };
  const auto ys = [](const jLabelBox& box, double* out) {
    out[0] = box.baseStart.y;
    out[1] = box.baseEnd.y;
    out[2] = box.oppositeEnd.y;
    out[3] = box.oppositeStart.y;
  };
  double ax[4], ay[4], bx[4], by[4];
  xs(a, ax);
  ys(a, ay);
  xs(b, bx);
  ys(b, by);
  const auto separated = [](const double* px, const double* py, const double* qx,
                            const double* qy) {
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) & 3;
      const double nx = -(py[j] - py[i]);
      const double ny = px[j] - px[i];
      if (nx == 0.0 && ny == 0.0) continue;
      double minP = px[0] * nx + py[0] * ny;
      double maxP = minP;
      double minQ = qx[0] * nx + qy[0] * ny;
      double maxQ = minQ;
      for (int k = 1; k < 4; ++k) {
        const double dp = px[k] * nx + py[k] * ny;
        const double dq = qx[k] * nx + qy[k] * ny;
        minP = std::min(minP, dp);
        maxP = std::max(maxP, dp);
        minQ = std::min(minQ, dq);
        maxQ = std::max(maxQ, dq);
      }
      if (maxP < minQ || maxQ < minP) return true;
    }
    return false;
  };
  return !(aAxes && separated(ax, ay, bx, by)) && !(bAxes && separated(bx, by, ax, ay));
}

// True when every edge of the box runs along x or y: the box is then its own bounds.
bool Upright(const jLabelBox& box) {
  const auto straight = [](const jPoint& p, const jPoint& q) { return p.x == q.x || p.y == q.y; };
  return straight(box.baseStart, box.baseEnd) && straight(box.baseEnd, box.oppositeEnd) &&
         straight(box.oppositeEnd, box.oppositeStart) && straight(box.oppositeStart, box.baseStart);
}

// LabelBoxesMeet for boxes whose bounds are known to meet.
bool BoxesMeetWithin(const jLabelBox& a, const jLabelBox& b) {
  // Two upright boxes have only the axes x and y, on which they project to their bounds.
  const bool aUpright = Upright(a);
  const bool bUpright = Upright(b);
  if (aUpright && bUpright) return true;
  return BoxesMeetAxes(a, b, !aUpright, !bUpright);
}

// The box and the reach of its text (Grown by reachPx), the reach worked out only when an entry
// of the same text is met: most boxes have none.
struct Candidate {
  const jLabelBox& box;
  double reachPx;
  jBox bounds;
  bool reachKnown = false;
  jLabelBox reach{};
  jBox reachBounds{};

  Candidate(const jLabelBox& b, double distance)
      : box(b), reachPx(distance), bounds(LabelBoxBounds(b)) {}
  // LabelBoxesMeet(reach, the entry's box).
  bool ReachMeets(const jLabelList::Entry& other) {
    if (!reachKnown) {
      reachKnown = true;
      reach = Grown(box, reachPx);
      reachBounds = LabelBoxBounds(reach);
    }
    return LabelBoundsMeet(reachBounds, other.bounds) && BoxesMeetWithin(reach, other.box);
  }
};

// Whether the box may go among the placed entries: it meets none of them, or, while held
// symbols yield, only held symbols (whose indices are added to yielding); and no label of the
// same text lies within reach.
bool FreeAmong(const jLabelList& list, Candidate& candidate, std::u16string_view text,
               std::vector<size_t>& yielding, std::vector<int32_t>& displaced) {
  const std::vector<jLabelList::Entry>& placed = list.Placed();
  // The bounds settle most pairs before the boxes' axes are looked at.
  for (size_t i = 0; i < placed.size(); ++i) {
    const jLabelList::Entry& other = placed[i];
    if (!text.empty() && other.text.size() == text.size() && other.text == text &&
        candidate.ReachMeets(other)) {
      return false;
    }
    if (!LabelBoundsMeet(candidate.bounds, other.bounds) ||
        !BoxesMeetWithin(candidate.box, other.box)) {
      continue;
    }
    if (list.NamesYield() && other.owner >= 0 && other.owner != list.Owner() &&
        !list.Moving(other.owner)) {
      displaced.push_back(other.owner);
      continue;
    }
    if (list.SymbolsYield() && other.held >= 0) {
      yielding.push_back(i);
      continue;
    }
    return false;
  }
  return true;
}

jLabelBox Shifted(const jLabelBox& box, int32_t dx, int32_t dy) {
  const auto moved = [dx, dy](const jPoint& p) { return jPoint{p.x + dx, p.y + dy}; };
  return {moved(box.baseStart), moved(box.baseEnd), moved(box.oppositeStart),
          moved(box.oppositeEnd)};
}

// A name moved for another may move one more in turn, no further.
constexpr int kDisplaceDepth = 2;

// A moved symbol goes at most this many of its own sizes from its place.
constexpr double kSymbolShifts[] = {0.5, 1.0, 1.5};

}  // namespace

void jLabelList::HoldSymbol(const jLabelBox& box, SymbolDraw draw) {
  m_held.push_back({std::move(draw)});
  Append({box, {}, true, static_cast<int32_t>(m_held.size() - 1), -1, LabelBoxBounds(box)});
}

template <typename T, typename Drop>
void jLabelList::Remove(std::vector<T>& items, std::vector<T>& removed, Drop drop) {
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (drop(items[i])) {
      if (m_undoable > 0) removed.push_back(std::move(items[i]));
      continue;
    }
    if (kept != i) items[kept] = std::move(items[i]);
    ++kept;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

template <typename T>
void jLabelList::Restore(std::vector<T>& items, std::vector<T>& removed, size_t removedMark,
                         uint64_t serialMark) {
  // Items only ever go to the end, each with the next serial, and leave keeping the order of
  // the rest: those from before the mark still standing and those removed since, merged by
  // serial, are the items as they were.
  std::vector<T> back;
  for (size_t i = removedMark; i < removed.size(); ++i) {
    if (removed[i].serial < serialMark) back.push_back(std::move(removed[i]));
  }
  removed.resize(removedMark);
  const auto bySerial = [](const T& a, const T& b) { return a.serial < b.serial; };
  std::sort(back.begin(), back.end(), bySerial);
  std::erase_if(items, [serialMark](const T& item) { return item.serial >= serialMark; });
  const size_t standing = items.size();
  for (T& item : back) items.push_back(std::move(item));
  std::inplace_merge(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(standing),
                     items.end(), bySerial);
}

void jLabelList::MoveAsideOrDrop(std::vector<size_t> entries) {
  std::sort(entries.begin(), entries.end(), std::greater<>());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  std::vector<Entry> moving;
  for (const size_t i : entries) {
    if (i >= m_placed.size() || m_placed[i].held < 0) continue;
    moving.push_back(m_placed[i]);
    if (m_undoable > 0) m_removedPlaced.push_back(std::move(m_placed[i]));
    m_placed.erase(m_placed.begin() + static_cast<std::ptrdiff_t>(i));
  }
  const auto clear = [this](const jLabelBox& box) {
    const jBox bounds = LabelBoxBounds(box);
    for (const Entry& other : m_placed) {
      if (LabelBoundsMeet(bounds, other.bounds) && BoxesMeetWithin(box, other.box)) return false;
    }
    return true;
  };
  for (Entry& entry : moving) {
    Held& held = m_held[static_cast<size_t>(entry.held)];
    const double size = std::max(BaseLength(entry.box),
                                 Length({static_cast<double>(entry.box.oppositeStart.x) -
                                             entry.box.baseStart.x,
                                         static_cast<double>(entry.box.oppositeStart.y) -
                                             entry.box.baseStart.y}));
    bool moved = false;
    for (const double share : kSymbolShifts) {
      for (int k = 0; k < 8 && !moved; ++k) {
        const int32_t dx = RoundToInt(share * size * CosDeg(45 * k));
        const int32_t dy = RoundToInt(share * size * SinDeg(45 * k));
        const jLabelBox box = Shifted(entry.box, dx, dy);
        if (!clear(box)) continue;
        held.dx += dx;
        held.dy += dy;
        Append({box, {}, true, entry.held, -1, LabelBoxBounds(box)});
        moved = true;
      }
      if (moved) break;
    }
    if (!moved) held.dropped = true;
  }
}

void jLabelList::DrawLater(std::function<void()> draw) {
  if (!m_collectingNames) {
    draw();
    return;
  }
  m_pending.push_back({m_owner, std::move(draw), m_nextSerial++});
}

bool jLabelList::Displace(std::vector<int32_t> owners, const std::vector<jLabelBox>& boxes,
                          std::u16string_view text, std::vector<size_t> yielding) {
  if (m_displaceBudget <= 0) return false;
  --m_displaceBudget;
  std::sort(owners.begin(), owners.end());
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
  const auto moving = [&owners](int32_t owner) {
    return std::binary_search(owners.begin(), owners.end(), owner);
  };
  // Everything a failed attempt puts back: the held symbols too, which the names placed again
  // may move aside. Entries and pending names are only added at the end (with the next serial)
  // or removed (set aside meanwhile), so the marks tell what to put back.
  const uint64_t serialMark = m_nextSerial;
  const size_t placedMark = m_removedPlaced.size();
  const size_t pendingMark = m_removedPending.size();
  ++m_undoable;
  // Of the held symbols only their moves change meanwhile (and any held later is dropped): their
  // drawings, which may carry a symbol's whole look, are not copied.
  struct HeldPlace {
    int32_t dx;
    int32_t dy;
    bool dropped;
  };
  std::vector<HeldPlace> held;
  held.reserve(m_held.size());
  for (const Held& symbol : m_held) held.push_back({symbol.dx, symbol.dy, symbol.dropped});
  // The symbols move aside first, while the entries still stand where yielding found them;
  // the names moved are then placed clear of the symbols' new places.
  for (const jLabelBox& box : boxes) Add(box, text);
  if (!yielding.empty()) MoveAsideOrDrop(std::move(yielding));
  Remove(m_placed, m_removedPlaced, [&](const Entry& e) { return moving(e.owner); });
  Remove(m_pending, m_removedPending, [&](const Pending& p) { return moving(p.owner); });
  const int32_t self = m_owner;
  // The names moved are placed as at first, among what stands; one that finds no place may in
  // turn move a name of its own, down to kDisplaceDepth, never one of the names moving now. The
  // attempts of the whole chain come out of one budget.
  const size_t busy = m_moving.size();
  m_moving.push_back(self);
  m_moving.insert(m_moving.end(), owners.begin(), owners.end());
  ++m_displaceDepth;
  bool placedAgain = true;
  for (const int32_t owner : owners) {
    if (owner < 0 || static_cast<size_t>(owner) >= m_owners.size()) continue;
    m_owner = owner;
    m_namesYield = false;
    placedAgain = m_owners[static_cast<size_t>(owner)]();
    if (!placedAgain && m_displaceDepth < kDisplaceDepth && m_displaceBudget > 0) {
      m_namesYield = true;
      placedAgain = m_owners[static_cast<size_t>(owner)]();
    }
    if (!placedAgain) break;
  }
  --m_displaceDepth;
  m_moving.resize(busy);
  m_owner = self;
  m_namesYield = true;
  --m_undoable;
  if (placedAgain) {
    // What it removed stays set aside while an outer displacement may still be undone.
    if (m_undoable == 0) {
      m_removedPlaced.clear();
      m_removedPending.clear();
    }
    return true;
  }
  Restore(m_placed, m_removedPlaced, placedMark, serialMark);
  Restore(m_pending, m_removedPending, pendingMark, serialMark);
  m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(held.size()), m_held.end());
  for (size_t i = 0; i < held.size(); ++i) {
    m_held[i].dx = held[i].dx;
    m_held[i].dy = held[i].dy;
    m_held[i].dropped = held[i].dropped;
  }
  return false;
}

void jLabelList::DrawHeldSymbols() {
  std::vector<Held> held = std::move(m_held);
  m_held.clear();
  for (Entry& entry : m_placed) entry.held = -1;
  for (const Held& symbol : held) {
    if (!symbol.dropped && symbol.draw) symbol.draw(symbol.dx, symbol.dy);
  }
}

void jLabelList::Clear() {
  if (m_report != nullptr) m_report->KeepPlaced(m_placed);
  m_placed.clear();
  m_nameMeasures.reset();
  if (m_erasableGlyphs) m_erasableGlyphs->Clear();
}

std::vector<std::function<void()>> jLabelList::TakeDeferred() {
  std::vector<std::function<void()>> prepare = std::move(m_prepare);
  m_prepare.clear();
  for (const std::function<void()>& step : prepare) step();
  std::stable_sort(m_queue.begin(), m_queue.end(), [](const Waiting& a, const Waiting& b) {
    if (a.rank != b.rank) return a.rank > b.rank;
    return a.priority > b.priority;
  });
  std::vector<std::function<void()>> out;
  out.reserve(m_queue.size());
  for (Waiting& waiting : m_queue) out.push_back(std::move(waiting.place));
  m_queue.clear();
  return out;
}

int32_t LabelBoxDegrees(int32_t angleTenths) {
  int32_t degrees = static_cast<int32_t>((int64_t{angleTenths} + 5) / 10) % 360;
  if (degrees < 0) degrees += 360;
  return degrees;
}

jLabelBox MakeLabelBox(int32_t x, int32_t y, double width, double height, int32_t angleTenths,
                       uint32_t align) {
  const int32_t degrees = LabelBoxDegrees(angleTenths);
  const double c = CosDeg(degrees);
  const double s = SinDeg(degrees);
  jLabelBox box;
  // The text runs along (c, -s) on the screen (y down).
  switch (align & kHorizontalBits) {
    case kTextAlignRight:
      box.baseStart = {RoundToInt(x - 2.0 * width * c), RoundToInt(y + 2.0 * width * s)};
      box.baseEnd = {x, y};
      break;
    case kTextAlignCenter:
      box.baseStart = {RoundToInt(x - width * c), RoundToInt(y + width * s)};
      box.baseEnd = {RoundToInt(x + width * c), RoundToInt(y - width * s)};
      break;
    default:  // left; 4 acts as left in the text drawing too
      box.baseStart = {x, y};
      box.baseEnd = {RoundToInt(x + 2.0 * width * c), RoundToInt(y - 2.0 * width * s)};
      break;
  }
  // Across the text, downwards on its page: (s, c).
  const double across = kBoxHeightFactor * height;
  double shift = across;  // top-anchored: the text hangs below the anchor
  switch (align & kVerticalBits) {
    case kTextAlignBottom: shift = -across; break;
    case kTextAlignBaseline: shift = -kBaselineShare * across; break;
    default: break;  // 16 acts as top in the text drawing too
  }
  const double dx = shift * s;
  const double dy = shift * c;
  box.oppositeStart = {RoundToInt(box.baseStart.x + dx), RoundToInt(box.baseStart.y + dy)};
  box.oppositeEnd = {RoundToInt(box.baseEnd.x + dx), RoundToInt(box.baseEnd.y + dy)};
  return box;
}

bool LabelBoxesMeet(const jLabelBox& a, const jLabelBox& b) {
  // Boxes whose bounds lie apart do not meet: most pairs, settled without the axes.
  if (!LabelBoundsMeet(LabelBoxBounds(a), LabelBoxBounds(b))) return false;
  return BoxesMeetWithin(a, b);
}

bool LabelBoxMeetsSegment(const jLabelBox& box, const jPoint& a, const jPoint& b) {
  Vec corners[4];
  Corners(box, corners);
  const Vec segment[2] = {ToVec(a), ToVec(b)};
  return ConvexMeet(corners, 4, segment, 2);
}

bool LabelBoxInside(const jLabelBox& box, const jBox& rect) {
  for (const jPoint& p : {box.baseStart, box.baseEnd, box.oppositeStart, box.oppositeEnd}) {
    if (p.x < rect.left || p.x > rect.right || p.y < rect.top || p.y > rect.bottom) return false;
  }
  return true;
}

bool LabelBoxFree(jDrawContext& context, const jLabelBox& box, std::u16string_view text) {
  if (!context.workBuffer.IsOn()) return true;

  const jOutlineList outline = RouteOutline(context);
  for (int32_t i = 0; i < outline.SegmentCount(); ++i) {
    if (LabelBoxMeetsSegment(box, outline.points[i], outline.points[i + 1])) return false;
  }
  jLabelList& list = context.labelList;
  // The same name again is kept a label's length away from the first.
  Candidate candidate(box, BaseLength(box));
  std::vector<size_t> yielding;
  std::vector<int32_t> displaced;
  if (!FreeAmong(list, candidate, text, yielding, displaced)) return false;
  // A full list refuses: a label drawn unrecorded could be crossed by the next one.
  if (static_cast<int32_t>(list.Placed().size()) >= kMaxPlacedLabels) return false;
  if (!displaced.empty()) {
    return list.Displace(std::move(displaced), {box}, text, std::move(yielding));
  }
  list.Add(box, text);
  if (!yielding.empty()) list.MoveAsideOrDrop(std::move(yielding));
  return true;
}

bool LabelPiecesFree(jDrawContext& context, const std::vector<jLabelBox>& pieces,
                     std::u16string_view text, double reachPx) {
  if (!context.workBuffer.IsOn()) return true;
  const jOutlineList outline = RouteOutline(context);
  jLabelList& list = context.labelList;
  std::vector<size_t> yielding;
  std::vector<int32_t> displaced;
  for (const jLabelBox& box : pieces) {
    for (int32_t i = 0; i < outline.SegmentCount(); ++i) {
      if (LabelBoxMeetsSegment(box, outline.points[i], outline.points[i + 1])) return false;
    }
    Candidate candidate(box, reachPx);
    if (!FreeAmong(list, candidate, text, yielding, displaced)) return false;
  }
  if (list.Placed().size() + pieces.size() > static_cast<size_t>(kMaxPlacedLabels)) return false;
  if (!displaced.empty()) {
    return list.Displace(std::move(displaced), pieces, text, std::move(yielding));
  }
  for (const jLabelBox& box : pieces) list.Add(box, text);
  if (!yielding.empty()) list.MoveAsideOrDrop(std::move(yielding));
  return true;
}

void RecordSymbolBox(jDrawContext& context, const jLabelBox& box) {
  if (!context.workBuffer.IsOn()) return;
  if (static_cast<int32_t>(context.labelList.Placed().size()) >= kMaxPlacedLabels) return;
  context.labelList.Add(box, {}, true);
}

bool SymbolBoxFree(jDrawContext& context, const jLabelBox& box) {
  if (!context.workBuffer.IsOn()) return true;
  const jBox bounds = LabelBoxBounds(box);
  for (const jLabelList::Entry& other : context.labelList.Placed()) {
    if (LabelBoundsMeet(bounds, other.bounds) && BoxesMeetWithin(box, other.box)) return false;
  }
  RecordSymbolBox(context, box);
  return true;
}

void PlaceSymbol(jDrawContext& context, const jLabelBox& box, jLabelList::SymbolDraw draw) {
  jLabelList& list = context.labelList;
  if (!context.workBuffer.IsOn()) {
    draw(0, 0);
    return;
  }
  // One symbol over another hides both: the one placed later (the smaller, or the later of a
  // kind) is left out.
  const jBox bounds = LabelBoxBounds(box);
  for (const jLabelList::Entry& other : list.Placed()) {
    if (LabelBoundsMeet(bounds, other.bounds) && BoxesMeetWithin(box, other.box)) return;
  }
  // A full list draws the symbol unrecorded, as RecordSymbolBox does.
  if (list.HoldingSymbols() &&
      static_cast<int32_t>(list.Placed().size()) < kMaxPlacedLabels) {
    list.HoldSymbol(box, std::move(draw));
    return;
  }
  RecordSymbolBox(context, box);
  draw(0, 0);
}

int32_t PlacedLabelCount(const jDrawContext& context) {
  if (!context.workBuffer.IsOn()) return 0;
  return static_cast<int32_t>(context.labelList.Placed().size());
}

jLabelBox PlacedLabel(const jDrawContext& context, int32_t index) {
  if (index < 0 || index >= PlacedLabelCount(context)) return {};
  return context.labelList.Placed()[static_cast<size_t>(index)].box;
}

jDeferredLabels::jDeferredLabels(jDrawContext& context) : m_context(context) {
  if (context.labelList.Deferring()) return;
  context.labelList.SetDeferring(true);
  m_started = true;
}

jDeferredLabels::~jDeferredLabels() {
  if (!m_started) return;
  PlaceDeferredLabels(m_context);
  m_context.labelList.SetDeferring(false);
}

bool GlyphUnderText(const jDrawContext& context, const jLabelBox& box) {
  const jBox bounds = LabelBoxBounds(box);
  for (const jLabelList::Entry& entry : context.labelList.Placed()) {
    if (entry.symbol || entry.text.empty() || !LabelBoundsMeet(bounds, entry.bounds)) continue;
    if (LabelBoxesMeet(box, entry.box)) return true;
  }
  return false;
}

void PlaceDeferredLabels(jDrawContext& context) {
  jLabelList& list = context.labelList;
  // The same labels over the same pixels as a pass before: drawn as that one drew them.
  jKeptLabelPasses& kept = list.KeptPasses();
  if (kept.Replay(context)) {
    list.ForgetInputs();
    return;
  }
  const bool deferring = list.Deferring();
  // The placers draw at once: nothing they do is queued again. Symbols are drawn after every
  // label, as street names may move them.
  list.SetDeferring(false);
  list.SetHoldingSymbols(true);
  list.m_collectingNames = true;
  for (const std::function<void()>& place : list.TakeDeferred()) place();
  list.m_collectingNames = false;
  list.SetHoldingSymbols(false);
  // The glyphs along lines under a placed name go, before the names are drawn over them.
  list.ErasableGlyphs().EraseWhere(
      [&context](const jLabelBox& box) { return GlyphUnderText(context, box); });
  std::vector<jLabelList::Pending> names = std::move(list.m_pending);
  list.m_pending.clear();
  list.m_owners.clear();
  list.m_owner = -1;
  for (const jLabelList::Pending& name : names) name.draw();
  list.NameMeasures().reset();
  list.DrawHeldSymbols();
  list.SetDeferring(deferring);
  kept.Record(context);
  list.ForgetInputs();
}
