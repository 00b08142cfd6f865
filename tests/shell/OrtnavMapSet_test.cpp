// The program over a set of maps, as a user has it: a 2 x 2 tiling of Monaco imported by mapgen
// into region maps and an overview in the program folder, a finish in the next region kept from
// an earlier run, the GPS button, and nmea-feed driving across the regions' boundary. The route
// is planned to the first region's edge with the rest beyond it counted, the map switches as the
// car crosses, and guidance goes on to the arrival on the new map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/geometry/jTrig.h"
#include "shell/SettingsTable.h"
#include "platform/files/File.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "tests/support/program/NmeaFeedProcess.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
// Named, not anonymous: the folder's tests are compiled in batches, their constants side by side.
namespace map_set_run {

using testsupport::OrtnavHeadlessRun;

constexpr int kExitOk = 0;
constexpr char kCloseStartMenu[] = "answer menu StartUp1\nawait idle 20000\nawait answered 20000\n";
constexpr char kGpsButton[] = "tap 120 293\n";
// By the joining road at the first copy's east edge, and a street of the copy east of it: a
// short way across the boundary of two regions.
constexpr double kStartLat = 43.7640, kStartLon = 7.4850;
constexpr double kFinishLat = 43.7300, kFinishLon = 7.4990;

// The standard output of a command (a tool of the build with fixed arguments).
std::string Output(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

std::string LatLon(double lat, double lon) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f,%.4f", lat, lon);
  return text;
}

double NumberAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find("\"" + key + "\":");
  return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + key.size() + 3);
}

// The region map ("m-0K") a route from..to starts on: the one whose route does not say the start
// lies outside it; its route's JSON in json.
std::optional<std::string> RegionOf(const std::string& folder, const std::string& from,
                                    const std::string& to, std::string& json) {
  for (int k = 1; k <= 4; ++k) {
    const std::string map = "m-0" + std::to_string(k);
    json = Output(std::string(ROUTE_PROGRAM) + " --folder " + folder + " --map " + map +
                  " --map m --from " + from + " --to " + to);
    if (!json.empty()) return map;
  }
  return std::nullopt;
}

// The remaining metres the program wrote beside a frame, -1 without them.
double RemainingAt(const std::string& frameText) {
  std::ifstream in(frameText);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("remaining ", 0) == 0) return std::atof(line.c_str() + 10);
  }
  return -1.0;
}

// Where the receiver had the car when the frame was taken, "lat,lon"; empty without a fix.
std::string GpsAt(const std::string& frameText) {
  std::ifstream in(frameText);
  for (std::string line; std::getline(in, line);) {
    double lat = 0.0, lon = 0.0;
    if (std::sscanf(line.c_str(), "gps %lf %lf", &lat, &lon) == 2) return LatLon(lat, lon);
  }
  return {};
}

TEST(OrtnavMapSetTest, TheMapSwitchesAtTheRegionsBoundaryAndGuidanceGoesOnToTheArrival) {
  const std::string monaco = std::string(ORTNAV_TESTDATA_DIR) + "/osm/monaco.osm.pbf";
  if (!platform::FileExists(platform::Utf8ToUtf16(monaco))) GTEST_SKIP() << "no " << monaco;
  OrtnavHeadlessRun run{ORTNAV_PROGRAM_FOLDER_DIR};
  const std::string folder = run.options.folder;
  const std::string tiled = run.Base() + "/m2.osm.pbf";
  ASSERT_EQ(std::system((std::string(OSMTILE_PROGRAM) + " --in " + monaco + " --tiles 2 --out " +
                         tiled + " >/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(std::system((std::string(MAPGEN_PROGRAM) + " --osm " + tiled +
                         " --router --region-nodes 200000 --jobs 2 --out " + folder +
                         "/m.dcm >/dev/null 2>&1")
                            .c_str()),
            0);

  const std::string from = LatLon(kStartLat, kStartLon), to = LatLon(kFinishLat, kFinishLon);
  std::string route, back;
  const std::optional<std::string> startRegion = RegionOf(folder, from, to, route);
  const std::optional<std::string> finishRegion = RegionOf(folder, to, from, back);
  ASSERT_TRUE(startRegion.has_value());
  ASSERT_TRUE(finishRegion.has_value());
  ASSERT_NE(*startRegion, *finishRegion);
  // Planned to the start region's edge, the rest beyond it counted.
  ASSERT_EQ(NumberAfter(route, "end_kind"), 11.0) << route;
  const double toEdgeM = NumberAfter(route, "length_m");
  const double wholeM = NumberAfter(route, "remaining_m");
  ASSERT_GT(wholeM, toEdgeM + 300.0) << route;

  // The drive's track: the route the drive tool plans, the overview's part beyond the edge
  // included.
  const std::string drive = Output(std::string(DRIVE_PROGRAM) + " --folder " + folder + " --map " +
                                   *startRegion + " --all-maps --from " + from + " --to " + to);
  const size_t points = drive.find("\"points\":[");
  ASSERT_NE(points, std::string::npos) << drive;
  std::string track;
  {
    std::istringstream in(drive.substr(points + 10, drive.find("]]", points) - points - 9));
    double lat = 0.0, lon = 0.0;
    char c = 0;
    while (in >> c && c == '[' && in >> lat >> c >> lon >> c) {
      track += std::to_string(lat) + " " + std::to_string(lon) + "\n";
      in >> c;  // the comma between points, or the last bracket
    }
  }
  const std::string trackFile = run.Base() + "/track.txt";
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(trackFile), track));
  {
    // Radians x 10^8, as the program keeps them: the finish, and a street view by the start.
    platform::SettingsStore profile(platform::Utf8ToUtf16(run.options.profile));
    const auto stored = [](double degrees) { return AngleToStored(degrees * kRadiansPerDegree); };
    profile.SetInt("FinishLat", stored(kFinishLat));
    profile.SetInt("FinishLon", stored(kFinishLon));
    profile.SetInt("StartLat", stored(kStartLat));
    profile.SetInt("StartLon", stored(kStartLon));
    profile.SetInt("StartScale", 10000);
    ASSERT_TRUE(profile.Flush());
  }
  // 90 km/h four times faster: a sanitizer build on a busy machine keeps up with every fix.
  testsupport::NmeaFeedProcess feed(NMEA_FEED_PROGRAM,
                                    "--generate " + trackFile + " --speed-kmh 90 --speed 4");
  ASSERT_FALSE(feed.Path().empty());
  run.SetGpsPort(feed.Path());
  // Past the boundary less is left than lay beyond it: only guidance on the next region gets
  // there.
  const long across = std::lround((wholeM - toEdgeM) * 0.6);
  const int status =
      run.Run(std::string(kCloseStartMenu) + kGpsButton +
              "await following 120000\nawait route 120000\nframe start\n" + "await remaining " +
              std::to_string(across) + " 120000\n" + "frame across\nawait arrival 120000\nclose\n");
  feed.Stop();
  ASSERT_EQ(status, kExitOk);
  // The route at the start counts the way beyond the first region: what the route tool plans
  // from where the car was at that frame (the feed runs on while the program starts, farther on a
  // slow machine), its part beyond the region's edge included.
  const std::string startAt = GpsAt(run.options.frames + "/start.txt");
  ASSERT_FALSE(startAt.empty());
  std::string fromThere;
  ASSERT_TRUE(RegionOf(folder, startAt, to, fromThere).has_value()) << startAt;
  EXPECT_NEAR(RemainingAt(run.options.frames + "/start.txt"), NumberAfter(fromThere, "remaining_m"),
              0.15 * NumberAfter(fromThere, "remaining_m"))
      << fromThere;
  if (NumberAfter(fromThere, "end_kind") == 11.0) {
    EXPECT_GT(RemainingAt(run.options.frames + "/start.txt"),
              NumberAfter(fromThere, "length_m") + 300.0);
  }
  EXPECT_LE(RemainingAt(run.options.frames + "/across.txt"), across * 1.2);
  // The program closed on the finish's region.
  platform::SettingsStore kept(platform::Utf8ToUtf16(run.options.profile));
  const std::string recent = platform::Utf16ToUtf8(kept.GetString("RecentFile", u""));
  EXPECT_EQ(std::filesystem::path(recent).filename().string(), *finishRegion + ".dcm");
}

}  // namespace map_set_run
}  // namespace shell
