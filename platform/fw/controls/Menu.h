// Menus: a tree of items (command id, text, sub-menu, enabled, checked, separator) that their
// owners declare as tables, and TrackPopupMenu, which shows one as a drawn cascading pop-up and
// runs it modally until the user chooses.
//
// Before a menu (or a sub-menu, when it opens) is shown, every item's update rule runs through
// the owner's command route (the CmdUI pass): an id nobody handles is greyed, an update handler
// sets enabled, checked and text. A text's '&' marks the underlined key letter.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace platform::fw {

class Window;
class Menu;

struct MenuItem {
  uint32_t id = 0;
  std::u16string text;
  std::unique_ptr<Menu> subMenu;
  bool enabled = true;
  bool checked = false;
  bool separator = false;
};

// One row of a menu table: depth 0 items belong to the menu, a row one deeper than the row
// before it starts that row's sub-menu.
struct MenuEntry {
  int depth = 0;
  uint32_t id = 0;          // 0 with empty text: separator; 0 with text: sub-menu title
  const char16_t* text = u"";
};

class Menu {
 public:
  Menu() = default;
  Menu(const Menu& other);
  Menu& operator=(const Menu& other);
  static Menu FromTable(std::initializer_list<MenuEntry> table);
  static Menu FromTable(std::span<const MenuEntry> table);

  void AppendItem(uint32_t id, std::u16string text);
  void AppendSeparator();
  Menu& AppendSubMenu(std::u16string text, Menu menu = Menu());
  // Inserted before position (0 = first); past the end appends.
  void InsertItem(size_t position, uint32_t id, std::u16string text);
  size_t Count() const { return m_items.size(); }
  MenuItem& Item(size_t index) { return m_items[index]; }
  const MenuItem& Item(size_t index) const { return m_items[index]; }
  Menu* SubMenu(size_t index) { return m_items[index].subMenu.get(); }
  // The item with the id anywhere in the tree, or null.
  MenuItem* FindItem(uint32_t id);
  bool EnableItem(uint32_t id, bool enabled);
  bool CheckItem(uint32_t id, bool checked);

  // The CmdUI pass over this level (not its sub-menus) through owner's command route.
  void UpdateItems(Window& owner);

 private:
  std::vector<MenuItem> m_items;
};

// Shows menu at screen point (x, y) (kept on screen) for owner and runs it modally: a tap on an
// enabled item or Enter on the selected one gives its id; a sub-menu opens beside its item (tap,
// Right); Up and Down select, Left and Escape close a level. A tap outside every open level,
// or Escape at the first, gives 0. The chosen id is returned, not sent to the owner.
uint32_t TrackPopupMenu(Menu& menu, int32_t x, int32_t y, Window& owner);

// Sizes of the drawn menu (pixels), for callers that place things beside it.
inline constexpr int32_t kMenuItemHeightPx = 22;
inline constexpr int32_t kMenuSeparatorHeightPx = 7;
inline constexpr int32_t kMenuFontHeightPx = -13;
inline constexpr int32_t kMenuTextIndentPx = 18;
inline constexpr int32_t kMenuArrowWidthPx = 16;

}  // namespace platform::fw
