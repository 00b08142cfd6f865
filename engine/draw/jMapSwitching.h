// Switching the view to another map file: the one operation by which the shell, the map-choice
// screens and the start-up code change the current map. It keeps the user informed through the
// status line, carries auto-zoom and the jam state across the switch, opens the new map's base
// cell and re-plans the route when a finish is set.
//
// While a switch runs, the context's map-switch byte (jDrawContext::spareDrawByte, the byte
// after the busy byte) is 1; it is restored afterwards.
#pragma once

#include <string_view>

class jDrawContext;

// Makes the map at mapPath current: 0 after the switch, else the non-zero code of the map
// selection (jDrawContext::SelectMapByName), with the switch byte and auto-zoom as they were.
// With replan and a finish set, the route is re-planned on the new map: on the next fix when
// the GPS can be followed (the re-route request becomes 1), at once from a set start otherwise.
int ChangeMap(jDrawContext& context, std::u16string_view mapPath, bool replan);
