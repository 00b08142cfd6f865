// Dead reckoning between fixes: the position the car has probably reached since the last fix,
// from the followed speed and course, so the cursor keeps moving while the receiver is between
// its once-a-second sentences. Flat steps on a sphere of 6366707 m, with the engine's
// whole-degree sine and cosine: the error over a few seconds is far below a receiver's.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jFollowedPosition.h"

// Speeds outside (min, max) are not extrapolated: standing still or not a car.
inline constexpr double kMinPredictSpeedMps = 0.5;
inline constexpr double kMaxPredictSpeedMps = 70.0;
// Two accepted fixes less than this apart give the braking that the prediction applies.
inline constexpr uint32_t kBrakingWindowMs = 3000;
// Moved positions stay within this latitude: the longitude step divides by its cosine.
inline constexpr double kMaxMovedLatitudeDeg = 89.0;

// Moves (latitude, longitude), radians, by angleRad along courseDeg rounded to whole degrees:
// the latitude by the course's cosine, then the longitude by its sine over the absolute cosine
// of the new latitude (whole degrees). The latitude is kept within +-kMaxMovedLatitudeDeg.
void MoveAlongCourse(double& latitude, double& longitude, double courseDeg, double angleRad);

// The position reached from (latitude, longitude) after elapsedMs at the followed speed and
// course, braking when the speed fell between the last two accepted fixes. Returns 0 with the
// position unchanged when the speed is outside (0.5, 70.0) m/s or the course is unset; 1
// otherwise (also when the braking leaves no distance, with the position unchanged).
int PredictPosition(const jFollowedPosition& followed, uint32_t acceptedFixMs,
                    uint32_t previousAcceptedFixMs, double latitude, double longitude,
                    uint32_t elapsedMs, double* outLatitude, double* outLongitude);
