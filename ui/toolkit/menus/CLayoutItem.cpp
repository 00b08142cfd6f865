/*
 * Holds a named table layout as a list of cells, each with a rectangle, attributes and perhaps an
 * embedded menu, plus the index of the current cell (-1 for none). Most operations fill a CellWalk
 * with their inputs and run ForEachCell with one CellOp. ForEachCell visits every cell in order
 * and either writes results back into the walk or returns the largest answer any cell gave.
 * Pointer releases and Invoke end in the owner's OnCommand with a cell's invoke text. Stylus,
 * timer and lookup calls are forwarded to embedded menus.
 */
#include "ui/toolkit/menus/CLayoutItem.h"

#include <algorithm>

#include "ui/toolkit/menus/FocusSearch.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {

// Cells and focus are dropped; the owner is kept.
void CLayoutItem::Reset(std::u16string_view name, const platform::gdi::Rect& rect) {
  m_cells.clear();
  m_current = -1;
  m_name = std::u16string(name);
  m_rect = rect;
}

void CLayoutItem::AppendCell(const CPropertyMap& attributes, const platform::gdi::Rect& rect) {
  SkinItemCell cell;
  cell.rect = rect;
  cell.ReadAttributes(attributes);
  m_cells.push_back(std::move(cell));
}

// The result is the largest answer, so 0 means no cell handled the op. Every cell is visited even
// after a hit: with overlapping selectable cells, stylus down leaves the last one current. Only
// kCellMenu cells contribute a menu.
int CLayoutItem::ForEachCell(CellOp op, CellWalk& walk) {
  int result = 0;
  auto count = [&result](int answer) { result = std::max(result, answer); };
  for (int32_t i = 0; i < static_cast<int32_t>(m_cells.size()); ++i) {
    SkinItemCell& cell = m_cells[i];
    CSkinMenuTarget* menu = cell.kind == kCellMenu ? cell.menu : nullptr;
    switch (op) {
      case CellOp::kPaintMenus:
        if (menu != nullptr && walk.dc != nullptr) menu->Draw(*walk.dc, cell.rect, walk.canvas);
        break;
      case CellOp::kStylusDown:
        if (cell.IsSelectable(&walk.point, false)) {
          SetInputMode(kPaintPressedItem);
          m_current = i;
          count(1);
        }
        if (menu != nullptr) count(menu->OnLButtonDown(walk.point.x, walk.point.y));
        break;
      // Every release clears the current cell, which also drops key-navigation focus. The paint
      // mode returns to full only if it is still the pressed mode.
      case CellOp::kStylusUp:
        if (GetInputMode() == kPaintPressedItem) SetInputMode(kPaintFull);
        m_current = -1;
        if (menu != nullptr) count(menu->OnLButtonUp(walk.point.x, walk.point.y));
        break;
      case CellOp::kStylusMove:
        if (menu != nullptr) count(menu->OnMouseMove(walk.value, walk.point.x, walk.point.y));
        break;
      case CellOp::kTimer:
        if (menu != nullptr) count(menu->OnTimer(walk.value));
        break;
      case CellOp::kActivatedItem:
        // The first menu with an activated item wins here, whereas kCurrentItem below keeps the
        // last non-null answer.
        if (menu != nullptr && walk.item == nullptr) walk.item = menu->GetActivatedItem();
        break;
      case CellOp::kCurrentItem:
        if (menu != nullptr) {
          if (SkinItem* item = menu->GetCurrentItem(walk.value)) walk.item = item;
        }
        break;
      case CellOp::kPaint:
        if (walk.dc != nullptr) PaintStyledItem(cell, *walk.dc, walk.canvas, false);
        break;
      case CellOp::kInvokeAt: {
        // A cell that cannot be selected (no command, or a hidden one) cannot be pressed either.
        if (!cell.IsSelectable(&walk.point, false)) break;
        // walk.text is overwritten, so with overlapping pressable cells the last cell's invoke
        // text is the one sent.
        std::u16string invoke;
        cell.GetInvoke(invoke, &walk.point);
        if (!invoke.empty()) {
          walk.text = std::move(invoke);
          count(1);
        }
        break;
      }
      case CellOp::kFindMenu:
        if (menu != nullptr && walk.menu == nullptr && menu->GetMenuName() == walk.text) {
          walk.menu = menu;
          count(1);
        }
        break;
      case CellOp::kPageButtons:
        // Every menu cell turns its page when walk.text names one of the standard page buttons.
        if (menu != nullptr && (walk.text == kStdButtonNext || walk.text == kStdButtonPrev)) {
          if (walk.text == kStdButtonNext) menu->NextPage();
          else menu->PrevPage();
          menu->FocusFirstItem();
          count(1);
        }
        break;
      case CellOp::kUpdate:
        cell.ReadText();
        break;
    }
  }
  return result;
}

void CLayoutItem::PaintAll(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                           GraphicsCanvas* canvas) {
  CellWalk walk;
  walk.dc = &dc;
  walk.canvas = canvas;
  walk.rect = rect;
  // The cell painter draws an embedded menu over its cell.
  ForEachCell(CellOp::kPaint, walk);
}

void CLayoutItem::Draw(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                       GraphicsCanvas* canvas) {
  PaintAll(dc, rect, canvas);
}

void CLayoutItem::DrawBackground(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                                 GraphicsCanvas* canvas) {
  PaintAll(dc, rect, canvas);
}

int CLayoutItem::OnLButtonDown(int32_t x, int32_t y) {
  CellWalk walk;
  walk.point = {x, y};
  return ForEachCell(CellOp::kStylusDown, walk);
}

int CLayoutItem::OnMouseMove(uint32_t keyFlags, int32_t x, int32_t y) {
  CellWalk walk;
  walk.point = {x, y};
  walk.value = keyFlags;
  return ForEachCell(CellOp::kStylusMove, walk);
}

// Embedded menus see the release first. Only when none of them handles it is the cell under the
// point invoked through the owner; with no owner the result is 0.
int CLayoutItem::OnLButtonUp(int32_t x, int32_t y) {
  CellWalk walk;
  walk.point = {x, y};
  const int answer = ForEachCell(CellOp::kStylusUp, walk);
  if (answer != 0) return answer;
  if (ForEachCell(CellOp::kInvokeAt, walk) == 0 || m_owner == nullptr) return 0;
  return m_owner->OnCommand(walk.text);
}

SkinItem* CLayoutItem::GetCurrentItem(uint32_t key) {
  CellWalk walk;
  walk.value = key;
  ForEachCell(CellOp::kCurrentItem, walk);
  return walk.item;
}

SkinItem* CLayoutItem::GetActivatedItem() {
  CellWalk walk;
  ForEachCell(CellOp::kActivatedItem, walk);
  return walk.item;
}

void CLayoutItem::OnItemHook(SkinItem* item, int32_t value) {
  if (m_owner != nullptr) m_owner->OnItem(item, value);
}

CSkinMenuTarget* CLayoutItem::FindMenu(std::u16string_view name) {
  CellWalk walk;
  walk.text = std::u16string(name);
  ForEachCell(CellOp::kFindMenu, walk);
  return walk.menu;
}

void CLayoutItem::PaintFocused(platform::gdi::Dc& dc, GraphicsCanvas* canvas,
                               std::u16string_view filter) {
  // The pressed highlight is drawn only for kFilterPressed while a cell is current.
  if (filter != kFilterPressed || !HasCurrent()) return;
  PaintStyledItem(m_cells[m_current], dc, canvas, true);
}

void CLayoutItem::FocusFirstSelectable() {
  // Does nothing unless key navigation is on and no cell is current. With no selectable cell, the
  // index stays -1.
  if (!IsKeyNavigation() || HasCurrent()) return;
  for (int32_t i = 0; i < static_cast<int32_t>(m_cells.size()); ++i) {
    if (m_cells[i].IsSelectable(nullptr, false)) {
      m_current = i;
      return;
    }
  }
}

// Returns 0 only when no cell is selectable; a current cell that is missing or unselectable is
// first moved to the first selectable one. PickFocusRect's choice is mapped back through its
// centre, so a rect (100,0,200,50) gives (150,25), and the lowest-index selectable cell containing
// that point wins. With no candidate, focus stays put and 1 is returned.
int CLayoutItem::MoveFocus(uint32_t key) {
  std::vector<platform::gdi::Rect> rects;
  int32_t first = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(m_cells.size()); ++i) {
    if (!m_cells[i].IsSelectable(nullptr, false)) continue;
    rects.push_back(m_cells[i].rect);
    if (first < 0) first = i;
  }
  if (first < 0) return 0;
  if (!HasCurrent() || !m_cells[m_current].IsSelectable(nullptr, false)) m_current = first;
  const std::optional<platform::gdi::Rect> next = PickFocusRect(rects, m_cells[m_current].rect, key);
  if (!next) return 1;
  const int32_t cx = (next->left + next->right) / 2;
  const int32_t cy = (next->top + next->bottom) / 2;
  for (int32_t i = 0; i < static_cast<int32_t>(m_cells.size()); ++i) {
    if (m_cells[i].rect.Contains(cx, cy) && m_cells[i].IsSelectable(nullptr, false)) {
      m_current = i;
      break;
    }
  }
  return 1;
}

int CLayoutItem::Invoke() {
  // The current cell's invoke text is sent even when it is empty.
  if (m_owner == nullptr || !HasCurrent()) return 0;
  std::u16string invoke;
  m_cells[m_current].GetInvoke(invoke, nullptr);
  return m_owner->OnCommand(invoke);
}

void CLayoutItem::Update() {
  // Rereads the text of every cell.
  CellWalk walk;
  ForEachCell(CellOp::kUpdate, walk);
}

}  // namespace toolkit
