// Labels of stored points (recent destinations, the points of a saved route). A point is named
// by its address when the map knows one, else by the map's title and the local time. The address
// lookup needs the road search, which sits above this level, so the context reaches it through
// a labeller that an upper level installs (jContext::SetPointLabeller); without one a point is
// named by the local time alone.
#pragma once

#include <string>

class jUpdatableChart;

// Writes the label of the point (radians) looked up on chart (may be null) into text; 1 when a
// label was made.
using jPointLabeller = int (*)(double latitude, double longitude, const jUpdatableChart* chart,
                               std::u16string& text);

// The local date and time as a label ends: "(2026-03-14 09:26)".
std::u16string DatedPointLabel();
