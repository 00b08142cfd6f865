// The GPS trail: the distances and times of the last two minutes of accepted fixes, from which
// the system notices crawling in a jam and asks the user whether to report it.
//
// One engine block of 1440 bytes while the trail is on: the first half holds up to 180
// distances (32-bit floats, metres), the second up to 180 times (tick counts, ms). With count
// times held, distance i is the way from point i to point i + 1, so the distances run one
// behind. The block exists only between AddTrailPoint(1) and AddTrailPoint(0).
//
// The guidance step (GPS processing thread) appends; drawing reads. Every operation takes the
// context's LockTrail; the crawl check takes LockPositionLog inside it (the program's lock
// order puts the trail before the position log).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/gps/jFollowedPosition.h"

class jContext;
class jPositionLog;

// What the trail asks of the context around it.
struct jGpsTrailHooks {
  // Either jam-report suppression byte of the context is set. Empty: never suppressed.
  std::function<bool()> jamReportsSuppressed;
  // Asks the application to put the jam-report question for chart (the context's
  // RequestJamReport). Empty: nobody is asked.
  std::function<void(int32_t chart)> requestJamReport;
};

class jGpsTrail {
 public:
  static constexpr int kSlots = 180;
  static constexpr uint32_t kBlockBytes = kSlots * (sizeof(float) + sizeof(uint32_t));
  // Once the oldest point is this old, the trail spans the crawl window.
  static constexpr uint32_t kWindowMs = 120000;
  // Over a full window, more than kCrawlMinM and less than kCrawlMaxM metres is a crawl.
  static constexpr double kCrawlMinM = 50.0;
  static constexpr double kCrawlMaxM = 400.0;
  // With nothing old enough to drop, the oldest point goes once more than this many are held.
  static constexpr int kMaxHeld = 178;

  jGpsTrail(jContext& context, jPositionLog& positionLog, jGpsTrailHooks hooks = {});
  ~jGpsTrail();
  jGpsTrail(const jGpsTrail&) = delete;
  jGpsTrail& operator=(const jGpsTrail&) = delete;

  // on 1: switches the trail on (allocates the block when there is none; an allocation
  // failure leaves it off). on 0: frees the block and forgets the points.
  void AddTrailPoint(int on);

  // The guidance step accepted a fix at acceptedFixMs; followed is where it put the car, chart
  // the chart it drives on. Records the point, or, when the car crawled over the last two
  // minutes, asks for a jam report for chart, starts the trail afresh and clears the chart's
  // value from the last position-log entry. True when a report was asked for.
  bool TrailDistance(int32_t chart, const jFollowedPosition& followed, uint32_t acceptedFixMs);

  // Readers hold LockTrail.
  bool IsOn() const { return m_distances != nullptr; }
  uint16_t Count() const { return m_count; }
  uint32_t TimeAt(int index) const { return m_times[index]; }        // index < Count()
  float DistanceAtM(int index) const { return m_distances[index]; }  // index < Count() - 1

 private:
  void Record(const jFollowedPosition& followed, uint32_t acceptedFixMs);
  void DropFront(int dropCount);

  jContext& m_context;
  jPositionLog& m_positionLog;
  jGpsTrailHooks m_hooks;
  float* m_distances = nullptr;  // engine block of kBlockBytes; the times are its second half
  uint32_t* m_times = nullptr;
  uint16_t m_count = 0;
  double m_previousLatitude = 0.0;   // radians: the followed position at the last record
  double m_previousLongitude = 0.0;
};
