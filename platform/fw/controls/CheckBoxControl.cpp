/*
 * Paints and drives the check box. BoxRect places the square, and a three-point polyline scaled to
 * the square's side draws the tick. A press only sets a flag that greys the square until the
 * release, which decides whether to toggle.
 */
#include "platform/fw/controls/CheckBoxControl.h"

#include <algorithm>

#include "platform/fw/Dialog.h"
#include "platform/fw/VirtualKeys.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/SysColor.h"

namespace platform::fw {
namespace {

constexpr int32_t kMaxBoxPx = 13;
constexpr int32_t kLabelGapPx = 4;
constexpr gdi::ColorRef kInk = 0x000000;

}  // namespace

void CheckBoxControl::SetCheck(bool checked) {
  m_checked = checked;
  Invalidate();
}

gdi::Rect CheckBoxControl::BoxRect() const {
  const gdi::Rect r = ClientRect();
  // The square is at most 13 pixels and shrinks to fit a shorter control. For example, a control
  // 20 pixels high gets a 13-pixel square at top (20 − 13) / 2 = 3.
  const int32_t side = std::min(kMaxBoxPx, r.Height());
  const int32_t top = (r.Height() - side) / 2;
  return {0, top, side, top + side};
}

void CheckBoxControl::OnPaint(gdi::Dc& dc) {
  const gdi::Rect r = ClientRect();
  gdi::FillRect(dc, r, gdi::GetSysColor(gdi::kColorBtnFace));
  const gdi::Rect box = BoxRect();
  gdi::FillRect(dc, box, m_pressed ? gdi::GetSysColor(gdi::kColorBtnFace) : 0xFFFFFF);
  gdi::FrameRect(dc, box, kInk);
  // Squares of 4 pixels or less get no tick. The pen is a sixth of the side and at least 1, so a
  // 13-pixel square gets a 2-pixel pen.
  if (m_checked && box.Width() > 4) {
    const int32_t w = box.Width();
    const gdi::Point tick[] = {{box.left + w / 4, box.top + w / 2},
                               {box.left + w * 2 / 5, box.top + w * 3 / 4 - 1},
                               {box.right - w / 4 - 1, box.top + w / 4}};
    const gdi::Pen previous = dc.SelectPen(gdi::Pen{false, std::max(1, w / 6), kInk});
    gdi::Polyline(dc, tick, 3);
    dc.SelectPen(previous);
  }
  dc.SelectFont(DialogControlFont());
  dc.SetBkMode(gdi::BkMode::Transparent);
  dc.SetTextColor(kInk);
  gdi::Rect text = r;
  text.left = box.right + kLabelGapPx;
  gdi::DrawText(dc, Title(), text, gdi::kDtVCenter | gdi::kDtSingleLine);
  if (HasFocus()) gdi::FrameRect(dc, {text.left - 1, r.top, r.right, r.bottom}, gdi::GetSysColor(16));
}

void CheckBoxControl::Toggle() {
  SetCheck(!m_checked);
  // The command is posted after the check has changed, so the parent reads the new state.
  if (Parent() != nullptr) Parent()->PostMessage(kWmCommand, m_id, 0);
}

void CheckBoxControl::OnPointerDown(int32_t, int32_t) {
  m_pressed = true;
  SetFocus();
  SetCapture();
  Invalidate();
}

void CheckBoxControl::OnPointerUp(int32_t x, int32_t y) {
  if (!m_pressed) return;
  m_pressed = false;
  ReleaseCapture();
  Invalidate();
  // A release outside the client rectangle clears the pressed look without toggling, which cancels
  // the tap.
  if (ClientRect().Contains(x, y)) Toggle();
}

void CheckBoxControl::OnKeyDown(uint32_t key, uint32_t) {
  if (key == kVkSpace) Toggle();
}

}  // namespace platform::fw
