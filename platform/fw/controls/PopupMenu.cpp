// The drawn pop-up of TrackPopupMenu: one window per open level, each run modally inside the
// level that opened it.
#include <algorithm>

#include "platform/fw/Application.h"
#include "platform/fw/controls/Menu.h"
#include "platform/fw/VirtualKeys.h"
#include "platform/fw/Window.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/SysColor.h"

namespace platform::fw {
namespace {

// What a level's modal run ends with besides an id: a tap outside it (the point is kept for
// the level below) or a step back to the level below.
constexpr int kOutside = -1;
// Both values are negative so they sit apart from the ids that share the same int result;
// TrackPopupMenu turns anything not positive into 0.
constexpr int kBack = -2;
constexpr int32_t kMinMenuWidthPx = 60;
constexpr int32_t kPaddingPx = 6;
constexpr gdi::ColorRef kGreyText = 0x808080;
constexpr gdi::ColorRef kSelectedText = 0xFFFFFF;
constexpr gdi::ColorRef kText = 0x000000;

std::shared_ptr<gdi::Font> MenuFont() {
  // Created once on first use and shared by every level of every later menu.
  static const std::shared_ptr<gdi::Font> font =
      gdi::Font::Create(gdi::FontSpec{u"Tahoma", kMenuFontHeightPx});
  return font;
}

class PopupLevel final : public Window {
 public:
  PopupLevel(Menu& menu, Window& owner) : m_menu(menu), m_owner(owner) {}
  ~PopupLevel() override { Destroy(); }

  // Opens at screen point (x, y), kept on screen; the id chosen, 0, kOutside or kBack.
  int Run(int32_t x, int32_t y, gdi::Point* outsidePoint) {
    Application* app = Application::Current();
    // Update rules run before measuring, so text set by a handler counts toward the width.
    m_menu.UpdateItems(m_owner);
    const Display& display = app->GetDisplay();
    const int32_t w = std::min(MeasureWidth(), display.ScreenWidth());
    const int32_t h = std::min(MeasureHeight(), display.ScreenHeight());
    // The pop-up is shifted to stay on screen; a size larger than the screen was already capped to
    // it.
    x = std::clamp(x, 0, std::max(0, display.ScreenWidth() - w));
    y = std::clamp(y, 0, std::max(0, display.ScreenHeight() - h));
    // The window that had the keys gets them back when the menu is gone, as after a dialog.
    const uint32_t focusBefore = app->FocusWindow() != nullptr ? app->FocusWindow()->Handle() : 0;
    // If the window cannot be created, the menu acts as if dismissed.
    if (!Create(nullptr, gdi::Rect{x, y, x + w, y + h})) return 0;
    // Blocks until End is called, either from input on this level or with a result handed back
    // from a nested level.
    const int result = app->RunModal(*this);
    // The outside point is copied out before Destroy so the caller can test it against its own
    // rectangle.
    if (outsidePoint != nullptr) *outsidePoint = m_outside;
    Destroy();
    app->RestoreFocus(focusBefore);
    return result;
  }

  void OnPaint(gdi::Dc& dc) override {
    const gdi::Rect client = ClientRect();
    gdi::FillRect(dc, client, gdi::GetSysColor(gdi::kColorMenu));
    gdi::FrameRect(dc, client, 0x000000);
    dc.SelectFont(MenuFont());
    dc.SetBkMode(gdi::BkMode::Transparent);
    for (size_t i = 0; i < m_menu.Count(); ++i) {
      const MenuItem& item = m_menu.Item(i);
      const gdi::Rect r = ItemRect(i);
      if (item.separator) {
        const int32_t mid = (r.top + r.bottom) / 2;
        gdi::FillRect(dc, gdi::Rect{r.left + 2, mid, r.right - 2, mid + 1}, kGreyText);
        continue;
      }
      const bool selected = static_cast<int>(i) == m_selected;
      if (selected) gdi::FillRect(dc, r, gdi::GetSysColor(gdi::kColorHighlight));
      const gdi::ColorRef color = !item.enabled ? kGreyText : selected ? kSelectedText : kText;
      dc.SetTextColor(color);
      if (item.checked) {
        gdi::Rect mark{r.left + 4, r.top, r.left + kMenuTextIndentPx, r.bottom};
        gdi::DrawText(dc, u"\u2713", mark, gdi::kDtSingleLine | gdi::kDtVCenter | gdi::kDtNoPrefix);
      }
      gdi::Rect text{r.left + kMenuTextIndentPx, r.top, r.right - kMenuArrowWidthPx, r.bottom};
      // Unlike the other texts, this one omits kDtNoPrefix, so an '&' marks the underlined letter.
      gdi::DrawText(dc, item.text, text, gdi::kDtSingleLine | gdi::kDtVCenter);
      if (item.subMenu) {
        gdi::Rect arrow{r.right - kMenuArrowWidthPx, r.top, r.right, r.bottom};
        gdi::DrawText(dc, u"\u25B8", arrow, gdi::kDtSingleLine | gdi::kDtVCenter | gdi::kDtCenter |
                                                 gdi::kDtNoPrefix);
      }
    }
  }

  void OnPointerDown(int32_t x, int32_t y) override {
    if (!ClientRect().Contains(x, y)) {
      const gdi::Rect s = ScreenRect();
      // A press outside the client area is stored in screen coordinates, because the level below
      // has a different origin.
      m_outside = gdi::Point{x + s.left, y + s.top};
      End(kOutside);
      return;
    }
    Choose(HitItem(y));
  }

  void OnKeyDown(uint32_t key, uint32_t) override {
    switch (key) {
      case kVkUp: Step(-1); break;
      case kVkDown: Step(1); break;
      case kVkReturn:
      case kVkRight:
        // Right acts only on an item with a sub-menu, opening it; Return chooses any item.
        if (m_selected >= 0 && (key == kVkReturn || m_menu.Item(m_selected).subMenu)) {
          Choose(m_selected);
        }
        break;
      case kVkLeft:
      // At the first level, kBack makes TrackPopupMenu return 0; in a sub-menu it closes only that
      // level.
      case kVkEscape: End(kBack); break;
      default: break;
    }
  }

 private:
  void End(int result) {
    if (Application* app = Application::Current()) app->EndModal(*this, result);
  }

  void Step(int delta) {
    const int n = static_cast<int>(m_menu.Count());
    for (int k = 1; k <= n; ++k) {
      // The search wraps around and skips separators, trying each item once. From no selection,
      // Down starts at item 0 and Up at the last item: with n = 4, Up computes (0 - 1 + 4) % 4 =
      // 3.
      const int i = ((m_selected < 0 ? (delta > 0 ? -1 : 0) : m_selected) + delta * k + n) % n;
      if (!m_menu.Item(i).separator) {
        m_selected = i;
        Invalidate();
        return;
      }
    }
  }

  void Choose(int index) {
    if (index < 0 || index >= static_cast<int>(m_menu.Count())) return;
    MenuItem& item = m_menu.Item(index);
    // Separators and greyed items ignore taps and keys.
    if (item.separator || !item.enabled) return;
    m_selected = index;
    Invalidate();
    // A plain item ends this level with its id, and each level below passes that id on through its
    // own Choose.
    if (!item.subMenu) {
      End(static_cast<int>(item.id));
      return;
    }
    const gdi::Rect s = ScreenRect();
    const gdi::Rect r = ItemRect(index);
    PopupLevel sub(*item.subMenu, m_owner);
    gdi::Point outside;
    // The sub-menu opens level with the chosen item, overlapping this level's right edge by 2
    // pixels, and runs nested inside this call.
    const int result = sub.Run(s.right - 2, s.top + r.top, &outside);
    // Left or Escape in the sub-menu returns here with this level still running.
    if (result == kBack) return;
    if (result != kOutside) {
      End(result);
      return;
    }
    // A tap outside the sub-menu may fall on this level.
    if (s.Contains(outside.x, outside.y)) {
      // The point is turned back into this level's client coordinates and handled as a fresh
      // press, which may choose an item or open another sub-menu.
      OnPointerDown(outside.x - s.left, outside.y - s.top);
    } else {
      // Otherwise the tap is passed on unchanged to the level below.
      m_outside = outside;
      End(kOutside);
    }
  }

  int32_t MeasureWidth() {
    // A 1x1 scratch surface gives a device context for measuring text with the menu font before
    // the window exists.
    gdi::OwnedSurface scratch(1, 1);
    gdi::Dc dc(scratch.Surface());
    dc.SelectFont(MenuFont());
    int32_t widest = 0;
    for (size_t i = 0; i < m_menu.Count(); ++i) {
      gdi::Rect r{0, 0, 10000, 100};
      gdi::DrawText(dc, m_menu.Item(i).text, r, gdi::kDtSingleLine | gdi::kDtCalcRect);
      widest = std::max(widest, r.Width());
    }
    // The width adds the check column, the arrow column and padding to the widest text, and is
    // never less than kMinMenuWidthPx.
    return std::max(kMinMenuWidthPx, widest + kMenuTextIndentPx + kMenuArrowWidthPx + kPaddingPx);
  }

  int32_t MeasureHeight() const {
    // Two pixels for the frame, one at the top and one at the bottom; ItemRect starts at 1 for the
    // same reason.
    int32_t h = 2;
    for (size_t i = 0; i < m_menu.Count(); ++i) {
      h += m_menu.Item(i).separator ? kMenuSeparatorHeightPx : kMenuItemHeightPx;
    }
    return h;
  }

  gdi::Rect ItemRect(size_t index) const {
    int32_t top = 1;
    // Item tops are found by summing the heights of earlier items, so the cost grows with the
    // index.
    for (size_t i = 0; i < index; ++i) {
      top += m_menu.Item(i).separator ? kMenuSeparatorHeightPx : kMenuItemHeightPx;
    }
    const int32_t h = m_menu.Item(index).separator ? kMenuSeparatorHeightPx : kMenuItemHeightPx;
    return gdi::Rect{1, top, ClientRect().right - 1, top + h};
  }

  int HitItem(int32_t y) const {
    for (size_t i = 0; i < m_menu.Count(); ++i) {
      const gdi::Rect r = ItemRect(i);
      if (y >= r.top && y < r.bottom) return static_cast<int>(i);
    }
    return -1;
  }

  Menu& m_menu;
  Window& m_owner;
  int m_selected = -1;
  gdi::Point m_outside;
};

}  // namespace

uint32_t TrackPopupMenu(Menu& menu, int32_t x, int32_t y, Window& owner) {
  // With no application or an empty menu, nothing is shown and 0 is returned.
  if (Application::Current() == nullptr || menu.Count() == 0) return 0;
  PopupLevel level(menu, owner);
  const int result = level.Run(x, y, nullptr);
  return result > 0 ? static_cast<uint32_t>(result) : 0;
}

}  // namespace platform::fw
