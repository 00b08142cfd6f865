// Script steps that name what the screen shows: "type" finds the on-screen keyboard's keys (layout
// switch, capitals, multi-tap cycling and the pause between two letters of one key) and
// "tap item" the named button.
#include <gtest/gtest.h>

#include "tests/support/skin/KeyboardSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/CEditDlg.h"

namespace {

class EditDlgScript : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin.Written()); }

  testsupport::KeyboardSkinSession skin;
  testsupport::ScreenSizeGuard screen{240, 320};
};

TEST_F(EditDlgScript, TypesATextAndTapsDoneByName) {
  struct Case {
    const char* script;
    const char16_t* text;
  };
  const Case cases[] = {
      {"wait 100\ntype Дом 12\ntap item Button_Done\nwait 100", u"Дом 12"},
      {"wait 100\ntype Hello\ntap item Button_Done\nwait 100", u"Hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    testsupport::SkinDialogRunner runner({240, 320});
    screens::CEditDlg dialog(u"Route Name", u"", 0, nullptr);
    const auto run = runner.Run(dialog, c.script);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.endCode, 1);
    EXPECT_EQ(dialog.GetText(), c.text);
  }
}

TEST_F(EditDlgScript, AMissingItemEndsTheRunWithItsReason) {
  testsupport::SkinDialogRunner runner({240, 320});
  screens::CEditDlg dialog(u"Route Name", u"", 0, nullptr);
  const auto run = runner.Run(dialog, "wait 100\ntap item NoSuchButton\nwait 100");
  EXPECT_EQ(run.endCode, testsupport::kScriptError);
  EXPECT_EQ(run.error, "line 2: no item \"NoSuchButton\"");
}

}  // namespace
