// The program started on the program folder with the default pack: its start-up texts, one after
// another, in the status line over the intro, and then the map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBmpHeaderBytes = 54;
constexpr size_t kRowBytes = 240 * 3;  // 240 pixels of 24 bits: no row padding
constexpr size_t kStatusRows = 40;

std::string FrameBytes(const std::string& folder, int index) {
  char name[16];
  std::snprintf(name, sizeof name, "/%04d.bmp", index);
  std::string bytes;
  platform::ReadWholeFile(platform::Utf8ToUtf16(folder + name), bytes);
  return bytes;
}

TEST(DefaultPackStartUp, LoadingTextsOverTheIntroThenTheMap) {
  testsupport::TempFolder temp;
  const fs::path base(temp.NativePath());
  const fs::path program = base / "program";
  fs::create_directories(program);
  for (const char* name : {"LangPack.rsr", "system.oaf", "oa_intro.gif", "democity.dcm"}) {
    fs::copy_file(fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / name, program / name);
  }
  const std::string frames = (base / "frames").string();
  const std::string script = (base / "script.txt").string();
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(script), "await idle 10000\nclose\n"));
  const std::string command = "LANG=C LC_ALL=C " + std::string(ORTNAV_BINARY) + " --folder " +
                              program.string() + " --headless --profile " + (base / "P.reg").string() +
                              " --script " + script + " --frames " + frames + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  // Frame files are bottom row first: the status line's rows come last.
  const std::string intro = FrameBytes(frames, 0);
  const size_t statusStart = kBmpHeaderBytes + kRowBytes * (320 - kStatusRows);
  ASSERT_EQ(intro.size(), kBmpHeaderBytes + kRowBytes * 320);
  std::set<std::string> statusLines;
  bool sawMap = false;
  for (int i = 1; i < 1000 && !sawMap; ++i) {
    const std::string frame = FrameBytes(frames, i);
    ASSERT_EQ(frame.size(), intro.size()) << i;
    if (frame.compare(0, statusStart, intro, 0, statusStart) != 0) {
      sawMap = true;
    } else if (frame != intro) {
      statusLines.insert(frame.substr(statusStart));
    }
  }
  EXPECT_TRUE(sawMap);
  // Connecting, parameters, document, graphics, the pack, rasters, atlas...: a few at least, as
  // texts from the starter thread may meet in one drawing.
  EXPECT_GE(statusLines.size(), 5u);
}

}  // namespace
