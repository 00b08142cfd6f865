#include "engine/gps/jSimulatedDrive.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jDeadReckoning.h"
#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaHost.h"

namespace {

// The speed swings by up to 10 km/h around the set speed, never below 1 m/s.
constexpr double kSpeedSwingMps = 2.7777777777777777;
constexpr double kMinSimulatedSpeedMps = 1.0;
// The dilution of precision every simulated fix reports: what a good receiver with a clear sky
// gives. A value growing with the steps would empty the signal bars within half a minute of a
// drive that is as good as ever.
constexpr double kSimulatedDilution = 1.0;

// The flat distance between two points (radians), metres.
double FlatMetres(const jGeoPoint& a, const jGeoPoint& b) {
  const double dLat = b.latitude - a.latitude;
  const double dLon = (b.longitude - a.longitude) * std::cos(a.latitude);
  return std::sqrt(dLat * dLat + dLon * dLon) / kEarthRadiansPerMetre;
}

// The compass bearing from a to b, degrees in [0, 360).
double BearingDeg(const jGeoPoint& a, const jGeoPoint& b) {
  const double dLat = b.latitude - a.latitude;
  const double dLon = (b.longitude - a.longitude) * std::cos(a.latitude);
  const double bearing = std::atan2(dLon, dLat) * kDegreesPerRadian;
  return bearing < 0.0 ? bearing + 360.0 : bearing;
}

}  // namespace

bool jSimulatedDrive::StartAlong(std::vector<jGeoPoint> points, double speedMps) {
  if (points.size() < 2) return false;
  auto path = std::make_shared<Path>();
  path->distanceM.reserve(points.size());
  double total = 0.0;
  path->distanceM.push_back(0.0);
  for (size_t i = 1; i < points.size(); ++i) {
    total += FlatMetres(points[i - 1], points[i]);
    path->distanceM.push_back(total);
  }
  const jGeoPoint start = points[0];
  const double courseDeg = BearingDeg(points[0], points[1]);
  path->points = std::move(points);
  Begin(start, speedMps, courseDeg, std::move(path));
  return true;
}

void jSimulatedDrive::Start(const jGeoPoint& start, double speedMps, double courseDeg) {
  Begin(start, speedMps, courseDeg, nullptr);
}

void jSimulatedDrive::Begin(const jGeoPoint& start, double speedMps, double courseDeg,
                            std::shared_ptr<const Path> path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fields.mode = 1;
  m_fields.state = kStartRequested;
  m_fields.start = start;
  m_fields.speedMps = speedMps;
  m_fields.courseDeg = courseDeg;
  m_fields.path = std::move(path);
  m_fields.alongM = 0.0;
  ++m_fields.generation;
}

void jSimulatedDrive::Stop() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fields.mode = 0;
  m_fields.state = kOff;
  m_fields.path.reset();
  ++m_fields.generation;
}

bool jSimulatedDrive::Active() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fields.mode != 0;
}

uint8_t jSimulatedDrive::State() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fields.state;
}

double jSimulatedDrive::CourseDeg() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fields.courseDeg;
}

int jSimulatedDrive::Run(jGpsFixRecord& record, jNmeaHost& host) {
  for (int pass = 0; pass < kSimulationPassesPerRead; ++pass) {
    if (Pass(pass, record, host)) host.SetDataEvent();
    host.Sleep(kSimulationPassSleepMs);
  }
  return 1;
}

bool jSimulatedDrive::Pass(int pass, jGpsFixRecord& record, jNmeaHost& host) {
  // Work on a copy, so the host is never called under the lock; a Start or Stop that comes in
  // meanwhile wins over this pass's results.
  Fields fields;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    fields = m_fields;
  }
  const uint32_t nowMs = host.TickMs();
  switch (fields.state) {
    case kOff:
      fields.step = 0;
      fields.wobble = 0;
      record.SetFixState(kFixStateNoSignal);
      break;
    case kStartRequested:
      record.Update([&](jGpsFix& fix) {
        fix.SetFix(fields.start.latitude, fields.start.longitude, fields.speedMps, fields.courseDeg,
                   nowMs);
        fix.SetFixState(kSimulatedDilution);
      });
      fields.wobble = 0;
      fields.step = 1;
      fields.state = kMoving;
      break;
    default: {
      // Wait until the guidance step took the last one.
      if (pass > 0 && record.Snapshot().newData != kNoNewData) return false;
      if (fields.path != nullptr) {
        DriveAlong(fields, nowMs, pass, record, host);
        break;
      }
      const bool moving = fields.speedMps != 0.0 && fields.courseDeg != kGpsNoCourse;
      double speedMps = fields.speedMps;
      jFollowedPosition followed = host.FollowedPosition();
      if (moving) {
        const int n = static_cast<int>(++fields.wobble % 360u);
        speedMps = std::max(kMinSimulatedSpeedMps, fields.speedMps + kSpeedSwingMps * SinDeg(n));
        fields.courseDeg += SinDeg(30 * n + 30);
        const double angleRad =
            speedMps * (nowMs - fields.lastPassMs) * 0.001 * kEarthRadiansPerMetre;
        MoveAlongCourse(followed.latitude, followed.longitude, fields.courseDeg, angleRad);
        host.SetFollowedPosition(followed);
      }
      record.Update([&](jGpsFix& fix) {
        fix.SetFix(followed.latitude, followed.longitude, speedMps, fields.courseDeg, nowMs);
        fix.SetFixState(kSimulatedDilution);
        if (pass > 0 && moving) fix.newData = kNewPredictedData;
      });
      if (++fields.step > kSimulationMaxSteps) fields.state = kOff;
      break;
    }
  }
  fields.lastPassMs = nowMs;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_fields.generation == fields.generation) m_fields = fields;
  return true;
}

void jSimulatedDrive::DriveAlong(Fields& fields, uint32_t nowMs, int pass, jGpsFixRecord& record,
                                 jNmeaHost& host) {
  const Path& path = *fields.path;
  const double totalM = path.distanceM.back();
  const bool moving = fields.alongM < totalM && fields.speedMps > 0.0;
  if (moving) {
    fields.alongM =
        std::min(totalM, fields.alongM + fields.speedMps * (nowMs - fields.lastPassMs) * 0.001);
  }
  // The segment the car is on: the last point at or before its distance.
  const auto next = std::upper_bound(path.distanceM.begin(), path.distanceM.end(), fields.alongM);
  const size_t i = std::min<size_t>(static_cast<size_t>(next - path.distanceM.begin()),
                                    path.points.size() - 1) - 1;
  const jGeoPoint& a = path.points[i];
  const jGeoPoint& b = path.points[i + 1];
  const double lengthM = path.distanceM[i + 1] - path.distanceM[i];
  const double t = lengthM > 0.0 ? std::clamp((fields.alongM - path.distanceM[i]) / lengthM, 0.0, 1.0)
                                 : 1.0;
  if (lengthM > 0.0) fields.courseDeg = BearingDeg(a, b);
  jFollowedPosition followed = host.FollowedPosition();
  followed.latitude = a.latitude + (b.latitude - a.latitude) * t;
  followed.longitude = a.longitude + (b.longitude - a.longitude) * t;
  host.SetFollowedPosition(followed);
  const double speedMps = moving ? fields.speedMps : 0.0;
  record.Update([&](jGpsFix& fix) {
    fix.SetFix(followed.latitude, followed.longitude, speedMps, fields.courseDeg, nowMs);
    fix.SetFixState(kSimulatedDilution);
    if (pass > 0 && moving) fix.newData = kNewPredictedData;
  });
  // The step count only numbers the steps here: the drive ends at the path's end.
  if (fields.step < kSimulationMaxSteps) ++fields.step;
}
