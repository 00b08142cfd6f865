/*
 * Implements a scrolling list of text rows with at most one selection, a top-row index and a
 * draggable scroll bar. Row height comes from the dialog font. VisibleRows, HasScrollBar, the bar
 * rectangle and hit testing all derive from that height and the client height, so they change
 * together. Pointer, key and wheel input funnel into two methods. SetTopIndex clamps the scroll
 * position, and SelectByUser alone posts the command to the parent. m_draggingBar holds the
 * pointer capture from a press on the bar until its release.
 */
#include "platform/fw/controls/ListBoxControl.h"

#include <algorithm>

#include "platform/fw/Dialog.h"
#include "platform/fw/VirtualKeys.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/SysColor.h"

namespace platform::fw {
namespace list_box {

constexpr int32_t kRowPaddingPx = 4;
constexpr int32_t kTextIndentPx = 3;
constexpr int32_t kScrollBarWidthPx = 10;
constexpr int32_t kMinThumbPx = 8;
// Rows scrolled per wheel step of kWheelDelta.
constexpr int kWheelRows = 3;
constexpr gdi::ColorRef kWindowText = 0x000000;
constexpr int kSysGreyText = 17;
constexpr int kSysHighlightText = 14;
constexpr int kSysScrollBar = 0;

}  // namespace list_box

int ListBoxControl::AddString(std::u16string_view text) {
  m_rows.emplace_back(text);
  Invalidate();
  return Count() - 1;
}

void ListBoxControl::ResetContent() {
  m_rows.clear();
  // Clearing also drops the selection and the scroll position, so neither points past the empty
  // list.
  m_selected = -1;
  m_top = 0;
  Invalidate();
}

std::u16string ListBoxControl::Text(int index) const {
  if (index < 0 || index >= Count()) return {};
  return m_rows[static_cast<size_t>(index)];
}

void ListBoxControl::SetCurSel(int index) {
  // Out-of-range indices, -1 included, clear the selection. A valid one scrolls the least needed:
  // above the top it becomes the top row, and below the last visible row it becomes the bottom
  // one. For example, with 5 visible rows and top 0, selecting 7 gives top 3.
  m_selected = index >= 0 && index < Count() ? index : -1;
  if (m_selected >= 0) {
    if (m_selected < m_top) SetTopIndex(m_selected);
    else if (m_selected >= m_top + VisibleRows()) SetTopIndex(m_selected - VisibleRows() + 1);
  }
  Invalidate();
}

void ListBoxControl::SetTopIndex(int index) {
  // Top is kept in [0, Count - VisibleRows], so the last page stays full. With 10 rows and 4
  // visible, top stays in 0..6; with fewer rows than fit, it stays 0.
  m_top = std::clamp(index, 0, std::max(0, Count() - VisibleRows()));
  Invalidate();
}

void ListBoxControl::Enable(bool enabled) {
  m_enabled = enabled;
  // Clearing the drag flag makes later moves and releases do nothing after the list is disabled
  // mid-drag.
  m_draggingBar = false;
  Invalidate();
}

int32_t ListBoxControl::RowHeightPx() const {
  const auto font = DialogControlFont();
  // Without a dialog font, a 12-pixel text height is assumed.
  return (font ? font->Metrics().height : 12) + list_box::kRowPaddingPx;
}

int ListBoxControl::VisibleRows() const {
  // Two pixels go to the frame, and at least one row counts as visible even in a tiny control.
  return std::max(1, (ClientRect().Height() - 2) / RowHeightPx());
}

int ListBoxControl::RowAt(int32_t x, int32_t y) const {
  const gdi::Rect inside{1, 1, ClientRect().right - 1, ClientRect().bottom - 1};
  if (!inside.Contains(x, y)) return -1;
  // The 1-pixel frame is skipped before dividing. A point in the partial row below the last whole
  // one fails the VisibleRows check.
  const int shown = (y - 1) / RowHeightPx();
  const int row = m_top + shown;
  return shown < VisibleRows() && row < Count() ? row : -1;
}

gdi::Rect ListBoxControl::ScrollBarRect() const {
  const gdi::Rect r = ClientRect();
  return {r.right - 1 - list_box::kScrollBarWidthPx, 1, r.right - 1, r.bottom - 1};
}

void ListBoxControl::OnPaint(gdi::Dc& dc) {
  const gdi::Rect r = ClientRect();
  gdi::FillRect(dc, r, 0xFFFFFF);
  gdi::FrameRect(dc, r,
                 m_enabled ? list_box::kWindowText : gdi::GetSysColor(list_box::kSysGreyText));
  dc.SelectFont(DialogControlFont());
  dc.SetBkMode(gdi::BkMode::Transparent);
  const int32_t rowPx = RowHeightPx();
  const int32_t textRight = HasScrollBar() ? ScrollBarRect().left : r.right - 1;
  for (int i = 0; i < VisibleRows() && m_top + i < Count(); ++i) {
    const int row = m_top + i;
    gdi::Rect rowRect{1, 1 + i * rowPx, textRight, 1 + (i + 1) * rowPx};
    rowRect.bottom = std::min(rowRect.bottom, r.bottom - 1);
    if (rowRect.IsEmpty()) break;
    const bool selected = row == m_selected;
    if (selected) {
      gdi::FillRect(dc, rowRect,
                    m_enabled ? gdi::GetSysColor(gdi::kColorHighlight)
                              : gdi::GetSysColor(list_box::kSysGreyText));
    }
    dc.SetTextColor(selected    ? gdi::GetSysColor(list_box::kSysHighlightText)
                    : m_enabled ? list_box::kWindowText
                                : gdi::GetSysColor(list_box::kSysGreyText));
    gdi::Rect text = rowRect;
    text.left += list_box::kTextIndentPx;
    gdi::DrawText(dc, m_rows[static_cast<size_t>(row)], text,
                  gdi::kDtVCenter | gdi::kDtSingleLine | gdi::kDtNoPrefix);
  }
  if (HasScrollBar()) {
    const gdi::Rect bar = ScrollBarRect();
    gdi::FillRect(dc, bar, gdi::GetSysColor(list_box::kSysScrollBar));
    const int32_t track = bar.Height();
    // Thumb length is the visible share of the track and never less than kMinThumbPx; for example,
    // a 100-pixel track with 5 of 20 rows visible gives 25.
    const int32_t thumbPx = std::max(list_box::kMinThumbPx, track * VisibleRows() / Count());
    const int32_t range = std::max(1, Count() - VisibleRows());
    // The thumb position scales the top index over the free part of the track; range is at least 1
    // so the division cannot be by zero.
    const int32_t thumbTop = bar.top + (track - thumbPx) * m_top / range;
    gdi::FillRect(dc, {bar.left + 1, thumbTop, bar.right - 1, thumbTop + thumbPx},
                  m_enabled ? gdi::GetSysColor(16) : gdi::GetSysColor(gdi::kColorBtnFace));
  }
}

void ListBoxControl::ScrollTo(int32_t y) {
  const gdi::Rect bar = ScrollBarRect();
  const int range = std::max(0, Count() - VisibleRows());
  const int32_t offset = std::clamp(y - bar.top, 0, std::max(1, bar.Height()));
  // The pointer's offset into the bar maps linearly to a top index, rounded to nearest. With bar
  // height 100, 16 hidden rows and y 50 below the bar top: (800 + 50) / 100 = 8.
  SetTopIndex((offset * range + bar.Height() / 2) / std::max(1, bar.Height()));
}

void ListBoxControl::SelectByUser(int index) {
  // Reselecting the current row posts nothing, so the parent hears only of real changes.
  if (index < 0 || index >= Count() || index == m_selected) return;
  SetCurSel(index);
  if (Parent() != nullptr) Parent()->PostMessage(kWmCommand, m_id, 0);
}

void ListBoxControl::OnPointerDown(int32_t x, int32_t y) {
  if (!m_enabled) return;
  SetFocus();
  // A press on the bar starts a drag that holds the pointer capture until OnPointerUp; rows under
  // the bar cannot be selected by tap.
  if (HasScrollBar() && ScrollBarRect().Contains(x, y)) {
    m_draggingBar = true;
    SetCapture();
    ScrollTo(y);
    return;
  }
  SelectByUser(RowAt(x, y));
}

void ListBoxControl::OnPointerMove(int32_t, int32_t y) {
  if (m_draggingBar) ScrollTo(y);
}

void ListBoxControl::OnPointerUp(int32_t, int32_t y) {
  if (!m_draggingBar) return;
  m_draggingBar = false;
  ReleaseCapture();
  ScrollTo(y);
}

void ListBoxControl::OnKeyDown(uint32_t key, uint32_t) {
  if (!m_enabled || Count() == 0) return;
  switch (key) {
    // With nothing selected, Up and Down both go to the first row.
    case kVkUp: SelectByUser(m_selected < 0 ? 0 : std::max(0, m_selected - 1)); break;
    case kVkDown: SelectByUser(m_selected < 0 ? 0 : std::min(Count() - 1, m_selected + 1)); break;
    case kVkHome: SelectByUser(0); break;
    case kVkEnd: SelectByUser(Count() - 1); break;
    // The page keys scroll by one screen without moving the selection; SetTopIndex clamps at
    // either end.
    case kVkPrior: SetTopIndex(m_top - VisibleRows()); break;
    case kVkNext: SetTopIndex(m_top + VisibleRows()); break;
    default: break;
  }
}

bool ListBoxControl::OnWheel(int32_t delta, int32_t, int32_t) {
  if (!m_enabled) return false;
  // delta is divided by kWheelDelta first, so a delta smaller than one step scrolls nothing; a
  // positive delta scrolls toward the top.
  SetTopIndex(m_top - delta / kWheelDelta * list_box::kWheelRows);
  return true;
}

}  // namespace platform::fw
