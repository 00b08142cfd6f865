// One built table layout: a flat list of styled cells with absolute rectangles (the table's own
// cell first, then row by row each cell followed by what is nested in it; later cells paint over
// earlier ones). It answers the menu interface, so a skinned dialog paints it and routes the
// stylus and keys to it; cells with an embedded menu pass each request on to that menu.
// Presses and key activations become commands for the owner (the dialog showing the layout).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/menus/CSkinMenuTarget.h"
#include "ui/toolkit/skin/SkinItemCell.h"

namespace toolkit {

// What receives a layout's item and command requests.
class CLayoutOwner {
 public:
  virtual ~CLayoutOwner() = default;
  virtual int OnItem(SkinItem* item, int32_t value) = 0;
  virtual int OnCommand(std::u16string_view command) = 0;
};

// The operations of the common cell walk.
enum class CellOp : int32_t {
  kPaintMenus = 0,
  kStylusDown = 1,
  kStylusUp = 2,
  kStylusMove = 3,
  kTimer = 4,
  kActivatedItem = 5,
  kCurrentItem = 6,
  kPaint = 7,
  kInvokeAt = 9,
  kFindMenu = 10,
  kPageButtons = 11,
  kUpdate = 12,
};

inline constexpr std::u16string_view kStdButtonNext = u"StdButtonNext";
inline constexpr std::u16string_view kStdButtonPrev = u"StdButtonPrev";

// The in-out state of a walk; each operation reads and fills what it needs.
struct CellWalk {
  platform::gdi::Point point;
  platform::gdi::Rect rect;
  platform::gdi::Dc* dc = nullptr;
  GraphicsCanvas* canvas = nullptr;
  uint32_t value = 0;              // timer id, key flags or key
  SkinItem* item = nullptr;        // 5, 6: the item found
  CSkinMenuTarget* menu = nullptr;  // 10: the menu found
  std::u16string text;             // 9: the invoke found; 10, 11: the name or button asked
};

class CLayoutItem : public CSkinMenuTarget {
 public:
  void Draw(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
            GraphicsCanvas* canvas) override;
  void DrawBackground(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                      GraphicsCanvas* canvas) override;
  // Only the pressed-item filter paints: the current cell, selected.
  void DrawItems(platform::gdi::Dc& dc, const platform::gdi::Rect&, GraphicsCanvas* canvas,
                 std::u16string_view filter) override { PaintFocused(dc, canvas, filter); }
  int OnTimer(uint32_t) override { return 0; }
  int OnLButtonDown(int32_t x, int32_t y) override;
  int OnMouseMove(uint32_t keyFlags, int32_t x, int32_t y) override;
  int OnLButtonUp(int32_t x, int32_t y) override;
  SkinItem* GetCurrentItem(uint32_t key = 0) override;
  SkinItem* GetActivatedItem() override;
  void OnItemHook(SkinItem* item, int32_t value) override;
  int OnWheel(int32_t) override { return 0; }
  int MoveFocus(uint32_t key) override;
  void FocusFirstItem() override { FocusFirstSelectable(); }
  std::u16string GetMenuName() const override { return m_name; }

  int ForEachCell(CellOp op, CellWalk& walk);
  void PaintFocused(platform::gdi::Dc& dc, GraphicsCanvas* canvas, std::u16string_view filter);
  void FocusFirstSelectable();
  // The current cell's command to the owner; the owner's answer, 0 without one.
  int Invoke();
  // Re-reads every cell's text (after a language change).
  void Update();
  // The embedded menu of that name, null without one.
  CSkinMenuTarget* FindMenu(std::u16string_view name);

  void SetOwner(CLayoutOwner* owner) { m_owner = owner; }
  CLayoutOwner* GetOwner() const { return m_owner; }
  const std::u16string& GetName() const { return m_name; }
  const platform::gdi::Rect& GetRect() const { return m_rect; }
  int32_t GetCurrentCell() const { return m_current; }
  void SetCurrentCell(int32_t index) { m_current = index; }
  const std::vector<SkinItemCell>& Cells() const { return m_cells; }

  // The builder's side.
  void Reset(std::u16string_view name, const platform::gdi::Rect& rect);
  void AppendCell(const CPropertyMap& attributes, const platform::gdi::Rect& rect);

 private:
  bool HasCurrent() const { return m_current >= 0 && m_current < static_cast<int32_t>(m_cells.size()); }
  void PaintAll(platform::gdi::Dc& dc, const platform::gdi::Rect& rect, GraphicsCanvas* canvas);

  CLayoutOwner* m_owner = nullptr;
  std::u16string m_name;
  platform::gdi::Rect m_rect;
  int32_t m_current = -1;
  std::vector<SkinItemCell> m_cells;
};

}  // namespace toolkit
