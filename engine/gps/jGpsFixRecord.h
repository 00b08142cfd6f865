// The GPS fix record as threads share it. The reader thread stores fixes, the guidance step
// takes them and writes the accepted-fix times, the drawing reads them; every one of them sees
// the record whole, never half of one fix and half of the next.
//
// A small mutex of its own guards the record. It is a leaf lock: nothing is called while it is
// held except the edit passed to Update, which must only change the record. So it never takes
// part in the context's lock order and any thread may use it under any context lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/gps/jGpsFix.h"

class jGpsFixRecord {
 public:
  jGpsFixRecord() = default;
  // A record holding fix: a copy to edit apart, published with Publish.
  explicit jGpsFixRecord(const jGpsFix& fix) : m_fix(fix) {}
  jGpsFixRecord(const jGpsFixRecord&) = delete;
  jGpsFixRecord& operator=(const jGpsFixRecord&) = delete;

  jGpsFix Snapshot() const;

  // Runs edit(jGpsFix&) under the lock: several stores published as one. An edit that stores
  // anything (every store marks new data) drops a state SetReceiverGone held back.
  template <class Edit>
  void Update(Edit&& edit) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint8_t before = m_fix.newData;
    m_fix.newData = kNoNewData;
    std::forward<Edit>(edit)(m_fix);
    if (m_fix.newData != kNoNewData) {
      m_stateAfterTake.reset();
    } else {
      m_fix.newData = before;
    }
  }

  void SetFix(double lat, double lon, double speedMps, double courseDeg, uint32_t tickMs);
  void SetFixPosition(double lat, double lon);
  void SetFixState(double value);
  // The receiver is gone, with state value. A fix it sent that the guidance step has not taken
  // yet is still its last word (the car's arrival, say): value is stored once that fix is taken,
  // unless the receiver speaks again first.
  void SetReceiverGone(double value);

  // The guidance step's take: copies the record into out and clears the new-data byte, in one
  // step, so a fix stored meanwhile is never lost. Returns the new-data byte it found. A state
  // held back by SetReceiverGone is stored after the copy, as new data for the next take.
  uint8_t Take(jGpsFix* out);
  // The guidance step accepted a fix at tickMs: the accepted-fix time moves to the previous one.
  void Accept(uint32_t tickMs);
  void SetShownState(double state);
  // What edits of a copy of the record changed, in one update: each field in which edited
  // differs from start (the copy as it began), and edited's new-data byte. The fields other
  // threads wrote meanwhile (the accepted-fix times, the shown state) stay theirs.
  void Publish(const jGpsFix& start, const jGpsFix& edited);

  // Back to the state before the reader ran (fix and shown state -3.0, no course, no speed, no
  // position, no new data, no fix had, receiver not heard); the accepted-fix times and the
  // receiver's date and time stay.
  void Reset();

 private:
  mutable std::mutex m_mutex;
  jGpsFix m_fix;
  std::optional<double> m_stateAfterTake;
};
