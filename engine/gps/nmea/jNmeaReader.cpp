/*
 * Runs one read pass over the port, a replay or a simulation, and turns what it gathered into at
 * most one publication of the fix record. The assembler calls OnSentence back for each complete
 * sentence during Feed; OnSentence only copies the latest "RMC" and "GGA" into their slots, and
 * parsing waits until reading stops. PredictIfDue runs before every read and writes an
 * extrapolated position only while the record's newData is kNoNewData. The slots' present flags
 * are cleared at the start of every pass, so a sentence kept in one pass is never parsed again in
 * the next.
 */
#include "engine/gps/nmea/jNmeaReader.h"

#include <algorithm>
#include <cstring>

#include "engine/gps/jDeadReckoning.h"
#include "engine/gps/nmea/jNmeaHost.h"

void jNmeaReader::OnReaderStart() {
  // With 0 here the first silence check measures from tick 0, so silence can be reported as soon
  // as the last accepted fix is older than the silence limit.
  m_lastSilenceMs = 0;
  m_assembler.Reset();
}

void jNmeaReader::OnPortReopened() {
  m_assembler.Reset();
  m_lastSilenceMs = m_host.TickMs();
}

int jNmeaReader::ReadNmea() {
  if (!m_host.PortOpen()) return 0;
  // An active replay takes the pass before a simulation, and either one replaces the port
  // entirely.
  if (m_replay.Active()) return m_replay.Step(m_record, m_host);
  if (m_simulation.Active()) return m_simulation.Run(m_record, m_host);

  m_rmc.present = false;
  m_gga.present = false;
  const uint32_t passStartMs = m_host.TickMs();
  bool atDeadline = false;
  for (;;) {
    // Checked before each read because the port can close or the threads stop between chunks.
    if (!m_host.ThreadsRunning() || !m_host.PortOpen()) return 0;
    PredictIfDue();
    const int read = m_host.ReadPort(m_readBuffer.data(), kReadChunkBytes);
    if (!m_host.ThreadsRunning()) return 0;
    if (read <= 0) break;
    // The min keeps Feed within the buffer even if a read reports more bytes than were asked for.
    m_assembler.Feed(m_readBuffer.data(), static_cast<size_t>(std::min(read, kReadChunkBytes)),
                     *this);
    // Unsigned subtraction survives tick wraparound: a start of 0xFFFFFF00 and a now of 0x100 give
    // 512 ms.
    if (m_host.TickMs() - passStartMs >= kPassDeadlineMs) {
      atDeadline = true;
      break;
    }
  }

  int result = 0;
  if (m_rmc.present && m_gga.present) {
    // The receiver's order: a fix and its dilution belong together in the order they came.
    const bool ggaFirst = static_cast<int32_t>(m_rmc.arrivedMs - m_gga.arrivedMs) >= 0;
    const KeptSentence& first = ggaFirst ? m_gga : m_rmc;
    const KeptSentence& second = ggaFirst ? m_rmc : m_gga;
    // Both parsed into a copy and published in one update: a guidance step taking the record
    // between the two would run on the new position with the last fix's speed, course and time.
    jGpsFix start = m_record.Snapshot();
    start.newData = kNoNewData;
    jGpsFixRecord pass(start);
    const int firstUsed = ParseKept(first, pass);
    const int secondUsed = ParseKept(second, pass);
    m_record.Publish(start, pass.Snapshot());
    // The pass counts as used when either sentence was.
    result = firstUsed != 0 || secondUsed != 0 ? 1 : 0;
  } else if (m_rmc.present) {
    result = ParseKept(m_rmc, m_record);
  } else if (m_gga.present) {
    result = ParseKept(m_gga, m_record);
  } else {
    // Data flowed for the whole deadline without an RMC or GGA, so the receiver talks but has no
    // fix.
    if (atDeadline) {
      m_record.SetFixState(kFixStateNoFix);
      result = 1;
    }
    const uint32_t nowMs = m_host.TickMs();
    const jGpsFix fix = m_record.Snapshot();
    // Both ages must exceed the limit, so a silence is reported at most once per silence limit
    // even though the accepted fix stays old.
    if (nowMs - fix.acceptedFixMs > fix.silenceLimitMs &&
        nowMs - m_lastSilenceMs > fix.silenceLimitMs) {
      if (!atDeadline) {
        // The host is told only when there has been a fix and both the limit and the fix time are
        // set.
        if (m_host.ThreadsRunning() && fix.hadFix != 0 && fix.silenceLimitMs != 0 &&
            fix.acceptedFixMs != 0) {
          m_host.OnGpsSilence(fix.silenceLimitMs, fix.acceptedFixMs);
        }
        m_record.SetFixState(kFixStateNoSignal);
      }
      m_lastSilenceMs = nowMs;
      result = 1;
    }
  }

  if (m_host.ThreadsRunning() && result == 1) m_host.SetDataEvent();
  return result;
}

void jNmeaReader::OnSentence(std::string_view sentence) {
  m_host.OfferSentence(sentence);
  KeptSentence* slot = nullptr;
  switch (NmeaSentenceType(sentence)) {
    case jNmeaType::kRmc: slot = &m_rmc; break;
    case jNmeaType::kGga: slot = &m_gga; break;
    case jNmeaType::kGsa:
    case jNmeaType::kGsv: break;
    case jNmeaType::kOther: return;
  }
  // GSA and GSV count as the receiver talking even though they are not kept.
  m_record.Update([](jGpsFix& fix) { fix.receiverTalks = 1; });
  if (slot == nullptr) return;
  // A sentence longer than the slot is cut to kSentenceBufferChars; a later sentence of the same
  // type in this pass overwrites the slot and its arrival time.
  const size_t length = std::min(sentence.size(), kSentenceBufferChars);
  std::memcpy(slot->text.data(), sentence.data(), length);
  slot->length = static_cast<uint16_t>(length);
  slot->present = true;
  slot->arrivedMs = m_host.TickMs();
}

int jNmeaReader::ParseKept(const KeptSentence& kept, jGpsFixRecord& record) {
  // The parse uses the tick at parse time, not the time the sentence arrived.
  return ParseSentence(kept.View(), record, m_host.TickMs(), &m_host);
}

void jNmeaReader::PredictIfDue() {
  const jGpsFix fix = m_record.Snapshot();
  if (fix.newData != kNoNewData) return;
  const jFollowedPosition followed = m_host.FollowedPosition();
  if (!(followed.speedMps > kMinPredictSpeedMps && followed.speedMps < kMaxPredictSpeedMps) ||
      followed.courseDeg == kGpsNoCourse) {
    return;
  }
  // An interval of 50 ms is raised to 100 ms.
  const uint32_t intervalMs = std::max(m_host.PredictionIntervalMs(), kMinPredictionIntervalMs);
  const uint32_t nowMs = m_host.TickMs();
  const uint32_t sinceFixMs = nowMs - fix.fixTickMs;
  // Example: interval 100, fix 250 ms old and last prediction 150 ms ago gives a prediction; a fix
  // 6000 ms old or older gives none.
  if (!(sinceFixMs < kMaxPredictionAgeMs && sinceFixMs > intervalMs)) return;
  if (!(nowMs - m_lastPredictionMs > intervalMs)) return;

  double latitude = 0.0;
  double longitude = 0.0;
  PredictPosition(followed, fix.acceptedFixMs, fix.previousAcceptedFixMs, followed.latitude,
                  followed.longitude, sinceFixMs, &latitude, &longitude);
  m_record.Update([&](jGpsFix& record) {
    record.latitude = latitude;
    record.longitude = longitude;
    record.newData = kNewPredictedData;
  });
  m_lastPredictionMs = nowMs;
  m_host.SetDataEvent();
}
