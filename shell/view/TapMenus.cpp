#include "shell/view/TapMenus.h"

#include <string>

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
// The Russian texts are the project's own.
Menu PointMenu(bool ru) {
  return Menu::FromTable({
      {0, 0, ru ? u"Точка" : u"Point"},
      {1, kCmdRouteStart, ru ? u"Начало маршрута" : u"Start of Route"},
      {1, kCmdRouteFinish, ru ? u"Конец маршрута" : u"Finish of Route"},
      {1, 0, u""},
      {1, kCmdAddPoint, ru ? u"Добавить точку" : u"Add Point"},
      {1, kCmdDeletePoint, ru ? u"Удалить точку" : u"Delete Point"},
      {1, 0, u""},
      {1, kCmdAddBookmarkHere, ru ? u"Добавить закладку" : u"Add Bookmark"},
      {1, kCmdSetCenter, ru ? u"В центр" : u"Set Center"},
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
Menu SpeedMenu(bool ru) {
  Menu bar;
  Menu& popup = bar.AppendSubMenu(ru ? u"Скорости" : u"Speeds");
  Menu& list = popup.AppendSubMenu(ru ? u"Скорость" : u"Speed");
  list.AppendItem(kCmdSpeedFirst, ru ? u"Проезда нет" : u"No way");
  for (uint32_t id = kCmdSpeedFirst + 1; id <= kCmdSpeedLast; ++id) {
    const int32_t kmh = static_cast<int32_t>(id - kCmdSpeedFirst) * kSpeedStepKmh;
    std::u16string text;
    for (char c : std::to_string(kmh)) text.push_back(static_cast<char16_t>(c));
    text += ru ? u" км/ч" : u" km/h";
    list.AppendItem(id, text);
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
  const bool ru = russian;
  switch (englishId) {
    case kMenuPoint: return PointMenu(ru);
    case kMenuSpeeds: return SpeedMenu(ru);
    case kMenuNoTurn:
      return OneCommandMenu(ru ? u"Поворот" : u"Turn", kCmdNoTurn,
                            ru ? u"Запрет поворота" : u"No Turn");
    case kMenuOneWay:
      return OneCommandMenu(ru ? u"Направление" : u"Direction", kCmdOneWay,
                            ru ? u"Одностороннее" : u"One Way");
    case kMenuClose:
      return OneCommandMenu(ru ? u"Меню" : u"Menu", kCmdCloseMenu,
                            ru ? u"Закрыть меню" : u"Close Menu");
    case kMenuSplit:
      return OneCommandMenu(ru ? u"Направления" : u"Directions", kCmdSplitTraffic,
                            ru ? u"Разделить направления" : u"Split traffic");
    case kMenuFullScreen:
      return OneCommandMenu(ru ? u"Экран" : u"Screen", kCmdFullScreen,
                            ru ? u"Полный экран" : u"Full Screen");
    default: return Menu();
  }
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
