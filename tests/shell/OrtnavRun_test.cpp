/*
 * Tests the ortnav shell at three levels: option parsing, script parsing, and whole runs. The
 * fixture runs scripts in process through RunOrtnav on a headless display, and the command tests
 * run the built binary through std::system. The fixture copies the program folder into a temporary
 * directory for each test and points the profile, the frames folder and the map into it. After a
 * run, the tests read the settings profile and the BMP frames it wrote. Several tests run twice on
 * one profile to check that the next start opens on the view kept at close (StartLat, StartLon,
 * StartScale). Frames are compared as pixel vectors by dominant colour, by changed columns or by
 * the share of equal pixels.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/files/SettingsStore.h"
#include "platform/StopSignals.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "tests/support/images/OrtnavFrames.h"
#include "tests/support/program/ProgramFolderCopy.h"
#include "tests/support/program/TempFolder.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"
#include "shell/OrtnavSession.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Every option is given once. A 480x640 screen is expected to give a width of 480 and 192 dpi. The
// bad cases are an option missing its value, a zero-width screen, an unknown option and a second
// map file.
TEST(OrtnavOptionsTest, ParsesEveryOptionAndRefusesBadOnes) {
  OrtnavOptions o;
  std::string error;
  ASSERT_TRUE(ParseOrtnavOptions({"--folder", "d", "--profile", "p", "--screen", "480x640",
                                  "--headless", "--script", "s", "--frames", "f", "m.dcm"},
                                 o, error))
      << error;
  EXPECT_EQ(o.folder, "d");
  EXPECT_EQ(o.profile, "p");
  EXPECT_EQ(o.screen.widthPx, 480);
  EXPECT_EQ(o.screen.dpi, 192);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s");
  EXPECT_EQ(o.frames, "f");
  EXPECT_EQ(o.map, "m.dcm");

  const std::vector<std::vector<std::string>> bad = {
      {"--folder"}, {"--screen", "0x5"}, {"--bogus"}, {"a.dcm", "b.dcm"}};
  for (const auto& args : bad) {
    OrtnavOptions options;
    // The failure message names the first argument, so a failing case can be told apart from the
    // others.
    EXPECT_FALSE(ParseOrtnavOptions(args, options, error)) << args[0];
  }
}

TEST(OrtnavScriptTest, OwnLinesBesideInputLinesAndBadLineNumbers) {
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(ParseOrtnavScript(
      "# start\nawait idle 100\ntap 1 2\n\nanswer menu StartUp1\nanswer message 2\n"
      "await gps-fix 5000\nclose\nanswer menu settings1 screenshot\n"
      "answer record subset_show_datetime 1\nawait route 9000\nawait remaining 250 60000\n"
      "await arrival 60000\nawait moved 40 20000\nawait answered 5000\n"
      "await off-route 7000\nawait on-route 8000\n",
      lines, error))
      << error;
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0].kind, ScriptLineKind::AwaitIdle);
  EXPECT_EQ(lines[0].ms, 100u);
  EXPECT_EQ(lines[1].kind, ScriptLineKind::Input);
  EXPECT_EQ(lines[1].input.line, 3);
  EXPECT_EQ(lines[2].name, "StartUp1");
  EXPECT_EQ(lines[3].button, 2);
  EXPECT_EQ(lines[4].kind, ScriptLineKind::AwaitGpsFix);
  EXPECT_EQ(lines[5].kind, ScriptLineKind::Close);
  EXPECT_EQ(lines[6].kind, ScriptLineKind::AnswerMenu);
  EXPECT_EQ(lines[6].name, "settings1");
  EXPECT_EQ(lines[6].value, "screenshot");
  EXPECT_EQ(lines[7].kind, ScriptLineKind::AnswerRecord);
  EXPECT_EQ(lines[7].name, "subset_show_datetime");
  EXPECT_EQ(lines[7].value, "1");
  EXPECT_EQ(lines[8].kind, ScriptLineKind::AwaitRoute);
  EXPECT_EQ(lines[8].ms, 9000u);
  EXPECT_EQ(lines[9].kind, ScriptLineKind::AwaitRemaining);
  EXPECT_EQ(lines[9].metres, 250u);
  EXPECT_EQ(lines[9].ms, 60000u);
  EXPECT_EQ(lines[10].kind, ScriptLineKind::AwaitArrival);
  EXPECT_EQ(lines[11].kind, ScriptLineKind::AwaitMoved);
  EXPECT_EQ(lines[11].metres, 40u);
  EXPECT_EQ(lines[12].kind, ScriptLineKind::AwaitAnswered);
  EXPECT_EQ(lines[13].kind, ScriptLineKind::AwaitOffRoute);
  EXPECT_EQ(lines[13].ms, 7000u);
  EXPECT_EQ(lines[14].kind, ScriptLineKind::AwaitOnRoute);
  EXPECT_EQ(lines[14].ms, 8000u);

  const std::vector<std::pair<std::string, std::string>> bad = {
      {"tap 1 2\nawait soon 10\n", "line 2:"},
      {"close now\n", "line 1:"},
      {"\n\ntap x 2\n", "line 3:"},
      {"answer message -1\n", "line 1:"},
      {"await idle 99999999999\n", "line 1:"},
      {"answer record gps\n", "line 1:"},
      {"answer menu a b c\n", "line 1:"},
      {"await remaining 100\n", "line 1:"},
      {"await remaining far 100\n", "line 1:"},
      {"await route 100 100\n", "line 1:"},
      {"await off-route\n", "line 1:"}};
  for (const auto& [text, prefix] : bad) {
    EXPECT_FALSE(ParseOrtnavScript(text, lines, error)) << text;
    // rfind with position 0 matches only at the start, so this is a starts-with test.
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    // The vector still held 15 entries from the good parse, so a failed parse must leave it empty
    // rather than partly filled.
    EXPECT_TRUE(lines.empty());
  }
}

// The awaits of the power and traffic runs: a resume handled, a count of downloads.
TEST(OrtnavScriptTest, ResumedAndDownloadsAwaits) {
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(ParseOrtnavScript("await resumed 30000\nawait downloads 2 60000\n", lines, error))
      << error;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, ScriptLineKind::AwaitResumed);
  EXPECT_EQ(lines[0].ms, 30000u);
  EXPECT_EQ(lines[1].kind, ScriptLineKind::AwaitDownloads);
  EXPECT_EQ(lines[1].count, 2u);
  EXPECT_EQ(lines[1].ms, 60000u);
  // The texts are a missing timeout, an extra argument, a missing count, a count that is not a
  // number and a negative count.
  for (const char* text : {"await resumed\n", "await resumed 1 2\n", "await downloads 100\n",
                           "await downloads some 100\n", "await downloads -1 100\n"}) {
    EXPECT_FALSE(ParseOrtnavScript(text, lines, error)) << text;
    EXPECT_EQ(error.rfind("line 1:", 0), 0u) << error;
  }
}

// Copies the program folder named at build time by ORTNAV_PROGRAM_FOLDER_DIR into the given path
// and returns the copy's path as a string.
std::string ProgramFolderCopy(const fs::path& into) {
  return testsupport::ProgramFolderCopy(ORTNAV_PROGRAM_FOLDER_DIR, into);
}

class OrtnavRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name joins the run's random seed with the test's name, so runs with different seeds and
    // different tests never share a directory; remove_all clears what an earlier run with the same
    // seed left.
    m_dir = fs::temp_directory_path() /
            ("ortnav-run-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_options.folder = ProgramFolderCopy(m_dir / "program");
    m_options.map = m_options.folder + "/democity.dcm";
    m_options.profile = (m_dir / "Settings.reg").string();
    m_options.frames = (m_dir / "frames").string();
    m_options.script = "script";
    m_options.headless = true;
  }
  void TearDown() override {
    // Clears the process-wide program folder so the next test does not start with this one's
    // setting.
    platform::SetProgramFolder(u"");
    fs::remove_all(m_dir);
  }
  // Parses the text and runs it on a fresh headless display sized from options.screen. It returns
  // RunOrtnav's exit code. A parse failure is only an EXPECT, so the run still goes ahead with
  // whatever lines the parser left.
  int Run(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(ParseOrtnavScript(text, lines, error)) << error;
    platform::fw::HeadlessDisplay display(m_options.screen);
    return RunOrtnav(m_options, display, &display, lines, m_versionCheck);
  }

  fs::path m_dir;
  OrtnavOptions m_options;
  // Nothing to say: no notice, no network.
  VersionCheck m_versionCheck = [](std::u16string&, std::u16string&) { return 3; };
};

TEST_F(OrtnavRunTest, DrawsTheMapKeepsTheDraggedViewAndOpensThereAgain) {
  // The start menu closed, the drag moves the map.
  ASSERT_EQ(Run("await idle 1000\nanswer menu StartUp1\ndrag 120 160 60 100\nframe dragged\n"),
            kExitOk);
  EXPECT_TRUE(fs::exists(m_dir / "frames" / "0000.bmp"));
  EXPECT_TRUE(fs::exists(m_dir / "frames" / "dragged.bmp"));
  // The values are read inside a block so the store is closed before the next run writes the same
  // profile.
  int32_t lat = 0, lon = 0, scale = 0;
  {
    platform::SettingsStore stored(platform::Utf8ToUtf16(m_options.profile));
    ASSERT_TRUE(stored.Has("StartLat"));
    lat = stored.GetInt("StartLat", 0);
    lon = stored.GetInt("StartLon", 0);
    scale = stored.GetInt("StartScale", 0);
  }
  // The first frame is not all one colour: the map was drawn.
  {
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(
        platform::Utf8ToUtf16((m_dir / "frames" / "0000.bmp").string()), bytes));
    ASSERT_GT(bytes.size(), 60u);
    bool varied = false;
    // Offset 54 is taken as the start of the pixel data. The first byte of every 3-byte step from
    // 57 is compared with it, and the loop stops at the first difference.
    for (size_t i = 57; i < bytes.size() && !varied; i += 3) varied = bytes[i] != bytes[54];
    EXPECT_TRUE(varied);
  }
  // A second run without input opens at the kept view and keeps it unchanged.
  ASSERT_EQ(Run("await idle 1000\n"), kExitOk);
  platform::SettingsStore again(platform::Utf8ToUtf16(m_options.profile));
  // A tolerance of 1000 stored units allows for rounding when the view is restored and saved
  // again; the scale must match exactly.
  EXPECT_NEAR(again.GetInt("StartLat", 0), lat, 1000);
  EXPECT_NEAR(again.GetInt("StartLon", 0), lon, 1000);
  EXPECT_EQ(again.GetInt("StartScale", 0), scale);

  // A first start without the drag keeps another centre: the drag moved the view.
  m_options.profile = (m_dir / "Fresh.reg").string();
  ASSERT_EQ(Run("await idle 1000\n"), kExitOk);
  platform::SettingsStore fresh(platform::Utf8ToUtf16(m_options.profile));
  // 60 pixels each way at 1:10 000 are some 160 m, 2.5e-5 rad (2500 stored units).
  EXPECT_GT(std::abs(fresh.GetInt("StartLat", 0) - lat), 1000);
  EXPECT_GT(std::abs(fresh.GetInt("StartLon", 0) - lon), 1000);
}

TEST_F(OrtnavRunTest, AnsweredRecordsApplyAndTheProfileKeepsThem) {
  // The start menu's records: a choice (the menu stays), then the clock switched on, which
  // closes the menu as a switch item does.
  ASSERT_EQ(Run("answer record subset_cm_mode cm_button\nanswer record subset_show_datetime 1\n"
                "await idle 1000\n"),
            kExitOk);
  // Both records must have reached the profile after one run: the clock switched on, and the
  // cm_button choice stored as ModeCM.
  platform::SettingsStore stored(platform::Utf8ToUtf16(m_options.profile));
  EXPECT_EQ(stored.GetInt("ShowDateTime", 0), 1);
  EXPECT_EQ(stored.GetInt("ModeCM", 0), 2);
}

// Two ways to fail at start, each giving kExitStartFailed and "Cannot find file" on stderr: first
// a folder that is only the empty test directory, then a fresh program copy with a map path that
// does not exist.
TEST_F(OrtnavRunTest, MissingFontOrMapStopsWithOne) {
  m_options.folder = m_dir.string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("close\n"), kExitStartFailed);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot find file"), std::string::npos);

  m_options.folder = ProgramFolderCopy(m_dir / "program");
  m_options.map = (m_dir / "none.dcm").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("close\n"), kExitStartFailed);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot find file"), std::string::npos);
}

TEST_F(OrtnavRunTest, ATerminateSignalClosesAndKeepsTheSettings) {
  // With no script name and no lines, only the stop request can end the run.
  m_options.script.clear();
  platform::InstallStopSignals();
  // The signal is raised before Run, so the stop request is already pending when the run starts.
  std::raise(SIGTERM);
  const int result = Run("");
  // The pending request is cleared before the assertions, so a failed check cannot leave it set
  // for later tests.
  platform::ClearStopRequest();
  EXPECT_EQ(result, kExitOk);
  platform::SettingsStore stored(platform::Utf8ToUtf16(m_options.profile));
  EXPECT_TRUE(stored.Has("StartScale"));
}

TEST_F(OrtnavRunTest, AnAwaitThatIsNeverMetStopsWithItsLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("await gps-fix 100\n"), kExitScriptTimeOut);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line 1"), std::string::npos);
}

TEST_F(OrtnavRunTest, AnItemTapThatFindsNoItemStopsWithItsLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("await idle 20000\ntap item NoSuchItem\nwait 100\n"), kExitBadScript);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line 2: "), std::string::npos);
}

using testsupport::DominantColour;
using testsupport::ReadFrameFile;

// The columns of the pixels two pictures of one size differ in: first and last, or {1, 0}.
std::pair<int32_t, int32_t> ChangedColumns(const std::vector<uint32_t>& a,
                                           const std::vector<uint32_t>& b, int32_t width) {
  // These start values are sentinels: first = width and last = -1 survive only if no pixel
  // differs, and that case returns {1, 0}. Callers detect an empty result by first > second. With
  // width 240, a difference at index 245 lies in column 5.
  int32_t first = width;
  int32_t last = -1;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    const auto x = static_cast<int32_t>(i % static_cast<size_t>(width));
    first = std::min(first, x);
    last = std::max(last, x);
  }
  // Comparing stops at the shorter vector, so extra pixels in either picture are ignored.
  return last < 0 ? std::pair<int32_t, int32_t>{1, 0} : std::pair<int32_t, int32_t>{first, last};
}

TEST_F(OrtnavRunTest, EachStatusBoxOfTheCloseClearsWhatThePreviousOneCovered) {
  ASSERT_EQ(Run("await idle 10000\nanswer menu StartUp1\nawait idle 1000\nframe map\nclose\n"),
            kExitOk);
  const std::vector<uint32_t> map = ReadFrameFile(m_options.frames + "/map.bmp", 240, 320);
  ASSERT_FALSE(map.empty());
  // The frames after the map's: the close's status boxes over it, one after the other.
  std::vector<std::vector<uint32_t>> boxes;
  bool pastMap = false;
  // Numbered frames are read in order until the first one that is missing. Each frame equal to
  // "map" restarts the list, so boxes keeps only the frames after the last copy of the map.
  for (int i = 0; i < 1000; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "/%04d.bmp", i);
    const std::vector<uint32_t> frame = ReadFrameFile(m_options.frames + name, 240, 320);
    if (frame.empty()) break;
    if (frame == map) {
      pastMap = true;
      boxes.clear();
    } else if (pastMap) {
      boxes.push_back(frame);
    }
  }
  ASSERT_GE(boxes.size(), 2u);  // "Closing connection..." and "Closing program..."
  const auto first = ChangedColumns(boxes.front(), map, 240);
  const auto last = ChangedColumns(boxes.back(), map, 240);
  ASSERT_LE(first.first, first.second);
  // The last box is narrower than the first and nothing of the first is left beside it.
  EXPECT_GT(last.first, first.first);
  EXPECT_LT(last.second, first.second);
}


// The program as a user starts it: the intro first, then the demo city under the start menu; the
// menu closed, a drag moves the map, the close keeps the view, and the next start opens there.
TEST(OrtnavCommandTest, IntroThenTheDemoCityAndTheNextStartWhereTheDragLeftIt) {
  testsupport::TempFolder dir;
  const std::string base = dir.NativePath();
  const std::string folder = ProgramFolderCopy(fs::path(base) / "program");
  const std::string profile = base + "/P.reg";
  // Writes the script to a file named after the run and starts the binary with stderr discarded.
  // The status std::system returns is 0 only when the program exits with 0.
  const auto run = [&](const std::string& name, const std::string& script) {
    const std::string scriptPath = base + "/" + name + ".txt";
    EXPECT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(scriptPath), script));
    const std::string command = std::string(ORTNAV_BINARY) + " --folder " +
                                folder + " --headless --profile " + profile +
                                " --script " + scriptPath + " --frames " + base + "/" + name +
                                " 2>/dev/null";
    return std::system(command.c_str());
  };
  ASSERT_EQ(run("first", "await idle 10000\nframe menu\nanswer menu StartUp1\nawait idle 1000\n"
                         "drag 120 160 60 100\nframe dragged\nclose\n"),
            0);
  // The intro as drawn at 240 x 320 from the original program folder, compared with the first
  // frame the run wrote.
  const std::vector<uint32_t> intro = testsupport::IntroAsShown(ORTNAV_PROGRAM_FOLDER_DIR, 240, 320);
  ASSERT_FALSE(intro.empty());
  EXPECT_EQ(ReadFrameFile(base + "/first/0000.bmp", 240, 320), intro);
  const std::vector<uint32_t> dragged = ReadFrameFile(base + "/first/dragged.bmp", 240, 320);
  ASSERT_FALSE(dragged.empty());
  const std::vector<uint32_t> menu = ReadFrameFile(base + "/first/menu.bmp", 240, 320);
  ASSERT_FALSE(menu.empty());
  ASSERT_NE(DominantColour(menu), DominantColour(dragged));
  // The first frame that is neither the intro with a status line nor the start menu is the
  // map: its background.
  bool sawMap = false;
  for (int i = 1; i < 100 && !sawMap; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "/%04d.bmp", i);
    const std::vector<uint32_t> frame = ReadFrameFile(base + "/first" + name, 240, 320);
    ASSERT_FALSE(frame.empty()) << name;
    // Frames whose pixels from row 40 down equal the intro's are skipped; 240 * 40 pixels are the
    // top 40 rows, where the status line may differ.
    if (std::equal(frame.begin() + 240 * 40, frame.end(), intro.begin() + 240 * 40)) continue;
    if (DominantColour(frame) == DominantColour(menu)) continue;
    EXPECT_EQ(DominantColour(frame), DominantColour(dragged)) << name;
    sawMap = true;
  }
  EXPECT_TRUE(sawMap);

  int32_t lat = 0, lon = 0, scale = 0;
  {
    platform::SettingsStore stored(platform::Utf8ToUtf16(profile));
    ASSERT_TRUE(stored.Has("StartLat") && stored.Has("StartLon") && stored.Has("StartScale"));
    lat = stored.GetInt("StartLat", 0);
    lon = stored.GetInt("StartLon", 0);
    scale = stored.GetInt("StartScale", 0);
  }
  ASSERT_EQ(run("second", "await idle 10000\nanswer menu StartUp1\nawait idle 1000\nframe reopened\n"
                          "close\n"),
            0);
  const std::vector<uint32_t> reopened = ReadFrameFile(base + "/second/reopened.bmp", 240, 320);
  ASSERT_EQ(reopened.size(), dragged.size());
  size_t same = 0;
  for (size_t i = 0; i < reopened.size(); ++i) same += reopened[i] == dragged[i];
  // More than 95 percent of pixels must match, which at 240 x 320 (76800 pixels) means more than
  // 72960.
  EXPECT_GT(same, reopened.size() * 95 / 100);
  platform::SettingsStore again(platform::Utf8ToUtf16(profile));
  EXPECT_NEAR(again.GetInt("StartLat", 0), lat, 1000);
  EXPECT_NEAR(again.GetInt("StartLon", 0), lon, 1000);
  EXPECT_EQ(again.GetInt("StartScale", 0), scale);
}

// scripts/demo's own headless run at the size it uses: its last frame is the dragged map, the
// view the next start opens on, not a menu or a keyboard its taps opened.
TEST(OrtnavCommandTest, TheDemoScriptEndsOnTheDraggedMap) {
  testsupport::TempFolder dir;
  const std::string base = dir.NativePath();
  const std::string folder = ProgramFolderCopy(fs::path(base) / "program");
  const std::string profile = base + "/P.reg";
  const auto run = [&](const std::string& script, const std::string& frames) {
    const std::string command = std::string(ORTNAV_BINARY) + " --folder " + folder +
                                " --headless --screen 480x640 --profile " + profile +
                                " --script " + script + " --frames " + frames + " " + folder +
                                "/democity.dcm 2>/dev/null";
    return std::system(command.c_str());
  };
  // The demo script runs at 480 x 640 with the map file given explicitly, writing its frames to
  // "demo".
  ASSERT_EQ(run(ORTNAV_DEMO_SCRIPT, base + "/demo"), 0);
  std::string last;
  for (const auto& entry : fs::directory_iterator(base + "/demo")) {
    const std::string name = entry.path().filename().string();
    // Numbered frames are names like "0007.bmp": 8 characters beginning with a digit. Zero-padding
    // makes the string comparison pick the highest number, and named frames such as "dragged.bmp"
    // are skipped.
    if (name.size() == 8 && std::isdigit(static_cast<unsigned char>(name[0])) && name > last) {
      last = name;
    }
  }
  ASSERT_FALSE(last.empty());
  const std::vector<uint32_t> lastFrame = ReadFrameFile(base + "/demo/" + last, 480, 640);
  const std::vector<uint32_t> menu = ReadFrameFile(base + "/demo/start-menu.bmp", 480, 640);
  ASSERT_FALSE(lastFrame.empty());
  ASSERT_FALSE(menu.empty());
  // The last frame is the dragged map, with at most the close's status line over it (at a
  // quarter of the height).
  const std::vector<uint32_t> dragged = ReadFrameFile(base + "/demo/dragged.bmp", 480, 640);
  ASSERT_EQ(dragged.size(), lastFrame.size());
  size_t kept = 0;
  size_t outside = 0;
  for (size_t i = 0; i < lastFrame.size(); ++i) {
    const size_t row = i / 480;
    // Rows 120 to 199 are left out: the band around a quarter of 640 rows where the close's status
    // line may be drawn.
    if (row >= 120 && row < 200) continue;
    ++outside;
    kept += lastFrame[i] == dragged[i];
  }
  // At least 99 percent of the pixels outside that band must equal the dragged frame.
  EXPECT_GT(kept, outside * 99 / 100);
  EXPECT_EQ(DominantColour(lastFrame), DominantColour(dragged));
  EXPECT_NE(DominantColour(dragged), DominantColour(menu));

  // The next start, its menu closed, shows the same picture: the last frame was the map alone.
  const std::string again = base + "/again.txt";
  ASSERT_TRUE(platform::WriteFileAtomically(
      platform::Utf8ToUtf16(again),
      "await idle 10000\nanswer menu StartUp1\nawait idle 1000\nframe reopened\nclose\n"));
  // The second run uses the same profile, so it must open on the view the demo run kept.
  ASSERT_EQ(run(again, base + "/again"), 0);
  const std::vector<uint32_t> reopened = ReadFrameFile(base + "/again/reopened.bmp", 480, 640);
  ASSERT_EQ(reopened.size(), dragged.size());
  size_t same = 0;
  for (size_t i = 0; i < reopened.size(); ++i) same += reopened[i] == dragged[i];
  EXPECT_GT(same, reopened.size() * 95 / 100);
}

}  // namespace
}  // namespace shell
