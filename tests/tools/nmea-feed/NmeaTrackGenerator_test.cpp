// The generated track, read back through the navigator's own NMEA parser: every sentence must
// pass its checksum and give back the position, speed, course, time and date that were meant.
#include "tools/nmea-feed/NmeaTrackGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jGpsFix.h"
#include "engine/gps/nmea/jNmeaParser.h"

namespace {

// Five decimals of a minute: about 2 cm, 1e-8 rad or so.
constexpr double kPositionToleranceRad = 5e-9 * 60;

// 2024-12-31 23:59:59 UTC.
constexpr int64_t kNewYearsEveS = 1735689599;

// Splits on CR LF; a tail without one fails the test and is dropped.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Skips the "$" and five-letter tag (six characters) and cuts at '*'; when there is no '*', find
// gives npos and the rest is taken.
std::string_view FieldsOf(std::string_view sentence) {
  const size_t star = sentence.find('*');
  return sentence.substr(6, star - 6);
}

// Treats a small patch of the earth as flat, shrinking longitude by the cosine of the mean
// latitude, then converts degrees to metres.
double FlatDistanceM(double lat1, double lon1, double lat2, double lon2) {
  const double east = (lon2 - lon1) * std::cos((lat1 + lat2) * 0.5 * kRadiansPerDegree);
  return std::hypot(lat2 - lat1, east) * kEarthMetresPerDegree;
}

}  // namespace

// Two generators built the same way: one gives sentence bytes, the other TrackFix values, and the
// test relies on both stepping in step to compare them.
TEST(NmeaTrackGenerator, EveryFixReadsBackThroughTheNavigatorsParser) {
  // North, then east, then south-west across the equator and the prime meridian.
  const std::vector<TrackPoint> points = {{0.001, -0.0005}, {0.002, -0.0005}, {0.002, 0.001},
                                          {-0.0003, -0.0002}};
  // 36 km/h is 10 m a second.
  NmeaTrackGenerator generator(points, 36.0, kNewYearsEveS);
  NmeaFeedItem item;
  TrackFix fix;
  NmeaTrackGenerator twin(points, 36.0, kNewYearsEveS);
  int fixes = 0;
  while (generator.Next(item)) {
    ASSERT_TRUE(twin.NextFix(fix));
    // One item per second, so the due time equals the fix index.
    EXPECT_DOUBLE_EQ(item.dueS, fixes);
    const std::vector<std::string> lines = Lines(item.bytes);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(NmeaSentenceType(lines[0]), jNmeaType::kGga) << lines[0];
    ASSERT_EQ(NmeaSentenceType(lines[1]), jNmeaType::kRmc) << lines[1];
    for (const std::string& line : lines) {
      EXPECT_TRUE(NmeaChecksumOk(line)) << line;
      EXPECT_LE(line.size(), 82u) << line;  // the sentence limit of the standard
    }

    jGgaFields gga;
    ASSERT_EQ(ParseGga(FieldsOf(lines[0]), &gga), jFieldParse::kValid) << lines[0];
    // The parser gives radians, so the expected degrees are converted before comparing.
    EXPECT_NEAR(gga.position.latitude, fix.latitudeDeg * kRadiansPerDegree, kPositionToleranceRad);
    EXPECT_NEAR(gga.position.longitude, fix.longitudeDeg * kRadiansPerDegree,
                kPositionToleranceRad);
    EXPECT_DOUBLE_EQ(gga.dilution, 0.9);

    jRmcFields rmc;
    ASSERT_EQ(ParseRmc(FieldsOf(lines[1]), &rmc), jFieldParse::kValid) << lines[1];
    EXPECT_NEAR(rmc.position.latitude, fix.latitudeDeg * kRadiansPerDegree, kPositionToleranceRad);
    EXPECT_NEAR(rmc.position.longitude, fix.longitudeDeg * kRadiansPerDegree,
                kPositionToleranceRad);
    EXPECT_NEAR(rmc.speedKnots * kMpsPerKnot, fix.speedMps, 0.06);
    EXPECT_NEAR(rmc.courseDeg, fix.courseDeg, 0.06);
    // 23:59:59 on 31 December 2024, then the new year.
    EXPECT_EQ(rmc.timeMs, fixes == 0 ? 235959000 : (fixes - 1) * 1000) << lines[1];
    EXPECT_EQ(rmc.date, fixes == 0 ? 311224 : 10125) << lines[1];
    ++fixes;
  }
  EXPECT_FALSE(twin.NextFix(fix));
  EXPECT_GT(fixes, 50);  // about 578 m at 10 m a second
}

TEST(NmeaTrackGenerator, DrivesTheSegmentsAtTheSpeedAndStopsAtTheLastPoint) {
  // 111.12 m north, a repeated point, then 85 m east (0.001 deg at 40 deg N is about 85.1 m).
  const std::vector<TrackPoint> points = {{40.0, 20.0}, {40.001, 20.0}, {40.001, 20.0},
                                          {40.001, 20.001}};
  NmeaTrackGenerator generator(points, 36.0, kNewYearsEveS);  // 10 m a second
  std::vector<TrackFix> fixes;
  TrackFix fix;
  while (generator.NextFix(fix)) fixes.push_back(fix);

  const double lengthM = FlatDistanceM(40.0, 20.0, 40.001, 20.0) +
                         FlatDistanceM(40.001, 20.0, 40.001, 20.001);
  // One fix per whole 10 m step plus the stop: about 111.12 + 85.1 = 196.2 m gives ceil(19.62) =
  // 20 steps and 21 fixes; the repeated point adds no length.
  ASSERT_EQ(fixes.size(), static_cast<size_t>(std::ceil(lengthM / 10.0)) + 1);
  EXPECT_DOUBLE_EQ(fixes.front().latitudeDeg, 40.0);
  EXPECT_DOUBLE_EQ(fixes.front().longitudeDeg, 20.0);
  EXPECT_DOUBLE_EQ(fixes.front().courseDeg, 0.0);
  // i + 2 < size leaves out the last pair, where the speed drops to 0 at the stop.
  for (size_t i = 0; i + 2 < fixes.size(); ++i) {
    const TrackFix& a = fixes[i];
    const TrackFix& b = fixes[i + 1];
    EXPECT_DOUBLE_EQ(a.speedMps, 10.0) << i;
    EXPECT_EQ(b.utcS - a.utcS, 1) << i;
    // Along one segment the step is exactly 10 m; across the corner it cuts it short.
    const double step = FlatDistanceM(a.latitudeDeg, a.longitudeDeg, b.latitudeDeg, b.longitudeDeg);
    // Equal courses mean both fixes lie on one segment.
    if (a.courseDeg == b.courseDeg) {
      EXPECT_NEAR(step, 10.0, 1e-6) << i;
    } else {
      EXPECT_LT(step, 10.0) << i;
    }
  }
  // The fix before the last is already on the east segment.
  EXPECT_NEAR(fixes[fixes.size() - 2].courseDeg, 90.0, 1e-9);
  const TrackFix& last = fixes.back();
  EXPECT_DOUBLE_EQ(last.latitudeDeg, 40.001);
  EXPECT_DOUBLE_EQ(last.longitudeDeg, 20.001);
  EXPECT_DOUBLE_EQ(last.speedMps, 0.0);
  EXPECT_NEAR(last.courseDeg, 90.0, 1e-9);

  // A single point gives one fix at rest and then ends.
  NmeaTrackGenerator single({{51.5, -0.1}}, 50.0, kNewYearsEveS);
  ASSERT_TRUE(single.NextFix(fix));
  EXPECT_DOUBLE_EQ(fix.speedMps, 0.0);
  EXPECT_FALSE(single.NextFix(fix));
}

TEST(NmeaTrackGenerator, PositionsCarryRoundedMinutesIntoDegrees) {
  struct Case {
    double latitude;
    double longitude;
    const char* fields;
  };
  // 48.1173 is 48 degrees and 0.1173 * 60 = 7.038 minutes. In the third case the minutes round to
  // 60.00000 and carry, giving 41 degrees and 180 degrees.
  const Case cases[] = {
      {48.1173, 11.516666666666667, "4807.03800,N,01131.00000,E"},
      {-33.5, -70.25, "3330.00000,S,07015.00000,W"},
      {40.99999999999, 179.999999999, "4100.00000,N,18000.00000,E"},
      {0.0, 0.0, "0000.00000,N,00000.00000,E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NmeaPositionFields(c.latitude, c.longitude), c.fields);
  }
}

TEST(NmeaTrackGenerator, PointsFilesTakeSpacesOrACommaAndRefuseTheRest) {
  std::vector<TrackPoint> points;
  std::string error;
  // Accepts blanks, tabs or a comma between the numbers, CR LF ends, notes, empty lines, a leading
  // plus and an exponent.
  ASSERT_TRUE(ParseTrackPoints("# route\n55.75 37.61\r\n\n55.76,37.62\n  55.77 ,\t-37.63  \n+1e-3 2",
                               &points, &error))
      << error;
  ASSERT_EQ(points.size(), 4u);
  EXPECT_DOUBLE_EQ(points[2].latitudeDeg, 55.77);
  EXPECT_DOUBLE_EQ(points[2].longitudeDeg, -37.63);
  EXPECT_DOUBLE_EQ(points[3].latitudeDeg, 0.001);

  struct Case {
    const char* text;
    const char* error;
  };
  // Errors name the failing line: a missing number, an empty field, latitude 91, longitude -180.5,
  // three numbers and nan all fail. Text with no points at all says so.
  const Case cases[] = {
      {"", "no points"},
      {"# only a note\n", "no points"},
      {"55.75\n", "line 1"},
      {"1 2\nabc def\n", "line 2"},
      {"1,,2\n", "line 1"},
      {"91 0\n", "line 1"},
      {"0 -180.5\n", "line 1"},
      {"1 2 3\n", "line 1"},
      {"nan 2\n", "line 1"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(ParseTrackPoints(c.text, &points, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}
