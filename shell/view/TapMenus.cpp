#include "shell/view/TapMenus.h"

#include <string>

#include "ui/toolkit/skin/InterfaceText.h"
#include "ui/toolkit/skin/SkinTextFormat.h"

namespace shell {
namespace {

using platform::fw::Menu;

// Menu ids (English; the Russian menu's id is given beside it).
constexpr uint32_t kMenuPoint = 199;
constexpr uint32_t kMenuNoTurn = 200;
constexpr uint32_t kMenuSpeeds = 201;
constexpr uint32_t kMenuOneWay = 202;
constexpr uint32_t kMenuClose = 207;
constexpr uint32_t kMenuSplit = 32857;
constexpr uint32_t kMenuFullScreen = 32869;

// Each menu is a bar with one pop-up, as the resource has them; the pop-up is what counts.
// The texts are the language pack's ("@name"), put in once a menu is built.
Menu PointMenu() {
  return Menu::FromTable({
      {0, 0, u"@tap_point"},
      {1, kCmdRouteStart, u"@tap_route_start"},
      {1, kCmdRouteFinish, u"@tap_route_finish"},
      {1, 0, u""},
      {1, kCmdAddPoint, u"@tap_add_point"},
      {1, kCmdDeletePoint, u"@tap_delete_point"},
      {1, 0, u""},
      {1, kCmdAddBookmarkHere, u"@tap_add_bookmark"},
      {1, kCmdSetCenter, u"@tap_set_center"},
  });
}

// A bar whose pop-up holds one command, with a separator after it (before it for "Close Menu",
// which ends the pop-up).
Menu OneCommandMenu(const char16_t* title, uint32_t id, const char16_t* text) {
  Menu bar;
  Menu& popup = bar.AppendSubMenu(title);
  if (id == kCmdCloseMenu) popup.AppendSeparator();
  popup.AppendItem(id, text);
  if (id != kCmdCloseMenu) popup.AppendSeparator();
  return bar;
}

// The speeds in one sub-menu, so the pop-up stays short on a small screen.
Menu SpeedMenu(int codePage) {
  Menu bar;
  Menu& popup = bar.AppendSubMenu(u"@tap_speeds");
  Menu& list = popup.AppendSubMenu(u"@tap_speed");
  list.AppendItem(kCmdSpeedFirst, u"@tap_no_way");
  const std::u16string format = toolkit::InterfaceText(u"@tap_speed_kmh", codePage);
  for (uint32_t id = kCmdSpeedFirst + 1; id <= kCmdSpeedLast; ++id) {
    const int32_t kmh = static_cast<int32_t>(id - kCmdSpeedFirst) * kSpeedStepKmh;
    std::u16string number;
    for (char c : std::to_string(kmh)) number.push_back(static_cast<char16_t>(c));
    list.AppendItem(id, toolkit::FormatSkinText(format, number));
  }
  popup.AppendSeparator();
  return bar;
}

// Appends every item of from to to, sub-menus with their items.
void AppendAll(Menu& to, const Menu& from) {
  for (size_t i = 0; i < from.Count(); ++i) {
    const platform::fw::MenuItem& item = from.Item(i);
    if (item.separator) {
      to.AppendSeparator();
    } else if (item.subMenu) {
      to.AppendSubMenu(item.text, *item.subMenu);
    } else {
      to.AppendItem(item.id, item.text);
      platform::fw::MenuItem& added = to.Item(to.Count() - 1);
      added.enabled = item.enabled;
      added.checked = item.checked;
    }
  }
}

// The first sub-menu of a table.
const Menu* FirstPopup(const Menu& menu) {
  for (size_t i = 0; i < menu.Count(); ++i) {
    if (menu.Item(i).subMenu) return menu.Item(i).subMenu.get();
  }
  return nullptr;
}

void AppendPopupOf(Menu& to, uint32_t englishId, bool russian) {
  const Menu table = TapMenuTable(englishId, russian);
  if (const Menu* popup = FirstPopup(table)) AppendAll(to, *popup);
}

}  // namespace

Menu TapMenuTable(uint32_t englishId, bool russian) {
  const int codePage = russian ? 1251 : 1252;
  Menu menu;
  switch (englishId) {
    case kMenuPoint: menu = PointMenu(); break;
    case kMenuSpeeds: menu = SpeedMenu(codePage); break;
    case kMenuNoTurn: menu = OneCommandMenu(u"@tap_turn", kCmdNoTurn, u"@tap_no_turn"); break;
    case kMenuOneWay:
      menu = OneCommandMenu(u"@tap_direction", kCmdOneWay, u"@tap_one_way");
      break;
    case kMenuClose:
      menu = OneCommandMenu(u"@tap_menu", kCmdCloseMenu, u"@tap_close_menu");
      break;
    case kMenuSplit:
      menu = OneCommandMenu(u"@tap_directions", kCmdSplitTraffic, u"@tap_split_traffic");
      break;
    case kMenuFullScreen:
      menu = OneCommandMenu(u"@tap_screen", kCmdFullScreen, u"@tap_full_screen");
      break;
    default: break;
  }
  toolkit::TranslateMenu(menu, codePage);
  return menu;
}

Menu BuildTapMenu(const TapMenuFacts& facts, bool russian) {
  // Groups go in at the top one after another, so the last one inserted is read first: built
  // here in reading order.
  Menu menu;
  if (facts.road && facts.turnBanMode) AppendPopupOf(menu, kMenuNoTurn, russian);
  if (facts.road && facts.oneWayMode) AppendPopupOf(menu, kMenuOneWay, russian);
  if (facts.road && facts.speedMode) {
    AppendPopupOf(menu, kMenuSpeeds, russian);
    if (facts.offerSplit) AppendPopupOf(menu, kMenuSplit, russian);
  }
  if (facts.fullScreen) {
    AppendPopupOf(menu, kMenuFullScreen, russian);
    menu.CheckItem(kCmdFullScreen, true);
  }
  AppendPopupOf(menu, kMenuPoint, russian);
  AppendPopupOf(menu, kMenuClose, russian);

  if (!facts.routePointThere) menu.EnableItem(kCmdDeletePoint, false);
  if (facts.speedKmh >= 0 && facts.speedKmh % kSpeedStepKmh == 0 &&
      facts.speedKmh <= kMaxListedSpeedKmh) {
    menu.CheckItem(kCmdSpeedFirst + static_cast<uint32_t>(facts.speedKmh / kSpeedStepKmh), true);
  }
  return menu;
}

}  // namespace shell
