// The legend command as the document runs it ("r_listing" from the menu, automatic from a tap on
// the navigation panel): the legend of the current map set's route, and the chosen row marked
// and shown on the map.
#pragma once

#include <functional>

class jDrawContext;

namespace screens {

class CLegendDlg;

// Runs a built screen instead of its DoModal (a script or a test); empty: DoModal.
using LegendRun = std::function<int(CLegendDlg& dialog)>;

// Nothing while the route line is active, without a start, finish or intermediate point, or
// without a current map set or its router. codePage: the interface code page.
void RunRouteLegend(jDrawContext& context, int codePage, bool automatic,
                    const LegendRun& run = {});

}  // namespace screens
