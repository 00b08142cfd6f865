/*
 * Checks the text-entry dialog against a tiny skin loaded in SetUp, whose language list maps code
 * page 1252 to the alpha-en keyboard menu. The tests cover which keyboard each mode picks, what
 * showing the editor sets up, and when applying text marks a change. TearDown clears the language
 * manager, so no test inherits the languages of this skin.
 */
#include "ui/screens/CEditDlg.h"

#include <gtest/gtest.h>

#include "tests/support/skin/SkinMenuKit.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/skin/LangManager.h"

namespace edit_dlg_test {

using namespace screens;

namespace {

constexpr const char16_t* kSkin =
    u"<skin><langlist name=''><lang id='1252' kbd='alpha-en'/></langlist>"
    u"<menu name='alpha-en' rows='2' cols='2'><items><item name='abc'/></items></menu></skin>";

class EditDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::LoadTestSkin(kSkin)); }
  void TearDown() override { toolkit::CLangManager::Instance()->Clear(); }
};

TEST_F(EditDlgTest, ModeZeroLoadsTheLanguageKeyboard) {
  CEditDlg text(u"Route Name", u"Home", 0, nullptr);
  EXPECT_EQ(text.KeyboardName(), toolkit::InterfaceKeyboardName());
  // rfind with position 0 returns 0 only when the name starts with the given text, so these lines
  // test prefixes. Mode 0 takes the interface language's keyboard and mode 1 one whose name begins
  // with numeric.
  EXPECT_EQ(text.KeyboardName().rfind(u"alpha-en", 0), 0u);
  CEditDlg numeric(u"Number", u"12", 1, nullptr);
  EXPECT_EQ(numeric.KeyboardName().rfind(u"numeric", 0), 0u);
}

TEST_F(EditDlgTest, ShowEditorTitlesAndActivatesTheKeyboard) {
  CEditDlg dialog(u"Route Name", u"Home", 0, nullptr);
  dialog.ShowEditor(u"Home");
  EXPECT_EQ(dialog.TitleText(), u"Route Name");
  EXPECT_EQ(dialog.EditorState().kind, 2);
  EXPECT_EQ(dialog.EditorState().length, 10);
  EXPECT_EQ(dialog.MouseTarget(), &dialog.KeyboardControl());
  EXPECT_EQ(dialog.ActiveMenuMode(), toolkit::kKeyboardMenuMode);
  EXPECT_EQ(dialog.KeyboardControl().GetText(), u"Home");
}

// Applying the text already held leaves the changed flag clear. The empty text differs from
// "Home", so applying it both sets the flag and replaces the text.
TEST_F(EditDlgTest, AppliedTextSetsChangedOnlyWhenItDiffers) {
  CEditDlg dialog(u"Route Name", u"Home", 0, nullptr);
  EXPECT_EQ(dialog.GetText(), u"Home");
  dialog.ApplyText(u"Home");
  EXPECT_FALSE(dialog.IsChanged());
  dialog.ApplyText(u"");
  EXPECT_TRUE(dialog.IsChanged());
  EXPECT_EQ(dialog.GetText(), u"");
}

}  // namespace

}  // namespace edit_dlg_test
