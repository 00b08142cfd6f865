// The shell's tests show the program's own texts (menus, the command bar, status lines, message
// boxes) outside a program run too, in program folders without a language pack: they read them
// from the build's pack. The texts' lookup itself is checked here.
#include <gtest/gtest.h>

#include "host/DeviceDependent.h"
#include "tests/support/skin/InterfaceTexts.h"
#include "ui/toolkit/skin/InterfaceText.h"

namespace {

[[maybe_unused]] const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new testsupport::BuildPackTextsEnvironment);

TEST(InterfaceTexts, AKeyReadsThePackInTheLanguageAskedForAndAMissingOneShowsItsName) {
  EXPECT_EQ(toolkit::InterfaceText(u"@cannot_save", 1252), u"Cannot save <%s>");
  EXPECT_EQ(toolkit::InterfaceText(u"@cannot_save", 1251), u"Ошибка сохранения <%s>");
  EXPECT_EQ(toolkit::FormatInterfaceText(u"@cannot_save", u"/x/bookmarks.dat"),
            shellbase::GetUiCodePage() == 1251 ? u"Ошибка сохранения </x/bookmarks.dat>"
                                               : u"Cannot save </x/bookmarks.dat>");
  EXPECT_EQ(toolkit::InterfaceText(u"@no_such_text_here", 1252), u"no_such_text_here");
  // host reaches the same texts through the source the toolkit installed.
  EXPECT_EQ(shellbase::UiText(u"@status_drawing", 1251), u"Отрисовка...");
}

}  // namespace
