// The quick menu on the default pack: slot names, the file "QM.dat" as written by earlier
// versions and by this one (code pages, own names, no header, extra lines, damage), the list of
// assignable commands, and the quick-slot editor assigning a picked row.
#include "ui/screens/menu/QuickMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/MenuSlotsHost.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tests/support/program/TempFolder.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {
namespace quick_menu_test {

std::u16string Text(std::u16string_view key) {
  return std::u16string(toolkit::CLangManager::Instance()->GetText(key));
}
// What the placeholder reads in English.
constexpr std::u16string_view kAssign = u"Assign";

class QuickMenuTest : public testsupport::MenuSlotsTest {
 protected:
  std::u16string FilePath() const { return platform::ProgramFolder() + u"QM.dat"; }
  void WriteQm(std::string_view bytes) const {
    ASSERT_TRUE(platform::WriteFileAtomically(FilePath(), bytes));
  }
  // A slot's text and image as the skin shows them ("@" chains followed).
  static std::u16string SlotText(int number) {
    return Text(u"@quick" + platform::Utf8ToUtf16(std::to_string(number)) + u"_txt");
  }
  static std::u16string SlotImage(int number) {
    return Text(u"@quick" + platform::Utf8ToUtf16(std::to_string(number)) + u"_img");
  }
  static std::u16string Mapped(std::u16string_view slot) {
    const auto found = QuickSlotMap().find(std::u16string(slot));
    return found == QuickSlotMap().end() ? u"<unassigned>" : found->second;
  }
};

TEST_F(QuickMenuTest, SlotNamesAreTheirPrefixAndANumber) {
  struct Case {
    std::u16string_view name;
    int quick;
    int favorite;
  };
  const Case cases[] = {
      {u"quick1", 0, -1}, {u"quick6", 5, -1},   {u"quick12", 11, -1}, {u"fav4", -1, 3},
      {u"quick", -1, -1}, {u"quickx", -1, -1},  {u"Quick1", -1, -1},  {u"xquick1", -1, -1},
      {u"fav0", -1, -1},  {u"favorites", -1, -1}, {u"", -1, -1},      {u"quick3b", 2, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuickSlotIndex(c.name), c.quick) << platform::Utf16ToUtf8(c.name);
    EXPECT_EQ(FavoriteSlotIndex(c.name), c.favorite) << platform::Utf16ToUtf8(c.name);
  }
  EXPECT_EQ(QuickSlotName(0), u"quick1");
}

TEST_F(QuickMenuTest, AFileIsReadInTheCodePageOfItsHeaderOr1251WithoutOne) {
  // 0xE9 is "é" in 1252 and "й" in 1251.
  WriteQm("1|QM|1252\n\"Caf\xE9\" \"img\xE9\" \"help\"\n");
  QuickMenuLoad load = LoadQuickMenu();
  EXPECT_TRUE(load.read);
  EXPECT_EQ(load.badLines, 0);
  EXPECT_EQ(SlotText(1), u"Café");
  EXPECT_EQ(SlotImage(1), u"imgé");
  EXPECT_EQ(Mapped(u"quick1"), u"help");

  // Without a header the first line is slot 1, read in 1251.
  WriteQm("\"\xCF\xF3\xF2\xFC\" \"i\" \"exit\"\r\n\"a\" \"b\" \"open\"");
  load = LoadQuickMenu();
  EXPECT_EQ(load.slotLines, 2);
  EXPECT_EQ(SlotText(1), u"Путь");
  EXPECT_EQ(Mapped(u"quick1"), u"exit");
  EXPECT_EQ(SlotText(2), u"a");
  EXPECT_EQ(Mapped(u"quick2"), u"open");
  EXPECT_FALSE(platform::FileExists(FilePath() + u".bad"));
}

TEST_F(QuickMenuTest, ALineNamingItsOwnSlotInAnyCaseLeavesThePlaceholderAndAnEarlierCommand) {
  QuickSlotMap()[u"quick2"] = u"exit";
  WriteQm("1|QM|1252\n\"Help\" \"su_help\" \"help\"\n"
          "\"x\" \"y\" \"QUICK2\"\n\"x\" \"y\" \"quick3\"\n");
  const QuickMenuLoad load = LoadQuickMenu();
  EXPECT_EQ(load.badLines, 0);
  EXPECT_EQ(SlotText(1), u"Help");
  EXPECT_EQ(SlotText(2), kAssign);
  EXPECT_EQ(SlotImage(2), u"add");
  EXPECT_EQ(Mapped(u"quick2"), u"exit");
  EXPECT_EQ(Mapped(u"quick3"), u"<unassigned>");
}

TEST_F(QuickMenuTest, LinesPastTheSixthSetSlotsNoSkinItemShows) {
  std::string file = "1|QM|1252\n";
  for (int i = 1; i <= 8; ++i) {
    file += "\"t" + std::to_string(i) + "\" \"i\" \"c" + std::to_string(i) + "\"\n";
  }
  WriteQm(file);
  EXPECT_EQ(LoadQuickMenu().slotLines, 8);
  EXPECT_EQ(Mapped(u"quick7"), u"c7");
  EXPECT_EQ(Mapped(u"quick8"), u"c8");
  EXPECT_EQ(SlotText(8), u"t8");
  // The slot search looks at the six slots only.
  EXPECT_EQ(FindQuickSlotOfCommand(u"C3"), u"quick3");
  EXPECT_EQ(FindQuickSlotOfCommand(u"c7"), u"");
}

TEST_F(QuickMenuTest, ADamagedFileLoadsItsGoodSlotsAndIsKeptAsBad) {
  const std::string damaged =
      "1|QM|1252\n\"Help\" \"su_help\" \"help\"\ngarbage without fields\n\"one\" \"separator\n"
      "\"no\" \"closing\" \"quote\n\"a\" \"b\" \"\"\n\"Exit\" \"su_exit\" \"exit\"\n";
  WriteQm(damaged);
  QuickSlotMap()[u"quick2"] = u"earlier";
  const QuickMenuLoad load = LoadQuickMenu();
  EXPECT_EQ(load.slotLines, 6);
  EXPECT_EQ(load.badLines, 4);
  EXPECT_EQ(Mapped(u"quick1"), u"help");
  EXPECT_EQ(Mapped(u"quick6"), u"exit");
  EXPECT_EQ(SlotText(6), u"Exit");
  for (int number = 2; number <= 5; ++number) {
    EXPECT_EQ(SlotText(number), kAssign) << number;
    EXPECT_EQ(SlotImage(number), u"add") << number;
  }
  // A damaged line is a placeholder; it removes no assignment.
  EXPECT_EQ(Mapped(u"quick2"), u"earlier");
  EXPECT_EQ(testsupport::ReadFileText(FilePath() + u".bad"), damaged);
  // Read again (each menu does), the same damage is not copied or logged again.
  const std::string log = testsupport::ReadFileText(jErrorLogPath());
  EXPECT_NE(log.find("QM.dat"), std::string::npos) << log;
  LoadQuickMenu();
  EXPECT_EQ(testsupport::ReadFileText(jErrorLogPath()), log);

  // A missing file changes nothing.
  ASSERT_TRUE(platform::RemoveFile(FilePath()));
  EXPECT_FALSE(LoadQuickMenu().read);
  EXPECT_EQ(Mapped(u"quick1"), u"help");
}

TEST_F(QuickMenuTest, SavedSlotsComeBackFromTheFile) {
  SetQuickSlot(0, u"@help", u"su_help");
  QuickSlotMap()[u"quick1"] = u"help";
  SetQuickSlot(2, u"Café", u"day:su_open");
  QuickSlotMap()[u"quick3"] = u"open";
  ASSERT_TRUE(SaveQuickMenu());
  const std::string written = testsupport::ReadFileText(FilePath());
  // Texts go out as they read now; an unassigned slot names itself.
  EXPECT_TRUE(written.starts_with(
      "1|QM|1252\n\"Help\" \"su_help\" \"help\"\n\"Assign\" \"add\" \"quick2\"\n"
      "\"Caf\xE9\" \"day:su_open\" \"open\"\n\"Assign\" \"add\" \"quick4\"\n"))
      << written;

  testsupport::ResetMenuState();
  const QuickMenuLoad load = LoadQuickMenu();
  EXPECT_EQ(load.slotLines, kQuickSlotCount);
  EXPECT_EQ(load.badLines, 0);
  EXPECT_EQ(Mapped(u"quick1"), u"help");
  EXPECT_EQ(Mapped(u"quick3"), u"open");
  EXPECT_EQ(Mapped(u"quick2"), u"<unassigned>");
  EXPECT_EQ(SlotText(3), u"Café");
  EXPECT_EQ(SlotImage(3), u"day:su_open");
  EXPECT_EQ(SlotText(2), kAssign);
}

TEST_F(QuickMenuTest, TextsTheInterfaceCodePageCannotHoldAreSavedAsUtf8) {
  SetQuickSlot(0, u"Карта\nновая", u"add");
  QuickSlotMap()[u"quick1"] = u"open";
  ASSERT_TRUE(SaveQuickMenu());
  const std::string written = testsupport::ReadFileText(FilePath());
  EXPECT_TRUE(written.starts_with("1|QM|65001\n\"Карта новая\" \"add\" \"open\"\n"))
      << written;
  testsupport::ResetMenuState();
  LoadQuickMenu();
  EXPECT_EQ(SlotText(1), u"Карта новая");
  EXPECT_EQ(Mapped(u"quick1"), u"open");
}

TEST_F(QuickMenuTest, TheCommandListHoldsEveryScreenItemAndTheThreeFixedRows) {
  CommandList list;
  BuildCommandList(list, u"help");
  ASSERT_EQ(list.rows.size(), list.commands.size());
  ASSERT_EQ(list.rows.size(), list.images.size());
  // The chain from "finish" to "settings3": six menus of a menu row and six items each, but the
  // search page's eight.
  ASSERT_EQ(list.rows.size(), 6u * 7u + 2u + 3u);
  const std::u16string set = Text(u"@curpalette");
  EXPECT_EQ(list.commands[0], u"finish");
  EXPECT_EQ(std::u16string(list.rows[0].text), u"  \\ " + Text(u"@title_finish"));
  EXPECT_EQ(list.commands[1], u"finish.fin_address");
  EXPECT_EQ(std::u16string(list.rows[1].text),
            u" " + Text(u"@title_finish") + u"\\ " + Text(u"@fin_address"));
  EXPECT_EQ(list.images[1], set + u":ic_fin_address");
  EXPECT_EQ(list.commands[7], u"search");
  const size_t help = list.rows.size() - 3;
  EXPECT_EQ(list.commands[help], u"help");
  EXPECT_EQ(list.commands[help + 1], u"exit");
  EXPECT_EQ(list.commands[help + 2], u"search_favorites");
  EXPECT_EQ(list.images[help], set + u":su_help");
  // Not in "MainCommands": the image is the command's own.
  EXPECT_EQ(list.images[help + 2], set + u":su_search_favorites");
  // Only a row whose item is the current command is ticked; fixed rows have no item.
  int ticked = 0;
  for (const AtlasEntry& row : list.rows) ticked += row.checked;
  EXPECT_EQ(ticked, 0);
  BuildCommandList(list, u"route_view");
  EXPECT_EQ(list.rows[std::find(list.commands.begin(), list.commands.end(), u"route.route_view") -
                      list.commands.begin()].checked, 1);
  for (const AtlasEntry& row : list.rows) EXPECT_EQ(row.text, row.owner.c_str());
}

// A "nextmenu" chain that loops without coming back to "finish" still ends, each menu listed
// once; the favourite slots are not commands.
TEST(CommandList, ALoopingChainEndsAndFavouriteSlotsAreLeftOut) {
  ASSERT_TRUE(testsupport::LoadTestSkin(
      u"<skin><stringtable><table langid='1252'><string name='curpalette' value='day'/>"
      u"</table></stringtable>"
      u"<menu name='finish'><props nextmenu='a' title='F'/><items><item name='x' image='@i'/>"
      u"<item name='fav1'/></items></menu>"
      u"<menu name='a'><props nextmenu='b'/></menu><menu name='b'><props nextmenu='a'/></menu>"
      u"</skin>"));
  CommandList list;
  BuildCommandList(list, u"x");
  EXPECT_EQ(list.commands, (std::vector<std::u16string>{u"finish", u"finish.x", u"a", u"b", u"help",
                                                        u"exit", u"search_favorites"}));
  EXPECT_EQ(list.images[1], u"day:i");
  EXPECT_EQ(list.rows[1].checked, 1);
  toolkit::CLangManager::Instance()->Clear();
}

class QuickSlotEditorTest : public QuickMenuTest {
 protected:
  // Runs the quick-slot editor on slot for the row whose command is wanted, chosen or closed.
  void Pick(std::u16string_view slot, std::u16string_view wanted, bool choose) {
    CMainMenuDlg menu(0, u"QuickMenuSet");
    menu.SetParam(u"QuickMenuSet");
    menu.atlasRunner = [&](CAtlasDlg& atlas) {
      CommandList list;
      BuildCommandList(list, u"");
      const auto at = std::find(list.commands.begin(), list.commands.end(), wanted);
      atlas.Select(static_cast<int32_t>(at - list.commands.begin()));
      return runner.Run(atlas, choose ? "wait 100\ntap item select\nwait 100"
                                      : "wait 100\ntap item StdButtonClose\nwait 100").endCode;
    };
    EXPECT_EQ(menu.OnSetSlot(slot, slot), 1);
    EXPECT_EQ(menu.GetParam(), u"QuickMenuSet");
  }

  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::SkinDialogRunner runner{{240, 320}};
};

TEST_F(QuickSlotEditorTest, PickingARowAssignsItsMainCommandsItemAndSavesTheFile) {
  Pick(u"quick2", u"help", true);
  EXPECT_EQ(Mapped(u"quick2"), u"help");
  EXPECT_EQ(SlotText(2), u"Help");
  EXPECT_EQ(SlotImage(2), u"su_help");
  EXPECT_NE(testsupport::ReadFileText(FilePath()).find("\"su_help\" \"help\"\n"),
            std::string::npos);

  // A screen's item: its own tip and image.
  Pick(u"quick1", u"route.r_listing", true);
  EXPECT_EQ(Mapped(u"quick1"), u"r_listing");
  EXPECT_EQ(SlotText(1), Text(u"@r_listing"));
  EXPECT_EQ(SlotImage(1), Text(u"@su_r_listing"));
  EXPECT_EQ(FindQuickSlotOfCommand(u"R_LISTING"), u"quick1");

  // A menu row assigns the page through its "MainCommands" item; a closed screen picks nothing.
  Pick(u"quick3", u"search", true);
  Pick(u"quick4", u"exit", false);
  EXPECT_EQ(Mapped(u"quick3"), u"search");
  EXPECT_EQ(SlotText(3), Text(u"@scr_search"));
  EXPECT_EQ(Mapped(u"quick4"), u"<unassigned>");

  // Not a slot: not the editor's.
  CMainMenuDlg menu(0, u"QuickMenuSet");
  menu.SetParam(u"QuickMenuSet");
  EXPECT_EQ(menu.OnSetSlot(u"help", u"help"), 0);
}


// The whole way through the menu: an unassigned slot opens the editor, the pick is kept in
// "QM.dat", and after a restart (a new menu reads the file again) the slot runs its command.
TEST_F(QuickSlotEditorTest, AQuickSlotSetInTheMenuSurvivesARestartAndRunsItsCommand) {
  InitMainMenus();
  {
    CMainMenuDlg menu(0, u"QuickMenu");
    menu.atlasRunner = [&](CAtlasDlg& atlas) {
      CommandList list;
      BuildCommandList(list, u"");
      const auto at = std::find(list.commands.begin(), list.commands.end(), u"route.r_listing");
      atlas.Select(static_cast<int32_t>(at - list.commands.begin()));
      return atlas.DoModal();
    };
    const auto run = testsupport::RunMenu(
        runner, menu, "wait 100\ntap item quick1\nwait 100\ntap item select\nwait 100");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(menu.GetParam(), u"QuickMenuSet");
  }
  EXPECT_EQ(Mapped(u"quick1"), u"r_listing");

  testsupport::ResetMenuState();
  InitMainMenus();
  CMainMenuDlg menu(0, u"QuickMenu");
  EXPECT_EQ(Mapped(u"quick1"), u"r_listing");
  EXPECT_EQ(SlotText(1), Text(u"@r_listing"));
  const auto run = testsupport::RunMenu(runner, menu, "wait 100\ntap item quick1\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, kMainMenuCommand);
  EXPECT_EQ(menu.GetCommand(), u"r_listing");
}

}  // namespace quick_menu_test
}  // namespace screens
