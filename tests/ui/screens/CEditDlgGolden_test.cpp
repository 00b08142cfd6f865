// The text-entry dialog on a skin pack, run through the headless dialog runner at 240 x 320 and
// 480 x 640 in the day and night palettes: "Дом 12" typed by multi-tap after a layout switch,
// its first letter a capital by the one-shot caps, ending with OK.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/skin/KeyboardSkinPack.h"
#include "tests/support/skin/KeyboardSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/screens/CEditDlg.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace {

using testsupport::TapStep;

class EditDlgGolden : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin.Written()); }

  testsupport::KeyboardSkinSession skin;
};

TEST_F(EditDlgGolden, TypesACyrillicNameByMultiTap) {
  for (const bool night : {false, true}) {
    for (const int32_t w : {240, 480}) {
      const int32_t h = w * 4 / 3;
      SCOPED_TRACE(std::to_string(w) + (night ? " night" : " day"));
      testsupport::ScreenSizeGuard screen(w, h);
      // No reset of the dialog rectangle between runs: the dialog sets its own.
      skinview::ApplySkinPalette(w, h, night);
      testsupport::SkinDialogRunner runner({w, h});
      screens::CEditDlg dialog(u"Route Name", u"", 0, nullptr);
      const auto key = [&](int32_t index) { return TapStep(testsupport::KeyCentre(w, h, index)); };
      // Next layout: the Russian capitals. "ДЕЁЖЗ" once, "МНОП" three times (the press that
      // follows the capital falls back to small letters), a pause, "мноп" once, a pause,
      // then the space, 1 and 2.
      std::string script = "wait 100\n" + TapStep(testsupport::StripCentre(w, h, 2, 4)) +
                           "wait 100\nframe russian\n";
      // The cycling character is underlined until the pause commits it.
      script += key(1) + "wait 100\n" + key(3) + "wait 100\n" + key(3) + "wait 100\n" + key(3) +
                "wait 100\nframe cycling\nwait 1000\n" + key(3) + "wait 1000\n";
      script += key(8) + "wait 100\n" + key(9) + "wait 100\n" + key(10) +
                "wait 1000\nframe typed\n";
      script += TapStep(testsupport::StripCentre(w, h, 3, 4)) + "wait 100\n";
      const auto run = runner.Run(dialog, script);
      EXPECT_EQ(run.endCode, 1);
      EXPECT_EQ(dialog.GetText(), u"Дом 12");
      EXPECT_TRUE(dialog.IsChanged());
      for (const char* frame : {"russian", "cycling", "typed"}) {
        const std::u16string golden =
            testsupport::PaletteGolden(__FILE__, std::string("edit_") + frame, night, w);
        EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at(frame), golden)) << frame;
      }
    }
  }
}

}  // namespace
