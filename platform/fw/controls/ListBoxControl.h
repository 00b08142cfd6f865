// A list box: a column of text rows, one of them selected (or none), showing whole rows only,
// scrolled so that rows below its height are reached by the keys, the wheel or the scroll bar
// along its right edge. A tap on a row, or Up/Down/Home/End while it has the focus, selects a
// row; when the selection changes that way the list sends its id to its parent as a command
// (the parent reads CurSel). SetCurSel selects without a command. A disabled list draws grey
// and takes no input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fw/Window.h"

namespace platform::fw {

class ListBoxControl : public Window {
 public:
  explicit ListBoxControl(uint32_t id) : m_id(id) {}
  ~ListBoxControl() override { Destroy(); }
  uint32_t Id() const { return m_id; }

  // The new row's index.
  int AddString(std::u16string_view text);
  void ResetContent();
  int Count() const { return static_cast<int>(m_rows.size()); }
  // The row's text; empty outside the list.
  std::u16string Text(int index) const;
  // -1 when none is selected.
  int CurSel() const { return m_selected; }
  // Selects index (-1 or an index outside the list: none) and scrolls it into view.
  void SetCurSel(int index);
  int TopIndex() const { return m_top; }
  void SetTopIndex(int index);
  void Enable(bool enabled);
  bool IsEnabled() const { return m_enabled; }

  // Pixels of one row, and the rows the list shows whole.
  int32_t RowHeightPx() const;
  int VisibleRows() const;
  // The row at a client point, or -1.
  int RowAt(int32_t x, int32_t y) const;

  void OnPaint(gdi::Dc& dc) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerMove(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;
  void OnKeyDown(uint32_t key, uint32_t repeatCount) override;
  bool OnWheel(int32_t delta, int32_t x, int32_t y) override;

 private:
  bool HasScrollBar() const { return Count() > VisibleRows(); }
  gdi::Rect ScrollBarRect() const;
  void ScrollTo(int32_t y);
  void SelectByUser(int index);

  uint32_t m_id;
  std::vector<std::u16string> m_rows;
  int m_selected = -1;
  int m_top = 0;
  bool m_enabled = true;
  bool m_draggingBar = false;
};

}  // namespace platform::fw
