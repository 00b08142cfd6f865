// Simulated driving: a car that starts at a point with a speed and a course and then wanders
// (speed and course swing gently) for about 500 steps, for demonstrations and for trying the
// guidance without a receiver. It moves the followed position itself and stores each step as a
// fix, four steps a quarter of a second apart per read pass.
//
// States: 0 off (no signal is reported), 2 start requested, 1 moving. Start and Stop may come
// from any thread; a small lock of its own guards the fields (never held while sleeping or
// calling the host).
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/core/jGeoPoint.h"

class jGpsFixRecord;
class jNmeaHost;

inline constexpr int kSimulationPassesPerRead = 4;
inline constexpr uint32_t kSimulationPassSleepMs = 250;
// After this many steps the drive ends (state 0).
inline constexpr uint32_t kSimulationMaxSteps = 500;

class jSimulatedDrive {
 public:
  static constexpr uint8_t kOff = 0;
  static constexpr uint8_t kMoving = 1;
  static constexpr uint8_t kStartRequested = 2;

  // Simulation mode on, starting at start (radians) with speedMps along courseDeg.
  void Start(const jGeoPoint& start, double speedMps, double courseDeg);
  // Simulation mode off: the reader reads its port again.
  void Stop();
  bool Active() const;
  uint8_t State() const;
  double CourseDeg() const;

  // The four passes of one read; returns 1.
  int Run(jGpsFixRecord& record, jNmeaHost& host);

 private:
  // One pass; false when it was skipped (the last step was not taken yet).
  bool Pass(int pass, jGpsFixRecord& record, jNmeaHost& host);

  struct Fields {
    uint8_t mode = 0;  // 1: simulate instead of reading the port
    uint8_t state = kOff;
    jGeoPoint start;
    double speedMps = 0.0;
    double courseDeg = 0.0;
    uint32_t step = 0;
    uint32_t wobble = 0;
    uint32_t lastPassMs = 0;
    uint32_t generation = 0;  // counts Start and Stop calls
  };

  mutable std::mutex m_mutex;
  Fields m_fields;
};
