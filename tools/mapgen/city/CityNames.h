// Name pools of the demo city: street names in Cyrillic and Latin script and the names of its
// points of interest. Cyrillic street names are the bare name, their kind ("улица",
// "проспект") goes into its own attribute; Latin names already say their kind ("Oak Street").
#pragma once

#include <string>
#include <vector>

#include "tools/mapgen/city/CityRandom.h"

namespace mapgen {

enum class NamePool {
  CyrillicStreet,  // feminine: goes with "улица"
  CyrillicAvenue,  // masculine: goes with "проспект"
  LatinStreet,     // "... Street", "... Road"
  LatinAvenue,     // "... Avenue", "... Boulevard"
  LatinLane,       // "... Lane", "... Close"
};

// Hands out each name of a pool once, in an order shuffled by the seed; a pool that runs dry
// goes on with numbered names.
class NameSource {
 public:
  explicit NameSource(CityRandom& random);
  std::u16string Take(NamePool pool);

 private:
  std::vector<std::vector<std::u16string>> m_pools;
  std::vector<size_t> m_next;
};

}  // namespace mapgen
