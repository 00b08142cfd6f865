/*
 * Plays a stored point list back as fixes. Start and Stop replace the points under the lock. Each
 * Step reads the current pair of points, writes one fix and moves the index on by one.
 */
#include "engine/gps/jTrackReplay.h"

#include <cmath>
#include <utility>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaHost.h"

namespace {

// Metres per degree of the flat-earth distances of guidance and routing.

}  // namespace

bool jTrackReplay::Start(std::vector<jGeoPoint> points) {
  if (points.size() < 2) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_points = std::move(points);
  m_index = 0;
  return true;
}

void jTrackReplay::Stop() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_points.clear();
  m_index = 0;
}

bool jTrackReplay::Active() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_points.empty();
}

size_t jTrackReplay::Index() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_index;
}

int jTrackReplay::Step(jGpsFixRecord& record, jNmeaHost& host) {
  const uint32_t tickMs = host.TickMs();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_points.size() < 2) return 0;
    // Goes back to the first point once the last but one has been played, so here and next always
    // exist. With three points the index runs 0, 1, 0, 1.
    if (m_index >= m_points.size() - 1) m_index = 0;
    const jGeoPoint& here = m_points[m_index];
    const jGeoPoint& next = m_points[m_index + 1];
    const double dLat = here.latitude - next.latitude;
    const double dLon = (here.longitude - next.longitude) * std::cos(here.latitude);
    // The difference is here minus next, which points away from the next point, so adding 180
    // turns it round. With next due east, dLon is negative, atan2 gives -90 degrees, and the
    // course is 90.
    const double courseDeg = std::atan2(dLon, dLat) * kDegreesPerRadian + 180.0;
    // The distance to the next point, covered in the second a step stands for.
    const double speedMps =
        std::sqrt(dLon * dLon + dLat * dLat) * kDegreesPerRadian * kEarthMetresPerDegree;
    record.Update([&](jGpsFix& fix) {
      fix.SetFix(here.latitude, here.longitude, speedMps, courseDeg, tickMs);
      fix.SetFixState(1.0);
    });
    ++m_index;
  }
  // The event is signalled and the pause slept only after the lock is released, so Start or Stop
  // on another thread never waits out the pause.
  host.SetDataEvent();
  host.Sleep(kReplayStepSleepMs);
  return 1;
}
