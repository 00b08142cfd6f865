// The route line: a polyline of geographic points that the driver can follow without the road
// graph. The user draws it point by point, a route file loads it, or the planned road route is
// copied into it; while the context's route-line flag is set, guidance follows it instead of the
// router's route. The drawing context embeds one.
//
// Invariants: a line with points has at least two (a first point creates two equal points); the
// point array is an engine block (jAlloc) that is null exactly when the count is 0. The line owns
// it; Reset and the destructor give it back.
//
// The search, insertion, file and drawing operations belong to the routing layer; this header
// fixes the record and its reset.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/jGeoPoint.h"

// Next-manoeuvre codes besides a turn angle in degrees.
inline constexpr int16_t kManeuverOffRoute = -7200;  // 0xE3E0: off the route / none
inline constexpr int16_t kManeuverFinish = 7200;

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
