// The screens' scripts of tests/ui/screens/scripts run in the program on the demo city, each in
// its own program folder and profile, and each checked by what it leaves behind: the frames it
// kept, the profile and the user's files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/SettingsStore.h"
#include "engine/core/geometry/jTrig.h"
#include "platform/Text.h"
#include "shell/OrtnavScript.h"
#include "shell/OrtnavSession.h"
#include "tests/support/images/FrameBmpFile.h"
#include "tests/support/program/OrtnavHeadlessRun.h"
#include "tests/support/program/ScreenScripts.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using testsupport::FramePixels;

// The route line's colour on the day palette.
constexpr uint32_t kRouteYellow = 0xFFFF00;
// Stored angles are radians × 1e8.
constexpr double kStoredPerRadian = 1e8;

// Gtest builds a new fixture for each test, so every test gets its own headless run; SetUp opens
// the demo city before any test writes files or runs its script.
class ScreenScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { m_run.OpenMap("democity.dcm"); }

  testsupport::OrtnavHeadlessRun m_run{ORTNAV_PROGRAM_FOLDER_DIR};
};

// Only the folder's ".txt" entries count; each must parse into at least one line, with the
// parser's error printed beside the path, and at least five scripts must be found.
TEST_F(ScreenScriptTest, EveryScriptOfTheFolderParses) {
  size_t scripts = 0;
  for (const auto& entry : fs::directory_iterator(testsupport::ScreenScriptsFolder())) {
    if (entry.path().extension() != ".txt") continue;
    ++scripts;
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(ParseOrtnavScript(testsupport::ScreenScriptText(entry.path().filename().string()), lines, error))
        << entry.path() << ": " << error;
    EXPECT_FALSE(lines.empty()) << entry.path();
  }
  EXPECT_GE(scripts, 5u);
}

// Monaco is copied into the run's own folder, so the script's map list offers it beside the demo
// city.
TEST_F(ScreenScriptTest, OpenPicksMonacoFromTheMapListAndTheViewMovesThere) {
  const fs::path monaco = fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / "monaco.dcm";
  if (!fs::exists(monaco)) GTEST_SKIP() << "no Monaco map in the build";
  fs::copy_file(monaco, fs::path(m_run.options.folder) / "monaco.dcm");
  ASSERT_EQ(m_run.RunScreenScript("open.txt"), kExitOk);

  platform::SettingsStore stored(platform::Utf8ToUtf16(m_run.options.profile));
  // Stored angles are integer radians × 1e8: a stored 76340000 is 0.7634 rad, about 43.74°. A
  // missing key reads as 0, which fails the check.
  const double latitude = stored.GetInt("StartLat", 0) / kStoredPerRadian * kDegreesPerRadian;
  const double longitude = stored.GetInt("StartLon", 0) / kStoredPerRadian * kDegreesPerRadian;
  EXPECT_NEAR(latitude, 43.74, 0.05);
  EXPECT_NEAR(longitude, 7.42, 0.05);
  const FramePixels list = m_run.KeptFrame("list");
  const FramePixels shown = m_run.KeptFrame("monaco");
  EXPECT_NE(testsupport::DominantColour(shown), testsupport::DominantColour(list));
}

// The script renames the bookmark School to Lyceum; its coordinates must be written back digit for
// digit, and the other two bookmarks must stay.
TEST_F(ScreenScriptTest, BookmarksFromTheCommandBarRenamesAPointAndSavesIt) {
  m_run.WriteProgramFile("bookmarks.dat",
                   "1|bookmark|1252\nHome|55.75100000|37.61900000\n"
                   "Work|55.74900000|37.62100000\nSchool|55.75000000|37.62300000\n");
  ASSERT_EQ(m_run.RunScreenScript("bookmarks.txt"), kExitOk);
  const std::string saved = m_run.ReadProgramFile("bookmarks.dat");
  EXPECT_NE(saved.find("Lyceum|55.75000000|37.62300000\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("School"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Home|"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Work|"), std::string::npos) << saved;
}

TEST_F(ScreenScriptTest, WhatIsHereShowsThePointInformationOverTheLowerScreen) {
  ASSERT_EQ(m_run.RunScreenScript("point-info.txt"), kExitOk);
  const FramePixels map = m_run.KeptFrame("map");
  const FramePixels info = m_run.KeptFrame("info");
  // Portrait: the screen covers the lower 60 %; the map stays above it.
  const int32_t top = info.height * 2 / 5;
  const uint32_t background = testsupport::DominantColour(info, top);
  EXPECT_NE(background, testsupport::DominantColour(map, top));
  // The screen's own colour must cover at least thirty full rows' worth of pixels, so a small
  // patch of changed colour does not pass.
  EXPECT_GT(testsupport::CountColour(info, background, top), static_cast<size_t>(info.width * 30));
  EXPECT_EQ(testsupport::DominantColour(info, 0, top / 2), testsupport::DominantColour(map, 0, top / 2));
}

// The route must show in the frame before the legend; under the legend none of its yellow is left,
// and one colour other than the route frame's fills over a quarter of the frame.
TEST_F(ScreenScriptTest, TheLegendOfARoutePlannedByMapTaps) {
  ASSERT_EQ(m_run.RunScreenScript("legend.txt"), kExitOk);
  const FramePixels route = m_run.KeptFrame("route");
  const FramePixels legend = m_run.KeptFrame("legend");
  EXPECT_GT(testsupport::CountColour(route, kRouteYellow), 300u);
  // The legend covers the whole map.
  EXPECT_EQ(testsupport::CountColour(legend, kRouteYellow), 0u);
  const uint32_t background = testsupport::DominantColour(legend);
  EXPECT_NE(background, testsupport::DominantColour(route));
  EXPECT_GT(testsupport::CountColour(legend, background), legend.pixels.size() / 4);
}

// The file holds one group, Trip, with a start and a finish; the script loads it from the route
// list.
TEST_F(ScreenScriptTest, RoutelistLoadsASavedRouteAndTheMapShowsIt) {
  m_run.WriteProgramFile("routes.dat",
                   "1|router|1252\n#Trip|1|1\nStart|55.74850000|37.61600000\n"
                   "Finish|55.75150000|37.62400000\n");
  ASSERT_EQ(m_run.RunScreenScript("routelist.txt"), kExitOk);
  const FramePixels before = m_run.KeptFrame("before");
  const FramePixels route = m_run.KeptFrame("route");
  EXPECT_EQ(testsupport::CountColour(before, kRouteYellow), 0u);
  EXPECT_GT(testsupport::CountColour(route, kRouteYellow), 500u);
  // Showing a saved route changes no saved route.
  EXPECT_EQ(m_run.ReadProgramFile("routes.dat").find("#<"), std::string::npos);
}

}  // namespace
}  // namespace shell
