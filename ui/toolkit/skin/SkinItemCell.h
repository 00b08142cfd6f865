// One cell of a table layout and its painter. A cell is plain (kind 0), a text (1) or an
// embedded menu (2, "adm"); it keeps its element's attributes for painting and commands. The
// painter draws the cell's style (or, without one, its own attributes): fill and border on the
// canvas, the selection frame, the image from the skin image store placed by the text format,
// and a text cell's word-wrapped text under the image.
//
// Embedded menus come with the skinned menus; until then an "adm" cell has none (see
// docs/STANDINS.md) and paints nothing of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Dc.h"
#include "ui/toolkit/skin/CPropertyMap.h"
#include "ui/toolkit/skin/SkinStyle.h"

struct GraphicsCanvas;

namespace toolkit {

class CSkinMenuTarget;

inline constexpr int32_t kCellPlain = 0;
inline constexpr int32_t kCellText = 1;
inline constexpr int32_t kCellMenu = 2;
// An invoke ending so, of this length or more, makes its cell unselectable unless forced.
inline constexpr std::u16string_view kHiddenSuffix = u"_hidden";
inline constexpr size_t kHiddenMinLength = 8;

struct SkinItemCell {
  int32_t kind = kCellPlain;
  platform::gdi::Rect rect;
  CSkinMenuTarget* menu = nullptr;  // kind 2: the embedded menu
  // The menu an "adm" cell made for itself; copies of the cell share it until they re-read.
  std::shared_ptr<CSkinMenuTarget> ownedMenu;
  int32_t menuFlags = 0;
  std::u16string text;
  CPropertyMap attributes;

  // An "adm" cell loads its menu by "menuname" and builds it at rect with "flags", so rect is
  // set first.
  void ReadAttributes(const CPropertyMap& map);
  void ReadText();
  // "@" + "invoke" resolved by the language manager; empty with a point outside the cell or
  // without a language manager.
  void GetInvoke(std::u16string& out, const platform::gdi::Point* point) const;
  // Whether name (any case) names the cell: its "name", its raw "invoke" or the command that
  // invokes; that command goes to invoke either way.
  bool IsNamed(std::u16string_view name, std::u16string& invoke) const;
  bool IsSelectable(const platform::gdi::Point* point, bool forced) const;
};

// Image placement modes of a cell.
inline constexpr int32_t kImageNatural = 0;
inline constexpr int32_t kImageScale = 1;
inline constexpr int32_t kImageFill = 2;

// The destination of an image of iw x ih in a cell by mode and text format, moved up by half
// of textHeight; in "scale" the image fits inside the cell keeping its proportions.
platform::gdi::Rect PlaceCellImage(const platform::gdi::Rect& cell, int32_t iw, int32_t ih,
                                   int32_t mode, uint32_t format, int32_t textHeight);

void PaintStyledItem(const SkinItemCell& cell, platform::gdi::Dc& dc, GraphicsCanvas* canvas,
                     bool selected);
// Four one-pixel edges in a solid colour.
void FrameRectGdi(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                  platform::gdi::ColorRef colour);
void DrawSelectionFrame(const platform::gdi::Rect& rect, platform::gdi::Dc& dc,
                        platform::gdi::ColorRef colour, int32_t radius, int32_t border,
                        platform::gdi::ColorRef borderColour, bool filled);
void DrawStyledSelection(const SkinStyle& style, const platform::gdi::Rect& rect,
                         platform::gdi::Dc& dc, bool filled);
// The lines of a cell text: cut to 256 characters, then wrapped to the width in the dc's font.
std::vector<std::u16string> ItemTextLines(platform::gdi::Dc& dc, std::u16string_view text,
                                          int32_t widthPx);
// Shrinks rect by 2, cuts the text to 256 characters, selects the font and draws the lines.
void DrawItemText(platform::gdi::Dc& dc, std::u16string_view text, const platform::gdi::Rect& rect,
                  int32_t fontSizePt, platform::gdi::ColorRef colour, uint32_t format);

}  // namespace toolkit
