// The walk of tests/ui/screens/scripts/every-screen.txt through the program: every screen the
// main menu leads to is drawn (each frame the script keeps is written and is not the map); and
// a quick slot and a favourite set in the menu's editors are still there when the program
// starts again on the same program folder and profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/fw/HeadlessDisplay.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"
#include "shell/OrtnavSession.h"
#include "tests/support/ProgramFolderCopy.h"
#include "tests/support/TempFolder.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr char kBookmarks[] = "1|bookmark|1252\nHome|55.75100000|37.61900000\nSchool|55.75300000|37.62100000\n";

// Opens the start menu (its button at the bottom left), then a screen of "Menu".
constexpr char kOpenAllScreens[] = "tap 20 295\nwait 500\ntap item allscreens\nwait 300\n";

std::string ReadText(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(platform::Utf8ToUtf16(path), text);
  return text;
}

class EveryScreenWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = testsupport::ProgramFolderCopy(ORTNAV_PROGRAM_FOLDER_DIR, fs::path(m_dir.NativePath()) / "program");
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(m_folder + "/bookmarks.dat"), kBookmarks));
    m_options.folder = m_folder;
    m_options.map = m_folder + "/democity.dcm";
    m_options.profile = m_dir.NativePath() + "Settings.reg";
    m_options.frames = m_dir.NativePath() + "frames";
    m_options.script = "script";
    m_options.headless = true;
  }
  void TearDown() override { platform::SetProgramFolder(u""); }

  int Run(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(ParseOrtnavScript(text, lines, error)) << error;
    platform::fw::HeadlessDisplay display(m_options.screen);
    VersionCheck nothingToSay = [](std::u16string&, std::u16string&) { return 3; };
    return RunOrtnav(m_options, display, &display, lines, nothingToSay);
  }
  // The kept frame's bytes; empty when it was not written.
  std::string Frame(const std::string& name) const { return ReadText(m_options.frames + "/" + name + ".bmp"); }

  testsupport::TempFolder m_dir;
  std::string m_folder;
  OrtnavOptions m_options;
};

TEST_F(EveryScreenWalkTest, EveryScreenOfTheMenuIsDrawn) {
  const std::string script = ReadText(ORTNAV_SOURCE_DIR "/tests/ui/screens/scripts/every-screen.txt");
  ASSERT_FALSE(script.empty());
  std::vector<std::string> frames;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("frame ", 0) == 0) frames.push_back(line.substr(6));
  }
  ASSERT_GT(frames.size(), 20u);
  ASSERT_EQ(Run(script), kExitOk);
  const std::string map = Frame("map");
  ASSERT_FALSE(map.empty());
  for (const std::string& name : frames) {
    if (name == "map") continue;
    const std::string frame = Frame(name);
    EXPECT_FALSE(frame.empty()) << name << " was not written";
    EXPECT_NE(frame, map) << name << " shows the map";
  }
  // Each screen is its own picture: no two menu screens in a row came out the same.
  EXPECT_NE(Frame("settings1"), Frame("settings2"));
  EXPECT_NE(Frame("finish"), Frame("search"));
}

TEST_F(EveryScreenWalkTest, AQuickSlotAndAFavouriteSurviveARestart) {
  // First run: the first quick slot gets the turn list (typed "turn" on the command list's
  // keypad, its first row chosen), the first favourite the bookmark "Home".
  const std::string first = std::string("await idle 20000\nwait 500\ntap item closedlg\nwait 500\n") + kOpenAllScreens +
                            "tap item s_quickmenu\nwait 300\nframe quick_empty\n"
                            "tap item quick1\nwait 500\ntype turn\nwait 1500\ntap 100 15\nwait 300\n"
                            "tap item select\nwait 500\nframe quick_set\ntap item closedlg\nwait 300\n" +
                            kOpenAllScreens +
                            "tap item s_favorites\nwait 300\nframe fav_empty\n"
                            "tap item fav1\nwait 500\ntap 60 47\nwait 500\nframe fav_set\ntap item closedlg\nwait 300\n";
  ASSERT_EQ(Run(first), kExitOk);
  EXPECT_NE(ReadText(m_folder + "/QM.dat").find("\"r_listing\""), std::string::npos) << ReadText(m_folder + "/QM.dat");
  EXPECT_EQ(ReadText(m_folder + "/bmfavorites.dat").rfind("1|bookmark|", 0), 0u);
  EXPECT_NE(ReadText(m_folder + "/bmfavorites.dat").find("Home|"), std::string::npos);
  EXPECT_NE(Frame("quick_set"), Frame("quick_empty"));
  EXPECT_NE(Frame("fav_set"), Frame("fav_empty"));

  // Second run on the same folder and profile: both editors show what the first run set.
  const std::string second = std::string("await idle 20000\nwait 500\ntap item closedlg\nwait 500\n") + kOpenAllScreens +
                             "tap item s_quickmenu\nwait 300\nframe quick_again\ntap item closedlg\nwait 300\n" +
                             kOpenAllScreens + "tap item s_favorites\nwait 300\nframe fav_again\n";
  ASSERT_EQ(Run(second), kExitOk);
  ASSERT_FALSE(Frame("quick_again").empty());
  EXPECT_EQ(Frame("quick_again"), Frame("quick_set"));
  EXPECT_EQ(Frame("fav_again"), Frame("fav_set"));
}

}  // namespace
}  // namespace shell
