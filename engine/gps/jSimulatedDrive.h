// Simulated driving: a car that starts at a point with a speed and a course and then wanders
// (speed and course swing gently) for about 500 steps, for demonstrations and for trying the
// guidance without a receiver. Given a path instead (a planned route's points), the car drives
// along it at the speed and stands at its end. It moves the followed position itself and stores
// each step as a fix, four steps a quarter of a second apart per read pass.
//
// States: 0 off (no signal is reported), 2 start requested, 1 moving. Start and Stop may come
// from any thread; a small lock of its own guards the fields (never held while sleeping or
// calling the host).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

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
  // Simulation mode on, driving along path (radians, first point first) at speedMps and then
  // standing at its last point; false, and nothing changes, with fewer than two points.
  bool StartAlong(std::vector<jGeoPoint> path, double speedMps);
  // Simulation mode off: the reader reads its port again.
  void Stop();
  bool Active() const;
  uint8_t State() const;
  double CourseDeg() const;

  // The four passes of one read; returns 1.
  int Run(jGpsFixRecord& record, jNmeaHost& host);

 private:
  // The points of a path drive and the distance along them to each point (metres).
  struct Path {
    std::vector<jGeoPoint> points;
    std::vector<double> distanceM;
  };

  // Simulation mode on from start, wandering (no path) or along path.
  void Begin(const jGeoPoint& start, double speedMps, double courseDeg,
             std::shared_ptr<const Path> path);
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
    std::shared_ptr<const Path> path;  // null: wandering
    double alongM = 0.0;               // how far along the path the car is
  };

  // One pass of a path drive: the car on along the path by the time since the last pass.
  static void DriveAlong(Fields& fields, uint32_t nowMs, int pass, jGpsFixRecord& record,
                         jNmeaHost& host);

  mutable std::mutex m_mutex;
  Fields m_fields;
};
