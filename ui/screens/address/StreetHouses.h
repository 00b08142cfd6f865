// The houses of one street, read from the map's "address" entry: each house's text decoded with
// the map's code page and cut as house texts are, with its point. The address search's house
// list, its marks and the stepping through one street's houses all read them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

class jChartSet;

namespace screens {

// House texts are cut to this many characters.
inline constexpr size_t kMaxHouseTextChars = 1023;

class StreetHouses {
 public:
  struct House {
    std::u16string text;
    jGeoPoint point;  // radians
  };

  // Reads block (a street's feature index) of the map set's "address" entry; false, with no
  // houses, when there is no entry or no such block.
  bool Read(jChartSet& mapSet, int32_t block);
  // The n-th house (from 1), or null beyond the street's houses.
  const House* At(int32_t n) const;
  // The n-th house's text and point; false when there is none or its text is empty.
  bool Get(int32_t n, std::u16string& text, jGeoPoint& point) const;
  const std::vector<House>& All() const { return m_houses; }

 private:
  std::vector<House> m_houses;
};

}  // namespace screens
