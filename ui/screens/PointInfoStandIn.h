// Stand-in of the point-information screen until it is built (docs/STANDINS.md): opening it for
// a geographic point only records the point and how often it was asked; no window is shown.
#pragma once

#include <cstdint>

#include "engine/core/jGeoPoint.h"

namespace screens {

// Opens the point information for point (radians) modally; the stand-in returns at once.
void ShowPointInfo(const jGeoPoint& point);

// What the stand-in was asked: the last point and the number of requests (tests).
struct PointInfoRequests {
  jGeoPoint last{0.0, 0.0};
  uint32_t count = 0;
};
const PointInfoRequests& PointInfoRequested();
void ForgetPointInfoRequests();

}  // namespace screens
