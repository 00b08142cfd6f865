/*
 * Tests a table of named settings that Find looks up without regard to case: switches, texts,
 * single choices and check lists. The fixture adds five records in a fixed order, and the tests
 * reach them through Find, Records(), SetFromText and the OAChoiceList view of a record's choices.
 * They cover how texts become values, the cutting of long names and texts, refused records, growth
 * and moves of the table, and an allocation failure that must leave the table as it was.
 */
#include "engine/core/OASettings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/jAlloc.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

namespace {

// Builds texts of exact lengths for the cutting tests.
std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// A small table shaped like the shell's: switches, texts, a single choice and a check list.
class OASettingsTest : public ::testing::Test {
 protected:
  // Records land in this order at indices 0 to 4, which the tests compare through Records().
  void SetUp() override {
    ASSERT_NE(settings.AddSwitch(u"gps", false), nullptr);
    ASSERT_NE(settings.AddSwitch(u"north_up", true), nullptr);
    ASSERT_NE(settings.AddText(u"subset_login", u"driver"), nullptr);
    const char16_t* scales[] = {u"1:5000", u"1:10000", u"1:50000"};
    ASSERT_NE(settings.AddChoices(kOASettingSingleChoice, u"scale", scales, 3), nullptr);
    const char16_t* modes[] = {u"Buildings", u"Route", u"Relief"};
    ASSERT_NE(settings.AddChoices(kOASettingCheckList, u"subset_persp_mode", modes, 3), nullptr);
  }

  OASettings settings;
};

TEST_F(OASettingsTest, FindIgnoresCaseAndTakesTheFirstInTableOrder) {
  EXPECT_EQ(settings.Count(), 5);
  // Case does not matter, but the whole name must match, so the prefix "north" finds nothing.
  EXPECT_EQ(settings.Find(u"NORTH_UP"), &settings.Records()[1]);
  EXPECT_EQ(settings.Find(u"Scale"), &settings.Records()[3]);
  EXPECT_EQ(settings.Find(u"north"), nullptr);
  EXPECT_EQ(settings.Find(u""), nullptr);
  EXPECT_EQ(settings.Find(nullptr), nullptr);
  // A second name that differs only in case is accepted, but Find keeps returning the first one,
  // at index 0.
  ASSERT_NE(settings.AddSwitch(u"GPS", true), nullptr);
  EXPECT_EQ(settings.Find(u"gps"), &settings.Records()[0]);
  // An empty table finds nothing.
  EXPECT_EQ(OASettings().Find(u"gps"), nullptr);
}

TEST_F(OASettingsTest, NullTextTogglesASwitchAndMarksItChanged) {
  OASettingRecord* northUp = settings.Find(u"north_up");
  ASSERT_NE(northUp, nullptr);
  EXPECT_EQ(northUp->changed, 0);
  // A null text flips the switch rather than setting it: 1 goes to 0 and then back to 1, and
  // changed becomes 1.
  EXPECT_EQ(settings.SetFromText(u"North_Up", nullptr), 1);
  EXPECT_EQ(northUp->switchValue, 0);
  EXPECT_EQ(northUp->changed, 1);
  EXPECT_EQ(settings.SetFromText(u"North_Up", nullptr), 1);
  EXPECT_EQ(northUp->switchValue, 1);
}

TEST_F(OASettingsTest, OnlyTheTextOneSwitchesOn) {
  struct Case {
    const char* label;
    const char16_t* text;
    uint8_t expected;
  } cases[] = {
      {"one", u"1", 1}, {"zero", u"0", 0},     {"yes", u"yes", 0},
      {"empty", u"", 0}, {"one and more", u"10", 0}, {"blank one", u" 1", 0},
  };
  OASettingRecord* gps = settings.Find(u"gps");
  for (const auto& c : cases) {
    // Starting from the opposite value proves that each case really sets the switch.
    gps->switchValue = 1 - c.expected;
    // Every text is accepted with 1, but only exactly "1" switches on, so "10" and " 1" switch
    // off.
    EXPECT_EQ(settings.SetFromText(u"gps", c.text), 1) << c.label;
    EXPECT_EQ(gps->switchValue, c.expected) << c.label;
  }
}

TEST_F(OASettingsTest, TextIsCopiedAndCutToItsField) {
  OASettingRecord* login = settings.Find(u"subset_login");
  // Non-Latin text is copied unchanged.
  EXPECT_EQ(settings.SetFromText(u"subset_login", u"Алексей"), 1);
  EXPECT_EQ(std::u16string(login->text), u"Алексей");
  EXPECT_EQ(login->changed, 1);

  // The field keeps 128 characters and drops the rest.
  const std::u16string longText = Repeat(u'x', 128) + u"overflow";
  EXPECT_EQ(settings.SetFromText(u"subset_login", longText.c_str()), 1);
  EXPECT_EQ(std::u16string(login->text), Repeat(u'x', 128));

  // A cut never leaves half a surrogate pair.
  const std::u16string pairAtEnd = Repeat(u'y', 127) + u"\U0001F697";
  // 127 units plus a surrogate pair would need 129, so the whole pair is dropped, leaving 127.
  EXPECT_EQ(settings.SetFromText(u"subset_login", pairAtEnd.c_str()), 1);
  EXPECT_EQ(std::u16string(login->text), Repeat(u'y', 127));

  // A null text empties the field.
  EXPECT_EQ(settings.SetFromText(u"subset_login", nullptr), 1);
  EXPECT_EQ(std::u16string(login->text), u"");
}

TEST_F(OASettingsTest, UnknownNamesAndTypesAreNotSet) {
  EXPECT_EQ(settings.SetFromText(u"no_such", u"1"), 0);
  EXPECT_EQ(settings.SetFromText(nullptr, u"1"), 0);
  OASettingRecord* gps = settings.Find(u"gps");
  // An unknown type code makes SetFromText return 0 and leaves changed at 0; the valid type is put
  // back afterwards.
  gps->type = 7;
  EXPECT_EQ(settings.SetFromText(u"gps", u"1"), 0);
  EXPECT_EQ(gps->changed, 0);
  gps->type = kOASettingSwitch;
}

TEST_F(OASettingsTest, SingleChoiceSelectsTheMatchingTextOrNothing) {
  OASettingRecord* scale = settings.Find(u"scale");
  EXPECT_EQ(settings.SetFromText(u"scale", u"1:10000"), 1);
  EXPECT_EQ(scale->changed, 1);
  EXPECT_EQ(scale->Choices().FirstSelectedIndex(), 1);
  EXPECT_EQ(scale->Choices().FirstSelected(), &scale->choices[1]);

  // A text that matches no choice still returns 1 but clears every selection.
  EXPECT_EQ(settings.SetFromText(u"scale", u"1:25000"), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scale->choices[i].selected, 0) << i;
  EXPECT_EQ(scale->Choices().FirstSelectedIndex(), -1);
  EXPECT_EQ(scale->Choices().FirstSelected(), nullptr);
}

TEST_F(OASettingsTest, ChoiceTextsMatchWithoutRegardToCaseAndNullClears) {
  OAChoiceList modes = settings.Find(u"subset_persp_mode")->Choices();
  // "ROUTE" matches "Route" without regard to case, selecting index 1.
  modes.SelectText(u"ROUTE");
  EXPECT_EQ(modes.FirstSelectedIndex(), 1);
  // A null text leaves nothing selected.
  modes.SelectText(nullptr);
  EXPECT_EQ(modes.FirstSelectedIndex(), -1);
}

TEST_F(OASettingsTest, SelectIndicesSkipsIndicesOutsideTheList) {
  OAChoiceList modes = settings.Find(u"subset_persp_mode")->Choices();
  modes.SelectText(u"Buildings");
  const int32_t indices[] = {2, 7, -1};
  // Indices 7 and -1 lie outside the three choices and are skipped, and the earlier "Buildings"
  // selection is cleared, leaving only index 2.
  modes.SelectIndices(indices, 3);
  EXPECT_EQ(modes.Items()[0].selected, 0);
  EXPECT_EQ(modes.Items()[1].selected, 0);
  EXPECT_EQ(modes.Items()[2].selected, 1);
  EXPECT_EQ(modes.FirstSelectedIndex(), 2);

  const int32_t several[] = {0, 1};
  // A check list keeps both given indices selected, and index 2 from before is cleared.
  modes.SelectIndices(several, 2);
  EXPECT_EQ(modes.FirstSelectedIndex(), 0);
  EXPECT_EQ(modes.Items()[1].selected, 1);
  EXPECT_EQ(modes.Items()[2].selected, 0);
  // A null index array clears everything, whatever count is passed.
  modes.SelectIndices(nullptr, 4);
  EXPECT_EQ(modes.FirstSelectedIndex(), -1);
}

TEST(OASettings, EmptyChoiceListsAnswerNothing) {
  OAChoiceList none;
  none.SelectText(u"x");
  const int32_t index = 0;
  none.SelectIndices(&index, 1);
  EXPECT_EQ(none.FirstSelectedIndex(), -1);
  EXPECT_EQ(none.FirstSelected(), nullptr);
  // A null item array gives a count of 0 despite the 5 passed.
  EXPECT_EQ(OAChoiceList(nullptr, 5).Count(), 0);
}

TEST(OASettings, BuildingRefusesBadRecordsAndCutsLongTexts) {
  OASettings settings;
  // Null or empty names, a text type passed to AddChoices and a negative count are all refused,
  // and no record is added.
  EXPECT_EQ(settings.AddSwitch(nullptr, true), nullptr);
  EXPECT_EQ(settings.AddSwitch(u"", true), nullptr);
  EXPECT_EQ(settings.AddChoices(kOASettingText, u"x", nullptr, 0), nullptr);
  EXPECT_EQ(settings.AddChoices(kOASettingCheckList, u"x", nullptr, -1), nullptr);
  EXPECT_EQ(settings.Count(), 0);

  const std::u16string longName = Repeat(u'n', 70);
  const std::u16string longChoice = Repeat(u'c', 64);
  const char16_t* texts[] = {longChoice.c_str(), nullptr};
  // Names and choice texts are each cut to 63 characters, and a null choice text becomes empty.
  OASettingRecord* record = settings.AddChoices(kOASettingCheckList, longName.c_str(), texts, 2);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::u16string(record->name), Repeat(u'n', 63));
  EXPECT_EQ(std::u16string(record->choices[0].text), Repeat(u'c', 63));
  EXPECT_EQ(std::u16string(record->choices[1].text), u"");
  // The cut name is still found, in upper case too.
  EXPECT_EQ(settings.Find(Repeat(u'N', 63).c_str()), record);

  // An empty list still makes a record, with no choices to free.
  record = settings.AddChoices(kOASettingSingleChoice, u"subset_warn_POI", nullptr, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->choices, nullptr);
  // A single choice with no choices still accepts a text with 1.
  EXPECT_EQ(settings.SetFromText(u"subset_warn_poi", u"x"), 1);

  // Free empties the table and releases its records, and the table can be filled again afterwards.
  settings.Free();
  EXPECT_EQ(settings.Count(), 0);
  EXPECT_EQ(settings.Records(), nullptr);
  settings.Free();  // a second Free is harmless
  EXPECT_NE(settings.AddSwitch(u"gps", true), nullptr);
}

TEST(OASettings, TableGrowsToTheShellsSizeAndMovesItsBlocks) {
  OASettings settings;
  const char16_t* texts[] = {u"a", u"b"};
  // Names run from "setting_A" to "setting_z", so i = 32 gives "setting_a", a case twin of record
  // 0.
  for (int i = 0; i < 58; ++i) {
    const std::u16string name = u"setting_" + std::u16string(1, char16_t(u'A' + i));
    ASSERT_NE(settings.AddChoices(kOASettingCheckList, name.c_str(), texts, 2), nullptr) << i;
  }
  // The lookup reaches record 0, the first in table order, and "B" matches choice "b", selecting
  // index 1.
  EXPECT_EQ(settings.SetFromText(u"setting_a", u"B"), 1);
  EXPECT_EQ(settings.Records()[0].Choices().FirstSelectedIndex(), 1);

  // The moved-from table is left empty.
  OASettings moved(std::move(settings));
  EXPECT_EQ(settings.Count(), 0);
  EXPECT_EQ(moved.Count(), 58);
  OASettings assigned;
  assigned.AddSwitch(u"gps", true);
  // Move assignment replaces the one-switch table with all 58 records.
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Count(), 58);
  EXPECT_NE(assigned.Find(u"SETTING_A"), nullptr);
}

TEST(OASettings, FailedAllocationLeavesTheTableAsItWas) {
  testsupport::HeapFailures heapFailures;
  testsupport::ScopedProgramFolder folder;  // keeps the out-of-memory report out of the build
  OASettings settings;
  ASSERT_NE(settings.AddSwitch(u"gps", true), nullptr);
  const char16_t* texts[] = {u"a"};
  // Every allocation fails from here, so both additions must return null.
  heapFailures.FailAll();
  OASettingRecord* failedSwitch = settings.AddSwitch(u"fullscreen", true);
  OASettingRecord* failedList = settings.AddChoices(kOASettingCheckList, u"list", texts, 1);
  heapFailures.Stop();
  // The out-of-memory flag is reset before the checks.
  SetOutOfMemoryFlag(0);
  EXPECT_EQ(failedSwitch, nullptr);
  EXPECT_EQ(failedList, nullptr);
  // The table still holds only the gps record, with its value intact.
  EXPECT_EQ(settings.Count(), 1);
  EXPECT_EQ(settings.Find(u"gps")->switchValue, 1);
}

}  // namespace
