// The route line: a polyline of geographic points that the driver can follow without the road
// graph. The user draws it point by point, a route file loads it, or the planned road route is
// copied into it; while the context's route-line flag is set, guidance follows it instead of the
// router's route. The drawing context embeds one.
//
// Invariants: a line with points has at least two (a first point creates two equal points); the
// point array is an engine block (jAlloc) that is null exactly when the count is 0. The line owns
// it; Reset and the destructor give it back.
//
// Matching a position to the line and the turn prompts along it live in jRoutePrompt.cpp; the
// route file in jRouteLineFile.h, insertion in jRouteLineEdit.h, drawing in jRouteLineDrawing.h.
//
// Geometry is flat-earth in radians: a longitude difference is scaled by the cosine of the
// latitude of the point being matched, and lengths become metres through kEarthMetresPerRadian.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jTrig.h"

class jContext;

// Next-manoeuvre codes besides a turn angle in degrees.
inline constexpr int16_t kManeuverOffRoute = -7200;  // 0xE3E0: off the route / none
inline constexpr int16_t kManeuverFinish = 7200;
// A heading that is not given.
inline constexpr double kNoHeadingDeg = -7200.0;
// Metres per radian of arc (1852 m per minute).
// The tolerance (radians) with which an edit or a load restarts the prompts from the first point.
inline constexpr double kRestartTolerance = 1.0;

class jRouteLine {
 public:
  static constexpr int kNameChars = 32;  // with the terminating zero

  jRouteLine() { Reset(); }
  ~jRouteLine() { Reset(); }
  jRouteLine(const jRouteLine&) = delete;
  jRouteLine& operator=(const jRouteLine&) = delete;

  // Frees the points; count 0, manoeuvre code off route, the four cursor indices -1, the
  // remaining distance, the prompt state and the target index 0. The name stays.
  void Reset();

  bool HasPoints() const { return pointCount > 0 && points != nullptr; }

  // Selects the segment nearest to point (selectedSegment, -1 when none qualifies): the foot
  // point must fall strictly inside the segment, closer than the best so far (from 10.0 rad^2)
  // and within a tenth of the segment's length. True when one was selected.
  bool NearestSegment(const jGeoPoint& point);

  // Matches a position to the line: the segment whose clamped foot point lies nearest, below
  // toleranceSq (rad^2); with a heading (degrees, kNoHeadingDeg = none), segments whose bearing
  // differs from it by more than 90 degrees are skipped. Writes the foot point, the segment's
  // bearing and its index (each output may be null); false when no segment matches.
  bool Locate(const jGeoPoint& point, double headingDeg, double toleranceSq, jGeoPoint* foot,
              double* directionDeg, int32_t* segment) const;

  // One guidance step along the line: matches position (tolerance in radians), finds the next
  // bend of more than 5 degrees (or the end), updates the manoeuvre code and point, the
  // distances and the prompt state, and with a context speaks the prompt words through its
  // OnNamedEvent. out (may be null) receives the foot point. 1 when the position is on the line.
  int UpdatePrompt(const jGeoPoint& position, double headingDeg, double tolerance, jGeoPoint* out,
                   jContext* context);
  // Starts the prompts again from the first point, silently (after an edit, a load or a GPS
  // reset): forgets the last matched segment and runs UpdatePrompt there without a heading.
  void RestartPrompts();

  char16_t name[kNameChars] = {};  // taken from the route file's name, at most 31 used
  int32_t pointCount = 0;
  jGeoPoint* points = nullptr;     // engine block of pointCount points, or null
  std::atomic<int16_t> maneuverCode{kManeuverOffRoute};
  // 0 none, 1 the one-kilometre prompt spoken, 2 the distance prompt, 3 the final prompt.
  uint16_t promptState = 0;
  // Metres, rounded from radians x 6366707.019493707; -1 after a reset.
  std::atomic<int32_t> distanceToManeuverM{-1};
  int32_t remainingM = 0;
  // Negative while on the line, else the index of the point being headed back to.
  std::atomic<int32_t> targetIndex{0};
  int32_t lastMatchedSegment = -1;  // -1 = none
  int32_t maneuverPoint = -1;       // index of the next manoeuvre's point, -1 = none
  int32_t selectedSegment = -1;     // where AddRoutePoint inserts, -1 = none
};
