// One read pass of the GPS reader thread (ReadNmea) and everything it keeps between passes:
// the sentence being collected, the fix record, the dead-reckoning and silence times, and the
// two synthetic sources (track replay, simulated driving) that stand in for the port.
//
// A pass reads the port until it has nothing more (or for at most kPassDeadlineMs while data
// keeps coming), keeps the last "RMC" and the last "GGA" it collected, and only then parses
// them, the earlier first, so each pass publishes at most one fix. Between reads it
// extrapolates the position when the receiver is late. A pass without "RMC" or "GGA" turns
// into the no-fix state (data flowing for the whole deadline) or, after more than the silence
// limit without a fix, the no-signal state with one silence notice per silence limit.
//
// The GPS context owns one reader and fills its host (jNmeaHost) with its port, event, locks
// and redraw timing; the reader thread alone calls ReadNmea. The record may be read from any
// thread (jGpsFixRecord publishes it whole).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaAssembler.h"
#include "engine/gps/nmea/jNmeaParser.h"
#include "engine/gps/jSimulatedDrive.h"
#include "engine/gps/jTrackReplay.h"

class jNmeaHost;

// Bytes asked of the port per read.
inline constexpr int kReadChunkBytes = 1024;
// A pass stops reading after this long even while data keeps coming.
inline constexpr uint32_t kPassDeadlineMs = 3000;
// The position is extrapolated only this long after the last receiver fix.
inline constexpr uint32_t kMaxPredictionAgeMs = 6000;
// Prediction intervals below this count as this.
inline constexpr uint32_t kMinPredictionIntervalMs = 100;

class jNmeaReader final : private jNmeaSentenceSink {
 public:
  explicit jNmeaReader(jNmeaHost& host) : m_host(host) {}
  jNmeaReader(const jNmeaReader&) = delete;
  jNmeaReader& operator=(const jNmeaReader&) = delete;

  // One pass: 0 when the port is closed or the threads stop during it; otherwise 1 when the
  // pass produced something for the processing thread (which the data event then signals).
  int ReadNmea();

  // The reader thread starts: no silence noted yet, no sentence open.
  void OnReaderStart();
  // The port was opened or closed: the open sentence is dropped.
  void ResetSentence() { m_assembler.Reset(); }
  // The port was opened again after its device went away: the open sentence is dropped, and
  // the receiver has the silence limit from now to speak before it counts as silent.
  void OnPortReopened();

  jGpsFixRecord& Record() { return m_record; }
  const jGpsFixRecord& Record() const { return m_record; }
  jTrackReplay& Replay() { return m_replay; }
  const jTrackReplay& Replay() const { return m_replay; }
  jSimulatedDrive& Simulation() { return m_simulation; }
  const jSimulatedDrive& Simulation() const { return m_simulation; }
  uint16_t SentencePosition() const { return m_assembler.Position(); }

 private:
  struct KeptSentence {
    // Whole, so that the parser can tell a sentence too long to read.
    std::array<char, kSentenceBufferChars> text{};
    uint16_t length = 0;
    bool present = false;
    uint32_t arrivedMs = 0;

    std::string_view View() const { return {text.data(), length}; }
  };

  void OnSentence(std::string_view sentence) override;
  // Dead reckoning between reads, when the receiver's fix is due and not yet there.
  void PredictIfDue();
  int ParseKept(const KeptSentence& kept, jGpsFixRecord& record);

  jNmeaHost& m_host;
  jGpsFixRecord m_record;
  jNmeaAssembler m_assembler;
  jTrackReplay m_replay;
  jSimulatedDrive m_simulation;
  KeptSentence m_rmc;
  KeptSentence m_gga;
  std::array<uint8_t, kReadChunkBytes> m_readBuffer{};
  uint32_t m_lastPredictionMs = 0;
  uint32_t m_lastSilenceMs = 0;
};
