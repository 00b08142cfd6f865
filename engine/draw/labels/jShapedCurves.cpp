/*
 * Hashes and compares the full inputs a bent name's shape is worked out from, and keeps shapes in
 * a multimap keyed by that hash. Find walks every entry sharing the hash and returns a shape only
 * when SameAs matches all inputs, so hash collisions never mix shapes. Keep empties the whole
 * store once it holds kMaxShapedCurves entries, then adds the new one.
 */
#include "engine/draw/labels/jShapedCurves.h"

#include <bit>
#include <utility>

namespace street_names {
namespace {

// By bits, 0.0 and -0.0 differ, and a NaN matches a NaN with the same bits.
bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool SamePoints(const std::vector<jPoint>& a, const std::vector<jPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

bool SameDoubles(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameBits(a[i], b[i])) return false;
  }
  return true;
}

struct Mixer {
  uint64_t h = 0xcbf29ce484222325ULL;
  void Add(uint64_t v) {
    h ^= v;
    h *= 0x100000001b3ULL;
    h ^= h >> 29;
  }
  void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
  // Packs a into the high word and b into the low one; the uint32_t casts stop a negative b from
  // sign-extending over a: (-1, 2) gives 0xFFFFFFFF00000002.
  void Add(int32_t a, int32_t b) {
    Add(static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b));
  }
};

}  // namespace

bool CurveShapeInputs::SameAs(const CurveShapeInputs& other) const {
  return SameBits(from, other.from) && SameBits(to, other.to) && SameBits(size, other.size) &&
         alignFlags == other.alignFlags && side == other.side && SameBits(total, other.total) &&
         SameBits(estimatedHeight, other.estimatedHeight) && textHeight == other.textHeight &&
         boxesTested == other.boxesTested && view.left == other.view.left &&
         view.top == other.view.top && view.right == other.view.right &&
         view.bottom == other.view.bottom && tilted == other.tilted &&
         tiltedTop == other.tiltedTop && shown == other.shown && advances == other.advances &&
         heights == other.heights && SamePoints(points, other.points) &&
         SameDoubles(along, other.along);
}

// Hashes only part of what SameAs compares, so equal inputs always hash alike; inputs differing
// only in the rest share a bucket and are told apart by SameAs.
uint64_t CurveShapeInputs::Hash() const {
  Mixer m;
  for (const jPoint& p : points) m.Add(p.x, p.y);
  m.Add(from);
  m.Add(to);
  m.Add(size);
  m.Add(static_cast<int32_t>(alignFlags), side);
  for (const char16_t c : shown) m.Add(uint64_t{c});
  m.Add(view.left, view.top);
  m.Add(view.right, view.bottom);
  return m.h;
}

const CurvedPlace* ShapedCurves::Find(const CurveShapeInputs& inputs, uint64_t hash) const {
  const auto [first, last] = m_shapes.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (it->second.inputs.SameAs(inputs)) return &it->second.place;
  }
  return nullptr;
}

void ShapedCurves::Keep(CurveShapeInputs inputs, uint64_t hash, const CurvedPlace& place) {
  if (m_shapes.size() >= kMaxShapedCurves) m_shapes.clear();
  m_shapes.emplace(hash, Kept{std::move(inputs), place});
}

}  // namespace street_names
