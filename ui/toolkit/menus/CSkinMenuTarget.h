// What a skinned dialog asks of the menu or layout it shows: painting (background, then items
// through a filter), the stylus, wheel, timer and key requests, the current and activated
// items, the item hook, the page steps and a build at a size. The skinned menus and the table
// layouts derive from it; every operation has a neutral answer here, so a target overrides
// only what it has.
//
// Answers of the input operations: 0 nothing happened, 1 repaint, 2 an item was activated.
// Filters of DrawItems: empty (every item), kFilterPressed (the pressed or focused item only),
// kFilterExtra (the items that stay fixed during a transition).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/Dc.h"

struct GraphicsCanvas;

namespace toolkit {

class SkinItem;

inline constexpr std::u16string_view kFilterPressed = u"sel_btn_draw";
inline constexpr std::u16string_view kFilterExtra = u"extra";
// The key flag of a stylus move with the stylus on the screen (the only moves the platform
// delivers).
inline constexpr uint32_t kStylusHeld = 1;

class CSkinMenuTarget {
 public:
  virtual ~CSkinMenuTarget() = default;

  virtual void Draw(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                    GraphicsCanvas* canvas) {
    DrawBackground(dc, rect, canvas);
    DrawItems(dc, rect, canvas, u"");
  }
  virtual void DrawBackground(platform::gdi::Dc&, const platform::gdi::Rect&, GraphicsCanvas*) {}
  virtual void DrawItems(platform::gdi::Dc&, const platform::gdi::Rect&, GraphicsCanvas*,
                         std::u16string_view /*filter*/) {}
  virtual int OnTimer(uint32_t /*id*/) { return 0; }
  virtual int OnLButtonDown(int32_t /*x*/, int32_t /*y*/) { return 0; }
  virtual int OnMouseMove(uint32_t /*keyFlags*/, int32_t /*x*/, int32_t /*y*/) { return 0; }
  virtual int OnLButtonUp(int32_t /*x*/, int32_t /*y*/) { return 0; }
  // The item a key stands for (Enter: the focused one).
  virtual SkinItem* GetCurrentItem(uint32_t /*key*/ = 0) { return nullptr; }
  virtual SkinItem* GetActivatedItem() { return nullptr; }
  virtual void SetCurrentItem(SkinItem*) {}
  virtual void SetActivatedItem(SkinItem*) {}
  // The owner's hook for an item without a handler (a layout hands it to its command sink).
  virtual void OnItemHook(SkinItem* /*item*/, int32_t /*value*/) {}
  virtual int OnWheel(int32_t /*delta*/) { return 0; }
  virtual SkinItem* HitTest(int32_t /*x*/, int32_t /*y*/) { return nullptr; }

  // 0 when it went back, 1 when there was nowhere to go.
  virtual int Back() { return 1; }
  virtual int NextPage() { return 0; }
  virtual int PrevPage() { return 0; }
  virtual void OnBackKey() {}
  // Arrow keys (37 to 40) move the focus between items.
  virtual int MoveFocus(uint32_t /*key*/) { return 0; }
  virtual void FocusFirstItem() {}
  virtual std::u16string GetMenuName() const { return {}; }
  // Lays the items out in the rectangle; a result code (0 S_OK).
  virtual int32_t Build(const platform::gdi::Rect& /*rect*/, int32_t /*flags*/) { return 0; }
};

}  // namespace toolkit
