#include "engine/gps/jGpsTrail.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/gps/jPositionLog.h"

namespace {

// Flat-earth distance in metres between two nearby points (radians), the longitude difference
// scaled at the latitude of the second.
double FlatDistanceM(double fromLat, double fromLon, double toLat, double toLon) {
  const double dLat = toLat - fromLat;
  const double dLon = (toLon - fromLon) * std::cos(toLat);
  return std::sqrt(dLon * dLon + dLat * dLat) * kDegreesPerRadian * kEarthMetresPerDegree;
}

}  // namespace

jGpsTrail::jGpsTrail(jContext& context, jPositionLog& positionLog, jGpsTrailHooks hooks)
    : m_context(context), m_positionLog(positionLog), m_hooks(std::move(hooks)) {}

jGpsTrail::~jGpsTrail() {
  if (m_distances != nullptr) jFree(m_distances, __FILE__, __LINE__);
}

void jGpsTrail::AddTrailPoint(int on) {
  jContextLock lock(m_context, &jContext::LockTrail);
  if (!lock.Held()) return;
  if (on == 0) {
    if (m_distances != nullptr) jFree(m_distances, __FILE__, __LINE__);
    m_distances = nullptr;
    m_times = nullptr;
    m_count = 0;
    return;
  }
  if (m_distances != nullptr) return;
  void* block = jAlloc(kBlockBytes, __FILE__, __LINE__);
  if (block == nullptr) return;  // the trail stays off
  m_distances = static_cast<float*>(block);
  m_times = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block) + kBlockBytes / 2);
  m_count = 0;
}

bool jGpsTrail::TrailDistance(int32_t chart, const jFollowedPosition& followed,
                              uint32_t acceptedFixMs) {
  {
    jContextLock lock(m_context, &jContext::LockTrail);
    if (!lock.Held() || m_distances == nullptr) return false;
    if (m_count == 0) {
      // The first point after switching on or after a report has no way behind it yet.
      Record(followed, acceptedFixMs);
      return false;
    }

    m_distances[m_count - 1] = static_cast<float>(
        FlatDistanceM(m_previousLatitude, m_previousLongitude, followed.latitude,
                      followed.longitude));
    double sumM = 0.0;
    for (int i = m_count - 1; i >= 0; --i) sumM += m_distances[i];

    const bool windowFull = acceptedFixMs - m_times[0] > kWindowMs;
    const bool crawled = sumM > kCrawlMinM && sumM < kCrawlMaxM;
    const bool suppressed = m_hooks.jamReportsSuppressed && m_hooks.jamReportsSuppressed();
    if (!windowFull || !crawled || suppressed) {
      Record(followed, acceptedFixMs);
      int older = 0;
      while (older < m_count && acceptedFixMs - m_times[older] > kWindowMs) ++older;
      if (older > 0) {
        DropFront(older);
      } else if (m_count > kMaxHeld) {
        DropFront(1);
      }
      return false;
    }

    m_count = 0;
    m_positionLog.ClearLastReportValue(chart);
  }
  // Asked outside the trail lock: the application's answer may take locks that come earlier
  // in the lock order.
  if (m_hooks.requestJamReport) m_hooks.requestJamReport(chart);
  return true;
}

void jGpsTrail::Record(const jFollowedPosition& followed, uint32_t acceptedFixMs) {
  if (m_count >= kSlots) DropFront(1);  // never reached while kMaxHeld keeps a slot free
  m_previousLatitude = followed.latitude;
  m_previousLongitude = followed.longitude;
  m_times[m_count] = acceptedFixMs;
  ++m_count;
}

void jGpsTrail::DropFront(int dropCount) {
  if (dropCount <= 0) return;
  if (dropCount >= m_count) {
    m_count = 0;
    return;
  }
  const int kept = m_count - dropCount;
  std::memmove(m_times, m_times + dropCount, kept * sizeof(uint32_t));
  // count - 1 distances are held; the one after the newest point is not yet known.
  if (kept > 1) std::memmove(m_distances, m_distances + dropCount, (kept - 1) * sizeof(float));
  m_count = static_cast<uint16_t>(kept);
}
