// The default pack's screens as the skin viewer shows them: the start menu and the first
// settings page at the three screen sizes, by day and by night, against golden images.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/File.h"
#include "platform/Text.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs skinview headless on the program folder's pack; the frame it wrote, decoded.
bool ShowScreen(const std::string& menu, const std::string& size, const std::string& palette,
                testsupport::RgbImage& image, std::string& output) {
  testsupport::TempFolder folder;
  const std::string dir = folder.NativePath();
  if (!platform::WriteFileAtomically(folder.File(u"script.txt"), "wait 100\nframe shown\n")) return false;
  // The interface language follows the locale: English, whatever the machine says.
  const std::string command = "LANG=C LC_ALL=C " + std::string(SKINVIEW_PATH) + " --folder " + ORTNAV_PROGRAM_FOLDER_DIR +
                              " --layout " + menu + " --size " + size + " --palette " + palette +
                              " --headless --script " + dir + "script.txt --frames " + dir + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pclose(pipe) != 0) return false;
  std::string png, error;
  return platform::ReadWholeFile(folder.File(u"shown.png"), png) && testsupport::DecodePng(png, image, error);
}

TEST(DefaultSkinGolden, StartMenuAndSettingsPageAtEverySizeByDayAndNight) {
  for (const char* menu : {"StartUp1", "settings1"}) {
    for (const char* size : {"240x320", "320x240", "480x640"}) {
      for (const char* palette : {"day", "night"}) {
        const std::string name = std::string(menu) + "_" + size + "_" + palette;
        testsupport::RgbImage image;
        std::string output;
        ASSERT_TRUE(ShowScreen(menu, size, palette, image, output)) << name << ": " << output;
        EXPECT_TRUE(testsupport::MatchesGoldenImage(
            image, testsupport::GoldenFolderBeside(__FILE__) + platform::Utf8ToUtf16(name + ".png")))
            << name;
      }
    }
  }
}

}  // namespace
