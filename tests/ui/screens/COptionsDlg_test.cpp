// The options page on the program's own skin, driven by input scripts: the rows each record type
// gives, toggling and its changed flags, the text keyboard's two ways back, and the choice screen
// that edits check lists and single choices.
#include "ui/screens/COptionsDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/OASettings.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/OkCommandProbe.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"

namespace {

using screens::COptionsDlg;

// Choice names handed to AddChoices together with a count. Only the first count names are used, so
// subset_persp_mode gets just the first two.
const char16_t* const kPoi[] = {u"warn_POI_radar", u"warn_POI_fuel", u"warn_POI_police"};
const char16_t* const kScale[] = {u"scale_none", u"scale_linear", u"scale_numeric"};

// Copies the record's text into a std::u16string so it can be compared with EXPECT_EQ.
std::u16string Text(const OASettingRecord& record) { return record.text; }

class OptionsDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin.Written()); }

  // gps (on), north_up (off), subset_login "driver", scale (Bar), subset_warn_POI (cameras,
  // police), subset_persp_mode (nothing).
  void FillMixedPage() {
    // The page mixes every record type the options list shows, including a check list with nothing
    // selected.
    page.AddSwitch(u"gps", true);
    page.AddSwitch(u"north_up", false);
    page.AddText(u"subset_login", u"driver");
    page.AddChoices(kOASettingSingleChoice, u"scale", kScale, 3)->choices[1].selected = 1;
    OASettingRecord* poi = page.AddChoices(kOASettingCheckList, u"subset_warn_POI", kPoi, 3);
    poi->choices[0].selected = 1;
    poi->choices[2].selected = 1;
    page.AddChoices(kOASettingCheckList, u"subset_persp_mode", kPoi, 2);
  }

  testsupport::DefaultSkinSession skin;
  testsupport::ScreenSizeGuard screen{240, 320};
  // One runner is shared by the runs within a test; each test gets a new fixture, and so a new
  // runner.
  testsupport::SkinDialogRunner runner{{240, 320}};
  OASettings page;
};

TEST_F(OptionsDlgTest, RowsShowTitlesValuesAndCheckBoxesByType) {
  FillMixedPage();
  EXPECT_EQ(screens::OptionsMenuFor(page.Records(), page.Count()), screens::kOptionsMenu);
  COptionsDlg dialog(screens::kOptionsMenu, nullptr);
  dialog.SetPage(page.Records(), page.Count());
  ASSERT_EQ(dialog.FillList(), 1);
  // Each record gives two rows. A switch gives an empty row and then its title; the other types
  // give their title and then their value, and check-list values are joined by "; ".
  const std::u16string expected[] = {
      u"", u"GPS", u"", u"North up", u"Login", u"driver", u"Scale", u"Bar",
      u"Warn of", u"Speed cameras; Police", u"3D view", u""};
  ASSERT_EQ(dialog.RowTexts().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(dialog.RowTexts()[i], expected[i]) << i;
  EXPECT_EQ(dialog.Checks(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST_F(OptionsDlgTest, AnAllSwitchPageUsesTheCheckOnlyMenuAndItsTitlesAsTexts) {
  page.AddSwitch(u"gps", true);
  page.AddSwitch(u"no_text_for_this", false);
  // A page of switches alone picks the check-only menu. A name with no translation, such as
  // no_text_for_this, is shown as it stands.
  EXPECT_EQ(screens::OptionsMenuFor(page.Records(), page.Count()), screens::kOptionsCheckOnlyMenu);
  COptionsDlg dialog(screens::kOptionsCheckOnlyMenu, nullptr);
  dialog.SetPage(page.Records(), page.Count());
  ASSERT_EQ(dialog.FillList(), 1);
  EXPECT_EQ(dialog.RowTexts(),
            (std::deque<std::u16string>{u"", u"GPS", u"", u"no_text_for_this"}));
}

TEST_F(OptionsDlgTest, TogglingTwiceKeepsTheValueButMarksTheChange) {
  page.AddSwitch(u"gps", true);
  page.AddSwitch(u"north_up", false);
  COptionsDlg dialog(screens::kOptionsCheckOnlyMenu, nullptr);
  dialog.SetPage(page.Records(), page.Count());
  const auto run = runner.Run(
      dialog, "wait 100\nkey down\ntap item setcheck\nwait 50\ntap item setcheck\ntap item StdButtonClose\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, platform::fw::kIdOk);
  EXPECT_TRUE(dialog.IsChanged());
  EXPECT_EQ(page.Records()[1].switchValue, 0);
  EXPECT_EQ(page.Records()[1].changed, 1);
  EXPECT_EQ(page.Records()[0].changed, 0);
}

TEST_F(OptionsDlgTest, OkEditsTheSelectedRowWithoutClosing) {
  page.AddSwitch(u"gps", true);
  testsupport::OkCommandProbe<COptionsDlg> probe(screens::kOptionsMenu, nullptr);
  probe.SetPage(page.Records(), page.Count());
  const auto run = runner.Run(probe, "wait 300");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
  EXPECT_TRUE(probe.sentOk);
  // With its only record selected, the OK command turns the switch from 1 to 0 and leaves the
  // dialog open.
  EXPECT_EQ(page.Records()[0].switchValue, 0);
  EXPECT_TRUE(probe.IsChanged());
}

TEST_F(OptionsDlgTest, TheTextKeyboardCommitsOnDoneAndKeepsTheTextOnBack) {
  struct Case {
    const char* script;
    const char16_t* text;
    bool changed;
  };
  const Case cases[] = {
      {"wait 100\ntap item edit\nwait 50\ntype x\ntap item Button1\nwait 50", u"driver", false},
      {"wait 100\ntap item edit\nwait 50\ntype x\ntap item Button_Done\nwait 50", u"driverx", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    OASettings textPage;
    textPage.AddText(u"subset_login", u"driver");
    COptionsDlg dialog(screens::kOptionsMenu, nullptr);
    dialog.SetPage(textPage.Records(), textPage.Count());
    const auto run = runner.Run(dialog, c.script);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(Text(textPage.Records()[0]), c.text);
    EXPECT_EQ(dialog.IsChanged(), c.changed);
    // Back in the list either way.
    EXPECT_EQ(dialog.ActiveMenuMode(), 17);
  }
}

TEST_F(OptionsDlgTest, CommittedTextIsCutTo127Characters) {
  const std::u16string start(120, u'x');
  page.AddText(u"subset_login", start.c_str());
  COptionsDlg dialog(screens::kOptionsMenu, nullptr);
  dialog.SetPage(page.Records(), page.Count());
  const auto run =
      runner.Run(dialog, "wait 100\ntap item edit\nwait 50\ntype adadadadad\ntap item Button_Done\nwait 50");
  EXPECT_EQ(run.error, "");
  // 120 x's plus the ten typed letters make 130 characters. The commit keeps 127, so only
  // "adadada" of the typed text remains.
  EXPECT_EQ(Text(page.Records()[0]), start + u"adadada");
}

TEST_F(OptionsDlgTest, TheChoiceScreenEditsCheckListsAndSingleChoices) {
  FillMixedPage();
  COptionsDlg dialog(screens::kOptionsMenu, nullptr);
  dialog.SetPage(page.Records(), page.Count());
  // Row 3 (scale, Bar): the single choice moves down to Number. Row 4 (warnings: cameras,
  // police): cameras off, fuel on. Row 5 (3D view, nothing): the screen closed changes nothing.
  const auto run = runner.Run(dialog,
                              "wait 100\nkey down\nkey down\nkey down\ntap item edit\nwait 100\n"
                              "key down\ntap item select\nwait 100\n"
                              "key down\ntap item edit\nwait 100\n"
                              "key enter\nkey down\nkey enter\ntap item select\nwait 100\n"
                              "key down\ntap item edit\nwait 100\nkey enter\n"
                              "tap item StdButtonClose\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
  const OASettingRecord* records = page.Records();
  // The single choice moves from index 1 to 2, and exactly that record is marked changed.
  EXPECT_EQ(records[3].choices[1].selected, 0);
  EXPECT_EQ(records[3].choices[2].selected, 1);
  EXPECT_EQ(records[3].changed, 1);
  EXPECT_EQ(records[4].choices[0].selected, 0);
  EXPECT_EQ(records[4].choices[1].selected, 1);
  EXPECT_EQ(records[4].choices[2].selected, 1);
  EXPECT_EQ(records[5].choices[0].selected, 0);
  EXPECT_EQ(records[5].changed, 0);
  // The row texts are rebuilt from the edited records: row 9 is record 4's value and row 7 record
  // 3's.
  EXPECT_EQ(dialog.RowTexts()[9], u"Fuel stations; Police");
  EXPECT_EQ(dialog.RowTexts()[7], u"Number");
  // The selection came back to the row edited last.
  EXPECT_EQ(dialog.SelectedRow(), 5);
}

TEST_F(OptionsDlgTest, NoPageCancelsAtOnceAndARowWithoutACheckBoxStillTakesItsZero) {
  COptionsDlg none(screens::kOptionsMenu, nullptr);
  // Without a page the dialog cancels at once.
  EXPECT_EQ(runner.Run(none, "wait 100").endCode, platform::fw::kIdCancel);

  page.AddText(u"subset_login", u"driver");
  page.Records()[0].switchValue = 1;
  COptionsDlg dialog(screens::kOptionsMenu, nullptr);
  dialog.SetPage(page.Records(), page.Count());
  runner.Run(dialog, "wait 100\ntap item setcheck\nwait 50");
  // A text record has no check box, yet setcheck still clears its switch value from 1 to 0 and
  // marks it changed. Its check row reads 0 while the value row reads 1.
  EXPECT_EQ(page.Records()[0].switchValue, 0);
  EXPECT_EQ(page.Records()[0].changed, 1);
  EXPECT_EQ(dialog.Checks(), (std::vector<uint8_t>{0, 1}));
}

}  // namespace
