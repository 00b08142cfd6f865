// Every choice a user makes in the program shows its result, run headless on a copy of the demo
// program folder at 240 x 320: a finish chosen without a start and without a fix shows its flag
// (from the address search, from a bookmark, from the map's "Go here"), on the demo city and on
// Monaco; the phone keys' T9 search finds what the address index's T9 finds and shows the keys
// typed; Monaco named on the command line is one map in the map choice. The scripts wait for
// conditions (a menu answered, the screen settled and drawn, a finish), never for fixed times.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "shell/OrtnavSession.h"
#include "tests/support/images/FrameBmpFile.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The finish flag's cloth on the day palette.
constexpr uint32_t kFlagBlue = 0x0000FF;
// Fewer pixels of it than a flag has: none drawn.
constexpr size_t kFlagPixels = 40;

struct Way {
  const char* label;
  const char* script;  // from the map under the start menu to the chosen finish
};

// The three ways of choosing a finish, each ending on the map with a frame "chosen" and the map
// before the choice as frame "before".
const Way kWays[] = {
    {"address",
     "answer menu StartUp1\nawait idle 20000\nawait answered 20000\nframe before\n"
     "answer menu StartUp1 address\ntap 22 292\nawait idle 20000\nawait answered 20000\n"
     "await settled 20000\ntype King\nawait settled 20000\ntap item Button_Done\n"
     "await settled 20000\ntap item Button_Done\nawait settled 20000\ntap item SetFinish\n"
     "await finish 20000\nframe chosen\nclose\n"},
    // The command bar's "Bookmarks" (full screen off); the second tap on the row goes there.
    {"bookmark",
     "answer menu StartUp1 fullscreen\nawait idle 20000\nawait answered 20000\nframe before\n"
     "tap 186 307\nawait settled 20000\ntap 60 54\nawait settled 20000\ntap 60 54\n"
     "await finish 20000\nframe chosen\nclose\n"},
    // A tap on the map, then its marker's "Go here" (the upper middle button).
    {"go here",
     "answer menu StartUp1\nawait idle 20000\nawait answered 20000\nframe before\n"
     "tap 120 100\nawait settled 20000\ntap 120 200\nawait finish 20000\nframe chosen\nclose\n"},
};

class ChoicesShowTheirResultTest : public ::testing::Test {
 protected:
  void SetUp() override { m_run.OpenMap("democity.dcm"); }
  size_t Blue(const std::string& frame) const {
    return testsupport::CountColour(m_run.KeptFrame(frame), kFlagBlue);
  }
  // The flag's pixels the choice added to the map (the compass has some of that blue too).
  void ExpectFlagDrawn() const {
    const size_t before = Blue("before");
    const size_t chosen = Blue("chosen");
    EXPECT_GT(chosen, before + kFlagPixels) << before << " " << chosen;
  }

  testsupport::OrtnavHeadlessRun m_run{ORTNAV_PROGRAM_FOLDER_DIR};
};

TEST_F(ChoicesShowTheirResultTest, AFinishChosenWithoutAStartOrAFixShowsItsFlag) {
  m_run.WriteProgramFile("bookmarks.dat",
                         "1|bookmark|1252\nSchool|55.75000000|37.62300000\n");
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.label);
    ASSERT_EQ(m_run.Run(way.script), kExitOk);
    ExpectFlagDrawn();
    // The finish is stored; no start was set and no route found.
    platform::SettingsStore stored(platform::Utf8ToUtf16(m_run.options.profile));
    EXPECT_NE(stored.GetInt("FinishLat", 0), 0);
    fs::remove(m_run.options.profile);
  }
}

TEST_F(ChoicesShowTheirResultTest, TheFinishFlagShowsOnMonacoToo) {
  const fs::path monaco = fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / "monaco.dcm";
  if (!fs::exists(monaco)) GTEST_SKIP() << "no Monaco map in the build";
  fs::copy_file(monaco, fs::path(m_run.options.folder) / "monaco.dcm");
  m_run.OpenMap("monaco.dcm");
  const Way& goHere = kWays[2];
  ASSERT_EQ(m_run.Run(goHere.script), kExitOk);
  ExpectFlagDrawn();
}

// "Phone keys with T9" with the phone keyboard: the letters typed stand for their keys, the
// street list finds King Street as the address index's T9 does, and the keys typed show.
TEST_F(ChoicesShowTheirResultTest, TheT9SearchFindsKingStreetAndShowsTheKeysTyped) {
  {
    platform::SettingsStore profile(platform::Utf8ToUtf16(m_run.options.profile));
    profile.SetInt("FastFind", 1);
    profile.SetInt("qwertyKBD", 0);
    ASSERT_TRUE(profile.Flush());
  }
  ASSERT_EQ(m_run.Run("answer menu StartUp1 address\nawait idle 20000\nawait answered 20000\n"
                      "await settled 20000\nframe street\ntype King\nawait settled 20000\n"
                      "frame typed\ntap item Button_Done\nawait settled 20000\n"
                      "tap item Button_Done\nawait settled 20000\ntap item SetFinish\n"
                      "await finish 20000\nclose\n"),
            kExitOk);
  // The first street found became the finish, a recent destination under its name.
  EXPECT_NE(m_run.ReadProgramFile("bmfinish.dat").find("\nKing Street"), std::string::npos)
      << m_run.ReadProgramFile("bmfinish.dat");
  // The keys typed stand in a box at the first row's right end, where the list before typing
  // showed its first row's marking.
  const testsupport::FramePixels street = m_run.KeptFrame("street");
  const testsupport::FramePixels typed = m_run.KeptFrame("typed");
  ASSERT_EQ(street.pixels.size(), typed.pixels.size());
  size_t changed = 0;
  for (int32_t y = 2; y < 24; ++y) {
    for (int32_t x = typed.width - 40; x < typed.width - 2; ++x) {
      const size_t at = static_cast<size_t>(y) * typed.width + x;
      if (street.pixels[at] != typed.pixels[at]) ++changed;
    }
  }
  EXPECT_GT(changed, 150u);
}

// Choices that change nothing on the map say what they did in a short notice: a bookmark added
// from the search, a screenshot taken, a language chosen (which shows at the next start). A run
// without a person prints each notice.
TEST_F(ChoicesShowTheirResultTest, BookmarkScreenshotAndLanguageEachTellTheirNotice) {
  {
    platform::SettingsStore profile(platform::Utf8ToUtf16(m_run.options.profile));
    profile.SetInt("Language", 1252);
    ASSERT_TRUE(profile.Flush());
  }
  struct Case {
    const char* label;
    const char* script;
    const char* notice;
  };
  const Case cases[] = {
      {"bookmark",
       "answer menu StartUp1 address\nawait idle 20000\nawait answered 20000\n"
       "await settled 20000\ntype King\nawait settled 20000\ntap item Button_Done\n"
       "await settled 20000\ntap item Button_Done\nawait settled 20000\n"
       "tap item AddToBookmark\nawait settled 20000\nclose\n",
       "ortnav: notice: Bookmark added: King Street"},
      {"screenshot", "answer menu StartUp1 screenshot\nawait idle 20000\nclose\n",
       "ortnav: notice: Screenshot saved: "},
      {"language", "answer record subset_language Русский\nawait idle 20000\nclose\n",
       "ortnav: notice: The new language shows at the next start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::internal::CaptureStderr();
    const int status = m_run.Run(c.script);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, kExitOk);
    EXPECT_NE(said.find(c.notice), std::string::npos) << said;
  }
  // Each choice was also done: the language stored, the bookmark in its list.
  platform::SettingsStore stored(platform::Utf8ToUtf16(m_run.options.profile));
  EXPECT_EQ(stored.GetInt("Language", 0), 1251);
  EXPECT_NE(m_run.ReadProgramFile("bookmarks.dat").find("King Street"), std::string::npos);
}

// A program folder copied with its map list opens its own maps: with Monaco named on the
// command line the map table, and so the map choice, holds one Monaco and one demo city.
TEST_F(ChoicesShowTheirResultTest, ACopiedProgramFolderListsOneMonaco) {
  const fs::path monaco = fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / "monaco.dcm";
  if (!fs::exists(monaco)) GTEST_SKIP() << "no Monaco map in the build";
  fs::copy_file(monaco, fs::path(m_run.options.folder) / "monaco.dcm");
  m_run.OpenMap("monaco.dcm");
  ASSERT_EQ(m_run.Run("await idle 20000\nclose\n"), kExitOk);
  const std::string atlas = m_run.ReadProgramFile("atlas");
  ASSERT_FALSE(atlas.empty());

  testsupport::OrtnavHeadlessRun copy{ORTNAV_PROGRAM_FOLDER_DIR};
  fs::copy_file(monaco, fs::path(copy.options.folder) / "monaco.dcm");
  copy.WriteProgramFile("atlas", atlas);
  copy.OpenMap("monaco.dcm");
  ASSERT_EQ(copy.Run("await idle 20000\nclose\n"), kExitOk);
  const std::string copied = copy.ReadProgramFile("atlas");
  // Two entries, "monaco.dcm" and "democity.dcm", named in the copy; none in the first folder.
  EXPECT_EQ(copied.substr(4, 4), std::string("\x02\0\0\0", 4));
  std::string firstFolder;  // as the atlas writes paths: UTF-16LE
  for (char16_t c : platform::Utf8ToUtf16(m_run.options.folder)) {
    firstFolder += static_cast<char>(c & 0xFF);
    firstFolder += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(copied.find(firstFolder), std::string::npos);
}

}  // namespace
}  // namespace shell
