// The bookmarks screen on the default pack at 240 x 320, in Russian and English, day and night:
// the bookmarks list filtered by "СА", the action menu of its first point and the rename keyboard
// with that point's name. F11 stands in for typing the filter.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/points/jPointList.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/skin/KeyboardSkinPack.h"
#include "tests/support/skin/KeyboardSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/toolkit/skin/SkinItem.h"

namespace {

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
// The script sends this key by its number, built with std::to_string below, so the code is named
// once here and matched again in FilteringBMarks::OnKeyDown.
constexpr uint32_t kKeyFilter = platform::fw::kVkF12 - 1;

// Passes each key except kKeyFilter on to the bookmarks dialog. That one key instead writes filter
// into the list control's text, so the frame captured after it shows the list as if the filter had
// been typed.
class FilteringBMarks : public screens::CBMarksDlg {
 public:
  using CBMarksDlg::CBMarksDlg;
  void OnKeyDown(uint32_t key, uint32_t flags) override {
    if (key != kKeyFilter) {
      CBMarksDlg::OnKeyDown(key, flags);
      return;
    }
    ListControl().SetText(filter);
    // The repaint follows the text change so that the frame taken after this key already shows the
    // filtered list.
    Repaint();
  }
  // Names are listed in the interface's letters, and so are they typed.
  std::u16string filter;
};

// Returns the integer midpoint of the first item named name; for example, left 10 and right 31
// give x 20. When no item matches, it records a nonfatal failure and returns (-1, -1), so the test
// keeps running and its later expectations fail instead.
platform::gdi::Point CentreOf(const toolkit::CAdvancedMenu& menu, std::u16string_view name) {
  for (const toolkit::SkinItem& item : menu.Items()) {
    if (item.GetName() == name) {
      const platform::gdi::Rect& r = item.Rect();
      return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
  }
  ADD_FAILURE() << "no item";
  return {-1, -1};
}

TEST(BMarksDlgGolden, FilteredListActionMenuAndRenameKeyboard) {
  testsupport::QuietDebugOutput quiet;
  testsupport::ScreenSizeGuard screen(kScreenWidth, kScreenHeight);
  jPointList bookmarks;
  // All six points share one position, so only their names set them apart. The rename check below
  // expects "Садовая 5" to be the first point left by the filter.
  for (const char16_t* name : {u"Вокзал", u"Сауна", u"Работа", u"Самолёт", u"Дом", u"Садовая 5"}) {
    bookmarks.Push(0.97, 0.65)->SetName(name);
  }
  // Code page 1251 writes the pack in Russian and 1252 in English. The language tag of the golden
  // names and the filter's letters both follow from this choice.
  for (const int codePage : {1251, 1252}) {
    testsupport::DefaultSkinSession skin(codePage);
    ASSERT_TRUE(skin.Written());
    for (const bool night : {false, true}) {
      const std::string language = codePage == 1251 ? "ru" : "en";
      SCOPED_TRACE(language + (night ? " night" : " day"));
      skinview::ApplySkinPalette(kScreenWidth, kScreenHeight, night);
      testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
      platform::gdi::Point done;
      platform::gdi::Point edit;
      {
        // An ordinary dialog is run once only to lay out its controls, so the screen centres of
        // Button_Done and of the action menu's edit item can be read. It is destroyed before the
        // filtering dialog opens.
        screens::CBMarksDlg probe(&bookmarks, false, u"bookmarks", u"bmaction", nullptr);
        runner.Run(probe, "wait 50\n");
        done = CentreOf(probe.ListControl(), u"Button_Done");
        edit = CentreOf(probe.ActionMenu(), u"edit");
      }
      FilteringBMarks dialog(&bookmarks, false, u"bookmarks", u"bmaction", nullptr);
      dialog.filter = codePage == 1251 ? u"СА" : u"SA";
      const std::string script = "wait 100\nkey " + std::to_string(kKeyFilter) +
                                 "\nwait 100\nframe filtered\n" + testsupport::TapStep(done) +
                                 "wait 100\nframe actions\n" + testsupport::TapStep(edit) +
                                 "wait 100\nframe rename\n";
      const auto run = runner.Run(dialog, script);
      // The rename keyboard is still up when the script runs out, so the dialog has not ended.
      EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
      EXPECT_EQ(dialog.State(), screens::kBMarksStateRename);
      EXPECT_EQ(dialog.RenameKeyboard().GetText(), u"Садовая 5");
      for (const char* frame : {"filtered", "actions", "rename"}) {
        const std::u16string golden = testsupport::PaletteGolden(
            __FILE__, std::string("bmarks_") + frame + "_" + language, night, kScreenWidth);
        EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at(frame), golden)) << frame;
      }
    }
  }
}

}  // namespace
