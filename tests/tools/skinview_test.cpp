// skinview run as a user runs it: a fixture pack, headless with a script, its printed end and
// command and the frames it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/skin/KeyboardSkinPack.h"
#include "tests/support/skin/SkinPackBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

// The skin that the fixture pack carries as xml/skin.xml. Its string table maps the invoke name go
// to cmd_go. So a tap inside the one full-size cell of layout pg1_vert ends with command cmd_go,
// as the first test expects of page1. The menu seven, with its two items, and the palette night
// serve the second run.
constexpr const char* kSkin =
    "<skin><stringtable><table langid='1252'><string name='go' value='cmd_go'/></table>"
    "</stringtable>"
    "<menu name='finish'><items/></menu>"
    "<palette name='day'><class name='text' bgcolor='#2050A0' border='1'/>"
    "<class name='menu' bgcolor='#101830'/></palette>"
    "<palette name='night'><class name='text' bgcolor='#202020' border='1'/>"
    "<class name='menu' bgcolor='#000000'/></palette>"
    "<palette name='default'/>"
    "<menu name='seven' rows='3' cols='2'><items><item name='one' tip='One'/>"
    "<item name='two' tip='Two'/></items></menu>"
    "<menu name='page1'><props layout='pg1'/><items/></menu>"
    "<layout name='pg1_vert'><table width='100%' height='100%' bgcolor='#203040'>"
    "<tr height='100%'><td width='100%' invoke='go' bgcolor='#C04020'/></tr></table></layout>"
    "</skin>";

// Standard output of the command, and its exit status.
std::string RunTool(const std::string& arguments, int& status) {
  std::string out;
  // Standard error goes into the same pipe, so the usage messages the tests look for are read
  // along with the rest. The arguments reach the shell exactly as written.
  FILE* pipe = popen((std::string(SKINVIEW_PATH) + " " + arguments + " 2>&1").c_str(), "r");
  // If the pipe cannot be opened, status keeps whatever the caller set, -1 in every run here, and
  // the output comes back empty.
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  // pclose gives the raw wait status, not the exit code. That status is zero exactly when the tool
  // exited with zero, the only value these tests compare it with.
  status = pclose(pipe);
  return out;
}

class SkinviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pack is written as LangPack.rsr into the temporary folder, which every run names with
    // --folder.
    testsupport::SkinPackBuilder pack;
    pack.AddXml("xml/skin.xml", kSkin);
    ASSERT_TRUE(pack.WriteTo(folder.File(u"LangPack.rsr")));
  }
  std::string Script(const std::string& text) {
    const std::u16string path = folder.File(u"script.txt");
    // ASSERT cannot be used in a function that returns a value, so a failed write is only recorded
    // and the path is still returned.
    EXPECT_TRUE(platform::WriteFileAtomically(path, text));
    // The tool takes its paths on the command line as UTF-8.
    return platform::Utf16ToUtf8(path);
  }
  testsupport::TempFolder folder;
};

TEST_F(SkinviewTest, HeadlessRunsPrintTheEndAndCommandAndWriteFrames) {
  // One folder holds the pack, the scripts and the frames.
  const std::string dir = folder.NativePath();
  int status = -1;
  // The script draws frame shown and then taps at 100,100 inside page1. With --frames, each frame
  // NAME is written as NAME.png in that folder.
  std::string out = RunTool("--folder " + dir + " --layout page1 --headless --script " +
                                Script("wait 100\nframe shown\ntap 100 100\nwait 50\n") +
                                " --frames " + dir,
                            status);
  EXPECT_EQ(status, 0) << out;
  // A tap that invoked a command prints end 1, followed by that command's string-table value.
  EXPECT_NE(out.find("end 1 command cmd_go"), std::string::npos) << out;
  EXPECT_TRUE(platform::FileExists(folder.File(u"shown.png")));

  // This script only waits and draws, so nothing is chosen: the end is -2 and no command name
  // follows.
  out = RunTool("--folder " + dir + " --menu seven --palette night --size 480x640 --headless --script " +
                    Script("wait 100\nframe menu\n") + " --frames " + dir,
                status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("end -2 command"), std::string::npos) << out;
  EXPECT_TRUE(platform::FileExists(folder.File(u"menu.png")));

  // An unknown layout name is reported as a missing menu, and the tool exits with a nonzero
  // status.
  out = RunTool("--folder " + dir + " --layout nowhere --headless --script " + Script("wait 10\n"), status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("no menu nowhere"), std::string::npos) << out;
  // The two options exclude each other. Only the message is checked here, not the status.
  out = RunTool("--folder " + dir + " --menu a --layout b", status);
  EXPECT_NE(out.find("give one of --menu, --layout"), std::string::npos) << out;
  // --list reads its entries from the file given by --items and refuses to start without one.
  out = RunTool("--folder " + dir + " --list names", status);
  EXPECT_NE(out.find("--list needs --items"), std::string::npos) << out;
}

using testsupport::KeyCentre;
using testsupport::StripCentre;
// Tap points to the support function that turns a key or strip centre into a tap line of the
// script, as used with KeyCentre and StripCentre below.
const auto Tap = testsupport::TapStep;

// The list, keyboard and text-entry views on the keyboard pack.
class SkinviewKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The keyboard pack is written under the same name, LangPack.rsr, that the first fixture uses
    // for its skin pack.
    ASSERT_TRUE(testsupport::WriteKeyboardSkinPack(folder.File(u"LangPack.rsr")));
  }
  std::string File(const std::u16string& name, const std::string& text) {
    const std::u16string path = folder.File(name);
    EXPECT_TRUE(platform::WriteFileAtomically(path, text));
    return platform::Utf16ToUtf8(path);
  }
  testsupport::TempFolder folder;
};

TEST_F(SkinviewKeyboardTest, ListKeyboardAndEditViewsPrintWhatWasTyped) {
  // Despite its name, dir holds the folder followed by the options every run below shares: qwerty
  // off, headless, and frames written into the same folder.
  const std::string dir =
      folder.NativePath() + " --qwerty off --headless --frames " + folder.NativePath();
  int status = -1;
  // T9 "23" keeps the names with "be" and the like; the first, selected, is chosen by a tap on it.
  const std::string items = File(u"items.txt", "Alby\tfirst\nBerby\tsecond\nCorby\nBerden\n");
  std::string out = RunTool(
      "--folder " + dir + " --list names --items " + items + " --t9 --script " +
          File(u"list.txt", "wait 50\n" + Tap(KeyCentre(240, 320, 1)) + "wait 50\n" +
                                Tap(KeyCentre(240, 320, 2)) +
                                "wait 1000\nframe list\ntap 20 16\nwait 50\n"),
      status);
  EXPECT_EQ(status, 0) << out;
  // Finishing the list prints Button_Done as its command, and the chosen item's name is printed as
  // well.
  EXPECT_NE(out.find("end 1 command Button_Done"), std::string::npos) << out;
  EXPECT_NE(out.find("item Berby"), std::string::npos) << out;
  EXPECT_TRUE(platform::FileExists(folder.File(u"list.png")));

  // alpha-ru types Cyrillic. The two taps are expected to print a Cyrillic letter followed by a
  // digit.
  out = RunTool("--folder " + dir + " --keyboard alpha-ru --script " +
                    File(u"keys.txt", "wait 50\n" + Tap(KeyCentre(240, 320, 0)) +
                                          "wait 1000\n" + Tap(KeyCentre(240, 320, 9)) +
                                          "wait 50\n"),
                status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("text А1"), std::string::npos) << out;

  // The edit run ends with command changed, and the typed text is printed with it.
  out = RunTool("--folder " + dir + " --edit Name --script " +
                    File(u"edit.txt", "wait 50\n" + Tap(KeyCentre(240, 320, 10)) +
                                          "wait 50\n" + Tap(StripCentre(240, 320, 3, 4)) +
                                          "wait 50\n"),
                status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("end 1 command changed"), std::string::npos) << out;
  EXPECT_NE(out.find("text 2"), std::string::npos) << out;
}

}  // namespace
