// Angles brought into a symmetric range, for headings and turn angles in degrees or radians
// alike: the caller names the half range (180 for degrees, pi for radians).
#pragma once

// angle shifted by whole multiples of 2 * halfRange into (-halfRange, halfRange]. An angle
// already in range is returned unchanged; a half range that is not a positive finite number, or
// an angle that is not finite, gives the angle back as it was.
double NormalizeAngle(double angle, double halfRange);
