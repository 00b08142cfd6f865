// The legend command as the document runs it ("r_listing" from the menu, automatic from a tap on
// the navigation panel): the legend of the current map set's route, and the chosen row marked
// and shown on the map.
#pragma once

class jDrawContext;

namespace screens {

// Nothing while the route line is active, without a start, finish or intermediate point, or
// without a current map set or its router. codePage: the interface code page.
void RunRouteLegend(jDrawContext& context, int codePage, bool automatic);

}  // namespace screens
