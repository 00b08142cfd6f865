// The main frame end to end, on the demo city at 240 x 320: nmea-feed drives along a street on a
// pseudo-terminal named as port 1, the GPS button's port search finds it and the view follows the
// drive; a route made from two map taps is awaited without a GPS; the close stops every thread the
// run started; a screenshot taken by its assigned key is the view at 15 bits a pixel; a map named
// on the command line, by its whole path or relative to the working folder, opens on that map as
// the one entry the map list has for it; and a planned drive on Monaco keeps its route and its
// navigation panel on screen until arrival, each frame showing the car where its await said; a
// drive that leaves its route at a junction is told off the route by the panel until the route
// planned anew is followed. The runs wait for conditions (a fix, following, a route, metres
// driven), never for fixed times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jGuidanceStep.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/draw/route/jArrivalWatch.h"
#include "engine/draw/route/jRouteLineFile.h"
#include "platform/files/File.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "tests/support/program/NmeaFeedProcess.h"
#include "tests/support/images/OrtnavFrames.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testsupport::OrtnavHeadlessRun;

// A stored angle (radians x 10^8) in degrees.
double StoredDegrees(const platform::SettingsStore& store, const char* name) {
  return store.GetInt(name, 0) * 1e-8 * kDegreesPerRadian;
}

// The drive: west to east along latitude 55.7495 and back, all of it west of the demo city's
// centre (55.7495 N 37.6201 E), so that wherever the close finds the car the view is not where it
// opened. Ten ways there and back keep the car moving for some 100 s of the feed's clock, which
// starts when the port search reads the first sentence: on a busy machine, and under
// ThreadSanitizer, the search and the first frames can take far longer than one way lasts, and
// the test stops the feed when its run is done.
constexpr double kDriveLatitude = 55.7495;
constexpr double kDriveWest = 37.6100;
constexpr double kDriveEast = 37.6170;
constexpr int kDriveWays = 10;

std::string WriteDrive(const std::string& base) {
  const std::string path = base + "/drive.txt";
  std::ofstream drive(path);
  for (int way = 0; way <= kDriveWays; ++way) {
    drive << kDriveLatitude << ' ' << (way % 2 == 0 ? kDriveWest : kDriveEast) << '\n';
  }
  return path;
}

// The start menu closed as soon as it shows, and the first drawing done. The GPS button is the
// bottom row's middle cell (53 pixels at 96 dots per inch).
constexpr char kCloseStartMenu[] = "answer menu StartUp1\nawait idle 20000\nawait answered 20000\n";
constexpr char kGpsButton[] = "tap 120 293\n";

TEST(OrtnavEndToEndTest, TheGpsButtonFindsTheFeedOnPortOneAndTheViewFollowsTheDrive) {
  OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  // 40 km/h four times faster: some 44 m of the street a second.
  testsupport::NmeaFeedProcess feed(
      NMEA_FEED_PROGRAM, "--generate " + WriteDrive(run.Base()) + " --speed-kmh 40 --speed 4");
  ASSERT_FALSE(feed.Path().empty());
  run.SetGpsPort(feed.Path());

  const size_t threadsBefore = testsupport::ProcessThreadBaseline();
  // The search finds port 1 and the view follows it; the second frame comes once the car has
  // driven 60 m on.
  const int status = run.Run(std::string(kCloseStartMenu) + "frame before\n" + kGpsButton +
                             "await gps-fix 120000\nawait following 120000\nframe follow1\n"
                             "await moved 60 120000\nframe follow2\nclose\n");
  feed.Stop();
  ASSERT_EQ(status, kExitOk);
  // The close joined every thread of the run: the GPS reader, the port search, the drawing and
  // traffic threads.
  EXPECT_EQ(testsupport::ProcessThreadCount(), threadsBefore);

  // The map moved under the car between the two frames, and from where it stood before.
  const std::vector<uint32_t> before = run.Frame("before");
  const std::vector<uint32_t> follow1 = run.Frame("follow1");
  const std::vector<uint32_t> follow2 = run.Frame("follow2");
  ASSERT_FALSE(before.empty() || follow1.empty() || follow2.empty());
  EXPECT_GT(testsupport::ChangedShare(follow1, follow2), 0.2);
  EXPECT_GT(testsupport::ChangedShare(before, follow2), 0.2);
  // The view the close kept lies on the drive, not at the demo city's centre it opened on. A
  // followed view leads the car in its heading (some 130 m at this scale), so a close near
  // either end may find the view that far beyond it.
  platform::SettingsStore stored(platform::Utf8ToUtf16(run.options.profile));
  EXPECT_NEAR(StoredDegrees(stored, "StartLat"), kDriveLatitude, 0.002);
  const double longitude = StoredDegrees(stored, "StartLon");
  EXPECT_GT(longitude, kDriveWest - 0.003);
  EXPECT_LT(longitude, kDriveEast + 0.003);
  EXPECT_GT(std::abs(longitude - 37.6201), 0.0005);
}

// A route made from two map taps, without a GPS: "await route" sees it though nothing on the
// screen moves once it is drawn. The marker's buttons: "Start here" (40, 200), "Go here"
// (120, 200). Without a fix the frame's state file says nothing of where a car is, only what the
// panel tells.
TEST(OrtnavEndToEndTest, ARouteFromTwoMapTapsIsAwaitedWithoutAGps) {
  OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  const int status = run.Run(std::string(kCloseStartMenu) +
                             "tap 60 100\nawait settled 60000\ntap 40 200\nawait settled 60000\n"
                             "tap 200 60\nawait settled 60000\ntap 120 200\n"
                             "await route 60000\nframe route\nclose\n");
  ASSERT_EQ(status, kExitOk);
  const std::vector<uint32_t> route = run.Frame("route");
  EXPECT_GT(std::count(route.begin(), route.end(), uint32_t{0xFFFF00}), 100);
  std::string state = "<missing>";
  ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(run.options.frames + "/route.txt"),
                                      state));
  EXPECT_EQ(state.find("gps "), std::string::npos) << state;
  EXPECT_EQ(state.find("car "), std::string::npos) << state;
  EXPECT_NE(state.find("offroute 0\n"), std::string::npos) << state;
}

TEST(OrtnavEndToEndTest, AScreenshotByItsAssignedKeyIsTheViewAtFifteenBits) {
  OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  {
    // "Screenshot" is the sixth action of "Buttons2": application key 6.
    platform::SettingsStore profile(platform::Utf8ToUtf16(run.options.profile));
    profile.SetString("Buttons2", u"0 0 0 0 0 C6");
    ASSERT_TRUE(profile.Flush());
  }
  ASSERT_EQ(run.Run(std::string(kCloseStartMenu) + "frame view\nkey app6\nawait settled 60000\nclose\n"),
            kExitOk);
  const fs::path folder = fs::path(run.card) / "Ortavia" / "ScreenShots";
  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(folder)) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].extension(), ".bmp");

  std::string bmp;
  ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(shots[0].string()), bmp));
  const auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bmp[at]) |
                                 static_cast<uint8_t>(bmp[at + 1]) << 8);
  };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  ASSERT_GE(bmp.size(), 66u);
  EXPECT_EQ(u32(18), 240u);
  EXPECT_EQ(u32(22), 320u);
  EXPECT_EQ(u16(28), 16u);
  // Bit fields 5-5-5.
  EXPECT_EQ(u32(30), 3u);
  EXPECT_EQ(u32(54), 0x7C00u);
  EXPECT_EQ(u32(58), 0x03E0u);
  EXPECT_EQ(u32(62), 0x001Fu);
  const size_t offset = u32(10);
  ASSERT_EQ(bmp.size(), offset + 240u * 320u * 2u);

  const std::vector<uint32_t> view = run.Frame("view");
  ASSERT_EQ(view.size(), 240u * 320u);
  size_t differing = 0;
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      const uint32_t rgb = view[static_cast<size_t>(y) * 240 + x];
      const uint32_t expected =
          (rgb >> 19 & 0x1F) << 10 | (rgb >> 11 & 0x1F) << 5 | (rgb >> 3 & 0x1F);
      differing += u16(offset + (static_cast<size_t>(319 - y) * 240 + x) * 2) != expected;
    }
  }
  EXPECT_EQ(differing, 0u);
}

// Monaco's extent, a little widened.
constexpr double kMonacoSouth = 43.70;
constexpr double kMonacoNorth = 43.78;
constexpr double kMonacoWest = 7.38;
constexpr double kMonacoEast = 7.46;

// The entries of the map list ("atlas") whose path is the text path: the list keeps each path
// as UTF-16 between its entry's numbers, so each occurrence is one entry.
int AtlasEntriesNaming(const std::string& atlas, std::u16string_view path) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(atlas), bytes)) return -1;
  std::string needle;
  for (char16_t c : path) {
    needle += static_cast<char>(c & 0xFF);
    needle += static_cast<char>(c >> 8);
  }
  int entries = 0;
  for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) {
    ++entries;
  }
  return entries;
}

// A program folder that holds the demo city and Monaco, and a script that waits for the start
// and closes; skipped when the build imported no Monaco.
struct OrtnavMonacoStartTest : ::testing::Test {
  void SetUp() override {
    const fs::path imported = fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / "monaco.dcm";
    if (!fs::exists(imported)) GTEST_SKIP() << "the build imported no Monaco";
    fs::copy_file(imported, monaco);
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(script), "await idle 10000\nclose\n"));
  }
  // The program as a user types `ortnav ... map` in the folder above the program folder, on the
  // run's folder and profile; the exit status.
  int Start(const std::string& map) const {
    const std::string command = "cd " + run.Base() + " && " + ORTNAV_BINARY +
                                " --headless --folder " + run.options.folder + " --profile " +
                                run.options.profile + " --script " + script + " " + map +
                                " 2>/dev/null";
    return std::system(command.c_str());
  }

  OrtnavHeadlessRun run{ORTNAV_PROGRAM_FOLDER_DIR};
  const std::string monaco = run.options.folder + "/monaco.dcm";
  const std::string script = run.Base() + "/script.txt";
};

// `ortnav monaco.dcm` as a user types it, in a program folder that holds the demo city too: on a
// first start, and after a run on the demo city left its view in the profile, with and without
// the map list ("atlas") that run wrote.
TEST_F(OrtnavMonacoStartTest, AMapOnTheCommandLineOpensOnThatMap) {
  const auto centre = [&] {
    platform::SettingsStore stored(platform::Utf8ToUtf16(run.options.profile));
    return std::pair(StoredDegrees(stored, "StartLat"), StoredDegrees(stored, "StartLon"));
  };

  const auto inMonaco = [&] {
    const auto [latitude, longitude] = centre();
    return latitude > kMonacoSouth && latitude < kMonacoNorth && longitude > kMonacoWest &&
           longitude < kMonacoEast;
  };
  const std::string atlas = run.options.folder + "/atlas";
  // Without a map list the start searches the folder, which finds the demo city first.
  ASSERT_EQ(Start(monaco), 0);
  EXPECT_TRUE(inMonaco());
  ASSERT_TRUE(fs::exists(atlas));
  ASSERT_EQ(Start(run.options.folder + "/democity.dcm"), 0);
  EXPECT_NEAR(centre().first, 55.75, 0.05);
  // Over the demo city's view: once searching again, once from the list.
  fs::remove(atlas);
  ASSERT_EQ(Start(monaco), 0);
  EXPECT_TRUE(inMonaco());
  ASSERT_EQ(Start(run.options.folder + "/democity.dcm"), 0);
  ASSERT_EQ(Start(monaco), 0);
  EXPECT_TRUE(inMonaco());
}

// The map typed relative to the working folder, in any spelling, is the one entry the map list
// and the folder search know by its whole path: a second entry would be drawn while searches by
// position (point information) read the first, whose charts are not loaded.
TEST_F(OrtnavMonacoStartTest, AMapTypedRelativeToTheWorkingFolderIsTheListedMap) {
  const std::string folderName = fs::path(run.options.folder).filename().string();
  const std::string atlas = run.options.folder + "/atlas";
  const std::u16string whole = platform::Utf8ToUtf16(fs::path(monaco).lexically_normal().string());

  struct Case {
    const char* label;
    std::string map;
    bool withList;  // the map list of the run before is there; else the folder is searched
  };
  const Case cases[] = {
      {"searched, relative", folderName + "/monaco.dcm", false},
      {"listed, relative", folderName + "/monaco.dcm", true},
      {"listed, with . and ..", "./" + folderName + "/../" + folderName + "/./monaco.dcm", true},
      {"searched, doubled separator", folderName + "//monaco.dcm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.withList) fs::remove(atlas);
    ASSERT_EQ(Start(c.map), 0);
    // One entry, named relative to the program folder it lies in.
    EXPECT_EQ(AtlasEntriesNaming(atlas, u"monaco.dcm"), 1);
    EXPECT_EQ(AtlasEntriesNaming(atlas, whole), 0);
    platform::SettingsStore stored(platform::Utf8ToUtf16(run.options.profile));
    EXPECT_NEAR(StoredDegrees(stored, "StartLat"), 43.74, 0.04);
  }
}

// The maps the map list ("atlas") holds: its second 32-bit word.
uint32_t AtlasMapCount(const std::string& atlas) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(atlas), bytes) || bytes.size() < 8) return 0;
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<uint8_t>(bytes[4 + i]);
  return count;
}

// The map choices list the map table, which the map list ("atlas") written at the close holds:
// Monaco is one entry there however the program folder and the map were named, on a first start
// (the folder searched) and on a later one (the list read), with a link to the map or to the
// folder, and with a list an older run wrote with the map's whole path.
TEST_F(OrtnavMonacoStartTest, OneMonacoInTheMapChoiceWhateverItsSpelling) {
  const std::string folderName = fs::path(run.options.folder).filename().string();
  const std::string atlas = run.options.folder + "/atlas";
  fs::create_symlink(monaco, run.Base() + "/linked.dcm");
  fs::create_directory_symlink(run.options.folder, run.Base() + "/linked-folder");
  // `ortnav` started in the folder above the program folder, the program folder named folder.
  const auto start = [&](const std::string& folder, const std::string& map) {
    const std::string command = "cd " + run.Base() + " && " + ORTNAV_BINARY +
                                " --headless --folder " + folder + " --profile " +
                                run.options.profile + " --script " + script + " " + map +
                                " 2>/dev/null";
    return std::system(command.c_str());
  };
  struct Case {
    const char* label;
    std::string folder;
    std::string map;
    bool withList;  // the map list of the run before is there; else the folder is searched
  };
  const Case cases[] = {
      {"relative folder, searched", folderName, folderName + "/monaco.dcm", false},
      {"relative folder, listed (a second start)", folderName, folderName + "/monaco.dcm", true},
      {"relative folder, whole map path", folderName, monaco, true},
      {"relative folder, ./", "./" + folderName, "./" + folderName + "/./monaco.dcm", true},
      {"the map through a link", folderName, "linked.dcm", true},
      {"the map through a link, searched", run.options.folder, "linked.dcm", false},
      {"the folder through a link", "linked-folder", monaco, true},
      {"the folder through a link, searched", "linked-folder", folderName + "/monaco.dcm", false},
      {"whole folder after a relative one", run.options.folder, "./" + folderName + "/monaco.dcm",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.withList) fs::remove(atlas);
    ASSERT_EQ(start(c.folder, c.map), 0);
    EXPECT_EQ(AtlasMapCount(atlas), 2u);  // the demo city and Monaco
    EXPECT_EQ(AtlasEntriesNaming(atlas, u"monaco.dcm"), 1);
    EXPECT_EQ(AtlasEntriesNaming(atlas, u"linked"), 0);
  }
}

// The route tool's length of a route on the program folder's map, in metres, the route given by
// the tool's arguments (a route file, or ends and a heading); 0 when it finds none.
double RouteToolLengthM(const std::string& folder, const std::string& map,
                        const std::string& arguments) {
  const std::string command = std::string(ROUTE_PROGRAM) + " --folder " + folder + " --map " +
                              map + " " + arguments + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0.0;
  std::string json;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) json.append(buffer, n);
  pclose(pipe);
  const size_t at = json.find("\"length_m\":");
  return at == std::string::npos ? 0.0 : std::atof(json.c_str() + at + 11);
}

// What the program wrote beside a frame: where the receiver had the car, the "gps LAT LON COURSE"
// line (degrees; course -1 unknown), written only with a fix; the "remaining M" line of a route
// being followed (-1 without one); and what the panel told.
struct CarAt {
  bool fix = false;
  double latitude = 0.0;
  double longitude = 0.0;
  double courseDeg = -1.0;
  double remainingM = -1.0;
  int offRoute = -1;  // what the panel told: 1 off the route
  int arrivals = -1;  // arrivals told so far
};

// Nothing when the notes cannot be read or tell no fix and no panel.
std::optional<CarAt> ReadCarAt(const std::string& path) {
  std::ifstream in(path);
  CarAt car;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "gps") {
      car.fix = static_cast<bool>(words >> car.latitude >> car.longitude >> car.courseDeg);
    }
    if (word == "remaining") words >> car.remainingM;
    if (word == "offroute") words >> car.offRoute;
    if (word == "arrived") words >> car.arrivals;
  }
  if (!car.fix && car.offRoute < 0) return std::nullopt;
  return car;
}

// A planned drive on Monaco through the program, as a user makes it: the finish kept from an
// earlier run, the GPS button, and nmea-feed on a pseudo-terminal driving the planned route
// along the streets. At a quarter, half and three quarters of the way the route to the finish
// is held and drawn, the car is on it at a new place with that share of the way still to go,
// and the arrival comes at the end.
TEST_F(OrtnavMonacoStartTest, APlannedDriveKeepsItsRouteOnScreenUntilArrival) {
  // From the Casino's square to Fontvieille, down through the port's roundabouts.
  const jGeoPoint ends[] = {{43.7396 * kRadiansPerDegree, 7.4270 * kRadiansPerDegree},
                            {43.7310 * kRadiansPerDegree, 7.4197 * kRadiansPerDegree}};
  const std::string way = run.Base() + "/drive.way";
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(way), FormatRouteFile(ends, 2)));
  const double lengthM = RouteToolLengthM(run.options.folder, "monaco", "--way " + way);
  ASSERT_GT(lengthM, 1000.0);
  {
    // Radians x 10^8, as the program keeps them: the finish, and a street view by the start.
    platform::SettingsStore profile(platform::Utf8ToUtf16(run.options.profile));
    const auto stored = [](double radians) { return static_cast<int32_t>(std::lround(radians * 1e8)); };
    profile.SetInt("FinishLat", stored(ends[1].latitude));
    profile.SetInt("FinishLon", stored(ends[1].longitude));
    profile.SetInt("StartLat", stored(ends[0].latitude));
    profile.SetInt("StartLon", stored(ends[0].longitude));
    profile.SetInt("StartScale", 10000);
    ASSERT_TRUE(profile.Flush());
  }
  run.OpenMap("monaco.dcm");
  // 50 km/h eight times faster.
  testsupport::NmeaFeedProcess feed(NMEA_FEED_PROGRAM, "--generate " + way + " --folder " +
                                                           run.options.folder +
                                                           " --map monaco --speed-kmh 50 --speed 8");
  ASSERT_FALSE(feed.Path().empty());
  run.SetGpsPort(feed.Path());
  const auto remaining = [&](double share) {
    return "await remaining " + std::to_string(std::lround(lengthM * share)) + " 120000\n";
  };
  const int status = run.Run(std::string(kCloseStartMenu) + kGpsButton +
                             "await following 120000\nawait route 120000\nframe start\n" +
                             remaining(0.75) + "frame quarter\n" + remaining(0.5) +
                             "frame half\n" + remaining(0.25) + "frame threequarters\n" +
                             "await arrival 120000\nframe arrival\nclose\n");
  feed.Stop();
  // Every await met: the route and its finish were there at each point, and arrival came.
  ASSERT_EQ(status, kExitOk);
  constexpr uint32_t kDayRouteColour = 0xFFFF00;
  for (const char* name : {"start", "quarter", "half", "threequarters"}) {
    const std::vector<uint32_t> frame = run.Frame(name);
    EXPECT_GT(std::count(frame.begin(), frame.end(), kDayRouteColour), 100) << name;
    // The navigation panel's manoeuvre sketch (arrow, roundabout or flag).
    EXPECT_GT(testsupport::PanelSketchPixels(frame, 240, 320), 40) << name;
  }

  // Each frame shows the car where its await said: measured by the route tool, apart from the
  // program, from where the receiver had the car when the frame was taken.
  struct Stop {
    const char* frame;
    double share;  // of the way still to go
  };
  const Stop stops[] = {{"start", 1.0}, {"quarter", 0.75}, {"half", 0.5}, {"threequarters", 0.25}};
  std::vector<CarAt> cars;
  const auto point = [](const CarAt& car) {
    return std::to_string(car.latitude) + "," + std::to_string(car.longitude);
  };
  const std::string finish = "43.7310,7.4197";
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.frame);
    const std::optional<CarAt> car = ReadCarAt(run.options.frames + "/" + stop.frame + ".txt");
    ASSERT_TRUE(car.has_value() && car->fix);
    const std::string heading =
        car->courseDeg >= 0.0 ? " --heading " + std::to_string(car->courseDeg) : "";
    const double toGoM = RouteToolLengthM(run.options.folder, "monaco",
                                          "--from " + point(*car) + " --to " + finish + heading);
    // The program's own figure at the moment of the frame: the await's promise kept (at most
    // that share to go; the frame comes later, when a slow machine may have let the car drive
    // on), and, within a fifth, what the route tool measures from where the car was then.
    ASSERT_GE(car->remainingM, 0.0);
    EXPECT_LE(car->remainingM, lengthM * stop.share * 1.2);
    EXPECT_EQ(car->offRoute, 0);
    EXPECT_EQ(car->arrivals, 0);
    EXPECT_NEAR(toGoM, car->remainingM, std::max(car->remainingM, 500.0) * 0.2);
    if (stop.share < 1.0) {
      // On the route: the way there and the way on add up to the planned route.
      const double drivenM = RouteToolLengthM(run.options.folder, "monaco",
                                              "--from 43.7396,7.4270 --to " + point(*car));
      EXPECT_NEAR(drivenM + toGoM, lengthM, lengthM * 0.1);
    }
    // Further on than every frame before, and at a different place when the router says so.
    for (const CarAt& before : cars) {
      EXPECT_LT(car->remainingM, before.remainingM);
      if (before.remainingM - car->remainingM < 200.0) continue;
      const jGeoPoint a{car->latitude * kRadiansPerDegree, car->longitude * kRadiansPerDegree};
      const jGeoPoint b{before.latitude * kRadiansPerDegree, before.longitude * kRadiansPerDegree};
      EXPECT_GT(FlatDistanceM(a, b), 100.0);
    }
    cars.push_back(*car);
  }
  // Arrival told once, at the route's end: within the arrival radius, give or take the fix or
  // two a busy machine lets the car drive on (some 14 m each at this speed).
  // The frame may come after the feed's end closed the port: the notes still say it.
  const std::optional<CarAt> arrived = ReadCarAt(run.options.frames + "/arrival.txt");
  ASSERT_TRUE(arrived.has_value());
  EXPECT_EQ(arrived->arrivals, 1);
  EXPECT_EQ(arrived->offRoute, 0);
  EXPECT_GE(arrived->remainingM, 0.0);
  EXPECT_LE(arrived->remainingM, kArrivalRadiusM + 28.0);
}

// The drive on the demo city that leaves its route. The route planned from Berezovaya turns right
// into Цветочная 117 m on; at that junction the car goes on across the yard north-east of it, a
// way the map does not have, to Oak Street, and along Oak Street and Chestnut Avenue to the
// finish. On the map's streets the guidance re-plans at the first fix off the route and the car
// is on the new route at the next one; off them, no road fits the car's course, so it stays off
// the route for a dozen fixes, until on Oak Street the route planned anew is the one it drives.
// Degrees: the track's corners, on the streets' centre lines where it drives on them.
constexpr double kLeaveTrack[][2] = {{55.7505, 37.610095},    // Berezovaya, on the route
                                     {55.75155, 37.610095},   // the junction where it turns
                                     {55.752817, 37.6123},    // Oak Street, reached across the yard
                                     {55.752817, 37.619483},  // Chestnut Avenue
                                     {55.752925, 37.6200}};   // the finish
constexpr double kLeaveFinish[] = {55.7530, 37.6200};
constexpr double kLeaveJunctionLatitude = 55.7515;

// The status line's texts as the panel draws them, in the order drawn (one text drawn frame
// after frame counted once), and the off-route sketch's "?" marks (in the panel's top-right
// corner), each with the status line its frame drew before it.
struct PanelStatusTrace {
  std::vector<std::u16string> statuses;
  int marks = 0;
  int marksAfterOff = 0;  // of those, drawn in a frame whose status line was "<Off route>"
  std::set<ColorRef> markColours;
};

PanelStatusTrace ReadPanelStatus(const std::vector<jTextTraceEntry>& entries, double width,
                                 double height) {
  const std::u16string on = u"<On Route>";
  const std::u16string off = u"<Off route>";
  PanelStatusTrace out;
  std::u16string last;
  for (const jTextTraceEntry& entry : entries) {
    if (entry.text == on || entry.text == off) {
      if (out.statuses.empty() || out.statuses.back() != entry.text) {
        out.statuses.push_back(entry.text);
      }
      last = entry.text;
    } else if (entry.text == u"?" && entry.x > width / 2 && entry.y < height / 3) {
      ++out.marks;
      out.marksAfterOff += last == off;
      out.markColours.insert(entry.color);
    }
  }
  return out;
}

// A planned drive on the demo city that leaves its route at a junction: the panel says "<On
// Route>" while the car follows the route, "<Off route>" with its blinking "?" from the fix that
// finds it off, and "<On Route>" again once the car follows the route planned anew, up to the
// arrival. What the panel says is read as it draws its texts.
TEST(OrtnavEndToEndTest, LeavingTheRouteIsToldUntilANewRouteIsFollowed) {
  OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  const std::string track = run.Base() + "/drive.txt";
  {
    std::ofstream out(track);
    out.precision(9);
    for (const auto& corner : kLeaveTrack) out << corner[0] << ' ' << corner[1] << '\n';
  }
  {
    // Radians x 10^8, as the program keeps them: the finish, and a street view by the start.
    platform::SettingsStore profile(platform::Utf8ToUtf16(run.options.profile));
    const auto stored = [](double degrees) {
      return static_cast<int32_t>(std::lround(degrees * kRadiansPerDegree * 1e8));
    };
    profile.SetInt("FinishLat", stored(kLeaveFinish[0]));
    profile.SetInt("FinishLon", stored(kLeaveFinish[1]));
    profile.SetInt("StartLat", stored(kLeaveTrack[0][0]));
    profile.SetInt("StartLon", stored(kLeaveTrack[0][1]));
    profile.SetInt("StartScale", 5000);
    ASSERT_TRUE(profile.Flush());
  }
  // 40 km/h twice as fast: some 800 m in 40 s.
  testsupport::NmeaFeedProcess feed(NMEA_FEED_PROGRAM,
                                    "--generate " + track + " --speed-kmh 40 --speed 2");
  ASSERT_FALSE(feed.Path().empty());
  run.SetGpsPort(feed.Path());
  // The program runs on this thread, which is the one that draws.
  ScopedTextTrace trace;
  const int status = run.Run(std::string(kCloseStartMenu) + kGpsButton +
                             "await following 120000\nawait route 120000\n"
                             "await on-route 120000\nawait off-route 120000\nframe off\n"
                             "await on-route 120000\nframe back\n"
                             "await arrival 120000\nclose\n");
  feed.Stop();
  // Every await met: on the route, off it, on the new one, and the arrival at the finish.
  ASSERT_EQ(status, kExitOk);

  const PanelStatusTrace panel = ReadPanelStatus(trace.Entries(), 240, 320);
  std::string told;
  for (const std::u16string& text : panel.statuses) told += platform::Utf16ToUtf8(text) + " ";
  SCOPED_TRACE("status lines drawn: " + told);
  // The first status line of that text from index from on; past the end when there is none.
  const auto next = [&](const std::u16string& text, size_t from) {
    while (from < panel.statuses.size() && panel.statuses[from] != text) ++from;
    return from;
  };
  const size_t on = next(u"<On Route>", 0);
  const size_t off = next(u"<Off route>", on);
  const size_t back = next(u"<On Route>", off);
  EXPECT_LT(back, panel.statuses.size());
  // Once back on the route it stays so: the car drives the new route to the finish.
  EXPECT_EQ(back + 1, panel.statuses.size());
  // The "?" blinks with the off-route status line, and only with it.
  EXPECT_GT(panel.marks, 1);
  EXPECT_EQ(panel.marksAfterOff, panel.marks);
  EXPECT_EQ(panel.markColours.size(), 2u);

  // Where the receiver had the car: off the route past the junction where the route turned,
  // and back on a route, with its metres to go, no sooner than on Oak Street.
  const std::optional<CarAt> offCar = ReadCarAt(run.options.frames + "/off.txt");
  const std::optional<CarAt> backCar = ReadCarAt(run.options.frames + "/back.txt");
  ASSERT_TRUE(offCar.has_value() && offCar->fix && backCar.has_value() && backCar->fix);
  EXPECT_GT(offCar->latitude, kLeaveJunctionLatitude);
  EXPECT_GT(backCar->latitude, kLeaveTrack[2][0] - 0.0002);
  EXPECT_GT(backCar->remainingM, 0.0);
  // And the frames' notes say what the panel told then.
  EXPECT_EQ(offCar->offRoute, 1);
  EXPECT_EQ(backCar->offRoute, 0);
  EXPECT_EQ(backCar->arrivals, 0);
}

}  // namespace
}  // namespace shell
