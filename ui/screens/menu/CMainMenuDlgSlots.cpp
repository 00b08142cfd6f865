// The main menu's two slot editors: the favourites editor ("FavoritesSet"), which puts a chosen
// bookmark into a favourite slot and saves the favourites, and the quick-slot editor
// ("QuickMenuSet"), which assigns a command from the list of all menu commands to a quick slot
// and saves "QM.dat". Both show their own screen again after each pick, however it ended.
#include <string>

#include "engine/core/points/jPointList.h"
#include "engine/core/points/jPointListFile.h"
#include "engine/gps/context/jGPSContext.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/screens/routes/RouteRows.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/QuickMenu.h"

namespace screens {
namespace {

constexpr std::u16string_view kChoiceScreenMenu = u"atlassel";
constexpr std::u16string_view kBookmarkActions = u"bmaction";

}  // namespace

int CMainMenuDlg::OnSetSlot(std::u16string_view text, std::u16string_view command) {
  if (platform::EqualsNoCase(command, u"s_quickmenu")) return ShowScreen(kQuickMenuSetScreen);
  if (platform::EqualsNoCase(command, u"s_favorites")) return ShowScreen(kFavoritesSetScreen);
  const std::u16string page = GetParam();

  if (platform::EqualsNoCase(page, kFavoritesSetScreen)) {
    const int n = FavoriteSlotIndex(text);
    if (n < 0) return 0;
    CBMarksDlg bookmarks(shellbase::GetBookmarkList(), shellbase::IsFastFind() ? 1 : 0,
                         kBookmarksMenu, kBookmarkActions, nullptr);
    bookmarks.pickMode = 1;
    const int end = RunBookmarks(bookmarks);
    const jPointNode* chosen = end == kBMarksPicked ? bookmarks.GetSelectedBookmark() : nullptr;
    jGPSContext* context = shellbase::GetMapContext();
    jPointList* favorites = shellbase::GetFavoritesList();
    if (chosen != nullptr && favorites != nullptr) {
      UnderMapDataLock(context, [&] { return StoreFavorite(*favorites, n, *chosen); });
      if (context != nullptr) context->SaveFavorites(context->GetModulePath(kFavoritesFileName));
      LoadFavoriteSlots();
    }
    return ShowScreen(kFavoritesSetScreen);
  }

  if (platform::EqualsNoCase(page, kQuickMenuSetScreen)) {
    const int n = QuickSlotIndex(text);
    if (n < 0) return 0;
    const std::u16string slot(text);
    const auto mapped = QuickSlotMap().find(slot);
    const std::u16string current = mapped != QuickSlotMap().end() ? mapped->second : slot;
    CommandList commands;
    BuildCommandList(commands, current);
    CAtlasDlg atlas(kChoiceScreenMenu, nullptr);
    atlas.ListControl().SetRowImages(&commands.images);
    atlas.SetItems(commands.rows.data(), static_cast<int32_t>(commands.rows.size()), true, true);
    if (RunAtlas(atlas) == kAtlasChosen) {
      const int32_t index = atlas.GetSelectedIndex();
      if (index >= 0 && static_cast<size_t>(index) < commands.commands.size()) {
        AssignQuickSlot(n, slot, commands.commands[static_cast<size_t>(index)]);
      }
    }
    return ShowScreen(kQuickMenuSetScreen);
  }
  return 0;
}

}  // namespace screens
