/*
 * Empties the route line by freeing its point block and clearing the manoeuvre, distance and
 * cursor fields; the constructor and destructor both call it.
 */
#include "engine/draw/route/jRouteLine.h"

#include "engine/core/jAlloc.h"

void jRouteLine::Reset() {
  jFree(points, "jDrawContext", __LINE__);
  // Keeps points null exactly when the count is 0, which HasPoints relies on.
  points = nullptr;
  pointCount = 0;
  maneuverCode = kManeuverOffRoute;
  promptState = 0;
  distanceToManeuverM = -1;
  remainingM = 0;
  targetIndex = 0;
  lastMatchedSegment = -1;
  maneuverPoint = -1;
  selectedSegment = -1;
}
