/*
 * Runs the main menu: a layout dialog whose item names are turned into commands through the
 * language texts and the quick slot map. Each command is offered to a chain of handlers before the
 * base. Shown screens are pushed on a page stack that back pops. The favourites screen sets a mode
 * that decides what a favourite slot does: finish at once, or open a bookmarks screen on that
 * point whose end code picks the point action. DoModal reports go, a command, or no screen.
 */
#include "ui/screens/menu/CMainMenuDlg.h"

#include "engine/core/jContextLock.h"
#include "engine/core/points/jPointList.h"
#include "engine/gps/context/jGPSContext.h"
#include "platform/SoundFile.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/screens/COptionsDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/OpenMenu.h"
#include "ui/screens/menu/QuickMenu.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {
namespace {

using toolkit::CLangManager;

constexpr std::u16string_view kClickSoundFile = u"Voice\\tick.wav";
constexpr std::u16string_view kBackCommand = u"menu_back";
constexpr std::u16string_view kAllScreensCommand = u"allscreens";
constexpr std::u16string_view kAllScreensScreen = u"mainscreens";
constexpr std::u16string_view kFinishFavorites = u"fin_favorites";
constexpr std::u16string_view kSearchFavorites = u"search_favorites";
constexpr std::u16string_view kFavoritesScreen = u"Favorites";
constexpr std::u16string_view kFavoriteListMenu = u"finishbm";
constexpr std::u16string_view kFavoriteActionMenu = u"favaction";

// Point actions of the document.
constexpr int kActionShow = 1;
constexpr int kActionStart = 3;
constexpr int kActionFinish = 4;
constexpr int kActionPoint = 6;

bool Same(std::u16string_view a, std::u16string_view b) { return platform::EqualsNoCase(a, b); }

// The point is passed as both positions of the host's point action, with the node's name.
void PointAction(int action, const jPointNode& node) {
  const jGeoPoint point = node.Position();
  shellbase::Host().DoPointAction(action, &point, &point, node.name, nullptr, 1);
}

}  // namespace

// One path shared by every dialog. A leading '*' marks a failed play and stops further attempts.
std::u16string& ClickSoundPath() {
  static std::u16string path;
  return path;
}

CMainMenuDlg::CMainMenuDlg(int32_t value, std::u16string_view screenName)
    : CSimpleLayoutDlg(std::u16string_view()), m_value(value), m_screenName(screenName) {
  LoadFavoriteSlots();
  LoadQuickMenu();
}

CMainMenuDlg::~CMainMenuDlg() = default;

// There is no screen when the screen's icons don't expand, when it has no layout, or when the
// modal run fails. A non-zero value always gives a command. Otherwise the command, mapped through
// the slot map, counts as go only when it equals the go text.
int CMainMenuDlg::DoModal() {
  RefreshSettingItems();
  CLangManager* lang = CLangManager::Instance();
  // A screen no document defines keeps the texts of the last one expanded: it shows nothing.
  if (lang->ExpandMenuIcons(m_screenName) == 0) return kMainMenuNoScreen;
  const std::u16string layout = lang->GetText(u"@layout", 0, u"");
  if (layout.empty()) return kMainMenuNoScreen;
  SetMenuName(toolkit::AddOrientationSuffix(layout));
  SetParam(m_screenName);
  // The open-menu scope lasts exactly as long as the modal run.
  const int result = [this] {
    OpenMenuScope open(*this);
    return platform::fw::Dialog::DoModal();
  }();
  if (result < 0) return kMainMenuNoScreen;
  if (m_value != 0) return kMainMenuCommand;
  std::u16string command = GetCommand();
  const auto& slots = QuickSlotMap();
  if (auto mapped = slots.find(command); mapped != slots.end()) command = mapped->second;
  return IsGoCommand(command) ? kMainMenuGo : kMainMenuCommand;
}

// The item's text is looked up by its name, then mapped through the slot map to a command. The
// handlers are tried in order and the first that returns 1 wins. OnBack alone gets the raw item
// name. The slot checks then retry OnSetSlot with the slot screens' parameter before the base gets
// the command.
int CMainMenuDlg::OnCommand(std::u16string_view itemNameIn) {
  // The name may point into the last command, which the steps below replace.
  const std::u16string itemName(itemNameIn);
  PlayClick();
  if (IsGoCommand(itemName)) {
    OnOK();
    return 1;
  }
  const std::u16string text = CLangManager::Instance()->GetText(itemName);
  const auto& slots = QuickSlotMap();
  const auto mapped = slots.find(text);
  const std::u16string command = mapped != slots.end() ? mapped->second : text;
  SetCommand(command);
  if (OnBack(itemName) == 1 || OnSetSlot(text, command) == 1 || OnScreen(command) == 1 ||
      OnSetting(command) == 1 || OnOptionsPage(command) == 1 || OnFavorite(text, command) == 1) {
    return 1;
  }
  if (QuickSlotIndex(command) >= 0) {
    SetParam(kQuickMenuSetScreen);
    if (OnSetSlot(text, command) == 1) return 1;
  }
  if (FavoriteSlotIndex(command) >= 0) {
    SetParam(kFavoritesSetScreen);
    if (OnSetSlot(text, command) == 1) return 1;
  }
  return CSimpleLayoutDlg::OnCommand(command);
}

// Rebuilds the screens and reloads the current page only after an orientation change. Full screen
// is then turned off and on again.
void CMainMenuDlg::OnSize(int32_t widthPx, int32_t heightPx) {
  CSimpleLayoutDlg::OnSize(widthPx, heightPx);
  if (toolkit::HasOrientationChanged() == 0) return;
  BuildScreens();
  LoadLayout(GetParam());
  ApplyFullScreen(false);
  ApplyFullScreen(true);
}

// A case-sensitive comparison, unlike Same.
bool CMainMenuDlg::IsGoCommand(std::u16string_view text) {
  return text == CLangManager::Instance()->GetText(u"@GO");
}

int CMainMenuDlg::RunCommand(std::u16string_view command) {
  if (IsGoCommand(command)) return kMainMenuGo;
  return shellbase::Host().ExecuteNamedCommand(command);
}

// The current page is pushed before the new one is shown, so back returns to it.
int CMainMenuDlg::ShowScreen(std::u16string_view name) {
  // The page may be the name's own storage.
  const std::u16string screen(name);
  PushPage(GetParam());
  ShowPage(screen);
  return 1;
}

void CMainMenuDlg::ShowPage(std::u16string_view name) {
  const std::u16string screen(name);
  SetParam(screen);
  LoadLayout(screen);
  if (IsCreated()) Invalidate();
}

int CMainMenuDlg::OnBack(std::u16string_view itemName) {
  if (!Same(itemName, kBackCommand)) return 0;
  const std::u16string previous = PopPage();
  if (previous.empty()) return 0;
  // Back does not push the screen it leaves: pushing it would make the next back return to it,
  // and back would only ever swap the last two screens.
  ShowPage(previous);
  return 1;
}

int CMainMenuDlg::OnScreen(std::u16string_view command) {
  if (Same(command, kAllScreensCommand)) return ShowScreen(kAllScreensScreen);
  if (IsListedScreen(command) || Same(command, kStartScreen)) return ShowScreen(command);
  return 0;
}

// A slot index n walks n nodes from the favourites head; n of 2 skips the head and its successor.
// A slot past the end, or a node without a name, is not handled. Finish mode runs the finish
// action at once. Search mode opens the bookmarks screen from that node, with the action menu
// first.
int CMainMenuDlg::OnFavorite(std::u16string_view text, std::u16string_view command) {
  if (Same(command, kFinishFavorites)) {
    ShowScreen(kFavoritesScreen);
    m_favoritesMode = kFavoritesModeFinish;
    return 1;
  }
  if (Same(command, kSearchFavorites)) {
    ShowScreen(kFavoritesScreen);
    m_favoritesMode = kFavoritesModeSearch;
    return 1;
  }
  const int n = FavoriteSlotIndex(text);
  if (n < 0) return 0;
  jPointNode* node = shellbase::GetFavoritesHead();
  for (int k = 0; k < n && node != nullptr; ++k) node = node->next;
  if (node == nullptr || node->Name().empty()) return 0;
  if (m_favoritesMode == kFavoritesModeFinish) {
    PointAction(kActionFinish, *node);
    OnOK();
    return 1;
  }
  if (m_favoritesMode != kFavoritesModeSearch) return 0;
  CBMarksDlg bookmarks(shellbase::GetFavoritesList(), shellbase::Host().IsFastFind() ? 1 : 0,
                       kFavoriteListMenu, kFavoriteActionMenu, nullptr, node);
  bookmarks.actionFirst = 1;
  const int end = RunBookmarks(bookmarks);
  // Closed and the four point codes end the menu with OK. Show adds the node's mark under the map
  // lock before the show action. Any other code returns without ending the menu.
  switch (end) {
    case kBMarksClosed:
      break;
    case kBMarksFinish:
      PointAction(kActionFinish, *node);
      break;
    case kBMarksStart:
      PointAction(kActionStart, *node);
      break;
    case kBMarksPoint:
      PointAction(kActionPoint, *node);
      break;
    case kBMarksShow:
      if (jGPSContext* context = shellbase::GetMapContext()) {
        jContextLock maps(*context, &jContext::LockMapData);
        context->AddMark(node->latitude, node->longitude, node->name);
      }
      PointAction(kActionShow, *node);
      break;
    default:
      return 1;
  }
  OnOK();
  return 1;
}

// A runner that is set replaces the modal run; the same holds for the two methods below.
int CMainMenuDlg::RunBookmarks(CBMarksDlg& dialog) {
  return bookmarksRunner ? bookmarksRunner(dialog) : dialog.DoModal();
}

int CMainMenuDlg::RunAtlas(CAtlasDlg& dialog) {
  return atlasRunner ? atlasRunner(dialog) : dialog.DoModal();
}

int CMainMenuDlg::RunOptions(COptionsDlg& dialog) {
  return optionsRunner ? optionsRunner(dialog) : dialog.DoModal();
}

// Skipped without a map context or after a failed play. Otherwise the path is rebuilt and played
// asynchronously each time, and it is marked with '*' when the play fails.
void CMainMenuDlg::PlayClick() {
  jGPSContext* context = shellbase::GetMapContext();
  std::u16string& path = ClickSoundPath();
  if (context == nullptr || (!path.empty() && path.front() == u'*')) return;
  path = context->GetModulePath(kClickSoundFile);
  if (!platform::PlaySoundFile(path, platform::kSoundFileName | platform::kSoundAsync |
                                         platform::kSoundNoDefault)) {
    path.insert(path.begin(), u'*');
  }
}

}  // namespace screens
