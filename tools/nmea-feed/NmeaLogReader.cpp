/*
 * Turns a log into feed items, one per kept line, each stamped with the log's own clock. Only
 * sentences of the listed types with a valid checksum move that clock, by the step from the
 * previous time of day. Steps wrap past midnight, negatives become 0 and the step is capped at
 * kMaxLogGapS. Blank lines, lines starting with '#' and lines over kMaxLogLineBytes are skipped,
 * and the last are counted.
 */
#include "tools/nmea-feed/NmeaLogReader.h"

#include <string>

namespace {

constexpr double kSecondsPerDay = 86400.0;

struct TimedType {
  const char* type;
  int timeField;  // 1 = the first field after the type
};
// GLL carries latitude, N/S, longitude and E/W before its time, hence field 5.
constexpr TimedType kTimedTypes[] = {{"RMC", 1}, {"GGA", 1}, {"GNS", 1}, {"GST", 1},
                                     {"GBS", 1}, {"ZDA", 1}, {"GLL", 5}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The sum covers the bytes between '$' and '*'. Both hex digits must follow the star, in either
// case.
bool ChecksumOk(std::string_view line) {
  const size_t star = line.find('*');
  if (star == std::string_view::npos || line.size() < star + 3) return false;
  const int high = HexValue(line[star + 1]);
  const int low = HexValue(line[star + 2]);
  if (high < 0 || low < 0) return false;
  unsigned sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  return sum == static_cast<unsigned>(high * 16 + low);
}

// hhmmss[.sss] into seconds of the day.
bool ParseTimeField(std::string_view field, double* seconds) {
  if (field.size() < 6) return false;
  for (size_t i = 0; i < 6; ++i) {
    if (!IsDigit(field[i])) return false;
  }
  const int hours = (field[0] - '0') * 10 + (field[1] - '0');
  const int minutes = (field[2] - '0') * 10 + (field[3] - '0');
  const int secs = (field[4] - '0') * 10 + (field[5] - '0');
  // secs may be 60 so that a leap second is accepted.
  if (hours > 23 || minutes > 59 || secs > 60) return false;
  double fraction = 0.0;
  if (field.size() > 6) {
    if (field[6] != '.') return false;
    double scale = 0.1;
    for (size_t i = 7; i < field.size(); ++i) {
      if (!IsDigit(field[i])) return false;
      fraction += (field[i] - '0') * scale;
      scale *= 0.1;
    }
  }
  *seconds = hours * 3600.0 + minutes * 60.0 + secs + fraction;
  return true;
}

}  // namespace

// Byte 6 being ',' means a two-letter talker and a three-letter type.
bool SentenceTimeOfDay(std::string_view line, double* secondsOfDay) {
  // "$ttTTT," at least: a talker sentence, not a proprietary one.
  if (line.size() < 7 || line[0] != '$' || line[6] != ',') return false;
  const std::string_view type = line.substr(3, 3);
  int timeField = 0;
  for (const TimedType& t : kTimedTypes) {
    if (type == t.type) timeField = t.timeField;
  }
  if (timeField == 0 || !ChecksumOk(line)) return false;
  // Cutting at '*' keeps the checksum out of the last field.
  const std::string_view fields = line.substr(0, line.find('*'));
  size_t start = 6;
  // Field 1 begins after the comma at index 6, and each further field skips one more comma.
  for (int i = 0; i < timeField; ++i) {
    start = fields.find(',', start);
    if (start == std::string_view::npos) return false;
    ++start;
  }
  size_t end = fields.find(',', start);
  if (end == std::string_view::npos) end = fields.size();
  return ParseTimeField(fields.substr(start, end - start), secondsOfDay);
}

// Reads bytes straight from the stream buffer up to '\n'. Bytes past kMaxLogLineBytes are dropped
// and set tooLong. A last line without '\n' is still returned, and false comes only when end of
// file is reached with nothing read.
bool NmeaLogReader::ReadLine(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* buffer = m_input.rdbuf();
  bool any = false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // sbumpc bypasses the stream's state, so eofbit is set here by hand.
      m_input.setstate(std::ios::eofbit);
      return any;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxLogLineBytes) {
      line += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool NmeaLogReader::Next(NmeaFeedItem& item) {
  std::string line;
  bool tooLong = false;
  while (ReadLine(line, tooLong)) {
    if (tooLong) {
      ++m_skippedLong;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    double timeOfDay = 0.0;
    if (SentenceTimeOfDay(line, &timeOfDay)) {
      if (m_haveTime) {
        double step = timeOfDay - m_lastTimeOfDayS;
        // Example: last 86399.0, now 0.5. The step is -86398.5, below -43200, so it becomes 1.5.
        if (step < -kSecondsPerDay / 2) step += kSecondsPerDay;  // past midnight
        // A jump back of under half a day leaves the clock where it was.
        if (step < 0.0) step = 0.0;
        if (step > kMaxLogGapS) step = kMaxLogGapS;
        m_clockS += step;
      }
      m_haveTime = true;
      m_lastTimeOfDayS = timeOfDay;
    }
    // Untimed lines share the clock of the last timed sentence, and lines before any time get 0.
    item.dueS = m_clockS;
    item.bytes = std::move(line);
    // ReadLine removed '\n' and one '\r', so the line ending is restored as "\r\n".
    item.bytes += "\r\n";
    return true;
  }
  return false;
}
