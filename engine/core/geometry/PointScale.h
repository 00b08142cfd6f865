// The size of a typographic point on the screen. Symbol and text sizes of the drawing are given
// in points and multiplied by this value to get pixels, so they follow the display's pixel size.
#pragma once

class jContext;

// One typographic point in millimetres (1/72 inch).
inline constexpr double kMmPerPoint = 0.35278;

// Screen pixels per typographic point: the view projection's pixels per map millimetre times
// the point's size in millimetres.
double PointScaleMm(const jContext& context);
