#include "engine/gps/jSimulatedDrive.h"

#include <algorithm>

#include "engine/core/jTrig.h"
#include "engine/gps/jDeadReckoning.h"
#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/jNmeaHost.h"

namespace {

// The speed swings by up to 10 km/h around the set speed, never below 1 m/s.
constexpr double kSpeedSwingMps = 2.7777777777777777;
constexpr double kMinSimulatedSpeedMps = 1.0;

}  // namespace

void jSimulatedDrive::Start(const jGeoPoint& start, double speedMps, double courseDeg) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fields.mode = 1;
  m_fields.state = kStartRequested;
  m_fields.start = start;
  m_fields.speedMps = speedMps;
  m_fields.courseDeg = courseDeg;
  ++m_fields.generation;
}

void jSimulatedDrive::Stop() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fields.mode = 0;
  m_fields.state = kOff;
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
        fix.SetFixState(1.0);
      });
      fields.wobble = 0;
      fields.step = 1;
      fields.state = kMoving;
      break;
    default: {
      // Wait until the guidance step took the last one.
      if (pass > 0 && record.Snapshot().newData != kNoNewData) return false;
      const bool moving = fields.speedMps != 0.0 && fields.courseDeg != kGpsNoCourse;
      double speedMps = fields.speedMps;
      jFollowedPosition followed = host.FollowedPosition();
      if (moving) {
        const int n = static_cast<int>(++fields.wobble % 360u);
        speedMps = std::max(kMinSimulatedSpeedMps, fields.speedMps + kSpeedSwingMps * SinDeg(n));
        fields.courseDeg += SinDeg(30 * n + 30);
        const double angleRad = speedMps * (nowMs - fields.lastPassMs) * 0.001 * kRadiansPerMetre;
        MoveAlongCourse(followed.latitude, followed.longitude, fields.courseDeg, angleRad);
        host.SetFollowedPosition(followed);
      }
      const double state = 1.0 + 0.1 * fields.step;
      record.Update([&](jGpsFix& fix) {
        fix.SetFix(followed.latitude, followed.longitude, speedMps, fields.courseDeg, nowMs);
        fix.SetFixState(state);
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
