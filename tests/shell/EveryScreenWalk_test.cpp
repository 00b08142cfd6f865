// The walk of tests/ui/screens/scripts/every-screen.txt through the program: every screen the
// main menu leads to is drawn (each frame the script keeps is written and is not the map); and
// a quick slot and a favourite set in the menu's editors are still there when the program
// starts again on the same program folder and profile.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/OrtnavSession.h"
#include "tests/support/program/OrtnavHeadlessRun.h"
#include "tests/support/program/ScreenScripts.h"

namespace shell {
namespace {

constexpr char kBookmarks[] = "1|bookmark|1252\nHome|55.75100000|37.61900000\nSchool|55.75300000|37.62100000\n";

// Opens the start menu (its button at the bottom left), then a screen of "Menu".
constexpr char kOpenAllScreens[] = "tap 20 295\ntap item allscreens\n";

class EveryScreenWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_run.WriteProgramFile("bookmarks.dat", kBookmarks);
    m_run.OpenMap("democity.dcm");
  }

  testsupport::OrtnavHeadlessRun m_run{ORTNAV_PROGRAM_FOLDER_DIR};
};

TEST_F(EveryScreenWalkTest, EveryScreenOfTheMenuIsDrawn) {
  const std::string script = testsupport::ScreenScriptText("every-screen.txt");
  ASSERT_FALSE(script.empty());
  std::vector<std::string> frames;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("frame ", 0) == 0) frames.push_back(line.substr(6));
  }
  ASSERT_GT(frames.size(), 20u);
  ASSERT_EQ(m_run.Run(script), kExitOk);
  const std::vector<uint32_t> map = m_run.Frame("map");
  ASSERT_FALSE(map.empty());
  for (const std::string& name : frames) {
    if (name == "map") continue;
    EXPECT_NE(m_run.KeptFrame(name).pixels, map) << name << " shows the map";
  }
  // Each screen is its own picture: no two menu screens in a row came out the same.
  EXPECT_NE(m_run.Frame("settings1"), m_run.Frame("settings2"));
  EXPECT_NE(m_run.Frame("finish"), m_run.Frame("search"));
}

TEST_F(EveryScreenWalkTest, AQuickSlotAndAFavouriteSurviveARestart) {
  // First run: the first quick slot gets the turn list (typed "turn" on the command list's
  // keypad, its first row chosen), the first favourite the bookmark "Home".
  const std::string first = std::string("await idle 20000\ntap item closedlg\n") + kOpenAllScreens +
                            "tap item s_quickmenu\nframe quick_empty\n"
                            "tap item quick1\ntype turn\nwait 1500\ntap 100 15\n"
                            "tap item select\nframe quick_set\ntap item closedlg\n" +
                            kOpenAllScreens +
                            "tap item s_favorites\nframe fav_empty\n"
                            "tap item fav1\ntap 60 47\nframe fav_set\ntap item closedlg\n";
  ASSERT_EQ(m_run.Run(first), kExitOk);
  EXPECT_NE(m_run.ReadProgramFile("QM.dat").find("\"r_listing\""), std::string::npos) << m_run.ReadProgramFile("QM.dat");
  EXPECT_EQ(m_run.ReadProgramFile("bmfavorites.dat").rfind("1|bookmark|", 0), 0u);
  EXPECT_NE(m_run.ReadProgramFile("bmfavorites.dat").find("Home|"), std::string::npos);
  // Each run keeps its frames in a fresh folder: the first run's are read before the second.
  const std::vector<uint32_t> quickSet = m_run.KeptFrame("quick_set").pixels;
  const std::vector<uint32_t> favSet = m_run.KeptFrame("fav_set").pixels;
  EXPECT_NE(quickSet, m_run.KeptFrame("quick_empty").pixels);
  EXPECT_NE(favSet, m_run.KeptFrame("fav_empty").pixels);

  // Second run on the same folder and profile: both editors show what the first run set.
  const std::string second = std::string("await idle 20000\ntap item closedlg\n") + kOpenAllScreens +
                             "tap item s_quickmenu\nframe quick_again\ntap item closedlg\n" +
                             kOpenAllScreens + "tap item s_favorites\nframe fav_again\n";
  ASSERT_EQ(m_run.Run(second), kExitOk);
  EXPECT_EQ(m_run.KeptFrame("quick_again").pixels, quickSet);
  EXPECT_EQ(m_run.KeptFrame("fav_again").pixels, favSet);
}

}  // namespace
}  // namespace shell
