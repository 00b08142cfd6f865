// Angles brought into a symmetric range, for headings and turn angles in degrees or radians
// alike: the caller names the half range (180 for degrees, pi for radians).
#pragma once

// angle shifted by whole multiples of 2 * halfRange into (-halfRange, halfRange]. An angle
// already in range is returned unchanged; a half range that is not a positive finite number, or
// an angle that is not finite, gives the angle back as it was.
double NormalizeAngle(double angle, double halfRange);

// The compass bearing of a direction, in degrees clockwise from north in (-180, 180]: north is
// the northward part and east the eastward part, in one unit. Geographic differences pass
// (dLat, dLon x cos lat); chart units, whose y grows southward, pass (-dy, dx). Every direction
// compared with a course or a heading comes from here, so turn signs agree everywhere: a
// positive change of bearing is a turn to the right. 0 for a zero direction.
double CompassBearingDeg(double north, double east);
