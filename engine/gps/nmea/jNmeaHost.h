// What the NMEA reader needs from its surroundings, as a few small virtual operations: the
// port, the tick count, the thread state, the data event, the silence notice, the system clock,
// the sentence listeners, the redraw timing and the followed position. The GPS context fills
// them with its port, its locks and its event; the defaults here make a quiet stand-alone host
// (no port, nothing running elsewhere) that tools and tests use as they are or in part.
//
// Everything is called on the thread that runs ReadNmea (the reader thread), except that the
// followed position is also written by the guidance step: a host that shares it between
// threads guards it (the default keeps it unguarded, for one thread).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/gps/jFollowedPosition.h"

class jNmeaHost {
 public:
  virtual ~jNmeaHost() = default;

  // The engine's tick count in ms (the platform clock).
  virtual uint32_t TickMs();
  // The threads-running byte: while it is clear a pass stops with 0.
  virtual bool ThreadsRunning() { return true; }
  // The port handle is not -1 (in simulation mode too).
  virtual bool PortOpen() { return true; }
  // Up to capacity bytes of what the port holds now, without waiting: the count read, 0 when
  // nothing came, negative when the read failed.
  virtual int ReadPort(uint8_t* buffer, int capacity);
  // Wakes the processing thread: something new is in the record.
  virtual void SetDataEvent() {}
  // The receiver went silent for longer than silenceLimitMs after the fix accepted at
  // acceptedFixMs.
  virtual void OnGpsSilence(uint32_t silenceLimitMs, uint32_t acceptedFixMs);
  // An "RMC" carried a date: dateDdmmyy as a decimal number, timeMs as hhmmss * 1000 + ms.
  virtual void SetSystemClock(int32_t dateDdmmyy, int32_t timeMs);
  // The sentence listeners, offered each complete sentence in order; non-zero stops the
  // offering. The sentence has no "\r\n" and is at most a sentence buffer long.
  virtual int OfferSentence(std::string_view sentence);
  // How long the last full redraw took, ms: the dead reckoning extrapolates about that often.
  virtual uint32_t PredictionIntervalMs() { return 100; }
  virtual jFollowedPosition FollowedPosition() { return m_followed; }
  virtual void SetFollowedPosition(const jFollowedPosition& position) { m_followed = position; }
  // The synthetic sources pace themselves with this; a test host moves its fake clock instead.
  virtual void Sleep(uint32_t ms);

 private:
  jFollowedPosition m_followed;
};
