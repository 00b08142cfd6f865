// A recorded NMEA log as feed items: one item per line, in order. Lines starting with '#'
// (the capture's notes) and empty lines are skipped; every other line is sent as it was, its
// line end made "\r\n". A line longer than kMaxLogLineBytes is no sentence: it is skipped and
// counted.
//
// The pace comes from the sentences' own UTC times (hhmmss.sss in the time field of "RMC",
// "GGA", "GNS", "GST", "GBS", "ZDA" and "GLL", with any talker). Only sentences with a right
// checksum set the time; every other line is due with the timed line before it. The log's
// clock advances by the difference between consecutive times: across midnight it wraps, a time
// that goes back adds nothing, and a gap (the receiver was off) counts at most kMaxLogGapS.
#pragma once

#include <cstddef>
#include <istream>
#include <string_view>

#include "tools/nmea-feed/NmeaFeedItem.h"

inline constexpr size_t kMaxLogLineBytes = 4096;
inline constexpr double kMaxLogGapS = 10.0;

// The time of day (seconds since midnight UTC) a sentence carries; false when it carries none,
// its checksum is wrong or the time is not a time.
bool SentenceTimeOfDay(std::string_view line, double* secondsOfDay);

class NmeaLogReader {
 public:
  explicit NmeaLogReader(std::istream& input) : m_input(input) {}

  // The next line to send; false at the end of the log.
  bool Next(NmeaFeedItem& item);
  size_t SkippedLongLines() const { return m_skippedLong; }

 private:
  // One line without its line end; false at the end. Over-long lines come back as too long.
  bool ReadLine(std::string& line, bool& tooLong);

  std::istream& m_input;
  bool m_haveTime = false;
  double m_lastTimeOfDayS = 0.0;
  double m_clockS = 0.0;
  size_t m_skippedLong = 0;
};
