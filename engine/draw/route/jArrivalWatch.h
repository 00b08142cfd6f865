// When the driver is told "arrived". The announcer's final "Finish" prompt (the arrival that
// jDrawContext::AnnounceStep handles: the finish mark, the route cleared) comes some 50 m plus
// the warning time before the finish, a block early in town; from then on the watch holds where
// the route ends on its road and the direction it arrives in, and the guidance step asks it with
// every fix. The driver is told when a fix lies within kArrivalRadiusM of that end, or past it in
// the arriving direction no further than that to the side: once per finish.
//
// States: idle; armed (the final prompt was said, not yet reached); told (reached; arming for the
// same finish is ignored until the car has left it). A finish set elsewhere, or a car that drove
// away from the end, returns the watch to idle. Thread-safe: the route computation arms it on
// whichever thread plans, the guidance step checks it on the GPS processing thread.
#pragma once

#include <mutex>

#include "engine/core/geometry/jGeoPoint.h"

// As near as the route computation snaps a start onto a route (about 30 m): closer than this a
// fix is at the finish.
inline constexpr double kArrivalRadiusM = 30.0;
// A car this much farther from the end than when the watch was armed has driven away from it.
inline constexpr double kArrivalLeftM = 100.0;

// Whether a fix has reached the route's end: within kArrivalRadiusM of it, or, driving with a
// course (compass degrees; anything outside 0-360 is none) less than 90 degrees off the
// arriving direction (unit vector, metres north and east), past it and within kArrivalRadiusM
// of its line. Flat-earth metres about the end's latitude.
bool ArrivalReached(const jGeoPoint& end, double arrivingNorth, double arrivingEast,
                    const jGeoPoint& car, double courseDeg);

class jArrivalWatch {
 public:
  // The final prompt for finish was said: the route ends at end (on its road), arriving in the
  // direction arrivingDeg (compass degrees), remainingM still to drive. Ignored while the
  // arrival at the same finish is already told.
  void Arm(const jGeoPoint& finish, const jGeoPoint& end, double arrivingDeg, double remainingM);
  // With each fix (its course, or none): true once, when the armed watch sees the car reach the
  // end. finishSet and finish: the context's finish now (a finish taken away by the arrival
  // itself keeps the watch).
  bool Check(const jGeoPoint& car, double courseDeg, bool finishSet, const jGeoPoint& finish);
  bool Armed() const;

 private:
  enum class State { Idle, Armed, Told };
  mutable std::mutex m_mutex;
  State m_state = State::Idle;
  jGeoPoint m_finish;
  jGeoPoint m_end;
  double m_north = 0.0;  // the arriving direction, a unit vector
  double m_east = 0.0;
  double m_leftAtM = 0.0;  // farther than this from the end, the car has driven away
};
