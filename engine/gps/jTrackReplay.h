// Track replay: a recorded list of points played back as if a receiver sent them, one point a
// second. Each step stores the fix at the current point with the speed and course that lead to
// the next one; after the last but one it starts again. A track needs at least two points.
//
// Start and Stop may come from any thread while the reader runs: a small lock of its own
// guards the points (never held while sleeping or calling the host).
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

class jGpsFixRecord;
class jNmeaHost;

// A replay step is paced like a receiver's once-a-second output.
inline constexpr unsigned kReplayStepSleepMs = 900;

class jTrackReplay {
 public:
  // Takes the points (radians) and starts from the first; false, and nothing changes, with
  // fewer than two points.
  bool Start(std::vector<jGeoPoint> points);
  void Stop();
  bool Active() const;
  size_t Index() const;

  // One step: the fix at the current point, state 1.0, new data, the data event, then a pause.
  // Returns 1, or 0 when no replay runs.
  int Step(jGpsFixRecord& record, jNmeaHost& host);

 private:
  mutable std::mutex m_mutex;
  std::vector<jGeoPoint> m_points;
  size_t m_index = 0;
};
