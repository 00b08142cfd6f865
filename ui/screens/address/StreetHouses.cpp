/*
 * Reads the house records of one block of the map's address entry into a vector. Each house number
 * is decoded with the map set's code page and cut to kMaxHouseTextChars. At and Get then index
 * that vector from 1.
 */
#include "ui/screens/address/StreetHouses.h"

#include "engine/map/jAddressEntry.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Text.h"

namespace screens {

bool StreetHouses::Read(jChartSet& mapSet, int32_t block) {
  // The vector is cleared first, so a failed read leaves no houses from an earlier block.
  m_houses.clear();
  jAddressRecord record;
  if (!record.Read(mapSet, block)) return false;
  jHouseWalker walker = record.Houses();
  jHouseRecord house;
  while (walker.Next(house)) {
    std::u16string text = platform::DecodeCodePage(mapSet.codePage, house.number);
    if (text.size() > kMaxHouseTextChars) text.resize(kMaxHouseTextChars);
    m_houses.push_back({std::move(text), jGeoPoint{house.latitude, house.longitude}});
  }
  return true;
}

const StreetHouses::House* StreetHouses::At(int32_t n) const {
  // For example, with 3 houses, n=1..3 map to m_houses[0..2], and both 0 and 4 give null.
  if (n < 1 || static_cast<size_t>(n) > m_houses.size()) return nullptr;
  return &m_houses[static_cast<size_t>(n) - 1];
}

bool StreetHouses::Get(int32_t n, std::u16string& text, jGeoPoint& point) const {
  const House* house = At(n);
  // A house with an empty text is reported as missing, even though At returns it.
  if (house == nullptr || house->text.empty()) return false;
  text = house->text;
  point = house->point;
  return true;
}

}  // namespace screens
