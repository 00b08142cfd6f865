// The favourite slots on the default pack: a bookmark stored into a slot of a short favourites
// list, the slot texts the list gives, and the list surviving its file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/points/jPointList.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/points/jPointListFile.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/skin/MenuSlotsHost.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/QuickMenu.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {
namespace {

// An empty text reads as empty, not as its key.
std::u16string Text(std::u16string_view key) {
  return toolkit::CLangManager::Instance()->GetText(key, 0, u"");
}

std::vector<std::u16string> Names(const jPointList& list) {
  std::vector<std::u16string> names;
  for (const jPointNode* node = list.Head(); node != nullptr; node = node->next) {
    names.emplace_back(node->name != nullptr ? node->Name() : u"<null>");
  }
  return names;
}

class FavoritesTest : public testsupport::MenuSlotsTest {
 protected:
  void SetUp() override {
    MenuSlotsTest::SetUp();
    host.context = &context;
  }

  // Slot n's text and image as the skin shows them.
  static std::pair<std::u16string, std::u16string> Slot(int number) {
    const std::u16string n = platform::Utf8ToUtf16(std::to_string(number));
    return {Text(u"@fav" + n + u"_txt"), Text(u"@fav" + n + u"_img")};
  }

  testsupport::QuietDebugOutput quiet;
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::GpsTestContext context;
  testsupport::SkinDialogRunner runner{{240, 320}};
};

TEST_F(FavoritesTest, ABookmarkForSlotFourOfAOneNodeListFillsItToSixNodes) {
  jPointList& favorites = context.Favorites();
  favorites.Push(10 * kRadiansPerDegree, 20 * kRadiansPerDegree)->SetName(u"Home");
  jPointList bookmarks;
  jPointNode* work = bookmarks.Push(48.5 * kRadiansPerDegree, 2.25 * kRadiansPerDegree);
  work->SetName(u"Work");

  ASSERT_TRUE(StoreFavorite(favorites, 3, *work));
  EXPECT_EQ(Names(favorites), (std::vector<std::u16string>{u"Home", u"", u"", u"Work", u"", u""}));
  const jPointNode* fourth = favorites.Head()->next->next->next;
  EXPECT_EQ(fourth->latitude, 48.5 * kRadiansPerDegree);
  EXPECT_EQ(fourth->longitude, 2.25 * kRadiansPerDegree);
  EXPECT_EQ(favorites.Head()->next->latitude, 0.0);

  LoadFavoriteSlots();
  const std::pair<std::u16string, std::u16string> placeholder{u"Assign", u"add"};
  EXPECT_EQ(Slot(1), (std::pair<std::u16string, std::u16string>{u"Home", u""}));
  EXPECT_EQ(Slot(4), (std::pair<std::u16string, std::u16string>{u"Work", u""}));
  for (const int number : {2, 3, 5, 6}) EXPECT_EQ(Slot(number), placeholder) << number;

  // The empty nodes stay empty through the file: their slots are still free after a restart.
  const std::u16string path = context.GetModulePath(kFavoritesFileName);
  ASSERT_EQ(context.SaveFavorites(path), 1);
  favorites.Clear();
  LoadFavoriteSlots();
  EXPECT_EQ(Slot(1), placeholder);
  ASSERT_EQ(context.LoadFavorites(path), 1);
  EXPECT_EQ(Names(favorites), (std::vector<std::u16string>{u"Home", u"", u"", u"Work", u"", u""}));
  LoadFavoriteSlots();
  EXPECT_EQ(Slot(4), (std::pair<std::u16string, std::u16string>{u"Work", u""}));
  EXPECT_EQ(Slot(5), placeholder);
  EXPECT_FALSE(platform::FileExists(path + u".bad"));
}

TEST_F(FavoritesTest, OnlyTheSixSlotsTakeABookmark) {
  jPointList& favorites = context.Favorites();
  jPointList bookmarks;
  jPointNode* mark = bookmarks.Push(1 * kRadiansPerDegree, 2 * kRadiansPerDegree);
  mark->SetName(u"Mark");
  EXPECT_FALSE(StoreFavorite(favorites, 6, *mark));
  EXPECT_EQ(favorites.Count(), kFavoriteSlotCount);
  ASSERT_TRUE(StoreFavorite(favorites, 0, *mark));
  EXPECT_EQ(Names(favorites).front(), u"Mark");
  // A favourite taken from the list itself keeps its name.
  ASSERT_TRUE(StoreFavorite(favorites, 0, *favorites.Head()));
  EXPECT_EQ(Names(favorites).front(), u"Mark");
  EXPECT_EQ(favorites.Count(), kFavoriteSlotCount);

  // Without a document there is no list: every slot is the placeholder.
  shellbase::SetShellHost(nullptr);
  LoadFavoriteSlots();
  EXPECT_EQ(Slot(1).first, u"Assign");
}

// Through the menu: an empty favourite tapped outside the favourites modes opens the editor,
// the bookmark picked there is saved with the favourites, and a new menu after a restart shows
// it in its slot.
TEST_F(FavoritesTest, AFavouritePickedInTheMenuIsSavedAndShownAfterARestart) {
  InitMainMenus();
  context.Favorites().Push(10 * kRadiansPerDegree, 20 * kRadiansPerDegree)->SetName(u"Home");
  context.Bookmarks().Push(48.5 * kRadiansPerDegree, 2.25 * kRadiansPerDegree)->SetName(u"Work");
  int picks = 0;
  {
    CMainMenuDlg menu(0, u"Favorites");
    menu.bookmarksRunner = [&](CBMarksDlg& bookmarks) {
      ++picks;
      EXPECT_EQ(bookmarks.pickMode, 1);
      EXPECT_EQ(bookmarks.MenuName(), u"bookmarks");
      return bookmarks.DoModal();
    };
    const auto run = testsupport::RunMenu(
        runner, menu, "wait 100\ntap item fav4\nwait 100\ntap item Button_Done\nwait 100");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(menu.GetParam(), u"FavoritesSet");
  }
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(Names(context.Favorites()),
            (std::vector<std::u16string>{u"Home", u"", u"", u"Work", u"", u""}));

  context.Favorites().Clear();
  ASSERT_EQ(context.LoadFavorites(context.GetModulePath(kFavoritesFileName)), 1);
  CMainMenuDlg restarted(0, u"Favorites");
  EXPECT_EQ(Slot(4), (std::pair<std::u16string, std::u16string>{u"Work", u""}));
  EXPECT_EQ(Slot(2).first, u"Assign");
}

}  // namespace
}  // namespace screens
