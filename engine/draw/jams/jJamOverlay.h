// The traffic-jam overlay of a routing chart: the list of what to draw (the router's closed
// roads, then the applied jam list) and the run callbacks of its symbol form. The drawing itself
// is jCellPainter::DrawJamOverlay and jCellPainter::DrawJamSymbol (jJamOverlay.cpp).
//
// List entries have the applied list's format (jJamSpeeds.h): bits 0-7 the speed (0 closed),
// bits 8-29 the road, bit 31 only the forward direction, bit 30 only the backward one. The list
// is drawn from its last entry to its first, so closed roads come over the jams.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

class jDrawContext;
class jJamSpeedList;
class jRouter;

// Tunables of the overlay that the shell does not change.
inline constexpr double kJamSymbolSizeFactor = 1.0;
inline constexpr double kJamSpeedTextFactor = 1.0;
inline constexpr double kJamArrowOffset = 0.0;
// The night fade: lightness divided by it.
inline constexpr double kJamNightFade = 2.0;

// The closed roads of the router (an entry per road with a closed direction, roads N - 1 down
// to 1), without writing them; out may be null.
int32_t CollectClosedRoads(const jRouter& router, uint32_t* out, int32_t capacity);
// Entries the list of one overlay pass needs: closed roads plus the applied list.
int64_t JamDrawListSize(const jRouter& router, const jJamSpeedList& applied);
// Writes the closed roads, then the applied list, into out (capacity entries); the number written.
int32_t BuildJamDrawList(const jRouter& router, const jJamSpeedList& applied, uint32_t* out,
                         int32_t capacity);

// A colour with its lightness divided by fade (fade 0: unchanged).
uint32_t FadeJamColour(uint32_t colour, double fade);
// The symbol colour of a speed: red at 0 through yellow at 50 to green at 100 and above.
uint32_t JamSymbolColour(int32_t speed, const jDrawContext& context);

// Run callbacks of the symbol form; userData is a jJamRunRecord. The flat view draws one
// symbol per run inside the record's rectangle grown by 50 pixels; the tilted view projects the
// run (nothing when a point cannot be projected) and hands the pieces to DrawJamSymbolClipped,
// which keeps symbols out of the top sixth of the rectangle.
void DrawJamSymbolRun(int32_t n, jPointD* points, jDrawContext* context, void* userData);
void DrawJamSymbolClipped(int32_t n, jPointD* points, jDrawContext* context, void* userData);
