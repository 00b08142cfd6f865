// The nmea-feed program as a user runs it: it opens a pseudo-terminal, prints the path, and
// the navigator's serial port reads the log back from it, sentence for sentence, until the
// feed closes. Pacing is a log a few seconds long sped up 20 times; nothing here sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/route/jRouteLineFile.h"
#include "engine/gps/nmea/jNmeaParser.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/DemoCityFolder.h"
#include "platform/serial/SerialPort.h"
#include "tests/support/program/TempFolder.h"

namespace {

// Bounds that only a broken feed reaches.
constexpr uint32_t kPatienceMs = 10000;
// Caps the read loop so a feed that never hangs up still ends the test; 1000 reads of up to 128
// bytes allow 128000 bytes, far more than the tiny log.
constexpr int kMaxReads = 1000;
// The program is stopped by this many seconds whatever happens, so a failing test ends.
const std::string kRun = std::string("timeout 60 ") + NMEA_FEED_PROGRAM;

// Holds seven sentences among a leading note, an empty line and a note in the middle; only the
// sentences are expected on the port.
const char* const kTinyLog[] = {
    "# Name: three fixes of a capture",
    "$GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,23.7,M,,0000*7D",
    "$GPGSA,A,3,17,28,06,01,30,20,26,13,,,,,1.8,1.1,1.5*33",
    "$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*7D",
    "",
    "$GPGGA,030720.000,3747.0875,S,17518.8938,E,1,08,1.1,59.8,M,23.7,M,,0000*70",
    "$GPRMC,030720.000,A,3747.0875,S,17518.8938,E,1.15,181.39,311214,,,A*7B",
    "# a note in the middle",
    "$GPGGA,030721.000,3747.0876,S,17518.8934,E,1,08,1.1,60.1,M,23.7,M,,0000*7D",
    "$GPRMC,030721.000,A,3747.0876,S,17518.8934,E,0.89,181.39,311214,,,A*71",
};

// The exit code in a wait status (normal exit: the code sits above the low byte).
int ExitCode(int status) { return (status >> 8) & 0xFF; }

// Writes in binary so line ends stay as given, and returns the native path for a command line; the
// stream is a temporary, so the file is closed before the path is returned.
std::string WriteFile(const testsupport::TempFolder& folder, const char* name,
                      const std::string& text) {
  const std::string path = folder.NativePath() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace

TEST(NmeaFeed, PlaysALogIntoAPseudoTerminalThatASerialPortReadsBack) {
  testsupport::TempFolder folder;
  std::string log;
  std::string expected;
  // Builds the log and the expected bytes from the same table: each non-empty line not starting
  // with # is expected once, ending in CR LF instead of the log's LF.
  for (const char* line : kTinyLog) {
    log += std::string(line) + "\n";
    if (line[0] != '\0' && line[0] != '#') expected += std::string(line) + "\r\n";
  }
  const std::string logPath = WriteFile(folder, "tiny.log", log);

  // popen reads the program's standard output, whose first line is the pseudo-terminal path.
  std::FILE* feed = popen((kRun + " --speed 20 --linger 10000 " + logPath).c_str(), "r");
  ASSERT_NE(feed, nullptr);
  // The zeroed buffer leaves path empty when nothing is printed; fgets keeps the newline, which is
  // stripped before the path is used.
  char pathLine[256] = {};
  const bool gotPath = std::fgets(pathLine, sizeof pathLine, feed) != nullptr;
  std::string path = pathLine;
  if (!path.empty() && path.back() == '\n') path.pop_back();

  std::string received;
  // Starts at kNotOpen so a port that never opened does not pass as a hang-up.
  platform::SerialReadStatus last = platform::SerialReadStatus::kNotOpen;
  platform::SerialPort port;
  // Without a path no open is tried and the result counts as no device, so the port is still
  // closed and the feed reaped before the assertions below stop the test.
  const platform::SerialResult opened =
      gotPath ? port.OpenDevice(path) : platform::SerialResult::kNoDevice;
  if (opened == platform::SerialResult::kOk) {
    EXPECT_EQ(port.Configure(4800), platform::SerialResult::kOk);
    char buffer[128];
    // Reads until anything other than data comes back; a hang-up is the expected end, and a read
    // that waits kPatienceMs without data also ends the loop.
    for (int i = 0; i < kMaxReads; ++i) {
      const platform::SerialRead r = port.Read(buffer, sizeof buffer, kPatienceMs);
      last = r.status;
      if (r.status != platform::SerialReadStatus::kData) break;
      received.append(buffer, r.count);
    }
  }
  // Closing and reaping come before every ASSERT, so a failure cannot leave the program running or
  // the pipe open; pclose waits for the program to exit.
  port.Close();
  const int status = pclose(feed);

  ASSERT_TRUE(gotPath);
  // rfind starting at position 0 can only match at the start, so this checks for the /dev/ prefix.
  EXPECT_EQ(path.rfind("/dev/", 0), 0u) << path;
  ASSERT_EQ(opened, platform::SerialResult::kOk) << path;
  EXPECT_EQ(received, expected);
  EXPECT_EQ(last, platform::SerialReadStatus::kHangUp);  // the feed closed when done
  EXPECT_EQ(ExitCode(status), 0);
}

// The run is read to the end of its standard output; every line must be a whole, checksummed
// sentence, alternating GGA and RMC.
TEST(NmeaFeed, GeneratesCheckedSentencesAlongPointsToStandardOutput) {
  testsupport::TempFolder folder;
  // Two points after a note line, about 0.001 degree apart.
  const std::string points = WriteFile(folder, "points.txt", "# a short drive\n55.75 37.61\n55.751 37.612\n");
  std::FILE* feed = popen((kRun + " --generate " + points +
                           " --speed-kmh 60 --start 2024-05-01T10:00:00 --device - --speed 0")
                              .c_str(),
                          "r");
  ASSERT_NE(feed, nullptr);
  std::vector<std::string> lines;
  char line[256];
  while (std::fgets(line, sizeof line, feed) != nullptr) lines.emplace_back(line);
  const int status = pclose(feed);

  EXPECT_EQ(ExitCode(status), 0);
  // At least four lines, and an even count, since each fix is a GGA followed by an RMC.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.size() % 2, 0u);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string sentence = lines[i];
    ASSERT_GE(sentence.size(), 2u);
    EXPECT_EQ(sentence.substr(sentence.size() - 2), "\r\n") << i;
    sentence.resize(sentence.size() - 2);
    EXPECT_TRUE(NmeaChecksumOk(sentence)) << sentence;
    EXPECT_EQ(NmeaSentenceType(sentence), i % 2 == 0 ? jNmeaType::kGga : jNmeaType::kRmc)
        << sentence;
  }
  // --start sets the first fix time to 100000.00; 17 characters cover the tag, its comma, that
  // time and the next comma.
  EXPECT_EQ(lines[0].substr(0, 17), "$GPGGA,100000.00,");
  // The start date shows in the RMC date field, written day, month, year.
  EXPECT_NE(lines[1].find(",010524,"), std::string::npos) << lines[1];
}

// The codes the cases pin: 2 for a wrong command line, 1 for input that cannot be read or parsed,
// 3 for a device that cannot be opened.
TEST(NmeaFeed, BadInputAndBadOptionsEndWithTheirExitCodes) {
  testsupport::TempFolder folder;
  const std::string badPoints = WriteFile(folder, "bad.txt", "55.75\n");
  struct Case {
    const char* label;
    std::string arguments;
    int exitCode;
  };
  // Generate without a speed uses the malformed points file yet expects 2: the missing option
  // decides the code, not the file.
  const Case cases[] = {
      {"no file", "", 2},
      {"unknown option", "--fast x.log", 2},
      {"negative speed-up", "--speed -1 x.log", 2},
      {"generate without a speed", "--generate " + badPoints, 2},
      {"missing log", folder.NativePath() + "missing.log", 1},
      {"malformed points", "--generate " + badPoints + " --speed-kmh 50", 1},
      {"device missing", "--device /nonexistent/tty " + WriteFile(folder, "a.log", "#\n"), 3},
  };
  for (const Case& c : cases) {
    // std::system runs through the shell, so the redirections apply; its wait status is decoded
    // like pclose's.
    const int status = std::system((kRun + " " + c.arguments + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(ExitCode(status), c.exitCode) << c.label;
  }
}

namespace {

// Degrees from an NMEA "ddmm.mmmm" field and its hemisphere.
double NmeaDegrees(const std::string& field, const std::string& hemisphere) {
  // For 3747.0873 and S: floor(37.470873) is 37, fmod leaves 47.0873 minutes, which is 0.784788
  // degree, so the result is -37.784788.
  const double value = std::strtod(field.c_str(), nullptr);
  const double degrees = std::floor(value / 100.0) + std::fmod(value, 100.0) / 60.0;
  return hemisphere == "S" || hemisphere == "W" ? -degrees : degrees;
}

// Flat metres from a point to the nearest point of a line (degrees).
double MetresOffLine(const std::vector<jGeoPoint>& line, double lat, double lon) {
  // Scales longitude by cos(lat) so that east and north degrees are about the same length, then
  // takes 111120 m per degree.
  constexpr double kMetresPerDegree = 111120.0;
  const double k = std::cos(lat * M_PI / 180.0);
  double best = 1e18;
  // Each segment is measured to its nearest point: t projects the point onto the segment and is
  // clamped to [0, 1] so ends are not overshot. A line of fewer than two points returns 1e18.
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double ax = line[i].longitude * k, ay = line[i].latitude;
    const double bx = line[i + 1].longitude * k - ax, by = line[i + 1].latitude - ay;
    const double px = lon * k - ax, py = lat - ay;
    const double length2 = bx * bx + by * by;
    // A segment of zero length is measured to its first point.
    const double t = length2 > 0 ? std::clamp((px * bx + py * by) / length2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(px - t * bx, py - t * by) * kMetresPerDegree);
  }
  return best;
}

}  // namespace

// A route file is driven along the route planned through its points, not straight between them.
TEST(NmeaFeed, GeneratesAlongTheRoutePlannedFromARouteFile) {
  testsupport::TempFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoCityMap(folder));
  const routetool::RouteOptions demo = testsupport::DemoCityRoute(folder);
  const double rad = M_PI / 180.0;
  // jGeoPoint takes radians, so each degree value is multiplied by rad; the middle point sits
  // south and west of the city's given point, so the route has to pass there.
  const jGeoPoint points[] = {
      {demo.fromLatDeg * rad, demo.fromLonDeg * rad},
      {(mapgen::kCityLatitudeDeg - 0.002) * rad, (mapgen::kCityLongitudeDeg - 0.001) * rad},
      {demo.toLatDeg * rad, demo.toLonDeg * rad}};
  const std::u16string way = folder.File(u"drive.way");
  ASSERT_TRUE(platform::WriteFileAtomically(way, FormatRouteFile(points, 3)));
  routetool::RouteOptions options;
  options.folder = folder.NativePath();
  options.map = "democity";
  options.wayFile = platform::Utf16ToUtf8(way);
  routetool::RouteResult route;
  std::string error;
  // Plans the route in-process, giving the line and length that the generated fixes are checked
  // against.
  ASSERT_TRUE(routetool::FindRoute(options, route, error)) << error;
  ASSERT_GE(route.lineDeg.size(), 4u);

  // Standard error goes to /dev/null so only sentences reach the pipe.
  std::FILE* feed = popen((kRun + " --generate " + options.wayFile + " --folder " +
                           options.folder + " --map democity --speed-kmh 50 --device - --speed 0" +
                           " 2>/dev/null")
                              .c_str(),
                          "r");
  ASSERT_NE(feed, nullptr);
  std::vector<std::pair<double, double>> fixes;
  char line[256];
  while (std::fgets(line, sizeof line, feed) != nullptr) {
    std::vector<std::string> fields;
    std::string text = line;
    // Splits on every comma; for the last field comma is npos, and npos minus at still takes the
    // rest of the line.
    for (size_t at = 0;;) {
      const size_t comma = text.find(',', at);
      fields.push_back(text.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    // The tag is checked first, which is safe because the split always yields at least one field;
    // only GGA lines with fields 2 to 5, latitude and longitude with their hemispheres, are kept.
    if (fields[0] != "$GPGGA" || fields.size() < 6) continue;
    fixes.emplace_back(NmeaDegrees(fields[2], fields[3]), NmeaDegrees(fields[4], fields[5]));
  }
  EXPECT_EQ(ExitCode(pclose(feed)), 0);
  // 50 km/h is some 14 m a second: one fix a second along the route's whole length.
  ASSERT_GE(fixes.size(), static_cast<size_t>(route.lengthM / 14.0));
  // Every fix must lie within a metre of the planned line, which a straight drive between the way
  // points would not.
  for (const auto& [lat, lon] : fixes) {
    EXPECT_LT(MetresOffLine(route.lineDeg, lat, lon), 1.0) << lat << "," << lon;
  }
  // A line of two equal points makes MetresOffLine the plain distance to the route's end, so the
  // drive has to stop there.
  EXPECT_LT(MetresOffLine({route.lineDeg.back(), route.lineDeg.back()}, fixes.back().first,
                          fixes.back().second),
            1.0);

  // Without the maps a route file is a wrong command line; with a map that is not there, bad
  // input.
  EXPECT_EQ(ExitCode(std::system((kRun + " --generate " + options.wayFile +
                                  " --speed-kmh 50 --device - >/dev/null 2>&1")
                                     .c_str())),
            2);
  EXPECT_EQ(ExitCode(std::system((kRun + " --generate " + options.wayFile + " --folder " +
                                  options.folder +
                                  " --map absent --speed-kmh 50 --device - >/dev/null 2>&1")
                                     .c_str())),
            1);
}
