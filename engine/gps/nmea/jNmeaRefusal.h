// Why an NMEA sentence (or one of its fields) was refused, as a value beside the error-log line
// (see engine/core/text/jRefusal.h), and the limit on those lines.
//
// A receiver on a bad cable sends garbage many times a second; every refusal is recorded, but
// the log gets at most one line per kind per kRefusalLogIntervalMs of the caller's tick count,
// and the next line of that kind says how many were left out meanwhile. The limit's state is
// the calling thread's (the reader thread parses; tools and tests parse on their own threads).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/text/jRefusal.h"

// The values are those of the log line, in its order. Field numbers count the sentence's
// fields after its type from 1 ("RMC": 1 time, 2 status, 3 latitude ... 9 date; "GGA": 1 time,
// 2 latitude ... 6 quality, 7 satellites, 8 dilution).
enum class jNmeaRefusal : uint8_t {
  kNone,
  kNoHeader,       // no "$ttTTT" in front: the sentence's characters
  kTooLong,        // the sentence's characters, most characters read
  kNoChecksum,     // no "*" or no hexadecimal digit after it
  kBadChecksum,    // the checksum stated, the checksum of the characters
  kTooFewFields,   // fields found, fields the type needs
  kBadHemisphere,  // field, the letter's code
  kOutOfRange,     // field, the number read in thousandths
  kBadNumber,      // field (text after the number; the number read stands)
  kKindCount,
};

// A type the parser does not read ("GSV", "VTG") is no fault: it is not refused.

// The kind's name in the log ("bad checksum").
const char* NmeaRefusalName(jNmeaRefusal kind);

// One log line per kind per interval of tick time.
inline constexpr uint32_t kRefusalLogIntervalMs = 10000;

class jNmeaRefusalLog {
 public:
  // Whether a refusal of kind at tickMs gets its line; when it does, *leftOut is the number of
  // that kind's refusals not logged since its last line.
  bool Admit(jNmeaRefusal kind, uint32_t tickMs, uint32_t* leftOut);
  void Reset() { *this = jNmeaRefusalLog{}; }

  // The calling thread's log limit.
  static jNmeaRefusalLog& OfThread();

 private:
  struct Kind {
    bool logged = false;
    uint32_t lastMs = 0;
    uint32_t leftOut = 0;
  };
  Kind m_kinds[static_cast<size_t>(jNmeaRefusal::kKindCount)];
};

// Logs the refusal last recorded on this thread (a field parser's, or NmeaRefuse's), if any,
// within the thread's limit: "bad NMEA sentence: bad checksum 6A, the characters give 6B:
// "$GPRMC,..."".
void NmeaLogRecordedRefusal(uint32_t tickMs, std::string_view sentence);

// Records the refusal of sentence with its values and logs it.
template <typename... Values>
void NmeaRefuse(jNmeaRefusal kind, uint32_t tickMs, std::string_view sentence, Values... values) {
  jRefuse(kind, values...);
  NmeaLogRecordedRefusal(tickMs, sentence);
}
