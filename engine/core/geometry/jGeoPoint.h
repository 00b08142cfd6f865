// A geographic point as positions pass between the parts of the program: latitude and
// longitude in radians, latitude first.
#pragma once

struct jGeoPoint {
  double latitude = 0.0;   // radians
  double longitude = 0.0;  // radians
};
static_assert(sizeof(jGeoPoint) == 16);
