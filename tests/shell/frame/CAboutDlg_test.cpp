#include "shell/frame/CAboutDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/jTime.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/startup/StartupMap.h"
#include "host/DeviceDependent.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/program/TempProfile.h"

namespace shell {
namespace {

TEST(CAboutDlgTest, FieldTexts) {
  // 14.03.2026 09:26, expiry an hour on: both; a day or more on, or before: the file time only.
  const jTimeT file = MakeTime(2026, 3, 14, 9, 26, 53);
  // 09:26:53 plus 3600 s gives 10:26:53: the expiry in brackets keeps its seconds, while the file
  // time is cut to minutes.
  EXPECT_EQ(AboutJamTime(file, file + 3600), u"14.03.2026 09:26 (10:26:53)");
  EXPECT_EQ(AboutJamTime(file, file + 86400), u"14.03.2026 09:26");
  EXPECT_EQ(AboutJamTime(file, file), u"14.03.2026 09:26");
  EXPECT_EQ(AboutJamTime(file, 0), u"14.03.2026 09:26");

  // A zero date leaves only major.minor. A yyyymmdd date such as 20260105 becomes 05.01.2026 after
  // two spaces, with its label taken from the code page: 1252 gives "upd." and 1251 gives the
  // Cyrillic one.
  EXPECT_EQ(AboutMapVersion(3, 7, 0, 1252), u"3.7");
  EXPECT_EQ(AboutMapVersion(3, 7, 20260105, 1252), u"3.7  upd. 05.01.2026");
  EXPECT_EQ(AboutMapVersion(3, 7, 20260105, 1251), u"3.7  кор. 05.01.2026");

  // Both the upper and the lower case "(C)"/"(c)" marks are dropped along with the space after
  // them, and the comma between the holders stays.
  EXPECT_EQ(AboutCopyright(u"(C) Maps Ltd, (c) Roads"), u"Maps Ltd, Roads");
  // The build string from its last dot onwards is appended ("0.1.161" gives ".161"). A build with
  // no dot is appended whole, so "7" gives "1.47".
  EXPECT_EQ(AboutProgramVersion(u"Version: 1.4", u"0.1.161"), u"Version: 1.4.161");
  EXPECT_EQ(AboutProgramVersion(u"Version: 1.4", u"7"), u"Version: 1.47");
}

TEST(CAboutDlgTest, ShowsTheMapItsJamsTheLoginAndTheVersion) {
  testsupport::FakeClock clock;
  // The map and a jam file beside it: only the jam file's time is read.
  testsupport::TempFolder folder;
  // The map is copied into a temporary folder so the jam file can be written beside it without
  // touching the program folder.
  std::filesystem::copy_file(std::string(ORTNAV_PROGRAM_FOLDER_DIR).append("/democity.dcm"),
                             folder.NativePath().append("/democity.dcm"));
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"democity.jam"), "jams"));
  // The program folder points at the temporary folder until the end of the test, where it is reset
  // to empty.
  platform::SetProgramFolder(folder.Path());
  // Code page 1252 selects the English labels ("Map: ", "Version: ", "Jams: ") that are checked
  // below.
  shellbase::SetUiCodePage(1252);
  platform::fw::HeadlessDisplay display;
  testsupport::ScriptedApplication app(display, clock);
  testsupport::TempProfile profile;
  auto settings = profile.Open();
  OrtaviaContext context(&display, *settings);
  context.SetViewSize(240, 320);
  std::string error;
  ASSERT_TRUE(OpenMapFile(context, folder.File(u"democity.dcm"), error)) << error;
  CAboutDlg box(1252, &context, u"driver");
  std::u16string map, version, jams, login, program;
  // The callback runs once the modal loop is idle and the controls exist. It reads every field and
  // then ends the dialog with kIdOk, which DoModal must return.
  app.onIdle = [&] {
    map = box.GetDlgItem(kIdcAboutMap)->Text();
    version = box.GetDlgItem(kIdcAboutMapVersion)->Text();
    jams = box.GetDlgItem(kIdcAboutJams)->Text();
    login = box.GetDlgItem(kIdcAboutLogin)->Text();
    program = box.GetDlgItem(kIdcAboutVersion)->Text();
    box.EndDialog(platform::fw::kIdOk);
  };
  EXPECT_EQ(box.DoModal(), platform::fw::kIdOk);
  // rfind with position 0 returning 0 is a starts-with check.
  EXPECT_EQ(map.rfind(u"Map: ", 0), 0u);
  // The text must be longer than the 5 characters of "Map: ", so some name follows the label.
  EXPECT_GT(map.size(), 5u);
  EXPECT_EQ(map.find(u"<no active map>"), std::u16string::npos);
  EXPECT_EQ(version.rfind(u"Version: ", 0), 0u);
  EXPECT_NE(version.find(u'.'), std::u16string::npos);
  // The jam file's time replaces "none".
  EXPECT_EQ(jams.find(u"none"), std::u16string::npos) << platform::Utf16ToUtf8(jams);
  EXPECT_EQ(jams.rfind(u"Jams: ", 0), 0u);
  EXPECT_EQ(login, u"driver");
  EXPECT_EQ(program.rfind(u"Version: 1.4.", 0), 0u) << platform::Utf16ToUtf8(program);
  // The context's power thread is stopped before the context is destroyed at the end of the scope.
  context.StopPowerThread();
  platform::SetProgramFolder(u"");
}

}  // namespace
}  // namespace shell
