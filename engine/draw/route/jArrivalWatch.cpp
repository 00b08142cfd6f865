/*
 * Decides when a car has arrived at a route's end and reports it once. ArrivalReached counts the
 * car as arrived within kArrivalRadiusM of the end, or past it along the arriving direction, no
 * farther aside than that radius, while its course points the same way. jArrivalWatch keeps its
 * state, Idle, Armed or Told, under one mutex: Arm records the finish and arriving direction, and
 * Check returns true only on the call that moves Armed to Told.
 */
#include "engine/draw/route/jArrivalWatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/geometry/jTrig.h"

namespace {

// Metres north and east from a to b, flat-earth about a's latitude.
void OffsetM(const jGeoPoint& a, const jGeoPoint& b, double& north, double& east) {
  // Latitude and longitude are radians here, and the east distance shrinks by the cosine of a's
  // latitude.
  north = (b.latitude - a.latitude) * kEarthMetresPerRadian;
  east = (b.longitude - a.longitude) * kEarthMetresPerRadian * std::cos(a.latitude);
}

bool SamePoint(const jGeoPoint& a, const jGeoPoint& b) {
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

}  // namespace

bool ArrivalReached(const jGeoPoint& end, double arrivingNorth, double arrivingEast,
                    const jGeoPoint& car, double courseDeg) {
  double north = 0.0, east = 0.0;
  OffsetM(end, car, north, east);
  if (std::hypot(north, east) <= kArrivalRadiusM) return true;
  // Beyond the end only while driving on the way the route arrived: a road that bends back
  // before the finish passes that side of it heading the other way.
  if (!(courseDeg >= 0.0 && courseDeg <= 360.0)) return false;
  const double courseNorth = std::cos(courseDeg * kRadiansPerDegree);
  const double courseEast = std::sin(courseDeg * kRadiansPerDegree);
  // A course at right angles to the arriving direction, or against it, never counts as arrived
  // beyond the end.
  if (courseNorth * arrivingNorth + courseEast * arrivingEast <= 0.0) return false;
  const double along = north * arrivingNorth + east * arrivingEast;
  // along is the distance past the end in the arriving direction, and aside is the cross-track
  // distance.
  const double aside = north * arrivingEast - east * arrivingNorth;
  return along >= 0.0 && std::fabs(aside) <= kArrivalRadiusM;
}

void jArrivalWatch::Arm(const jGeoPoint& finish, const jGeoPoint& end, double arrivingDeg,
                        double remainingM) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  // Arming again for a finish already told keeps Told, so one arrival is reported only once.
  if (m_state == State::Told && SamePoint(finish, m_finish)) return;
  m_state = State::Armed;
  m_finish = finish;
  m_end = end;
  m_north = std::cos(arrivingDeg * kRadiansPerDegree);
  m_east = std::sin(arrivingDeg * kRadiansPerDegree);
  // Never below the arrival radius plus kArrivalLeftM, so a watch armed close to the end is not
  // reset at once.
  m_leftAtM = std::max(remainingM, kArrivalRadiusM) + kArrivalLeftM;
}

bool jArrivalWatch::Check(const jGeoPoint& car, double courseDeg, bool finishSet,
                          const jGeoPoint& finish) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_state == State::Idle) return false;
  double north = 0.0, east = 0.0;
  OffsetM(m_end, car, north, east);
  // An unset finish keeps the watch; only a different finish that is set, or moving too far from
  // the end, resets it to Idle.
  if ((finishSet && !SamePoint(finish, m_finish)) || std::hypot(north, east) > m_leftAtM) {
    m_state = State::Idle;
    return false;
  }
  if (m_state == State::Told || !ArrivalReached(m_end, m_north, m_east, car, courseDeg))
    return false;
  m_state = State::Told;
  return true;
}

bool jArrivalWatch::Armed() const {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_state == State::Armed;
}
