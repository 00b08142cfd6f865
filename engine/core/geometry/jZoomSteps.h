// The zoom ladder of the view: 21 scale denominators from 1:1000 to 1:50000000. Zooming in and
// out moves to a neighbouring step; a scale between two steps (after fitting a box, say) goes
// to the step that feels like "one step" from where it is, judged by the midpoint between the
// two steps around it. Beyond the last step the scale halves or doubles.
#pragma once

#include <array>

inline constexpr std::array<double, 21> kZoomSteps = {
    1000.0,   2500.0,    5000.0,    7500.0,    10000.0,    15000.0,    20000.0,
    30000.0,  50000.0,   75000.0,   125000.0,  200000.0,   300000.0,   500000.0,
    750000.0, 1000000.0, 2000000.0, 5000000.0, 10000000.0, 25000000.0, 50000000.0};

// One step towards more detail (a smaller denominator). False, with scale unchanged, when the
// scale lies below 1000 or at most 1750.
bool NextScaleDown(double& scale);
// One step towards less detail (a larger denominator); always finds a step.
bool NextScaleUp(double& scale);
