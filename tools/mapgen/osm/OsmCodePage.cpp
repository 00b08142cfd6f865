/*
 * Chooses the code page from the names and respells the names in it. A Tally counts, over road
 * names, place names and house streets, the names holding Cyrillic letters and those holding
 * characters only the Western page has. ChooseCodePage compares the two counts.
 * SpellNamesForCodePage then rewrites roads, places and houses through SpellUtf8ForCodePage.
 */
#include "tools/mapgen/osm/OsmCodePage.h"

#include <algorithm>
#include <string>

#include "engine/core/text/jCodePageSpelling.h"
#include "platform/Text.h"

namespace osmimport {

namespace {

struct Tally {
  int cyrillic = 0;
  int western = 0;

  void Add(const std::string& utf8) {
    // A pure ASCII name holds neither kind, so it skips the UTF-16 conversion.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) return;
    const std::u16string name = platform::Utf8ToUtf16(utf8);
    const auto isCyrillic = [](char16_t c) { return c >= 0x0400 && c <= 0x04FF; };
    const auto onlyWestern = [](char16_t c) {
      const std::u16string_view one(&c, 1);
      return c >= 0x80 && platform::CodePageCanHold(platform::kCodePageWestern, one) &&
             !platform::CodePageCanHold(platform::kCodePageCyrillic, one);
    };
    // Each name counts at most once per kind, however many such letters it holds, and one name may
    // count for both kinds.
    if (std::any_of(name.begin(), name.end(), isCyrillic)) ++cyrillic;
    if (std::any_of(name.begin(), name.end(), onlyWestern)) ++western;
  }
};

}  // namespace

int ChooseCodePage(const OsmData& data) {
  Tally tally;
  for (const OsmRoadWay& road : data.roads) tally.Add(road.tags.name);
  for (const OsmPlace& place : data.places) tally.Add(place.name);
  for (const OsmHouse& house : data.houses) tally.Add(house.street);
  // A tie, including data with no non-ASCII names, gives the Western page.
  return tally.cyrillic > tally.western ? platform::kCodePageCyrillic : platform::kCodePageWestern;
}

std::string SpellUtf8ForCodePage(const std::string& utf8, int codePage) {
  // ASCII text comes back unchanged, with no round trip through UTF-16.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) return utf8;
  return platform::Utf16ToUtf8(::SpellForCodePage(platform::Utf8ToUtf16(utf8), codePage));
}

void SpellNamesForCodePage(OsmData& data, int codePage) {
  for (OsmRoadWay& road : data.roads)
    road.tags.name = SpellUtf8ForCodePage(road.tags.name, codePage);
  for (OsmPlace& place : data.places) place.name = SpellUtf8ForCodePage(place.name, codePage);
  // A house number's letter ("5б") too: the search finds the house by what the map holds.
  for (OsmHouse& house : data.houses) {
    house.street = SpellUtf8ForCodePage(house.street, codePage);
    house.number = SpellUtf8ForCodePage(house.number, codePage);
  }
}

}  // namespace osmimport
