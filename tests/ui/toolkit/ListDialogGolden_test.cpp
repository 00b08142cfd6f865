// The searchable list dialog on a skin pack, run through the headless dialog runner at 240 x 320
// and 480 x 640 in the day and night palettes: 200 names filtered by T9 digits with the match
// highlighted, then the full keyboard, then the list again with its selection.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/skin/KeyboardSkinPack.h"
#include "tests/support/skin/KeyboardSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tests/support/skin/T9MapGuard.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace list_dialog_golden_test {

using namespace toolkit;

namespace {

using testsupport::TapStep;

// The places list: every name with its county as the second text; ABC opens the keyboard.
class PlacesDlg : public CListBaseDlg {
 public:
  PlacesDlg() : CListBaseDlg(u"names", nullptr) {
    AddButtonHandler(u"Button_Abc",
                     [](CADMBaseDialog& d) { static_cast<PlacesDlg&>(d).ShowKeyboard(u""); });
  }
  bool OnInitDialog() override {
    if (!CListBaseDlg::OnInitDialog()) return false;
    for (const std::u16string& name : testsupport::PlaceNames()) {
      AddListItem(0, name, name + u" county", u"");
    }
    RefreshList();
    return true;
  }
};

class ListDialogGolden : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin.Written()); }

  testsupport::T9MapGuard t9;
  testsupport::KeyboardSkinSession skin;
};

TEST_F(ListDialogGolden, T9FilterThenKeyboardAndBack) {
  for (const bool night : {false, true}) {
    for (const int32_t w : {240, 480}) {
      const int32_t h = w * 4 / 3;
      SCOPED_TRACE(std::to_string(w) + (night ? " night" : " day"));
      testsupport::ScreenSizeGuard screen(w, h);
      // The strip spans the last dialog's rectangle: none from the run before.
      SetDialogRect({});
      skinview::ApplySkinPalette(w, h, night);
      testsupport::SkinDialogRunner runner({w, h});
      PlacesDlg dialog;
      // "237" types "ber" on the keypad; the second row is then tapped once.
      std::string script = "wait 100\n" + TapStep(testsupport::KeyCentre(w, h, 1)) + "wait 100\n" +
                           TapStep(testsupport::KeyCentre(w, h, 2)) + "wait 100\n" +
                           TapStep(testsupport::KeyCentre(w, h, 6)) + "wait 1000\n";
      const int32_t rowY = static_cast<int32_t>(h * 0.4) / 4 * 3 / 2;
      script += "tap 20 " + std::to_string(rowY) + "\nwait 100\nframe filtered\n";
      script += TapStep(testsupport::StripCentre(w, h, 0, 3)) + "wait 100\nframe keyboard\n";
      script += TapStep(testsupport::StripCentre(w, h, 0, 4)) + "wait 100\nframe back\n";
      const auto run = runner.Run(dialog, script);
      EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
      EXPECT_EQ(dialog.ListControl().GetSelection(), 1);
      EXPECT_EQ(dialog.ListControl().Results().size(), 200u);
      for (const char* frame : {"filtered", "keyboard", "back"}) {
        const std::u16string golden =
            testsupport::PaletteGolden(__FILE__, std::string("list_") + frame, night, w);
        EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at(frame), golden)) << frame;
      }
    }
  }
}

}  // namespace

}  // namespace list_dialog_golden_test
