#pragma once

// The numbers the route text files share (the route line file and the saved route list): their
// points are degrees written with this many decimals, and a point outside these limits makes the
// file unreadable.

inline constexpr int kRouteFileDegreeDecimals = 8;
inline constexpr double kRouteFileMaxLatitudeDeg = 90.0;
inline constexpr double kRouteFileMaxLongitudeDeg = 180.0;
