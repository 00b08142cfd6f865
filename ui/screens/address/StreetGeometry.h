// Where a found street, object or house lies: the extent of a chart feature, the point halfway
// along it, the streets that cross a street with their crossing points, and the houses of a
// street from the map's "address" entry. Everything works on the chart and map set it is given
// and keeps no state but the house block read last (StreetHousesOf), so listing, marking and
// stepping through the houses of one street inflates its record once. User-interface thread only.
//
// Geometry words are read as the address index reads them: kind bit 1 a point of the point
// table, else 2 one object, else 4 a block of parts (a part with bit 0x10 is walked backwards),
// else 8 a block of sub-features of which only the first word counts (an object when it has bit
// 2, else a block of parts); a word with none of these has no geometry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/jTypes.h"

class jChart;
class jChartSet;

namespace screens {

class StreetHouses;

struct CrossroadInfo {
  std::u16string name;
  std::u16string typeWord;
  jPoint point;  // chart units

  bool operator==(const CrossroadInfo& other) const {
    return name == other.name && typeWord == other.typeWord;
  }
};

// The feature's box; false for a feature without geometry (or naming nothing in the chart).
bool FeatureBox(const jChart& chart, uint32_t geometryWord, jPoint& min, jPoint& max);

// Widens min/max by the feature's box; a feature without geometry leaves them alone.
void ExtendBoxByFeature(jPoint& min, jPoint& max, const jChart& chart, uint32_t geometryWord);
// Sum of the segment lengths of an object's polyline, chart units; 0 for no such object.
double ObjectPathLength(const jChart& chart, uint32_t object);
// The point halfway along the feature (rounded, halves away from zero); out is left as it was
// for an object of a single point, (0, 0) for a feature without geometry.
void FeatureMidpoint(jPoint& out, const jChart& chart, uint32_t geometryWord);
// 1 when the boxes touch or overlap (edges count), else 0.
int BoxesOverlap(const jPoint& minA, const jPoint& maxA, const jPoint& minB, const jPoint& maxB);
// 1 and the point when the two polylines share a vertex with equal coordinates, else 0.
int FindSharedVertex(const jChart& chart, uint32_t objectA, uint32_t objectB, jPoint& out);

// The streets crossing the street (name, type word as the index lists it): 1 when the street
// has objects, else 0. Results are sorted by name and type word, one record a crossing street.
int FindCrossroad(std::u16string_view streetName, std::u16string_view streetType,
                  const jChart* chart, std::vector<CrossroadInfo>& results);
// 1 and a copy of the first record with that name and type word, else 0.
int FindCrossroadInfo(std::u16string_view streetName, std::u16string_view streetType,
                      const std::vector<CrossroadInfo>& results, CrossroadInfo& out);

// The houses of block (a street's feature index) of the map set's "address" entry, read once
// and kept until another block is asked for or ForgetHouseBlock; null when there is no entry or
// no such block.
const StreetHouses* StreetHousesOf(jChartSet* mapSet, int32_t block);
// The n-th (from 1) house of block (a street's feature index) of the map set's "address" entry:
// its text in the map's code page, and its point (latitude, longitude in radians) written to
// point[0], point[1]. An empty text, and the point untouched, when there is no such house.
void GetHouse(std::u16string& text, jChartSet* mapSet, int32_t block, int32_t n, double point[2]);
// Forgets the cached house block (a map set closing must not leave it pointing anywhere).
void ForgetHouseBlock();

// The chart type words "#" and the street word's Russian spelling stand for the street word of
// the interface language.
bool IsStreetTypeWord(std::u16string_view typeWord);
// The group a chart type word is listed under, in the interface's language: the street word
// for "#" and "улица", the avenue word for "проспект", any other word spelled as map names are.
std::u16string ListedTypeWord(std::u16string_view typeWord);

// A feature that may be a street, a crossing street or a found object: its stored name and type
// word (both zero-ended, living as long as the chart) and its geometry word.
struct NamedFeature {
  const char16_t* name = nullptr;
  const char16_t* typeWord = nullptr;
  uint32_t geometry = 0;
};
// False for a feature without an attribute list, of class 1659, or without a name or a type word.
bool ReadNamedFeature(const jChart& chart, uint32_t index, NamedFeature& named);
// The objects of a feature: its one object, or every part of its block of parts; other kinds
// add nothing.
void FeatureObjects(const jChart& chart, uint32_t geometryWord, std::vector<uint32_t>& objects);

}  // namespace screens
