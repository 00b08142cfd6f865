// A whole session on a copy of the demo folder, a fresh profile and a storage card, at 240 x 320
// and 96 dots per inch, driven by a script and nmea-feed: the intro, the start menu answered
// with "screenshot", the demo city, a drag and a zoom hold, a tap and the marker's "Finish", the
// GPS button and the drive followed with its route, the night palette key, the clock switched
// on from the menu's records, the key page giving application key 5 to "Find", the close; then
// a second run that opens on what the first one kept.
//
// Menu lines: "answer menu StartUp1 ..." and "answer record ..." answer the menu the menu
// button (bottom-left cell) and the start open, whichever screen shows that menu.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/route/jRouteLineFile.h"
#include "engine/core/geometry/jTrig.h"
#include "platform/files/File.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "tests/support/program/NmeaFeedProcess.h"
#include "tests/support/images/OrtnavFrames.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testsupport::ChangedShare;
using testsupport::DominantColour;

// The day palette's route line.
constexpr uint32_t kDayRouteColour = 0xFFFF00;
constexpr uint32_t kOffRouteRed = 0xFF0000;  // the panel's status text off the route, by day

// The mean of the three channels over the picture, 0..255.
double Brightness(const std::vector<uint32_t>& pixels) {
  double sum = 0;
  for (uint32_t p : pixels) sum += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3.0;
  return pixels.empty() ? 0 : sum / static_cast<double>(pixels.size());
}

// Where the clock stands while a route is followed: in the navigation panel's right column,
// under the manoeuvre sketch.
std::vector<uint32_t> ClockCorner(const std::vector<uint32_t>& frame) {
  std::vector<uint32_t> corner;
  if (frame.size() != 240u * 320u) return corner;
  for (int32_t y = 64; y < 104; ++y) {
    for (int32_t x = 160; x < 240; ++x) corner.push_back(frame[static_cast<size_t>(y) * 240 + x]);
  }
  return corner;
}

// The first run. Coordinates: the map's middle (120, 160); the zoom-in button (213, 240); the
// marker's "Finish" (120, 200); the GPS button (120, 293); the menu button (26, 293). The key
// page: "Use Hotkeys" (14, 36), the "Find" row (60, 192), OK (120, 300); the capture's OK
// (75, 234).
constexpr char kFirstRun[] =
    "answer menu StartUp1 screenshot\n"
    "await idle 20000\n"
    "await answered 20000\n"
    "frame city\n"
    "drag 120 160 60 100\n"
    "hold 213 240 1200\n"
    "await settled 60000\n"
    "frame zoomed\n"
    "tap 120 100\n"
    "await settled 60000\n"
    "frame marker\n"
    "tap 120 200\n"
    "await settled 60000\n"
    "tap 120 293\n"
    "await following 120000\n"
    "await route 120000\n"
    "frame follow1\n"
    "await moved 60 120000\n"
    "frame follow2\n"
    "key app7\n"
    "await settled 60000\n"
    "frame night\n"
    "answer record subset_show_datetime 1\n"
    "tap 26 293\n"
    "await settled 60000\n"
    "frame clock\n"
    "answer menu StartUp1 s_buttons\n"
    "tap 26 293\n"
    "await settled 60000\n"
    "tap 14 36\n"
    "tap 60 192\n"
    "await settled 60000\n"
    "key app5\n"
    "tap 75 234\n"
    "await settled 60000\n"
    "tap 120 300\n"
    "await settled 60000\n"
    "close\n";

// The second run: the start menu closed, the map as the first run left it.
constexpr char kSecondRun[] =
    "answer menu StartUp1\nawait idle 20000\nawait answered 20000\nframe again\nclose\n";

struct Kept {
  int32_t lat = 0, lon = 0, scale = 0, palette = 0, clock = 0, finishLat = 0, finishLon = 0,
          useButtons = 0;
  std::u16string buttons, buttons2;
};

Kept ReadKept(const std::string& profile) {
  platform::SettingsStore s(platform::Utf8ToUtf16(profile));
  return {s.GetInt("StartLat", 0),      s.GetInt("StartLon", 0),   s.GetInt("StartScale", 0),
          s.GetInt("Palette", 0),       s.GetInt("ShowDateTime", 0), s.GetInt("FinishLat", 0),
          s.GetInt("FinishLon", 0),     s.GetInt("UseButtons", 0), s.GetString("Buttons", u""),
          s.GetString("Buttons2", u"")};
}

TEST(OrtnavSessionTest, AWholeSessionAndASecondRunOnWhatItKept) {
  testsupport::OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  {
    // The one thing the profile holds before: "Night Palette" on application key 7 (the third
    // action of "Buttons2").
    platform::SettingsStore profile(platform::Utf8ToUtf16(run.options.profile));
    profile.SetString("Buttons2", u"0 0 C7");
    ASSERT_TRUE(profile.Flush());
  }
  // The drive: along the demo city's streets, as the route from its west to its east side is
  // planned, 40 km/h four times faster.
  const std::string drive = run.Base() + "/drive.way";
  const jGeoPoint ends[] = {{55.7495 * kRadiansPerDegree, 37.6170 * kRadiansPerDegree},
                            {55.7520 * kRadiansPerDegree, 37.6240 * kRadiansPerDegree}};
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(drive), FormatRouteFile(ends, 2)));
  testsupport::NmeaFeedProcess feed(NMEA_FEED_PROGRAM,
                                    "--generate " + drive + " --folder " + run.options.folder +
                                        " --map democity --speed-kmh 40 --speed 4");
  ASSERT_FALSE(feed.Path().empty());
  run.SetGpsPort(feed.Path());

  const size_t threadsBefore = testsupport::ProcessThreadBaseline();
  const int status = run.Run(kFirstRun);
  feed.Stop();
  ASSERT_EQ(status, kExitOk);
  EXPECT_EQ(testsupport::ProcessThreadCount(), threadsBefore);

  // The intro came first.
  const std::vector<uint32_t> intro =
      testsupport::IntroAsShown(ORTNAV_PROGRAM_FOLDER_DIR, 240, 320);
  ASSERT_FALSE(intro.empty());
  EXPECT_EQ(run.Frame("0000"), intro);
  // The start menu's "screenshot" wrote one picture on the card.
  const fs::path shots = fs::path(run.card) / "Ortavia" / "ScreenShots";
  ASSERT_TRUE(fs::is_directory(shots));
  size_t pictures = 0;
  for (const auto& entry : fs::directory_iterator(shots)) pictures += entry.path().extension() == ".bmp";
  EXPECT_EQ(pictures, 1u);

  // The demo city, then a view moved and zoomed, then the marker's buttons over its lower half.
  const std::vector<uint32_t> city = run.Frame("city");
  const std::vector<uint32_t> zoomed = run.Frame("zoomed");
  const std::vector<uint32_t> marker = run.Frame("marker");
  ASSERT_FALSE(city.empty() || zoomed.empty() || marker.empty());
  EXPECT_NE(DominantColour(city), DominantColour(intro));
  EXPECT_GT(ChangedShare(city, zoomed), 0.2);
  EXPECT_GT(ChangedShare(zoomed, marker), 0.2);
  // Following the drive: the map moves, and the route from the car to the finish stays drawn.
  const std::vector<uint32_t> follow1 = run.Frame("follow1");
  const std::vector<uint32_t> follow2 = run.Frame("follow2");
  EXPECT_GT(ChangedShare(follow1, follow2), 0.2);
  EXPECT_EQ(std::count(city.begin(), city.end(), kDayRouteColour), 0);
  EXPECT_GT(std::count(follow1.begin(), follow1.end(), kDayRouteColour), 100);
  EXPECT_GT(std::count(follow2.begin(), follow2.end(), kDayRouteColour), 100);
  // The navigation panel leads along it: the manoeuvre sketch in the top-right corner. The feed
  // drives its own way, not the one planned to the marker: once it leaves that route the panel
  // says so in red until a fix finds the car on the route planned again.
  EXPECT_GT(testsupport::PanelSketchPixels(follow1, 240, 320), 40);
  const auto offRouteText = std::count(follow2.begin(), follow2.begin() + 240 * 60, kOffRouteRed);
  EXPECT_TRUE(testsupport::PanelSketchPixels(follow2, 240, 320) > 40 || offRouteText > 20)
      << offRouteText;
  // The night palette darkens the map; the clock then shows in the navigation panel.
  const std::vector<uint32_t> night = run.Frame("night");
  const std::vector<uint32_t> clock = run.Frame("clock");
  EXPECT_LT(Brightness(night), Brightness(follow2) - 40);
  EXPECT_GT(ChangedShare(ClockCorner(night), ClockCorner(clock)), 0.05);

  const Kept first = ReadKept(run.options.profile);
  EXPECT_NE(first.lat, 0);
  EXPECT_GT(first.scale, 0);
  EXPECT_NE(first.scale, 10000);  // the zoom hold and the drive moved it off the first scale
  EXPECT_EQ(first.palette, 1);
  EXPECT_EQ(first.clock, 1);
  EXPECT_NE(first.finishLat, 0);
  EXPECT_NE(first.finishLon, 0);
  EXPECT_NE(first.useButtons, 0);  // the keys are held (2: the game input is open)
  EXPECT_EQ(first.buttons, u"C1 C2 C3 C4 0 0 C5 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(first.buttons2, u"0 0 C7 0 0 0 0 0");

  // The second run opens where the first one closed, by night, with the clock, and keeps it all.
  ASSERT_EQ(run.Run(kSecondRun), kExitOk);
  const Kept second = ReadKept(run.options.profile);
  EXPECT_NEAR(second.lat, first.lat, 1000);
  EXPECT_NEAR(second.lon, first.lon, 1000);
  EXPECT_EQ(second.scale, first.scale);
  EXPECT_EQ(second.palette, 1);
  EXPECT_EQ(second.clock, 1);
  EXPECT_EQ(second.finishLat, first.finishLat);
  EXPECT_EQ(second.finishLon, first.finishLon);
  EXPECT_EQ(second.useButtons, first.useButtons);
  EXPECT_EQ(second.buttons, first.buttons);
  EXPECT_EQ(second.buttons2, first.buttons2);
  const std::vector<uint32_t> again = run.Frame("again");
  ASSERT_FALSE(again.empty());
  EXPECT_LT(Brightness(again), Brightness(city) - 40);
  EXPECT_GT(ChangedShare(ClockCorner(again), ClockCorner(city)), 0.05);
}

}  // namespace
}  // namespace shell
