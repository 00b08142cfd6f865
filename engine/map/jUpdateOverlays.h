// Update overlays: small files that change a map set's road graph after it is built (travel
// speeds, turns, driving directions). Three exist per map: the product update in the program
// folder (stem + ".prod.upd"), and beside the map the speed-limit update (stem + ".limits.upd")
// and the user's update (stem + ".user.upd").
//
// Only what opening maps calls is declared here so far, and it answers "no overlay" until the
// overlay reader is built (docs/STANDINS.md).
#pragma once

#include <cstdint>
#include <string_view>

class jChartSet;
class jContext;

// The update stamp in the trailer of a product-update file that fits the map version: 0 when
// the file cannot be read or does not fit, -1 when only the trailer is missing.
int32_t ReadUpdateStamp(uint16_t mapVersion, std::u16string_view path);

// Applies the three overlays of the map at mapPath to the map set's base chart, in order (the
// speed-limit update only with useLimits). The number of overlays applied.
int LoadChartOverlays(jContext& context, jChartSet& mapSet, std::u16string_view mapPath,
                      bool useLimits);
