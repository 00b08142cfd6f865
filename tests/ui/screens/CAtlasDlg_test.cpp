// The map choice and check-list screen on the program's own skin, driven by input scripts: the
// entries a run leaves ticked, the chosen text and position, the end codes, and the language
// texts of a setting's choices.
#include "ui/screens/CAtlasDlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/OkCommandProbe.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/toolkit/skin/LangManager.h"

namespace {

using screens::AtlasEntry;
using screens::CAtlasDlg;

// Each entry's text points into its own owner string. The vector is sized up front and never grows
// here, so the pointers stay valid while the returned vector is not resized.
std::vector<AtlasEntry> Entries(std::initializer_list<std::pair<const char16_t*, uint8_t>> items) {
  std::vector<AtlasEntry> entries(items.size());
  size_t i = 0;
  for (const auto& [text, checked] : items) {
    entries[i].owner = text;
    entries[i].checked = checked;
    ++i;
  }
  for (AtlasEntry& entry : entries) entry.text = entry.owner.c_str();
  return entries;
}

// Collects the checked flags the dialog wrote back into the entries.
std::vector<uint8_t> Ticks(const std::vector<AtlasEntry>& entries) {
  std::vector<uint8_t> ticks;
  for (const AtlasEntry& entry : entries) ticks.push_back(entry.checked);
  return ticks;
}

// Every test needs the default skin written. The runner and the screen-size guard share the
// 240×320 screen.
class AtlasDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin.Written()); }

  testsupport::DefaultSkinSession skin;
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::SkinDialogRunner runner{{240, 320}};
};

// The third SetItems argument makes a single choice. The selection starts on the last ticked
// entry, delta at index 3, and the entries' ticks stay as given.
TEST_F(AtlasDlgTest, ASingleChoiceStartsOnItsLastTickAndWritesNoTicksBack) {
  auto entries = Entries({{u"alpha", 0}, {u"beta", 1}, {u"gamma", 0}, {u"delta", 1}});
  CAtlasDlg dialog(u"atlassel", nullptr);
  dialog.SetItems(entries.data(), 4, true, false);
  // Enter and the check button toggle nothing in a single choice.
  const auto run = runner.Run(dialog, "wait 100\nkey enter\ntap item setcheck\ntap item select\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, screens::kAtlasChosen);
  EXPECT_EQ(dialog.GetSelectedIndex(), 3);
  EXPECT_EQ(dialog.GetSelectedText(), u"delta");
  EXPECT_TRUE(dialog.CheckStates().empty());
  EXPECT_EQ(Ticks(entries), (std::vector<uint8_t>{0, 1, 0, 1}));
}

// With the fourth argument set, a backslash splits an entry into a folder and a name. The list
// shows "Andorra", while GetSelectedText returns the whole "Europe\\Andorra" and the index stays
// the entry's own.
TEST_F(AtlasDlgTest, ASplitEntryIsListedInItsFolderAndChosenWhole) {
  auto entries = Entries({{u"Europe\\Monaco", 0}, {u"Europe\\Andorra", 0}, {u"demo", 0}});
  CAtlasDlg dialog(u"atlas", nullptr);
  dialog.SetItems(entries.data(), 3, false, true);
  ASSERT_EQ(dialog.GroupNames().size(), 3u);
  EXPECT_EQ(dialog.GroupNames()[1], u"Europe");
  EXPECT_EQ(dialog.GroupNames()[2], u"");
  dialog.Select(1);
  const auto run = runner.Run(dialog, "wait 100\ntap item load\nwait 100");
  EXPECT_EQ(run.endCode, screens::kAtlasChosen);
  EXPECT_EQ(dialog.ListControl().GetSelectedItem().Text(), std::u16string(u"Andorra"));
  EXPECT_EQ(dialog.GetSelectedText(), u"Europe\\Andorra");
  EXPECT_EQ(dialog.GetSelectedIndex(), 1);
}

// Typing "mon" narrows the list to the Monaco entry. The 1000 ms wait comes before the load tap.
// Ticks are unchanged by choosing.
TEST_F(AtlasDlgTest, TypingNarrowsTheListByT9AndTheMatchIsChosen) {
  auto entries = Entries({{u"democity", 1}, {u"Europe\\Andorra", 0}, {u"Europe\\Monaco", 0}});
  CAtlasDlg dialog(u"atlas", nullptr);
  dialog.SetItems(entries.data(), 3, false, true);
  const auto run = runner.Run(dialog, "wait 100\ntype mon\nwait 1000\ntap item load\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, screens::kAtlasChosen);
  EXPECT_EQ(dialog.GetSelectedText(), u"Europe\\Monaco");
  EXPECT_EQ(Ticks(entries), (std::vector<uint8_t>{1, 0, 0}));
}

TEST_F(AtlasDlgTest, ClosingACheckListStillWritesTheTicks) {
  struct Case {
    const char* script;
    int endCode;
    std::vector<uint8_t> ticks;
  };
  // First case: Enter clears "one" (1→0), two Downs reach "three", and setcheck sets it (0→1),
  // giving {0,1,1} on close. Second case: two Enters leave "one" at 1, and Down then Enter clears
  // "two", giving {1,0,0}.
  const Case cases[] = {
      // Enter, the check button and a second tap's confirmation all toggle the selected row.
      {"wait 100\nkey enter\nkey down\nkey down\ntap item setcheck\ntap item StdButtonClose\nwait 100",
       screens::kAtlasClosed, {0, 1, 1}},
      {"wait 100\nkey enter\nkey enter\nkey down\nkey enter\ntap item load\nwait 100",
       screens::kAtlasChosen, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto entries = Entries({{u"one", 1}, {u"two", 1}, {u"three", 0}});
    CAtlasDlg dialog(u"atlas", nullptr);
    dialog.SetItems(entries.data(), 3, false, false);
    const auto run = runner.Run(dialog, c.script);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.endCode, c.endCode);
    EXPECT_EQ(Ticks(entries), c.ticks);
  }
}

// A menu name the skin lacks closes at once without a choice. With no entries, the load tap
// chooses nothing, the index is -1 and the text is empty.
TEST_F(AtlasDlgTest, AMissingMenuOrNoEntriesClosesWithoutAChoice) {
  auto entries = Entries({{u"one", 0}});
  CAtlasDlg missing(u"no-such-menu", nullptr);
  missing.SetItems(entries.data(), 1, false, false);
  EXPECT_EQ(runner.Run(missing, "wait 100").endCode, screens::kAtlasClosed);

  CAtlasDlg empty(u"atlas", nullptr);
  empty.SetItems(nullptr, 0, false, false);
  EXPECT_EQ(runner.Run(empty, "wait 100\ntap item load\nwait 100").endCode, screens::kAtlasClosed);
  EXPECT_EQ(empty.GetSelectedIndex(), -1);
  EXPECT_EQ(empty.GetSelectedText(), u"");
}

// A tap on a skin item the screen has no role for ends it as chosen, and CommandName reports that
// item.
TEST_F(AtlasDlgTest, AnotherSkinItemClosesTheScreenAsItsCommand) {
  auto entries = Entries({{u"one", 0}, {u"two", 0}});
  CAtlasDlg dialog(u"atlas", nullptr);
  dialog.SetItems(entries.data(), 2, false, false);
  const auto run = runner.Run(dialog, "wait 100\ntap item Button_Done\nwait 100");
  EXPECT_EQ(run.endCode, screens::kAtlasChosen);
  EXPECT_EQ(dialog.CommandName(), u"Button_Done");
}

// The probe records whether the screen sent itself OK. A single choice then ends as chosen, while
// a check list only toggles the selected row and stays open.
TEST_F(AtlasDlgTest, OkTogglesAndClosesOnlyASingleChoice) {
  for (const bool single : {false, true}) {
    SCOPED_TRACE(single ? "single choice" : "check list");
    auto entries = Entries({{u"one", 0}, {u"two", 0}});
    testsupport::OkCommandProbe<CAtlasDlg> dialog(u"atlassel", nullptr);
    dialog.SetItems(entries.data(), 2, single, false);
    dialog.Select(1);
    const auto run = runner.Run(dialog, "wait 300");
    EXPECT_TRUE(dialog.sentOk);
    EXPECT_EQ(run.endCode, single ? screens::kAtlasChosen : testsupport::kDialogStillOpen);
    EXPECT_EQ(dialog.GetSelectedIndex(), 1);
    if (!single) {
      EXPECT_EQ(dialog.CheckStates(), (std::vector<uint8_t>{0, 0, 1, 0}));
    }
  }
}

// Each choice's text is the key's "_ln" text if set, else the plain key's text, else the key
// itself. So xx gives "Language X", yy gives "plain Y" and zz stays "zz".
TEST_F(AtlasDlgTest, LanguageEntriesFallBackFromTheLanguageKeyToThePlainKey) {
  toolkit::CLangManager& lang = *toolkit::CLangManager::Instance();
  lang.SetTextAllLanguages(u"xx_ln", u"Language X");
  lang.SetTextAllLanguages(u"xx", u"plain X");
  lang.SetTextAllLanguages(u"yy", u"plain Y");
  OAChoiceList::Item choices[3] = {{u"xx", 1, 0}, {u"yy", 0, 0}, {u"zz", 1, 0}};
  std::vector<AtlasEntry> entries(1);
  CAtlasDlg::FillLanguageEntries(choices, 3, entries);
  // The entry vector is resized to the choice count, here from 1 to 3.
  ASSERT_EQ(entries.size(), 3u);
  const char16_t* expected[] = {u"Language X", u"plain Y", u"zz"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::u16string(entries[i].text), expected[i]);
    // Each entry owns its text.
    EXPECT_EQ(entries[i].text, entries[i].owner.c_str());
  }
  // Each tick comes from the choice's second field, {1, 0, 1}.
  EXPECT_EQ(Ticks(entries), (std::vector<uint8_t>{1, 0, 1}));
}

}  // namespace
