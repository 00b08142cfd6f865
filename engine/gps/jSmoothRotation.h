// Smooth rotation: when the map turns with the course, a new heading is reached through a few
// intermediate frames instead of one jump. The step follows the cost of a frame: 0.09 degrees
// per millisecond of the last full redraw, and never less than 4.5 degrees (frames faster than
// 51 ms count as 50 ms), so a turn takes about as long however fast the map draws.
#pragma once

#include <cstdint>

// Frames drawn faster than this count as kFastRedrawMs for the step.
inline constexpr uint32_t kSlowRedrawFromMs = 51;
inline constexpr uint32_t kFastRedrawMs = 50;
// A quarter turn spread over one second of frames.
inline constexpr double kQuarterTurnDeg = 90.0;

struct jRotationSteps {
  int count = 0;            // intermediate frames before the target is set
  double stepDeg = 0.0;     // the step the count was cut from
  double perFrameRad = 0.0; // what each intermediate frame adds to the rotation
};

// The intermediate frames for turning from currentRad to targetRad (the shorter way round),
// given the last full redraw's duration.
jRotationSteps SmoothRotationSteps(double currentRad, double targetRad, uint32_t lastRedrawMs);

// The signed difference target - current brought into (-pi, pi].
double RotationDifference(double currentRad, double targetRad);
