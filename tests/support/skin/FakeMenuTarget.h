// A menu target for dialog tests: a background colour and a grid of items, each a coloured
// block, painted straight onto the device context. A press on an item makes it the pressed item
// and asks for a pressed-item paint (mode 64); a release over it activates it (answer 2). Counts
// what the dialog asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Shapes.h"
#include "ui/toolkit/menus/CSkinMenuTarget.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace testsupport {

// Stands in for a menu target: tests set up items, drive the dialog, then read the public counters
// and lists to see which calls the dialog made.
class FakeMenuTarget : public toolkit::CSkinMenuTarget {
 public:
  // columns x rows items over the rectangle, each inset by 4 pixels; item names "item<i>".
  void Lay(const platform::gdi::Rect& area, int32_t columns, int32_t rows) {
    // Lay first clears items, so anything added with AddItem before it is lost. The cell size uses
    // integer division, so leftover pixels at the right and bottom get no item: 100 pixels over 3
    // columns gives cells 33 wide.
    items.clear();
    const int32_t w = area.Width() / columns;
    const int32_t h = area.Height() / rows;
    for (int32_t i = 0; i < columns * rows; ++i) {
      // Items fill the grid row by row: with 3 columns, index 4 is column 1 of row 1.
      const int32_t x = area.left + (i % columns) * w;
      const int32_t y = area.top + (i / columns) * h;
      // Each item is inset 4 pixels on every side, which leaves an 8-pixel gap between neighbours:
      // on area {0,0,...} with cells 33x50, item 0 is {4,4,29,46}.
      items.emplace_back(nullptr, platform::gdi::Rect{x + 4, y + 4, x + w - 4, y + h - 4}, nullptr,
                         nullptr, toolkit::kItemButton, u"item" + ToU16(i), u"", u"", u"button",
                         u"");
    }
  }
  void AddItem(const platform::gdi::Rect& rect, std::u16string name) {
    items.emplace_back(nullptr, rect, nullptr, nullptr, toolkit::kItemButton, name, u"", u"",
                       u"button", u"");
  }

  void DrawBackground(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                      GraphicsCanvas*) override {
    ++backgrounds;
    platform::gdi::FillRect(dc, rect, background);
  }
  void DrawItems(platform::gdi::Dc& dc, const platform::gdi::Rect&, GraphicsCanvas*,
                 std::u16string_view filter) override {
    ++itemPaints;
    for (size_t i = 0; i < items.size(); ++i) {
      const bool isPressed = static_cast<int>(i) == pressed;
      const bool isExtra = static_cast<int>(i) == extra;
      // With the pressed filter only the pressed item is painted, and with the extra filter only
      // the extra item; any other filter paints every item.
      if (filter == toolkit::kFilterPressed && !isPressed) continue;
      if (filter == toolkit::kFilterExtra && !isExtra) continue;
      // The pressed colour wins over the extra colour. Other items get itemColour plus 0x000810
      // per index, so neighbours differ: item 2 is 0x20B060.
      const uint32_t colour = isPressed ? pressedColour : isExtra ? extraColour : itemColour + i * 0x000810;
      platform::gdi::FillRect(dc, items[i].Rect(), colour);
    }
  }
  int OnTimer(uint32_t id) override {
    timers.push_back(id);
    return 0;
  }
  // A press that misses every item sets pressed to -1 and answers 0. A hit switches the input mode
  // to a pressed-item paint and answers 1.
  int OnLButtonDown(int32_t x, int32_t y) override {
    pressed = Hit(x, y);
    if (pressed < 0) return 0;
    toolkit::SetInputMode(toolkit::kPaintPressedItem);
    return 1;
  }
  int OnLButtonUp(int32_t x, int32_t y) override {
    // pressed is cleared before the check, so a second release cannot activate the item again. The
    // answer is 2 for a release over the pressed item, 1 for a press that ended elsewhere, and 0
    // when nothing was pressed.
    const int was = pressed;
    pressed = -1;
    if (was >= 0 && Hit(x, y) == was) {
      // The pointer points into items, so it stays valid only while items is not resized.
      activated = &items[static_cast<size_t>(was)];
      return 2;
    }
    return was >= 0 ? 1 : 0;
  }
  toolkit::SkinItem* GetActivatedItem() override { return activated; }
  void SetActivatedItem(toolkit::SkinItem* item) override { activated = item; }
  void OnItemHook(toolkit::SkinItem* item, int32_t) override { hooked.push_back(item->GetName()); }
  int OnWheel(int32_t delta) override {
    wheel += delta;
    return 1;
  }
  std::u16string GetMenuName() const override { return u"fake"; }
  // Whatever the key, focus moves to item 0, which GetCurrentItem then returns.
  int MoveFocus(uint32_t key) override {
    moves.push_back(key);
    focused = 0;
    return 1;
  }
  void OnBackKey() override { ++backKeys; }
  toolkit::SkinItem* GetCurrentItem(uint32_t) override {
    return focused >= 0 ? &items[static_cast<size_t>(focused)] : nullptr;
  }
  int NextPage() override {
    ++pageSteps;
    return 0;
  }
  void FocusFirstItem() override { ++firstFocus; }
  int32_t Build(const platform::gdi::Rect& rect, int32_t flags) override {
    builds.push_back(rect);
    buildFlags = flags;
    return 0;
  }

  // Items are checked in index order, so where items from AddItem overlap, the lowest index wins;
  // -1 when no item contains the point.
  int Hit(int32_t x, int32_t y) const {
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].ContainsPoint(x, y)) return static_cast<int>(i);
    }
    return -1;
  }
  // The decimal digits are ASCII, so widening each char directly gives the UTF-16 text.
  static std::u16string ToU16(int32_t i) {
    const std::string s = std::to_string(i);
    return std::u16string(s.begin(), s.end());
  }

  std::vector<toolkit::SkinItem> items;
  uint32_t background = 0x603010;
  uint32_t itemColour = 0x20A040;
  uint32_t pressedColour = 0x00FFFF;
  uint32_t extraColour = 0xFF00C0;
  int pressed = -1;
  int extra = -1;
  toolkit::SkinItem* activated = nullptr;
  int backgrounds = 0;
  int itemPaints = 0;
  int wheel = 0;
  int focused = -1;
  int backKeys = 0;
  int pageSteps = 0;
  int firstFocus = 0;
  std::vector<uint32_t> moves;
  int32_t buildFlags = 0;
  std::vector<uint32_t> timers;
  std::vector<std::u16string> hooked;
  std::vector<platform::gdi::Rect> builds;
};

}  // namespace testsupport
