/*
 * Tests NmeaLogReader and SentenceTimeOfDay: which sentences give a time of day, how the reader
 * turns log text into NmeaFeedItems whose bytes end in CR LF, and how each item's dueS follows the
 * sentence times. ReadAll feeds strings through an istringstream, and the last test plays a
 * recorded capture the same way.
 */
#include "tools/nmea-feed/NmeaLogReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/nmea-feed/NmeaFeedItem.h"

namespace {

// A sentence of the given body with its right checksum, without a line end.
std::string Sentence(const std::string& body) {
  // NmeaSentenceLine gives the sentence with its checksum and CR LF; dropping the last two
  // characters leaves it as a log line.
  std::string line = NmeaSentenceLine(body);
  line.resize(line.size() - 2);
  return line;
}

// Drains the reader until Next returns false; the skipped-line count is read only afterwards, so
// it covers the whole text.
std::vector<NmeaFeedItem> ReadAll(const std::string& text, size_t* skippedLong = nullptr) {
  std::istringstream input(text);
  NmeaLogReader reader(input);
  std::vector<NmeaFeedItem> items;
  NmeaFeedItem item;
  while (reader.Next(item)) items.push_back(item);
  if (skippedLong != nullptr) *skippedLong = reader.SkippedLongLines();
  return items;
}

}  // namespace

TEST(NmeaLogReader, TakesTheTimeOnlyFromTimedSentencesWithTheirRightChecksum) {
  struct Case {
    const char* label;
    std::string line;
    bool timed;
    double seconds;
  };
  // 030719.000 is 3*3600 + 7*60 + 19 = 11239 s. A time counts only with a right checksum, a
  // sentence that has a time field, an hour below 24 and digits alone.
  const Case cases[] = {
      {"RMC", Sentence("GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A"), true,
       3 * 3600 + 7 * 60 + 19},
      {"GGA, other talker", Sentence("GNGGA,235959.50,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,,M,,"),
       true, 86399.5},
      {"GLL time in its fifth field", Sentence("GPGLL,4916.45,N,12311.12,W,225444,A"), true,
       22 * 3600 + 54 * 60 + 44},
      {"ZDA", Sentence("GPZDA,120000.00,01,01,2024,00,00"), true, 43200},
      {"checksum wrong", "$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*00",
       false, 0},
      {"no checksum", "$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A", false, 0},
      {"no time field", Sentence("GPGSV,3,1,12,17,72,207,32"), false, 0},
      {"proprietary", Sentence("PSRF103,00,01,00,01"), false, 0},
      {"empty time", Sentence("GPGGA,,,,,,0,00,,,M,,M,,"), false, 0},
      {"hour 24", Sentence("GPGGA,240000,3747.0873,S,17518.8938,E,1,08,1.1,,M,,M,,"), false, 0},
      {"letters in the time", Sentence("GPGGA,12a000,3747.0873,S,17518.8938,E,1,08,1.1,,M,,M,,"),
       false, 0},
      {"truncated", "$GPRMC", false, 0},
  };
  for (const Case& c : cases) {
    double seconds = -1.0;
    EXPECT_EQ(SentenceTimeOfDay(c.line, &seconds), c.timed) << c.label;
    if (c.timed) {
      EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.label;
    }
  }
}

TEST(NmeaLogReader, SkipsNotesAndEmptyLinesAndEndsEveryLineWithCrLf) {
  const std::string gga = Sentence("GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,,M,,");
  const std::string gsa = "$GPGSA,A,3,17,28,06,01,30,20,26,13,,,,,1.8,1.1,1.5*33";
  // Mixes CR LF and LF ends, a note, a lone #, an empty line, a line of blanks, a line
  // kMaxLogLineBytes + 10 long and a last line with no end. Only the long line counts as skipped.
  const std::string text = "# Name: a receiver\r\n#\n\n" + gga + "\r\n" + gsa + "\n  \n" +
                           std::string(kMaxLogLineBytes + 10, 'x') + "\n" + "$GPTXT,last";
  size_t skipped = 0;
  const std::vector<NmeaFeedItem> items = ReadAll(text, &skipped);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].bytes, gga + "\r\n");
  EXPECT_EQ(items[1].bytes, gsa + "\r\n");
  EXPECT_EQ(items[2].bytes, "  \r\n");  // not empty: sent as it is
  EXPECT_EQ(items[3].bytes, "$GPTXT,last\r\n");
  EXPECT_EQ(skipped, 1u);
}

TEST(NmeaLogReader, PacesBySentenceTimesAcrossMidnightBackStepsAndGaps) {
  auto rmc = [](const char* time) {
    return Sentence(std::string("GPRMC,") + time + ",A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A");
  };
  const std::string text = "$GPGSV,untimed*00\n" + rmc("235958.000") + "\n" +
                           "$GPGSA,untimed*00\n" + rmc("235959.500") + "\n" +
                           rmc("000001.000") + "\n" +  // past midnight: 1.5 s later
                           rmc("000000.000") + "\n" +  // back a second: no wait
                           rmc("020000.000") + "\n" +  // two hours off: the gap counts 10 s
                           rmc("020001.000") + "\n";
  const std::vector<NmeaFeedItem> items = ReadAll(text);
  // Untimed lines take the time of the last timed one, and those before it are due at 0. From
  // 235958 to 235959.5 is 1.5 s, and past midnight 1.5 s more reaches 3.0. The step back adds
  // nothing, the two-hour jump adds only kMaxLogGapS, and the next second adds 1.
  const double expected[] = {0.0, 0.0, 0.0, 1.5, 3.0, 3.0, 3.0 + kMaxLogGapS, 4.0 + kMaxLogGapS};
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) EXPECT_DOUBLE_EQ(items[i].dueS, expected[i]) << i;
}

TEST(NmeaLogReader, PlaysARealCaptureWholeOnItsOwnClock) {
  const std::string path = std::string(ORTNAV_TESTDATA_DIR).append("/nmea/bu353s4.log");
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  std::stringstream whole;
  whole << file.rdbuf();
  std::string expected;
  std::istringstream lines(whole.str());
  std::string line;
  while (std::getline(lines, line)) {
    // Builds the expected bytes independently: the CR is stripped first, so CR LF and LF lines
    // give the same result.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') expected += line + "\r\n";
  }

  const std::vector<NmeaFeedItem> items = ReadAll(whole.str());
  std::string sent;
  double lastDue = 0.0;
  for (const NmeaFeedItem& item : items) {
    // Due times never go back, and all bytes together equal the capture without notes and empty
    // lines.
    EXPECT_GE(item.dueS, lastDue);
    lastDue = item.dueS;
    sent += item.bytes;
  }
  EXPECT_EQ(sent, expected);
  // The capture has no gaps: its clock runs from its first time to its last.
  double first = 0.0;
  double last = 0.0;
  // Removes the CR LF the reader added, since SentenceTimeOfDay takes a log line; the first item
  // must be timed for the clock to start there.
  ASSERT_TRUE(SentenceTimeOfDay(items.front().bytes.substr(0, items.front().bytes.size() - 2), &first));
  for (const NmeaFeedItem& item : items) {
    double t = 0.0;
    if (SentenceTimeOfDay(item.bytes.substr(0, item.bytes.size() - 2), &t)) last = t;
  }
  // With no gaps and no steps back, the last due time is the last sentence time minus the first.
  EXPECT_DOUBLE_EQ(lastDue, last - first);
}
