// The default pack's screens as the skin viewer shows them: the start menu, the first settings
// page, a list with the T9 keypad and the Russian capitals keyboard at the three screen sizes, by
// day and by night, against golden images; a street name typed on the Russian keyboard; and the
// destination pages turned by a swipe.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/program/TempFolder.h"

namespace {

// Runs skinview headless on the program folder's pack with the script; its output, and the
// frame "shown" when the script keeps one.
bool RunSkinview(const std::string& arguments, const std::string& script, std::string& output,
                 testsupport::RgbImage* shown = nullptr) {
  testsupport::TempFolder folder;
  const std::string dir = folder.NativePath();
  if (!platform::WriteFileAtomically(folder.File(u"script.txt"), script)) return false;
  // The interface language follows the locale: English, whatever the machine says.
  const std::string command = "LANG=C LC_ALL=C " + std::string(SKINVIEW_PATH) + " --folder " +
                              ORTNAV_PROGRAM_FOLDER_DIR + " " + arguments + " --headless --script " + dir +
                              "script.txt --frames " + dir + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pclose(pipe) != 0) return false;
  if (shown == nullptr) return true;
  std::string png, error;
  return platform::ReadWholeFile(folder.File(u"shown.png"), png) && testsupport::DecodePng(png, *shown, error);
}

TEST(DefaultSkinGolden, ScreensListAndKeyboardAtEverySizeByDayAndNight) {
  // Names long enough to meet the list's side buttons, in both scripts, with and without a
  // second text.
  testsupport::TempFolder folder;
  const std::u16string items = folder.File(u"items.txt");
  ASSERT_TRUE(platform::WriteFileAtomically(
      items, "Тверская улица\tМосква\nАрбат\tМосква\nНевский проспект\tСанкт-Петербург\n"
             "Baker Street\tLondon\nСадовая улица\nМира проспект\n"));
  const struct {
    const char* golden;
    std::string arguments;
  } views[] = {
      {"StartUp1", "--layout StartUp1"},
      {"settings1", "--layout settings1"},
      {"list_t9", "--list bookmarks --t9 --items " + platform::Utf16ToUtf8(items)},
      {"alpha-ru-cap", "--keyboard alpha-ru-cap"},
  };
  for (const auto& view : views) {
    for (const char* size : {"240x320", "320x240", "480x640"}) {
      for (const char* palette : {"day", "night"}) {
        const std::string name = std::string(view.golden) + "_" + size + "_" + palette;
        testsupport::RgbImage image;
        std::string output;
        ASSERT_TRUE(RunSkinview(view.arguments + " --size " + size + " --palette " + palette,
                                "wait 100\nframe shown\n", output, &image))
            << name << ": " << output;
        EXPECT_TRUE(testsupport::MatchesGoldenImage(
            image, testsupport::GoldenFolderBeside(__FILE__) + platform::Utf8ToUtf16(name + ".png")))
            << name;
      }
    }
  }
}

// A street name typed by multi-tap on the Russian keyboard: a second tap on a key within the
// second takes its next letter, a pause commits it, and the first letter comes out a capital.
TEST(DefaultSkinScreens, StreetNameTypedOnTheRussianKeyboard) {
  const std::string key2 = "tap 120 148\n";  // абвг
  const std::string key6 = "tap 200 187\n";  // рсту
  const std::string commit = "wait 1000\n";
  std::string output;
  ASSERT_TRUE(RunSkinview("--keyboard alpha-ru",
                          "wait 100\n" + key2 + commit + key6 + commit + key2 + key2 + commit + key2 +
                              commit + key6 + key6 + key6 + commit + "tap 229 300\nwait 100\n",
                          output))
      << output;
  EXPECT_NE(output.find("end 1 command Button_Done\ntext Арбат\n"), std::string::npos) << output;
}

// A left swipe on the destination screen turns to the next page of its chain (search), whose
// first cell then gives that page's first command; a right swipe turns back.
TEST(DefaultSkinScreens, DestinationPagesTurnBySwipe) {
  std::string output;
  ASSERT_TRUE(RunSkinview("--layout finish", "wait 100\ndrag 200 160 40 160\nwait 1000\ntap 60 80\nwait 100\n", output))
      << output;
  EXPECT_NE(output.find("end 1 command address"), std::string::npos) << output;
  output.clear();
  ASSERT_TRUE(RunSkinview("--layout finish",
                          "wait 100\ndrag 200 160 40 160\nwait 1000\ndrag 40 160 200 160\nwait 1000\ntap 60 80\nwait 100\n",
                          output))
      << output;
  EXPECT_NE(output.find("end 1 command fin_address"), std::string::npos) << output;
}

}  // namespace
