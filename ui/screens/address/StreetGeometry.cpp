/*
 * Reads a chart feature's geometry word to find its box or its midpoint. It also finds the streets
 * that share a vertex with a named street, and serves one street's houses from a single cached
 * StreetHouses. FindCrossroad drives ReadNamedFeature, FeatureObjects, ObjectBox and
 * FindSharedVertex over every feature twice. The house functions share the static HouseCache,
 * which StreetHousesOf refills whenever the map set, its archive or the block changes.
 */
#include "ui/screens/address/StreetGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/ListedName.h"
#include "ui/screens/address/StreetHouses.h"

namespace screens {

namespace {

enum class GeometryKind { kNone, kPoint, kObject, kParts, kSubFeatures };

// The bits are tested in this order, so a word that has several kind bits takes the first one that
// matches.
GeometryKind KindOf(uint32_t word) {
  if (word & kKindPoint) return GeometryKind::kPoint;
  if (word & kKindObject) return GeometryKind::kObject;
  if (word & kKindParts) return GeometryKind::kParts;
  if (word & kKindSubFeatures) return GeometryKind::kSubFeatures;
  return GeometryKind::kNone;
}

// The low byte holds the kind bits; the index into the chart's table starts at bit 8.
uint32_t IndexOf(uint32_t word) { return word >> 8; }

bool ObjectBox(const jChart& chart, uint32_t index, jPoint& min, jPoint& max) {
  const jObjectRecord* object = chart.Object(index);
  // Index 0 counts as no object even when the chart returns a record for it.
  if (object == nullptr || index == 0) return false;
  const jChartBounds bounds = object->Bounds(chart);
  min = bounds.min;
  max = bounds.max;
  return true;
}

bool PartsBox(const jChart& chart, uint32_t index, jPoint& min, jPoint& max) {
  const jAttrBlock* block = chart.AttrBlock(index);
  if (block == nullptr || index == 0) return false;
  const jChartBounds bounds = block->Bounds(chart);
  min = bounds.min;
  max = bounds.max;
  return true;
}

// The first word of a sub-feature block, or 0.
uint32_t FirstSubWord(const jChart& chart, uint32_t index) {
  const jAttrBlock* block = chart.AttrBlock2(index);
  if (block == nullptr || index == 0 || block->Count() == 0) return 0;
  return block->Word(0, chart).value;
}

// For example, 2.5 gives 3 and -2.5 gives -3. Values beyond the int32 range, and NaN, fail both
// comparisons and are clamped to INT32_MIN or INT32_MAX.
int32_t RoundAway(double value) {
  const double rounded = std::round(value);  // halves away from zero
  if (!(rounded > -2147483648.0)) return INT32_MIN;
  if (!(rounded < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

double Distance(const jPoint& a, const jPoint& b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Walks an object's points forwards or backwards, spending length; true and out set when the
// remaining length ends inside one of its segments.
bool WalkObject(const jChart& chart, uint32_t index, bool backwards, double& length, jPoint& out) {
  const jObjectRecord* object = chart.Object(index);
  if (object == nullptr || index == 0) return false;
  const uint32_t count = object->PointCount();
  // For count points there are count-1 segments. Going backwards, step i runs from point count-i
  // to point count-i-1, so the first segment walked is the last one.
  for (uint32_t i = 1; i < count; ++i) {
    const uint32_t from = backwards ? count - i : i - 1;
    const uint32_t to = backwards ? count - i - 1 : i;
    const jPoint a = object->PointAt(from, chart);
    const jPoint b = object->PointAt(to, chart);
    const double d = Distance(a, b);
    // The comparison is strict, so a length equal to the whole path returns false. A zero-length
    // segment never divides, because a non-negative length is never below 0. Example: with points
    // (0,0), (10,0), (10,10) and length 15, the first segment leaves 5, then t=0.5 gives (10,5).
    if (length < d) {
      const double t = length / d;
      out.x = RoundAway(a.x + t * (static_cast<double>(b.x) - a.x));
      out.y = RoundAway(a.y + t * (static_cast<double>(b.y) - a.y));
      return true;
    }
    length -= d;
  }
  return false;
}

// The key of the cached houses is the map set pointer, its archive handle and the block. A changed
// archive invalidates the cache even when the same set object is reused.
struct HouseCache {
  const jChartSet* mapSet = nullptr;
  jArchiveHandle archive = nullptr;
  int32_t block = 0;
  std::unique_ptr<StreetHouses> houses;
};

HouseCache& Houses() {
  static HouseCache cache;
  return cache;
}

}  // namespace

bool IsStreetTypeWord(std::u16string_view typeWord) {
  return typeWord == jStreetKind::kInName || typeWord == jStreetKind::kStreet;
}

std::u16string ListedTypeWord(std::u16string_view typeWord) {
  // Both the "#" word and the street word are listed under the interface's one street word.
  if (IsStreetTypeWord(typeWord)) return std::u16string(GetStreetWord());
  if (typeWord == jStreetKind::kAvenue) return std::u16string(GetAvenueWord());
  return ListedName(typeWord);
}

bool ReadNamedFeature(const jChart& chart, uint32_t index, NamedFeature& named) {
  const jFeature* feature = chart.Feature(index);
  if (feature == nullptr) return false;
  const jAttrList* list = chart.AttrListOf(*feature);
  // Features of class kNotListed are never read as streets, crossings or found objects.
  if (list == nullptr || list->ClassCode() == jClassCode::kNotListed) return false;
  const jAttribute* name = list->Find(jAttrKey::kStreetName, chart);
  const jAttribute* type = list->Find(jAttrKey::kStreetKind, chart);
  if (name == nullptr || type == nullptr) return false;
  named.name = name->TextValue(chart);
  named.typeWord = type->TextValue(chart);
  // Both texts must exist before the geometry word is taken, so named is only partly written when
  // this fails.
  if (named.name == nullptr || named.typeWord == nullptr) return false;
  named.geometry = feature->Geometry().value;
  return true;
}

void FeatureObjects(const jChart& chart, uint32_t word, std::vector<uint32_t>& objects) {
  switch (KindOf(word)) {
    case GeometryKind::kObject:
      // Only the kObject and kParts kinds give objects; points and sub-feature blocks add nothing.
      if (chart.Object(IndexOf(word)) != nullptr) objects.push_back(IndexOf(word));
      break;
    case GeometryKind::kParts: {
      const jAttrBlock* block = chart.AttrBlock(IndexOf(word));
      if (block == nullptr || IndexOf(word) == 0) break;
      for (uint32_t i = 0; i < block->Count(); ++i) {
        const uint32_t object = block->Word(i, chart).Index();
        // Parts that name no object are skipped, so objects can hold fewer entries than
        // block->Count().
        if (chart.Object(object) != nullptr) objects.push_back(object);
      }
      break;
    }
    default:
      break;
  }
}

bool FeatureBox(const jChart& chart, uint32_t word, jPoint& min, jPoint& max) {
  switch (KindOf(word)) {
    case GeometryKind::kPoint: {
      const jPackedPoint* point = chart.PointAt(IndexOf(word));
      if (point == nullptr || IndexOf(word) == 0) return false;
      min = max = point->Get();
      return true;
    }
    case GeometryKind::kObject:
      return ObjectBox(chart, IndexOf(word), min, max);
    case GeometryKind::kParts:
      return PartsBox(chart, IndexOf(word), min, max);
    case GeometryKind::kSubFeatures: {
      const uint32_t first = FirstSubWord(chart, IndexOf(word));
      if (first == 0) return false;
      // Only the first word of the sub-feature block is used.
      if (first & kKindObject) return ObjectBox(chart, IndexOf(first), min, max);
      return PartsBox(chart, IndexOf(first), min, max);
    }
    case GeometryKind::kNone:
      break;
  }
  return false;
}

void ExtendBoxByFeature(jPoint& min, jPoint& max, const jChart& chart, uint32_t word) {
  jPoint low;
  jPoint high;
  if (!FeatureBox(chart, word, low, high)) return;
  // To widen from nothing, callers start min at INT32_MAX and max at INT32_MIN, so the first box
  // replaces them.
  min.x = std::min(min.x, low.x);
  min.y = std::min(min.y, low.y);
  max.x = std::max(max.x, high.x);
  max.y = std::max(max.y, high.y);
}

double ObjectPathLength(const jChart& chart, uint32_t index) {
  const jObjectRecord* object = chart.Object(index);
  if (object == nullptr || index == 0) return 0.0;
  double length = 0.0;
  const uint32_t count = object->PointCount();
  for (uint32_t i = 1; i < count; ++i) {
    length += Distance(object->PointAt(i - 1, chart), object->PointAt(i, chart));
  }
  return length;
}

void FeatureMidpoint(jPoint& out, const jChart& chart, uint32_t word) {
  switch (KindOf(word)) {
    case GeometryKind::kPoint: {
      const jPackedPoint* point = chart.PointAt(IndexOf(word));
      if (point != nullptr && IndexOf(word) != 0) out = point->Get();
      return;
    }
    case GeometryKind::kObject: {
      // Half of the total path length, walked forwards. A single-point or zero-length object finds
      // no segment, and out keeps its old value.
      double half = ObjectPathLength(chart, IndexOf(word)) / 2.0;
      WalkObject(chart, IndexOf(word), false, half, out);
      return;
    }
    case GeometryKind::kParts: {
      const jAttrBlock* block = chart.AttrBlock(IndexOf(word));
      if (block == nullptr || IndexOf(word) == 0) return;
      double total = 0.0;
      for (uint32_t i = 0; i < block->Count(); ++i) {
        // The first pass sums every part's length. The second pass spends half of that total
        // across the parts in block order, each in its stored direction, until a segment holds the
        // remaining length.
        total += ObjectPathLength(chart, block->Word(i, chart).Index());
      }
      double half = total / 2.0;
      for (uint32_t i = 0; i < block->Count(); ++i) {
        const jRefWord part = block->Word(i, chart);
        if (WalkObject(chart, part.Index(), part.Reversed(), half, out)) return;
      }
      return;
    }
    case GeometryKind::kSubFeatures: {
      jPoint min;
      jPoint max;
      const uint32_t first = FirstSubWord(chart, IndexOf(word));
      if (first == 0) return;
      const bool found = (first & kKindObject) ? ObjectBox(chart, IndexOf(first), min, max)
                                               : PartsBox(chart, IndexOf(first), min, max);
      if (!found) return;
      // The sum is taken in 64 bits because two large int32 coordinates can overflow. For example,
      // 2147483000 + 2147483600 does not fit in 32 bits, but halved it does. The division
      // truncates toward zero.
      out.x = static_cast<int32_t>((int64_t{min.x} + max.x) / 2);
      out.y = static_cast<int32_t>((int64_t{min.y} + max.y) / 2);
      return;
    }
    case GeometryKind::kNone:
      out = {0, 0};
      return;
  }
}

int BoxesOverlap(const jPoint& minA, const jPoint& maxA, const jPoint& minB, const jPoint& maxB) {
  // Edges count as overlap, so boxes that meet only where maxA.x equals minB.x give 1.
  return minA.x <= maxB.x && minB.x <= maxA.x && minA.y <= maxB.y && minB.y <= maxA.y ? 1 : 0;
}

int FindSharedVertex(const jChart& chart, uint32_t objectA, uint32_t objectB, jPoint& out) {
  const jObjectRecord* a = chart.Object(objectA);
  const jObjectRecord* b = chart.Object(objectB);
  if (a == nullptr || b == nullptr || objectA == 0 || objectB == 0) return 0;
  const uint32_t countA = a->PointCount();
  const uint32_t countB = b->PointCount();
  // Every vertex of A is compared with every vertex of B, and the first match in A's order is
  // returned. Only exact coordinate equality counts, so lines that cross between vertices are not
  // found.
  for (uint32_t i = 0; i < countA; ++i) {
    const jPoint p = a->PointAt(i, chart);
    for (uint32_t j = 0; j < countB; ++j) {
      const jPoint q = b->PointAt(j, chart);
      if (p.x == q.x && p.y == q.y) {
        out = p;
        return 1;
      }
    }
  }
  return 0;
}

int FindCrossroad(std::u16string_view streetName, std::u16string_view streetType,
                  const jChart* chart, std::vector<CrossroadInfo>& results) {
  // On these early returns results keeps its old contents; after this point it is cleared even
  // when 0 is returned.
  if (streetName.empty() || chart == nullptr) return 0;
  results.clear();
  const uint32_t count = chart->FeatureCount();
  std::vector<uint32_t> streetObjects;
  jPoint streetMin{INT32_MAX, INT32_MAX};
  jPoint streetMax{INT32_MIN, INT32_MIN};
  // The type is compared after ListedTypeWord, so a stored "#" and the street word's Russian
  // spelling match the same listed street type.
  auto isStreet = [&](const NamedFeature& named) {
    return streetName == named.name && streetType == ListedTypeWord(named.typeWord);
  };
  // Feature 0 is never read. The guard keeps count-1 from wrapping when the chart has no features.
  for (uint32_t index = count == 0 ? 0 : count - 1; index >= 1; --index) {
    NamedFeature named;
    if (!ReadNamedFeature(*chart, index, named) || !isStreet(named)) continue;
    const size_t before = streetObjects.size();
    FeatureObjects(*chart, named.geometry, streetObjects);
    for (size_t i = before; i < streetObjects.size(); ++i) {
      jPoint min;
      jPoint max;
      if (!ObjectBox(*chart, streetObjects[i], min, max)) continue;
      streetMin.x = std::min(streetMin.x, min.x);
      streetMin.y = std::min(streetMin.y, min.y);
      streetMax.x = std::max(streetMax.x, max.x);
      streetMax.y = std::max(streetMax.y, max.y);
    }
  }
  // When this is passed, some feature was found at an index of at least 1, so count-1 below cannot
  // wrap.
  if (streetObjects.empty()) return 0;

  std::vector<uint32_t> objects;
  std::vector<uint32_t> near;
  for (uint32_t index = count - 1; index >= 1; --index) {
    NamedFeature named;
    if (!ReadNamedFeature(*chart, index, named) || isStreet(named)) continue;
    objects.clear();
    near.clear();
    FeatureObjects(*chart, named.geometry, objects);
    for (uint32_t object : objects) {
      jPoint min;
      jPoint max;
      // The cheap box test against the union of the street's boxes limits the vertex-by-vertex
      // search to objects that could touch the street.
      if (ObjectBox(*chart, object, min, max) && BoxesOverlap(streetMin, streetMax, min, max)) {
        near.push_back(object);
      }
    }
    if (near.empty()) continue;
    bool crosses = false;
    jPoint crossing;
    for (uint32_t own : streetObjects) {
      for (uint32_t other : near) {
        jPoint shared;
        if (FindSharedVertex(*chart, own, other, shared) != 0) {
          crosses = true;
          crossing = shared;
          break;
        }
      }
    }
    // A feature with no shared vertex is dropped even when its box overlaps the street's box.
    if (!crosses) continue;
    results.push_back({std::u16string(named.name),
                       std::u16string(ListedTypeWord(named.typeWord)), crossing});
  }
  // The sort is stable, so within one run the records keep their chart order, which is descending
  // feature index. The record kept for each run is the one with the lowest feature index.
  std::stable_sort(results.begin(), results.end(),
                   [](const CrossroadInfo& a, const CrossroadInfo& b) {
                     if (a.name != b.name) return a.name < b.name;
                     return a.typeWord < b.typeWord;
                   });
  // Equal neighbours collapse onto the last of their run.
  std::vector<CrossroadInfo> unique;
  for (size_t i = 0; i < results.size(); ++i) {
    if (i + 1 < results.size() && results[i] == results[i + 1]) continue;
    unique.push_back(std::move(results[i]));
  }
  results = std::move(unique);
  // Returns 1 whenever the street had objects, even when no street crosses it.
  return 1;
}

int FindCrossroadInfo(std::u16string_view streetName, std::u16string_view streetType,
                      const std::vector<CrossroadInfo>& results, CrossroadInfo& out) {
  // This is a linear search in vector order. After FindCrossroad there is one record per name and
  // type word, so the first match is the only one.
  for (const CrossroadInfo& info : results) {
    if (info.name == streetName && info.typeWord == streetType) {
      out = info;
      return 1;
    }
  }
  return 0;
}

void ForgetHouseBlock() {
  HouseCache& cache = Houses();
  cache.mapSet = nullptr;
  cache.archive = nullptr;
  cache.block = 0;
  cache.houses.reset();
}

const StreetHouses* StreetHousesOf(jChartSet* mapSet, int32_t block) {
  // A null map set leaves the cache as it was.
  if (mapSet == nullptr) return nullptr;
  HouseCache& cache = Houses();
  if (cache.houses == nullptr || cache.mapSet != mapSet || cache.archive != mapSet->Archive() ||
      cache.block != block) {
    // The old block is dropped before the read. If the read fails, the cache stays empty and the
    // next call tries again.
    ForgetHouseBlock();
    auto houses = std::make_unique<StreetHouses>();
    if (!houses->Read(*mapSet, block)) return nullptr;
    cache.mapSet = mapSet;
    cache.archive = mapSet->Archive();
    cache.block = block;
    cache.houses = std::move(houses);
  }
  return cache.houses.get();
}

void GetHouse(std::u16string& text, jChartSet* mapSet, int32_t block, int32_t n, double point[2]) {
  text.clear();
  // An n below 1 returns before the cache is consulted, so no block is read.
  if (n < 1) return;
  const StreetHouses* houses = StreetHousesOf(mapSet, block);
  const StreetHouses::House* house = houses != nullptr ? houses->At(n) : nullptr;
  if (house == nullptr) return;
  text = house->text;
  point[0] = house->point.latitude;
  point[1] = house->point.longitude;
}

}  // namespace screens
