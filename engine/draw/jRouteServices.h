// What the drawing level asks of route computation and of the road graph's jam speeds: the jam
// loader writes the jam speeds into the router and re-plans the route afterwards, the map switch
// re-plans it on the new map. The routing layer, which sits above this library, brings the real
// operations; until then these answer neutrally: no speeds are written and no route is found,
// so the callers take their "nothing changed" paths (docs/STANDINS.md, "Draw context").
#pragma once

#include <cstdint>

class jDrawContext;

// Writes the jam values of count rows (road index, forward value, backward value; -1 = no value
// for that direction) into the current map set's router; the number of rows applied. Takes
// LockRoute itself. Stand-in: applies nothing, 0.
int ApplyJamSpeeds(jDrawContext& context, int32_t count, const int32_t* roads,
                   const int32_t* forward, const int32_t* backward);

// Undoes the jam speeds, applies the restriction objects to the road graph again and
// recalculates the route. Stand-in: only undoes the jam speeds.
void ReloadRoute(jDrawContext& context, int flag);

// Plans the route from the current position, or from the start, to the finish through the via
// points; non-zero when one was found. Stand-in: finds none, 0.
int CalcRoute(jDrawContext& context, int flag);
