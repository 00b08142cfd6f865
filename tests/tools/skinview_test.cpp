// skinview run as a user runs it: a fixture pack, headless with a script, its printed end and
// command and the frames it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/File.h"
#include "platform/Text.h"
#include "tests/support/SkinPackBuilder.h"
#include "tests/support/TempFolder.h"

namespace {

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
  FILE* pipe = popen((std::string(SKINVIEW_PATH) + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  status = pclose(pipe);
  return out;
}

class SkinviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::SkinPackBuilder pack;
    pack.AddXml("xml/skin.xml", kSkin);
    ASSERT_TRUE(pack.WriteTo(folder.File(u"LangPack.rsr")));
  }
  std::string Script(const std::string& text) {
    const std::u16string path = folder.File(u"script.txt");
    EXPECT_TRUE(platform::WriteFileAtomically(path, text));
    return platform::Utf16ToUtf8(path);
  }
  testsupport::TempFolder folder;
};

TEST_F(SkinviewTest, HeadlessRunsPrintTheEndAndCommandAndWriteFrames) {
  const std::string dir = folder.NativePath();
  int status = -1;
  std::string out = RunTool("--folder " + dir + " --layout page1 --headless --script " +
                                Script("wait 100\nframe shown\ntap 100 100\nwait 50\n") +
                                " --frames " + dir,
                            status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("end 1 command cmd_go"), std::string::npos) << out;
  EXPECT_TRUE(platform::FileExists(folder.File(u"shown.png")));

  out = RunTool("--folder " + dir + " --menu seven --palette night --size 480x640 --headless --script " +
                    Script("wait 100\nframe menu\n") + " --frames " + dir,
                status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("end -2 command"), std::string::npos) << out;
  EXPECT_TRUE(platform::FileExists(folder.File(u"menu.png")));

  out = RunTool("--folder " + dir + " --layout nowhere --headless --script " + Script("wait 10\n"), status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("no menu nowhere"), std::string::npos) << out;
  out = RunTool("--folder " + dir + " --menu a --layout b", status);
  EXPECT_NE(out.find("give one of --menu and --layout"), std::string::npos) << out;
}

}  // namespace
