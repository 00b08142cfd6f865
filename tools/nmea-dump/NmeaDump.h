// nmea-dump's core: a capture of NMEA bytes run through the navigator's own sentence
// collection, parser and fix record (no threads, no port), one JSON line per "RMC" or "GGA"
// sentence collected:
//   {"type":"RMC","sentence":"$GPRMC,...","used":1,"time":"2007-04-08T09:53:10.801Z",
//    "lat":-27.210713333,"lon":153.052005000,"speed":1.111200,"course":307.410000,
//    "state":0,"fix":true}
// "used" is the parser's answer (0: ignored, e.g. a bad checksum); the other fields are the
// fix record after the sentence: time is the receiver's UTC of the last "RMC" with a date (null
// before one), lat and lon in degrees, speed in m/s, course in degrees (null when unset), state
// the fix state and fix whether it is a fix (state >= 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaAssembler.h"

class NmeaDump final : private jNmeaSentenceSink {
 public:
  // Runs the bytes (any piece of the capture, in order) and appends the lines to out.
  void Feed(std::string_view bytes, std::string& out);
  uint32_t SentencesTaken() const { return m_taken; }

 private:
  void OnSentence(std::string_view sentence) override;

  jNmeaAssembler m_assembler;
  jGpsFixRecord m_record;
  std::string* m_out = nullptr;
  uint32_t m_taken = 0;
};

// The JSON line (without '\n') for one sentence and the record after it.
std::string FormatNmeaDumpLine(std::string_view sentence, int used, const jGpsFix& fix);
