// Damage and failures the program meets at start and close, run headless on a copy of the demo
// program folder: a map file that cannot be opened is skipped and named in a message in the
// user's language (alone in the folder, beside a good map, or named on the command line), a
// settings file that cannot be written is told at close, and the half-written copies that
// killed saves left are gone after a start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/files/File.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "shell/OrtnavSession.h"
#include "tests/support/images/FrameBmpFile.h"
#include "tests/support/program/OrtnavHeadlessRun.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The messages of the start come before the script runs.
constexpr char kCloseAtOnce[] = "close\n";

// The damaged map files a user meets, as bytes from the demo city's map.
struct Damage {
  const char* label;
  std::string (*bytes)(const std::string& good);
};
const Damage kDamages[] = {
    {"zero length", [](const std::string&) { return std::string(); }},
    {"cut short", [](const std::string& good) { return good.substr(0, good.size() / 3); }},
    {"random bytes",
     [](const std::string& good) {
       std::string bytes(good.size() / 4, '\0');
       uint32_t state = 12345;
       for (char& c : bytes) {
         state = state * 1664525u + 1013904223u;
         c = static_cast<char>(state >> 24);
       }
       return bytes;
     }},
};

class FailuresAreToldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(m_run.options.folder + "/democity.dcm"), m_good));
  }
  // Runs the script and gives what the program told on stderr (a headless box prints its text).
  std::string RunTold(const std::string& script, int expectedExit = kExitOk) {
    testing::internal::CaptureStderr();
    const int exit = m_run.Run(script);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, expectedExit) << told;
    return told;
  }
  void SetLanguage(int codePage) {
    platform::SettingsStore profile(platform::Utf8ToUtf16(m_run.options.profile));
    profile.SetInt("Language", codePage);
    ASSERT_TRUE(profile.Flush());
  }

  testsupport::OrtnavHeadlessRun m_run{ORTNAV_PROGRAM_FOLDER_DIR};
  std::string m_good;
};

TEST_F(FailuresAreToldTest, ADamagedMapAloneInTheFolderIsNamedAsSkipped) {
  fs::remove(m_run.options.folder + "/democity.dcm");
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.label);
    m_run.WriteProgramFile("city.dcm", damage.bytes(m_good));
    fs::remove(m_run.options.folder + "/atlas");
    const std::string told = RunTold(kCloseAtOnce);
    EXPECT_NE(told.find("The map city.dcm is damaged and was skipped."), std::string::npos) << told;
  }
}

TEST_F(FailuresAreToldTest, ADamagedMapBesideAGoodOneIsToldInTheUsersLanguage) {
  m_run.WriteProgramFile("broken.dcm", kDamages[1].bytes(m_good));
  struct Case {
    int codePage;
    const char* told;
    const char* notTold;
  } const cases[] = {
      {1252, "The map broken.dcm is damaged and was skipped.", "повреждена"},
      {1251, "Карта broken.dcm повреждена и пропущена.", "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    SetLanguage(c.codePage);
    fs::remove(m_run.options.folder + "/atlas");
    const std::string told = RunTold(kCloseAtOnce);
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_EQ(told.find(c.notTold), std::string::npos) << told;
    // The good map is open and drawn: the map list keeps it alone.
    const std::string atlas = m_run.ReadProgramFile("atlas");
    EXPECT_NE(atlas.find(std::string("d\0e\0m\0o\0c\0i\0t\0y\0", 16)), std::string::npos);
    EXPECT_EQ(atlas.find(std::string("b\0r\0o\0k\0e\0n\0", 12)), std::string::npos);
  }
}

TEST_F(FailuresAreToldTest, ADamagedMapOnTheCommandLineIsSkippedAndTheStartGoesOn) {
  m_run.WriteProgramFile("broken.dcm", kDamages[2].bytes(m_good));
  m_run.OpenMap("broken.dcm");
  const std::string told = RunTold(kCloseAtOnce);
  EXPECT_NE(told.find("The map broken.dcm is damaged and was skipped."), std::string::npos) << told;
  EXPECT_EQ(told.find("cannot open the map"), std::string::npos) << told;
  // The folder's good map opened instead.
  EXPECT_NE(m_run.ReadProgramFile("atlas").find(std::string("d\0e\0m\0o\0c\0i\0t\0y\0", 16)),
            std::string::npos);
  // A map that is not there at all still stops the start.
  m_run.OpenMap("none.dcm");
  EXPECT_NE(RunTold(kCloseAtOnce, kExitStartFailed).find("Cannot find file"), std::string::npos);
}

TEST_F(FailuresAreToldTest, SettingsThatCannotBeWrittenAreToldAtClose) {
  // A folder where the settings file should be: nothing can be renamed over it.
  fs::create_directories(m_run.options.profile);
  m_run.OpenMap("democity.dcm");
  const std::string told = RunTold(kCloseAtOnce);
  EXPECT_NE(told.find("Cannot save the settings <" + m_run.options.profile + ">"), std::string::npos)
      << told;
}

TEST_F(FailuresAreToldTest, StaleTemporaryFilesOfOurOwnAreGoneAfterAStart) {
  const fs::path program = m_run.options.folder;
  const fs::path shots = fs::path(m_run.card) / "Ortavia" / "ScreenShots";
  const fs::path profileFolder = fs::path(m_run.options.profile).parent_path();
  fs::create_directories(shots);
  const auto write = [](const fs::path& path, bool stale) {
    ASSERT_TRUE(platform::WriteFileAtomically(platform::FromNativePath(path.string()), "half"));
    if (stale) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  struct Case {
    fs::path path;
    bool stale;
    bool kept;
  } const cases[] = {
      {program / "bookmarks.dat.tmp.Ab3xYz", true, false},
      {program / "atlas.tmp.000000", true, false},
      {shots / "2026_01_02_(03_04_05).bmp.tmp.q1W2e3", true, false},
      {profileFolder / "Settings.reg.tmp.ZZ99aa", true, false},
      // Another instance's save in progress.
      {program / "routes.dat.tmp.Qw3rty", false, true},
      // Not our pattern, or not ours.
      {program / "notes.tmp.txt", true, true},
      {program / "bookmarks.dat.tmp.Ab3xY", true, true},
      {program / "bookmarks.dat.tmp.Ab3xY!", true, true},
      {profileFolder / "other.conf.tmp.AAAAAA", true, true},
  };
  for (const Case& c : cases) write(c.path, c.stale);
  m_run.OpenMap("democity.dcm");
  ASSERT_EQ(m_run.Run("close\n"), kExitOk);
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(c.path), c.kept) << c.path;
  }
}

}  // namespace
}  // namespace shell
