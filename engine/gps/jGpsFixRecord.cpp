/*
 * Holds one jGpsFix behind a private mutex, so the reader thread, the guidance step and the
 * drawing each copy or change it whole. Most setters go through Update, which clears the new-data
 * byte before the edit and restores it if the edit stored nothing. SetReceiverGone and Take share
 * m_stateAfterTake, a state held back until the pending fix is taken.
 */
#include "engine/gps/jGpsFixRecord.h"

#include "engine/draw/jDrawContext.h"

// The drawing level reads the same values in its own fields.
static_assert(kGpsNoCourse == kUnsetCourse);
static_assert(kFixStateReset == kFixStateNotStarted);

jGpsFix jGpsFixRecord::Snapshot() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fix;
}

void jGpsFixRecord::SetFix(double lat, double lon, double speedMps, double courseDeg,
                           uint32_t tickMs) {
  Update([&](jGpsFix& fix) { fix.SetFix(lat, lon, speedMps, courseDeg, tickMs); });
}

void jGpsFixRecord::SetFixPosition(double lat, double lon) {
  Update([&](jGpsFix& fix) { fix.SetFixPosition(lat, lon); });
}

void jGpsFixRecord::SetFixState(double value) {
  Update([&](jGpsFix& fix) { fix.SetFixState(value); });
}

void jGpsFixRecord::SetReceiverGone(double value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The state is held back only while a fix is pending and HasFix() is true; otherwise it replaces
  // the fix state at once.
  if (m_fix.newData != kNoNewData && m_fix.HasFix()) {
    m_stateAfterTake = value;
  } else {
    m_fix.SetFixState(value);
  }
}

uint8_t jGpsFixRecord::Take(jGpsFix* out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const uint8_t found = m_fix.newData;
  // A null out still clears the byte, so the pending fix is dropped.
  if (out != nullptr) *out = m_fix;
  m_fix.newData = kNoNewData;
  if (m_stateAfterTake.has_value()) {
    // The state is stored after the clear, so any new-data mark the store sets survives for the
    // next take.
    m_fix.SetFixState(*m_stateAfterTake);
    m_stateAfterTake.reset();
  }
  return found;
}

void jGpsFixRecord::Accept(uint32_t tickMs) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fix.previousAcceptedFixMs = m_fix.acceptedFixMs;
  m_fix.acceptedFixMs = tickMs;
}

void jGpsFixRecord::SetShownState(double state) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fix.shownState = state;
}

void jGpsFixRecord::Publish(const jGpsFix& start, const jGpsFix& edited) {
  Update([&](jGpsFix& fix) {
    // A field is copied only when the edit changed it. For example, if Accept wrote 5000 meanwhile
    // and the copy left acceptedFixMs at 4000, the record keeps 5000.
    const auto carry = [](auto& field, const auto& was, const auto& now) {
      if (now != was) field = now;
    };
    carry(fix.latitude, start.latitude, edited.latitude);
    carry(fix.longitude, start.longitude, edited.longitude);
    carry(fix.speedMps, start.speedMps, edited.speedMps);
    carry(fix.courseDeg, start.courseDeg, edited.courseDeg);
    carry(fix.acceptedFixMs, start.acceptedFixMs, edited.acceptedFixMs);
    carry(fix.silenceLimitMs, start.silenceLimitMs, edited.silenceLimitMs);
    carry(fix.previousAcceptedFixMs, start.previousAcceptedFixMs, edited.previousAcceptedFixMs);
    carry(fix.fixTickMs, start.fixTickMs, edited.fixTickMs);
    carry(fix.fixState, start.fixState, edited.fixState);
    carry(fix.shownState, start.shownState, edited.shownState);
    carry(fix.utcDate, start.utcDate, edited.utcDate);
    carry(fix.utcTimeMs, start.utcTimeMs, edited.utcTimeMs);
    carry(fix.hadFix, start.hadFix, edited.hadFix);
    carry(fix.receiverTalks, start.receiverTalks, edited.receiverTalks);
    fix.newData = edited.newData;
  });
}

void jGpsFixRecord::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fix.latitude = 0.0;
  m_fix.longitude = 0.0;
  m_fix.speedMps = 0.0;
  m_fix.courseDeg = kGpsNoCourse;
  m_fix.fixState = kFixStateReset;
  m_fix.shownState = kFixStateReset;
  m_fix.newData = kNoNewData;
  m_fix.hadFix = 0;
  m_fix.receiverTalks = 0;
  m_stateAfterTake.reset();
}
