/*
 * Tests the NMEA parser. ParseSentence checks the '$' header, the checksum and the sentence type,
 * reads RMC and GGA fields into a jGpsFixRecord and returns 1 when the sentence was used, 0 when
 * it was ignored; given a jNmeaHost it also passes valid RMC dates and times to SetSystemClock.
 * Each refusal is kept per thread as a kind with values, read back through jLastRefusal, and
 * logged at most once per kind per interval. The test-support builders compute correct checksums,
 * and their default fields form a usable fix.
 */
#include "engine/gps/nmea/jNmeaParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jGpsFixRecord.h"
#include "engine/gps/nmea/jNmeaHost.h"
#include "engine/gps/nmea/jNmeaRefusal.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::GgaFields;
using testsupport::GgaSentence;
using testsupport::NmeaSentence;
using testsupport::RmcFields;
using testsupport::RmcSentence;

// 68 characters including the '$' and "*6A"; without the '$' it is the 67 that the no-header
// refusal below reports.
const std::string kExampleRmc =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

class ClockHost : public jNmeaHost {
 public:
  // Records each clock call in order so tests can count them and check the date and time passed.
  void SetSystemClock(int32_t date, int32_t timeMs) override { calls.emplace_back(date, timeMs); }
  std::vector<std::pair<int32_t, int32_t>> calls;
};

// A record that already holds a receiver fix (state 0.9, course 10, speed 3).
void GiveFix(jGpsFixRecord& record) {
  RmcFields rmc;
  rmc.latitudeDeg = 10.0;
  rmc.longitudeDeg = 20.0;
  // Given in knots so that the parser's conversion yields 3 m/s.
  rmc.speedKnots = 3.0 / kMpsPerKnot;
  rmc.courseDeg = 10.0;
  ASSERT_EQ(ParseSentence(RmcSentence(rmc), record, 100), 1);
  GgaFields gga;
  gga.latitudeDeg = 10.0;
  gga.longitudeDeg = 20.0;
  // The GGA after the RMC is what brings the state to the default dilution 0.9.
  ASSERT_EQ(ParseSentence(GgaSentence(gga), record, 100), 1);
}

TEST(NmeaParser, ExampleRmcGivesPositionSpeedCourseAndTime) {
  jGpsFixRecord record;
  ClockHost host;
  ASSERT_EQ(ParseSentence(kExampleRmc, record, 4242, &host), 1);
  const jGpsFix fix = record.Snapshot();
  // 4807.038 is degrees then minutes: 48° plus 7.038/60°, stored in radians.
  EXPECT_NEAR(fix.latitude, (48.0 + 7.038 / 60.0) * kRadiansPerDegree, 1e-12);
  EXPECT_NEAR(fix.longitude, (11.0 + 31.0 / 60.0) * kRadiansPerDegree, 1e-12);
  EXPECT_DOUBLE_EQ(fix.speedMps, 22.4 * 0.5144444444444445);
  EXPECT_DOUBLE_EQ(fix.courseDeg, 84.4);
  EXPECT_EQ(fix.fixTickMs, 4242u);
  EXPECT_EQ(fix.fixState, 0.0);  // validated by RMC after the reset state
  EXPECT_EQ(fix.newData, kNewReceiverData);
  EXPECT_EQ(fix.hadFix, 1);
  EXPECT_EQ(fix.utcDate, 230394);
  // The time is kept as hhmmss times 1000 plus milliseconds, not as milliseconds of the day:
  // 123519 gives 123519000.
  EXPECT_EQ(fix.utcTimeMs, 123519000);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0], std::make_pair(230394, 123519000));

  // SplitGpsUtc reads the date as ddmmyy, so 230394 is day 23, month 3, year 94.
  const jGpsUtc utc = SplitGpsUtc(fix.utcDate, fix.utcTimeMs);
  EXPECT_EQ(utc.year, 1994);  // 80-99 are the last century
  EXPECT_EQ(utc.month, 3);
  EXPECT_EQ(utc.day, 23);
  EXPECT_EQ(utc.hour, 12);
  EXPECT_EQ(utc.minute, 35);
  EXPECT_EQ(utc.second, 19);
  EXPECT_EQ(utc.millisecond, 0);
}

TEST(NmeaParser, FractionalTimeIsRoundedToMilliseconds) {
  RmcFields rmc;
  rmc.time = "095310.801";
  jGpsFixRecord record;
  ASSERT_EQ(ParseSentence(RmcSentence(rmc), record, 1), 1);
  // "095310.801" packs as 095310 × 1000 + 801 = 95310801.
  EXPECT_EQ(record.Snapshot().utcTimeMs, 95310801);
}

TEST(NmeaParser, AnyTalkerIsAccepted) {
  for (const char* talker : {"GP", "GN", "GL", "GB", "GA", "BD", "QZ"}) {
    SCOPED_TRACE(talker);
    RmcFields rmc;
    rmc.talker = talker;
    GgaFields gga;
    gga.talker = talker;
    jGpsFixRecord record;
    EXPECT_EQ(ParseSentence(RmcSentence(rmc), record, 1), 1);
    EXPECT_EQ(ParseSentence(GgaSentence(gga), record, 1), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(record.Snapshot().fixState), 0.9f);
  }
}

TEST(NmeaParser, GgaSetsDilutionAndPositionOnly) {
  jGpsFixRecord record;
  GiveFix(record);
  jGpsFix before = record.Snapshot();
  // Take(nullptr) clears the new-data mark GiveFix left, so the mark checked below comes from this
  // GGA alone.
  record.Take(nullptr);

  GgaFields gga;
  gga.latitudeDeg = -33.5;
  gga.longitudeDeg = -70.25;
  gga.dilution = "1.2";
  ASSERT_EQ(ParseSentence(GgaSentence(gga), record, 999), 1);
  const jGpsFix fix = record.Snapshot();
  // The dilution passes through float: 1.2 compares equal only as the double of 1.2f.
  EXPECT_EQ(fix.fixState, static_cast<double>(1.2f));
  EXPECT_NEAR(fix.latitude, -33.5 * kRadiansPerDegree, 1e-12);
  EXPECT_NEAR(fix.longitude, -70.25 * kRadiansPerDegree, 1e-12);
  EXPECT_EQ(fix.speedMps, before.speedMps);
  EXPECT_EQ(fix.courseDeg, before.courseDeg);
  EXPECT_EQ(fix.fixTickMs, before.fixTickMs);
  EXPECT_EQ(fix.newData, kNewReceiverData);
}

TEST(NmeaParser, UnusableDilutionIgnoresTheGga) {
  // Accepted dilutions lie above 0 and up to 50; empty, zero, negative, 50.1 and 99 make the GGA
  // ignored, and 50.0 below shows the limit is included.
  for (const char* dilution : {"", "0", "0.0", "50.1", "99", "-1.0"}) {
    SCOPED_TRACE(dilution);
    jGpsFixRecord record;
    GiveFix(record);
    record.Take(nullptr);
    const jGpsFix before = record.Snapshot();
    GgaFields gga;
    gga.latitudeDeg = 1.0;
    gga.dilution = dilution;
    EXPECT_EQ(ParseSentence(GgaSentence(gga), record, 5000), 0);
    const jGpsFix after = record.Snapshot();
    EXPECT_EQ(after.fixState, before.fixState);
    EXPECT_EQ(after.latitude, before.latitude);
    EXPECT_EQ(after.newData, kNoNewData);
  }
  GgaFields limit;
  limit.dilution = "50.0";
  jGpsFixRecord record;
  EXPECT_EQ(ParseSentence(GgaSentence(limit), record, 1), 1);
  EXPECT_EQ(record.Snapshot().fixState, 50.0);
}

// What a sentence that reports no fix does, before and after the receiver had one.
TEST(NmeaParser, NoFixSentencesBeforeAndAfterAFix) {
  struct Case {
    const char* label;
    std::string sentence;
    double stateBeforeAnyFix;  // fix state when it comes first
    bool clearsFix;            // after a fix: the state becomes -1.0 (else nothing changes)
  };
  // The receiver's own word that it lost the fix, with the last position still in it.
  RmcFields warning;
  warning.status = 'V';
  GgaFields noQuality;
  noQuality.quality = 0;
  GgaFields noSatellites;
  noSatellites.satellites = 0;
  const Case cases[] = {
      {"RMC status V", RmcSentence(warning), kFixStateNoFix, true},
      {"RMC empty position", NmeaSentence("GPRMC,123519,A,,,,,022.4,084.4,230394,,"),
       kFixStateNoFix, false},
      {"RMC bad hemisphere", NmeaSentence("GPRMC,123519,A,4807.038,X,01131.000,E,1,2,230394,,"),
       kFixStateNoFix, false},
      {"RMC cut before the date", NmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,1,2"),
       kFixStateNoFix, false},
      {"GGA fix quality 0", GgaSentence(noQuality), kFixStateNoFix, true},
      {"GGA no satellite in use", GgaSentence(noSatellites), kFixStateNoFix, true},
      {"GGA empty", NmeaSentence("GPGGA,,,,,,0,,,,,,,,"), kFixStateNoFix, true},
      {"GGA latitude off the globe",
       NmeaSentence("GPGGA,1,9100.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), kFixStateNoFix,
       true},
      {"GGA cut before the dilution", NmeaSentence("GPGGA,1,4807.038,N,01131.000,E,1,08"),
       kFixStateNoFix, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jGpsFixRecord fresh;
    // Every case is used (1) even on a fresh record, which then reads no fix and never had one.
    EXPECT_EQ(ParseSentence(c.sentence, fresh, 1), 1);
    EXPECT_EQ(fresh.Snapshot().fixState, c.stateBeforeAnyFix);
    EXPECT_EQ(fresh.Snapshot().hadFix, 0);

    jGpsFixRecord record;
    GiveFix(record);
    record.Take(nullptr);
    const jGpsFix before = record.Snapshot();
    EXPECT_EQ(ParseSentence(c.sentence, record, 7777), 1);
    const jGpsFix after = record.Snapshot();
    // After a fix, the sentences marked true here (status V, quality 0, no satellites, empty or
    // cut GGA, latitude past 90°) set the no-fix state; the malformed RMCs leave the state alone.
    // Position and fix tick stay in both cases.
    EXPECT_EQ(after.fixState, c.clearsFix ? kFixStateNoFix : before.fixState);
    EXPECT_EQ(after.latitude, before.latitude);
    EXPECT_EQ(after.longitude, before.longitude);
    EXPECT_EQ(after.fixTickMs, before.fixTickMs);
    EXPECT_EQ(after.newData, c.clearsFix ? kNewReceiverData : kNoNewData);
  }
}

// Sentences that must be ignored whole: the record stays as it was.
TEST(NmeaParser, BadSentencesAreIgnored) {
  testsupport::ScopedProgramFolder folder;  // the refusals' log lines go there
  std::string flipped = kExampleRmc;
  flipped[20] = '9';  // a digit of the latitude, checksum left as it was
  std::string lowerOk = kExampleRmc;
  // The same checksum in lower-case hex digits, which must be accepted.
  lowerOk.replace(lowerOk.size() - 2, 2, "6a");
  const std::string garbage(200, 'G');
  std::string binary;
  // A repeatable 200-byte sequence made by stepping 37 modulo 256 from 11, reaching high and
  // control bytes.
  for (int i = 0; i < 200; ++i) binary += static_cast<char>((i * 37 + 11) & 0xFF);

  struct Case {
    const char* label;
    std::string sentence;
  };
  const Case cases[] = {
      {"changed character, old checksum", flipped},
      {"no checksum", kExampleRmc.substr(0, kExampleRmc.size() - 3)},
      {"star without digits", kExampleRmc.substr(0, kExampleRmc.size() - 2)},
      {"checksum too long", kExampleRmc + "0"},
      {"short", "$GP"},
      {"short with star", "$GP*17"},
      {"type only", "$GPRMC"},
      {"empty", ""},
      {"dollar only", "$"},
      {"no dollar", kExampleRmc.substr(1)},
      {"other type", NmeaSentence("GPGSV,3,1,12,2,15,123,,5,45,347,45,6,58,198,,7,45,212,")},
      {"vtg", NmeaSentence("GPVTG,0.00,T,,,0.00,N,0.00,K,A")},
      {"200 bytes of garbage", garbage},
      {"200 bytes of binary", binary},
      {"garbage after the type", "$GPRMC" + garbage},
      {"checksum past the kept length", NmeaSentence("GPRMC,123519,A" + std::string(130, ','))},
      {"star before the type", "$*PRMC,123519,A*00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jGpsFixRecord record;
    EXPECT_EQ(ParseSentence(c.sentence, record, 1), 0);
    const jGpsFix fix = record.Snapshot();
    // An ignored sentence leaves the record in its reset state with no new data and no date.
    EXPECT_EQ(fix.fixState, kFixStateReset);
    EXPECT_EQ(fix.newData, kNoNewData);
    EXPECT_EQ(fix.utcDate, 0);
  }
  jGpsFixRecord record;
  EXPECT_EQ(ParseSentence(lowerOk, record, 1), 1) << "lower-case checksum digits";
}

TEST(NmeaParser, ChecksumCoversTheBytesBetweenDollarAndStar) {
  EXPECT_TRUE(NmeaChecksumOk(kExampleRmc));
  EXPECT_TRUE(NmeaChecksumOk("$*00"));
  // 'A' alone XORs to 0x41, so "*41" matches and "*40" does not.
  EXPECT_TRUE(NmeaChecksumOk("$A*41"));
  EXPECT_TRUE(NmeaChecksumOk("$A*41\r"));  // a line end after the digits is not read
  EXPECT_FALSE(NmeaChecksumOk("$A*40"));
  EXPECT_FALSE(NmeaChecksumOk("$A*"));
  EXPECT_FALSE(NmeaChecksumOk("$A"));
  // Without the leading '$' the checksum is refused even though the digits match.
  EXPECT_FALSE(NmeaChecksumOk("A*41"));
  // The builder's checksum equals the one a receiver sent for this exact sentence.
  EXPECT_EQ(NmeaSentence("GPGGA,,,,,,0,,,,,,,,"), "$GPGGA,,,,,,0,,,,,,,,*66");  // from a receiver
}

TEST(NmeaParser, SentenceTypeNeedsTheWholeHeader) {
  // The type needs '$', two talker letters and three type letters; "$GPRM" is too short and VTG is
  // not a type read.
  EXPECT_EQ(NmeaSentenceType("$GPRMC"), jNmeaType::kRmc);
  EXPECT_EQ(NmeaSentenceType("$GNGGA,"), jNmeaType::kGga);
  EXPECT_EQ(NmeaSentenceType("$GLGSV,"), jNmeaType::kGsv);
  EXPECT_EQ(NmeaSentenceType("$BDGSA,"), jNmeaType::kGsa);
  EXPECT_EQ(NmeaSentenceType("$GPRM"), jNmeaType::kOther);
  EXPECT_EQ(NmeaSentenceType("GPRMC,"), jNmeaType::kOther);
  EXPECT_EQ(NmeaSentenceType("$GPVTG,"), jNmeaType::kOther);
}

TEST(NmeaParser, CoordinatesTakeHemispheresAndReportMissingCommas) {
  struct Case {
    const char* label;
    const char* fields;  // from the latitude on
    bool parsed;
    bool valid;
    double latitudeDeg;
    double longitudeDeg;
  };
  const Case cases[] = {
      {"north east", "4807.038,N,01131.000,E", true, true, 48.1173, 11.516666666666667},
      {"south west", "2712.6404,S,15303.1201,W", true, true, -27.21067333333333,
       -153.05200166666667},
      {"many decimals", "4134.49795459,N,09345.03431408,W", true, true, 41.574965909833336,
       -93.75057190133333},
      {"wrong letters stored anyway", "4807.038,n,01131.000,X", true, false, 48.1173,
       11.516666666666667},
      {"empty", ",,,", true, false, 0.0, 0.0},
      {"longitude off the globe", "4807.038,N,18100.000,E", true, false, 48.1173, 181.0},
      {"missing longitude letter", "4807.038,N,01131.000", false, false, 0, 0},
      {"missing longitude", "4807.038,N", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jNmeaCursor cursor{c.fields, 0};
    jNmeaCoord coord;
    // Returns false when a field's comma is missing; a wrong letter or a longitude past 180 still
    // parses, with valid false and the values stored as if the hemisphere were positive.
    ASSERT_EQ(ParseNmeaCoord(cursor, &coord), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(coord.valid, c.valid);
    EXPECT_NEAR(coord.latitude, c.latitudeDeg * kRadiansPerDegree, 1e-12);
    EXPECT_NEAR(coord.longitude, c.longitudeDeg * kRadiansPerDegree, 1e-12);
    // The cursor ends just past the last comma, on the longitude's letter.
    EXPECT_EQ(cursor.pos, std::string_view(c.fields).rfind(',') + 1);  // at the last letter
  }
}

TEST(NmeaParser, NumbersAreBoundedAndEmptyFieldsReadZero) {
  struct Case {
    const char* text;
    double value;
    size_t end;  // where the cursor stands afterwards
  };
  // ReadNumber takes leading spaces, an optional sign, digits and one point, but no exponent
  // ("1e5" stops at 1) and no words, so "nan", "inf", "abc" and a lone "-" give 0 with the cursor
  // unmoved.
  const Case cases[] = {
      {"12.5,", 12.5, 4}, {",", 0.0, 0},   {"", 0.0, 0},    {"-3.25*", -3.25, 5}, {"+7", 7.0, 2},
      {".5", 0.5, 2},     {"5.", 5.0, 2},  {"abc", 0.0, 0}, {"-", 0.0, 0},        {"1e5", 1.0, 1},
      {"nan", 0.0, 0},    {"inf", 0.0, 0}, {" 4", 4.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    jNmeaCursor cursor{c.text, 0};
    EXPECT_EQ(cursor.ReadNumber(), c.value);
    EXPECT_EQ(cursor.pos, c.end);
  }
  // A number that runs to the end of the view stops there, also when the memory beyond holds
  // more digits.
  const std::string longer = "123456";
  // A view of "123" inside a longer string; the read must stop at the view's end.
  jNmeaCursor cursor{std::string_view(longer).substr(0, 3), 0};
  EXPECT_EQ(cursor.ReadNumber(), 123.0);
}

TEST(NmeaParser, TimeAndDateOutOfRangeReadAsAbsent) {
  jRmcFields rmc;
  // Out-of-range time and date become 0, yet the fields still count as kValid.
  ASSERT_EQ(ParseRmc(",999999999,A,4807.038,N,01131.000,E,1,2,99999999", &rmc),
            jFieldParse::kValid);
  EXPECT_EQ(rmc.timeMs, 0);
  EXPECT_EQ(rmc.date, 0);
  ASSERT_EQ(ParseRmc(",-5,A,4807.038,N,01131.000,E,1,2,-230394", &rmc), jFieldParse::kValid);
  EXPECT_EQ(rmc.timeMs, 0);
  EXPECT_EQ(rmc.date, 0);
}

// Speeds and courses no receiver means refuse the sentence whole, checksum or not.
TEST(NmeaParser, RmcWithImpossibleSpeedOrCourseIsRefused) {
  struct Case {
    const char* label;
    double speedKnots;
    double courseDeg;
    int used;
  };
  // Course 360 is still accepted; used also equals hadFix and the number of clock calls.
  const Case cases[] = {
      {"negative speed", -1.0, 84.4, 0},      {"negative course", 22.4, -0.5, 0},
      {"course past 360", 22.4, 360.5, 0},    {"course 360", 22.4, 360.0, 1},
      {"speed and course 0", 0.0, 0.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RmcFields rmc;
    rmc.speedKnots = c.speedKnots;
    rmc.courseDeg = c.courseDeg;
    jGpsFixRecord record;
    ClockHost host;
    EXPECT_EQ(ParseSentence(RmcSentence(rmc), record, 1, &host), c.used);
    EXPECT_EQ(record.Snapshot().hadFix, c.used);
    EXPECT_EQ(host.calls.size(), static_cast<size_t>(c.used));
  }
}

// A receiver without a fix sends dates of its own: they never reach the clock.
TEST(NmeaParser, OnlyDatesOfValidRmcSetTheClock) {
  RmcFields warning;
  warning.status = 'V';
  warning.date = "060180";
  // A status V sentence with a date of its own and an A sentence without a position: both are
  // used, neither sets the clock.
  const std::string cases[] = {
      RmcSentence(warning),
      NmeaSentence("GPRMC,123519,A,,,,,022.4,084.4,230394,,"),
  };
  for (const std::string& sentence : cases) {
    SCOPED_TRACE(sentence);
    jGpsFixRecord record;
    ClockHost host;
    EXPECT_EQ(ParseSentence(sentence, record, 1, &host), 1);
    EXPECT_TRUE(host.calls.empty());
  }
  jGpsFixRecord record;
  ClockHost host;
  EXPECT_EQ(ParseSentence(RmcSentence(RmcFields{}), record, 1, &host), 1);
  ASSERT_EQ(host.calls.size(), 1u);
  // The default builder fields carry date 230394.
  EXPECT_EQ(host.calls[0].first, 230394);
}

TEST(NmeaParser, TwoDigitYearsFrom80AreTheLastCentury) {
  struct Case {
    int32_t date;
    int year;
  };
  // Dates are ddmmyy: years 00 to 79 map to 2000-2079 and 80 to 99 to 1980-1999; 10100 is day 1,
  // month 1, year 00.
  const Case cases[] = {{10100, 2000}, {311279, 2079}, {60180, 1980}, {311299, 1999},
                        {230326, 2026}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(SplitGpsUtc(c.date, 0).year, c.year);
  }
}

// A receiver that loses the fix says so with 'V' while it repeats its last position: the fix
// is gone at once, the position stays.
TEST(NmeaParser, WarningRmcAfterAFixClearsIt) {
  jGpsFixRecord record;
  GiveFix(record);
  RmcFields warning;
  warning.status = 'V';
  warning.latitudeDeg = 10.5;
  // The warning's latitude 10.5 is not taken: latitude and fix tick stay those GiveFix set at tick
  // 100.
  EXPECT_EQ(ParseSentence(RmcSentence(warning), record, 2000), 1);
  const jGpsFix fix = record.Snapshot();
  EXPECT_EQ(fix.fixState, kFixStateNoFix);
  EXPECT_FALSE(fix.HasFix());
  EXPECT_NEAR(fix.latitude, 10.0 * kRadiansPerDegree, 1e-12);
  EXPECT_EQ(fix.fixTickMs, 100u);
}

// The checksum the characters between "$" and "*" give.
int64_t ChecksumOf(const std::string& sentence) {
  int64_t sum = 0;
  // XOR of each byte after the '$' up to the '*' or the end; it gives the computed value the
  // bad-checksum refusal reports.
  for (size_t i = 1; i < sentence.size() && sentence[i] != '*'; ++i) {
    sum ^= static_cast<unsigned char>(sentence[i]);
  }
  return sum;
}

TEST(NmeaParser, RefusalsNameTheirKindAndValues) {
  testsupport::ScopedProgramFolder folder;
  using R = jNmeaRefusal;
  std::string flipped = kExampleRmc;
  // Index 20 holds the latitude's decimal point, so this turns 4807.038 into 48079038, as the log
  // line in the next test quotes, while the checksum stays 6A.
  flipped[20] = '9';
  const std::string overlong = NmeaSentence("GPRMC,123519,A" + std::string(130, ','));
  const std::string rmcTail = ",022.4,084.4,230394,003.1,W";
  struct Case {
    const char* label;
    std::string sentence;
    int used;
    R kind;
    std::vector<int64_t> values;
  };
  // The values per kind: kNoHeader the sentence length; kBadChecksum the stated sum, read from all
  // digits after the star, then the computed one; kTooFewFields the fields found and needed;
  // kBadHemisphere the field number and its letter; kOutOfRange the field number and the value
  // times 1000; kBadNumber the field number. Fields count from 1 after the type (RMC latitude 3,
  // date 9; GGA dilution 8). Hemisphere, latitude, time and date refusals still leave the sentence
  // used; speed and course ones do not.
  const Case cases[] = {
      {"a receiver's example", kExampleRmc, 1, R::kNone, {}},
      {"no fix, empty fields", NmeaSentence("GPRMC,,V,,,,,,,,,,N"), 1, R::kNone, {}},
      {"a type not read", NmeaSentence("GPVTG,0.00,T,,,0.00,N,0.00,K,A"), 0, R::kNone, {}},
      {"a fix too poor to use",
       NmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,99,,,,,,"),
       0,
       R::kNone,
       {}},
      {"no dollar", kExampleRmc.substr(1), 0, R::kNoHeader, {67}},
      {"header cut", "$GP", 0, R::kNoHeader, {3}},
      {"no star", kExampleRmc.substr(0, kExampleRmc.size() - 3), 0, R::kNoChecksum, {}},
      {"star without digits", kExampleRmc.substr(0, kExampleRmc.size() - 2), 0, R::kNoChecksum, {}},
      {"changed character", flipped, 0, R::kBadChecksum, {0x6A, ChecksumOf(flipped)}},
      {"checksum with a digit more", kExampleRmc + "0", 0, R::kBadChecksum, {0x6A0, 0x6A}},
      {"star past the characters read",
       overlong,
       0,
       R::kTooLong,
       {static_cast<int64_t>(overlong.size()), 127}},
      {"rmc cut after its latitude",
       NmeaSentence("GPRMC,123519,A,4807.038,N"),
       1,
       R::kTooFewFields,
       {4, 9}},
      {"gga cut after its quality",
       NmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1"),
       1,
       R::kTooFewFields,
       {6, 8}},
      {"latitude letter",
       NmeaSentence("GPRMC,123519,A,4807.038,X,01131.000,E" + rmcTail),
       1,
       R::kBadHemisphere,
       {4, 'X'}},
      {"gga longitude letter",
       NmeaSentence("GPGGA,123519,4807.038,N,01131.000,Q,1,08,0.9,545.4,M,46.9,M,,"),
       1,
       R::kBadHemisphere,
       {5, 'Q'}},
      {"latitude past the pole",
       NmeaSentence("GPRMC,123519,A,9107.038,N,01131.000,E" + rmcTail),
       1,
       R::kOutOfRange,
       {3, 9107038}},
      {"longitude past 180",
       NmeaSentence("GPRMC,123519,A,4807.038,N,18131.000,E" + rmcTail),
       1,
       R::kOutOfRange,
       {5, 18131000}},
      {"negative speed",
       NmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,-1,084.4,230394,,"),
       0,
       R::kOutOfRange,
       {7, -1000}},
      {"course past a turn",
       NmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,1,360.5,230394,,"),
       0,
       R::kOutOfRange,
       {8, 360500}},
      {"time past midnight",
       NmeaSentence("GPRMC,250000,A,4807.038,N,01131.000,E" + rmcTail),
       1,
       R::kOutOfRange,
       {1, 250000000}},
      {"date no calendar has",
       NmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,1,2,999999,,"),
       1,
       R::kOutOfRange,
       {9, 999999000}},
      {"letters after a speed",
       NmeaSentence("GPRMC,123519,A,4807.038,N,01131.000,E,02x.4,84,,,"),
       1,
       R::kBadNumber,
       {7}},
      {"a dilution that is no number",
       NmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,n/a,545.4,M,46.9,M,,"),
       0,
       R::kBadNumber,
       {8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jGpsFixRecord record;
    EXPECT_EQ(ParseSentence(c.sentence, record, 1), c.used) << c.sentence;
    // The kind read back belongs to the last sentence, and is kNone also when a sentence is used
    // or simply not read.
    EXPECT_EQ(jLastRefusal<R>().kind, c.kind) << NmeaRefusalName(jLastRefusal<R>().kind);
    EXPECT_EQ(jLastRefusal<R>().Values(), c.values);
  }
  // The refusal is that of the last sentence: a good one clears it.
  jGpsFixRecord record;
  ASSERT_EQ(ParseSentence(flipped, record, 1), 0);
  ASSERT_EQ(ParseSentence(kExampleRmc, record, 1), 1);
  EXPECT_EQ(jLastRefusal<R>().kind, R::kNone);
}

// The log names the kind and its values and quotes the sentence, one line per kind per interval
// however fast the garbage comes; the next line counts the ones left out.
TEST(NmeaParser, RefusalLinesAreLimitedPerKind) {
  testsupport::ScopedProgramFolder folder;
  testsupport::ClearErrorLog();
  jNmeaRefusalLog::OfThread().Reset();
  std::string flipped = kExampleRmc;
  flipped[20] = '9';
  const std::string noStar = kExampleRmc.substr(0, kExampleRmc.size() - 3);
  jGpsFixRecord record;
  constexpr uint32_t kStartMs = 0xFFFFFFFFu - 5000;  // the tick count wraps within the interval
  for (uint32_t i = 0; i < 500; ++i) {
    ParseSentence(flipped, record, kStartMs + i);
    ParseSentence(noStar, record, kStartMs + i);
  }
  std::vector<std::string> lines = testsupport::ErrorLogLines();
  // A thousand refusals of two kinds within 500 ticks give one line per kind.
  ASSERT_EQ(lines.size(), 2u) << testsupport::ErrorLogText();
  EXPECT_EQ(lines[0],
            "bad NMEA sentence: bad checksum 6A, the characters give 7D: "
            "\"$GPRMC,123519,A,48079038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\"");
  EXPECT_EQ(lines[1].rfind("bad NMEA sentence: no checksum: \"$GPRMC,", 0), 0u) << lines[1];

  // One tick short of the interval the kind is still held back, making 500 left out: 499 from the
  // loop and this one.
  ParseSentence(flipped, record, kStartMs + kRefusalLogIntervalMs - 1);
  EXPECT_EQ(testsupport::ErrorLogLines().size(), 2u) << testsupport::ErrorLogText();
  // At exactly the interval the kind logs again, and its line counts the 500 left out.
  ParseSentence(flipped, record, kStartMs + kRefusalLogIntervalMs);
  lines = testsupport::ErrorLogLines();
  ASSERT_EQ(lines.size(), 3u) << testsupport::ErrorLogText();
  EXPECT_NE(lines[2].find("(500 more of this kind not logged)"), std::string::npos) << lines[2];
  // The refusal log is kept per thread, so its counts are reset for the tests that follow.
  jNmeaRefusalLog::OfThread().Reset();
}

// Real receivers' captures, status V sentences with positions among them, hold nothing to
// refuse: every sentence parses without a refusal and the log stays empty.
TEST(NmeaParser, RealCapturesAreNeverRefused) {
  testsupport::ScopedProgramFolder folder;
  testsupport::ClearErrorLog();
  for (const char* name : {"bu353s4", "haicom-305N", "neo-m8n", "nmea-rtk", "quectel"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(ORTNAV_TESTDATA_DIR) + "/nmea/" + name + ".log", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    jGpsFixRecord record;
    std::string line;
    int parsed = 0;
    uint32_t tickMs = 0;
    while (std::getline(in, line)) {
      // Strips the CR of CR LF line ends, then skips blank and '#' comment lines.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      // Ticks advance 100 per sentence, so the record sees time moving.
      ParseSentence(line, record, tickMs += 100);
      EXPECT_EQ(jLastRefusal<jNmeaRefusal>().kind, jNmeaRefusal::kNone) << line;
      ++parsed;
    }
    // Each capture must hold more than 40 sentences, so an empty or cut file fails.
    EXPECT_GT(parsed, 40);
  }
  // With no refusal, nothing may have reached the error log.
  EXPECT_EQ(testsupport::ErrorLogText(), "");
}

}  // namespace
