// The map view in the program's own session on the demo city (240 x 320, 96 dots per inch): the
// map drawn under the start menu, a zoom button held for 1.2 s changing the scale once at
// release, a tap on the map bringing the marker buttons, and a drag presenting the map moved
// with every move of the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"
#include "shell/OrtnavSession.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/program/ProgramFolderCopy.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The 24-bit picture of a frame file (rows bottom-up, 3 bytes a pixel, no row padding at 240
// pixels).
struct FramePicture {
  std::string bytes;
  int32_t width = 240;
  int32_t height = 320;
  uint32_t Pixel(int32_t x, int32_t y) const {
    const size_t at = 54 + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16;
  }
};

class OrtnavMapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("ortnav-view-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    m_options.folder = testsupport::ProgramFolderCopy(ORTNAV_PROGRAM_FOLDER_DIR, m_dir / "program");
    m_options.map = m_options.folder + "/democity.dcm";
    m_options.frames = (m_dir / "frames").string();
    m_options.script = "script";
    m_options.headless = true;
  }
  void TearDown() override {
    platform::SetProgramFolder(u"");
    if (std::getenv("ORTNAV_KEEP_FRAMES") == nullptr) fs::remove_all(m_dir);
  }
  // Runs the script with a fresh Settings key; the scale kept at close.
  int32_t RunForScale(const std::string& profile, const std::string& text) {
    m_options.profile = (m_dir / profile).string();
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(ParseOrtnavScript(text, lines, error)) << error;
    platform::fw::HeadlessDisplay display(m_options.screen);
    VersionCheck quiet = [](std::u16string&, std::u16string&) { return 3; };
    EXPECT_EQ(RunOrtnav(m_options, display, &display, lines, quiet), kExitOk);
    platform::SettingsStore stored(platform::Utf8ToUtf16(m_options.profile));
    return stored.GetInt("StartScale", 0);
  }
  FramePicture Frame(const std::string& name) {
    FramePicture picture;
    EXPECT_TRUE(platform::ReadWholeFile(
        platform::Utf8ToUtf16((m_dir / "frames" / (name + ".bmp")).string()), picture.bytes));
    EXPECT_GE(picture.bytes.size(), 54u + 240u * 320u * 3u);
    return picture;
  }
  // The names of the frames the run kept as presented ("0000" ...), in their order.
  std::vector<std::string> PresentedFrames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir / "frames")) {
      const std::string stem = entry.path().stem().string();
      if (stem.size() == 4 && stem.find_first_not_of("0123456789") == std::string::npos) {
        names.push_back(stem);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_dir;
  OrtnavOptions m_options;
};

TEST_F(OrtnavMapViewTest, MapUnderTheStartMenuAZoomHoldAndATapBringingTheMarkerButtons) {
  // The zoom-in button: right column, second cell from the bottom; at 96 dots per inch a cell
  // is round(40 x 4/3) = 53 pixels.
  const std::string script =
      "await idle 3000\n"
      "frame startmenu\n"
      "answer menu StartUp1\n"  // closes the start menu
      "await idle 1000\n"
      "frame closed\n"
      "hold 213 240 1200\n"    // zoom in, held
      "await idle 1000\n"
      "frame map\n"
      "tap 120 100\n"          // a tap on the map: the marker and its buttons
      "await idle 1000\n"
      "frame marker\n";
  // The hold lasts 1200 ms of the program's clock: the fake clock moves only as the script's
  // waits move it, so a slow machine neither lengthens the hold nor adds repeat ticks.
  testsupport::FakeClock clock;
  const int32_t before = RunForScale("Plain.reg", "await idle 3000\nanswer menu StartUp1\n");
  const int32_t after = RunForScale("Held.reg", script);
  ASSERT_GT(before, 0);
  // One change of 0.9^n, n the repeat ticks of the hold: the first at 750 ms, then one every
  // 100 ms, at 850, 950, 1050 and 1150 ms: five.
  constexpr int kTicks = 5;
  const double steps = std::log(static_cast<double>(after) / before) / std::log(0.9);
  EXPECT_NEAR(steps, kTicks, 0.01) << "scale " << before << " -> " << after;
  EXPECT_NEAR(after, before * std::pow(0.9, kTicks), 1.0);

  // The map was drawn under the start menu: the frame as it closes shows it (the top of the
  // screen is not one colour), where the menu covered the screen.
  const FramePicture menu = Frame("startmenu");
  const FramePicture closed = Frame("closed");
  bool varied = false;
  for (int32_t x = 0; x < 240 && !varied; ++x) varied = closed.Pixel(x, 5) != closed.Pixel(0, 5);
  EXPECT_TRUE(varied);
  bool covered = false;
  for (int32_t x = 0; x < 240 && !covered; ++x) covered = menu.Pixel(x, 5) != closed.Pixel(x, 5);
  EXPECT_TRUE(covered);
  // The marker buttons cover the lower half: most of it changed with the tap.
  const FramePicture map = Frame("map");
  const FramePicture marker = Frame("marker");
  int changed = 0;
  int total = 0;
  for (int32_t y = 170; y < 310; y += 2) {
    for (int32_t x = 5; x < 235; x += 2) {
      ++total;
      if (map.Pixel(x, y) != marker.Pixel(x, y)) ++changed;
    }
  }
  EXPECT_GT(changed, total / 2);
}

TEST_F(OrtnavMapViewTest, EveryDragMovePresentsTheMapMovedByIt) {
  // A press in the middle of the map and 40 moves of (-2, -1) each, then the release.
  constexpr int kMoves = 40;
  constexpr int32_t kStepX = -2;
  constexpr int32_t kStepY = -1;
  std::string script =
      "await idle 3000\n"
      "answer menu StartUp1\n"
      "await idle 1000\n"
      "frame before\n"
      "press 120 160\n";
  for (int i = 1; i <= kMoves; ++i) {
    script += "move " + std::to_string(120 + kStepX * i) + " " + std::to_string(160 + kStepY * i) +
              "\n";
  }
  script += "frame dragged\n";
  script += "release " + std::to_string(120 + kStepX * kMoves) + " " +
            std::to_string(160 + kStepY * kMoves) + "\n";
  RunForScale("Drag.reg", script);

  // A frame that shows the map of the frame before moved by one step: compared where neither the
  // on-screen buttons (cells of 53 pixels along the edges, the north-up button at the top left)
  // nor the strip that came into view (right and bottom edges) lie.
  auto movedByOneStep = [&](const FramePicture& before, const FramePicture& after) {
    int same = 0;
    int total = 0;
    for (int32_t y = 35; y < 155; ++y) {
      for (int32_t x = 56; x < 184; ++x) {
        ++total;
        if (after.Pixel(x, y) == before.Pixel(x - kStepX, y - kStepY)) ++same;
      }
    }
    return same * 100 >= total * 98;
  };
  const std::vector<std::string> names = PresentedFrames();
  int moved = 0;
  for (size_t i = 1; i < names.size(); ++i) {
    if (movedByOneStep(Frame(names[i - 1]), Frame(names[i]))) ++moved;
  }
  EXPECT_GE(moved, 30) << names.size() << " frames kept";

  // The buttons stay where they are (the GPS button, bottom middle), and the 80 columns that
  // came into view on the right show the map, not an empty strip.
  const FramePicture before = Frame("before");
  const FramePicture dragged = Frame("dragged");
  int buttonChanged = 0;
  for (int32_t y = 275; y < 318; ++y) {
    for (int32_t x = 100; x < 140; ++x) buttonChanged += before.Pixel(x, y) != dragged.Pixel(x, y);
  }
  EXPECT_EQ(buttonChanged, 0);
  std::vector<uint32_t> colours;
  for (int32_t y = 35; y < 155; ++y) {
    for (int32_t x = 160; x < 186; ++x) colours.push_back(dragged.Pixel(x, y));
  }
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 4);
}

TEST_F(OrtnavMapViewTest, ADragPresentsAFrameAMoveAtMostAndEndsOnTheFullFrame) {
  // 40 moves of 3 pixels to the left: one script line each (every move taken on its own), or
  // one drag line (the moves queue up behind each other and are joined into one).
  constexpr int kMoves = 40;
  constexpr int32_t kStepX = -3;
  struct Case {
    const char* label;
    bool oneLine;
    int maxFrames;
  };
  const Case cases[] = {{"a line a move", false, kMoves + 1}, {"one drag line", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string script =
        "await idle 3000\n"
        "answer menu StartUp1\n"
        "await idle 1000\n"
        "frame before\n";
    const int32_t endX = 120 + kStepX * kMoves;
    if (c.oneLine) {
      script += "drag 120 160 " + std::to_string(endX) + " 160 " + std::to_string(kMoves) + "\n";
    } else {
      script += "press 120 160\n";
      for (int i = 1; i <= kMoves; ++i) {
        script += "move " + std::to_string(120 + kStepX * i) + " 160\n";
      }
      script += "frame dragged\n";
      script += "release " + std::to_string(endX) + " 160\n";
    }
    script += "await idle 3000\nframe after\n";
    fs::remove_all(m_dir / "frames");
    fs::create_directories(m_dir / "frames");
    RunForScale(std::string("Frames") + (c.oneLine ? "1" : "2") + ".reg", script);

    // The frames kept from the last one showing the view before the drag to the first showing
    // the view after it (a present that changes nothing keeps no frame).
    const std::vector<std::string> names = PresentedFrames();
    const FramePicture before = Frame("before");
    const FramePicture after = Frame("after");
    int first = -1;
    for (size_t i = 0; i < names.size(); ++i) {
      if (Frame(names[i]).bytes == before.bytes) first = static_cast<int>(i);
    }
    int last = -1;
    for (size_t i = first + 1; i < names.size() && last < 0; ++i) {
      if (Frame(names[i]).bytes == after.bytes) last = static_cast<int>(i);
    }
    ASSERT_GE(first, 0);
    ASSERT_GT(last, first);
    EXPECT_LE(last - first, c.maxFrames) << names.size() << " frames kept";
    if (c.oneLine) continue;

    // The frame the moves left is the full frame drawn at the release but for the street names
    // and symbols that the strips leave to it and the full frame places anew (about a sixth of
    // the pixels here): compared away from the buttons, on the whole and on the 120 columns
    // that came into view. A view that drifted from the pixels moved, by a few pixels over the
    // 40 moves, leaves little more than half the same.
    const FramePicture dragged = Frame("dragged");
    auto sameShare = [&](int32_t left, int32_t right) {
      int same = 0;
      int total = 0;
      for (int32_t y = 35; y < 210; ++y) {
        for (int32_t x = left; x < right; ++x) {
          ++total;
          same += dragged.Pixel(x, y) == after.Pixel(x, y);
        }
      }
      return same * 100 / total;
    };
    EXPECT_GE(sameShare(56, 184), 75);
    EXPECT_GE(sameShare(120, 184), 75);
  }
}

}  // namespace
}  // namespace shell
