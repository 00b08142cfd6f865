// The 8-bit code page of an imported map (its catalog texts, house numbers and content entry):
// 1251 when the names are mostly Cyrillic, else 1252. A character the chosen page lacks is
// written as '?', as every conversion to a map code page does.
#pragma once

#include "tools/mapgen/osm/OsmData.h"

namespace osmimport {

// Counts the names (roads, places, the streets of houses) that hold Cyrillic letters against
// those that hold letters only 1252 has; 1251 wins only with more names.
int ChooseCodePage(const OsmData& data);

}  // namespace osmimport
