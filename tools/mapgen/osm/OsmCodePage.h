// The 8-bit code page of an imported map (its catalog texts, house numbers and content entry):
// 1251 when the names are mostly Cyrillic, else 1252. Names are stored in the chosen page's
// letters (engine/core/text/jCodePageSpelling.h), the same in the labels, the points, the
// streets' names and the route's steps; only a character with no near letter in the page
// becomes '?'.
#pragma once

#include "tools/mapgen/osm/OsmData.h"

namespace osmimport {

// Counts the names (roads, places, the streets of houses) that hold Cyrillic letters against
// those that hold letters only 1252 has; 1251 wins only with more names.
int ChooseCodePage(const OsmData& data);

// The names of roads and places, and the streets and numbers of houses, in the code page's
// letters.
void SpellNamesForCodePage(OsmData& data, int codePage);
// A UTF-8 name in the code page's letters, still UTF-8.
std::string SpellUtf8ForCodePage(const std::string& utf8, int codePage);

}  // namespace osmimport
