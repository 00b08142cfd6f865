/*
 * Builds and edits the menu tree. Each item owns its sub-menu through a unique_ptr, so copying
 * rebuilds the tree deeply. FromTable turns a flat table of depth-tagged rows into the tree,
 * keeping a stack of the currently open menu at each depth. FindItem searches the whole tree,
 * while UpdateItems refreshes one level through the owner's command route.
 */
#include "platform/fw/controls/Menu.h"

#include "platform/fw/CommandTarget.h"
#include "platform/fw/Window.h"

namespace platform::fw {

// Copying goes through operator= because MenuItem holds a unique_ptr and cannot be copied member
// by member.
Menu::Menu(const Menu& other) { *this = other; }

Menu& Menu::operator=(const Menu& other) {
  if (this == &other) return *this;
  m_items.clear();
  for (const MenuItem& item : other.m_items) {
    MenuItem copy;
    copy.id = item.id;
    copy.text = item.text;
    copy.enabled = item.enabled;
    copy.checked = item.checked;
    copy.separator = item.separator;
    // Sub-menus are copied recursively, so the copy shares no Menu with the original.
    if (item.subMenu) copy.subMenu = std::make_unique<Menu>(*item.subMenu);
    m_items.push_back(std::move(copy));
  }
  return *this;
}

Menu Menu::FromTable(std::initializer_list<MenuEntry> table) {
  return FromTable(std::span<const MenuEntry>(table.begin(), table.size()));
}

Menu Menu::FromTable(std::span<const MenuEntry> table) {
  Menu root;
  std::vector<Menu*> levels{&root};
  for (const MenuEntry& e : table) {
    const size_t depth = static_cast<size_t>(std::max(0, e.depth));
    if (depth >= levels.size()) continue;  // a row deeper than its parent's sub-menu: ignored
    // Truncating the stack closes sub-menus deeper than this row; a depth-1 row after a depth-2
    // run goes back to the latest depth-1 menu.
    levels.resize(depth + 1);
    Menu& at = *levels[depth];
    const std::u16string text = e.text != nullptr ? e.text : u"";
    if (e.id == 0 && text.empty()) {
      at.AppendSeparator();
    } else if (e.id == 0) {
      // The new sub-menu becomes the target for rows one level deeper. The reference stays valid
      // when the item vector grows, because the sub-menu itself lives on the heap.
      levels.push_back(&at.AppendSubMenu(text));
    } else {
      at.AppendItem(e.id, text);
    }
  }
  return root;
}

void Menu::AppendItem(uint32_t id, std::u16string text) {
  MenuItem item;
  item.id = id;
  item.text = std::move(text);
  m_items.push_back(std::move(item));
}

void Menu::AppendSeparator() {
  MenuItem item;
  item.separator = true;
  m_items.push_back(std::move(item));
}

Menu& Menu::AppendSubMenu(std::u16string text, Menu menu) {
  MenuItem item;
  item.text = std::move(text);
  item.subMenu = std::make_unique<Menu>(std::move(menu));
  m_items.push_back(std::move(item));
  return *m_items.back().subMenu;
}

void Menu::InsertItem(size_t position, uint32_t id, std::u16string text) {
  MenuItem item;
  item.id = id;
  item.text = std::move(text);
  m_items.insert(m_items.begin() + static_cast<ptrdiff_t>(std::min(position, m_items.size())),
                 std::move(item));
}

MenuItem* Menu::FindItem(uint32_t id) {
  for (MenuItem& item : m_items) {
    // Only command items match; separators and sub-menu titles are skipped but searched into. The
    // first match in depth-first order wins.
    if (!item.separator && !item.subMenu && item.id == id) return &item;
    if (item.subMenu) {
      if (MenuItem* found = item.subMenu->FindItem(id)) return found;
    }
  }
  return nullptr;
}

bool Menu::EnableItem(uint32_t id, bool enabled) {
  MenuItem* item = FindItem(id);
  if (item == nullptr) return false;
  item->enabled = enabled;
  return true;
}

bool Menu::CheckItem(uint32_t id, bool checked) {
  MenuItem* item = FindItem(id);
  if (item == nullptr) return false;
  item->checked = checked;
  return true;
}

void Menu::UpdateItems(Window& owner) {
  for (MenuItem& item : m_items) {
    if (item.separator || item.subMenu) continue;
    // The CmdUI starts from the item's current state, so a handler that changes one property keeps
    // the others.
    CmdUI ui(item.id);
    ui.Enable(item.enabled);
    ui.SetCheck(item.checked ? 1 : 0);
    if (!owner.RouteCommand(item.id, &ui)) {
      item.enabled = false;  // nobody would handle it
      continue;
    }
    item.enabled = ui.Enabled();
    item.checked = ui.Checked();
    // The text is replaced only when a handler set one.
    if (ui.Text()) item.text = *ui.Text();
  }
}

}  // namespace platform::fw
