// The followed position: where the guidance step last put the car. The guidance step writes it
// when it accepts a fix; the dead reckoning extrapolates from it between fixes and the
// simulated drive moves it. The accepted-fix times that go with it live in the fix record.
#pragma once

#include "engine/gps/jGpsFix.h"

struct jFollowedPosition {
  double latitude = 0.0;   // radians
  double longitude = 0.0;  // radians
  double courseDeg = kGpsNoCourse;
  double speedMps = 0.0;
  double previousSpeedMps = 0.0;  // the speed of the accepted fix before the last
};
