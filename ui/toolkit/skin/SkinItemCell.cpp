/*
 * Holds one cell of a table layout and paints it. ReadAttributes turns the element's attributes
 * into a kind (plain, text or an "adm" menu the cell loads and owns); a text cell's words come
 * from the language manager. GetInvoke, IsNamed and IsSelectable answer command queries from the
 * "invoke" attribute resolved as "@"+invoke. PaintStyledItem draws the cell's class style, or its
 * own attributes, then the selection frame, the image, the text and any menu. PlaceCellImage moves
 * the image up by half the wrapped text's height, and ItemTextLines measures the text the same way
 * DrawItemText draws it.
 */
#include "ui/toolkit/skin/SkinItemCell.h"

#include <algorithm>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "platform/Text.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "ui/toolkit/menus/CAdvancedMenu.h"
#include "ui/toolkit/menus/CSkinMenuTarget.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinText.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {
namespace {

// A cell's text keeps this far from its edges.
constexpr int32_t kItemTextInsetPx = 2;

// Case is ignored, and any other value, empty included, gives natural size; SkinStyle::Read maps
// "bgmode" to the same three numbers.
int32_t ImageMode(std::u16string_view text) {
  if (platform::EqualsNoCase(text, u"scale")) return kImageScale;
  if (platform::EqualsNoCase(text, u"fill")) return kImageFill;
  return kImageNatural;
}

}  // namespace

// The kind is reset on each call, so re-reading an element whose "type" changed drops the old
// kind.
void SkinItemCell::ReadAttributes(const CPropertyMap& map) {
  attributes = map;
  kind = kCellPlain;
  const std::u16string type = attributes.GetRaw(u"type");
  if (platform::EqualsNoCase(type, u"text")) {
    kind = kCellText;
    ReadText();
  } else if (platform::EqualsNoCase(type, u"adm") && !attributes.GetRaw(u"menuname").empty()) {
    // A menu cell needs a non-empty "menuname" as well; without one an "adm" cell stays plain.
    kind = kCellMenu;
    menuFlags = attributes.GetInt(u"flags", 0);
    // Each read makes a new menu, and the shared pointer lets copies of the cell keep the old one
    // alive.
    auto embedded = std::make_shared<CAdvancedMenu>();
    embedded->SetImageStore(CSkinImageStore::Instance());
    const std::u16string name = attributes.GetRaw(u"menuname");
    // A menu the skin does not have stays empty: its cell shows nothing of it.
    if (embedded->Load(name.c_str(), false) == 0) embedded->Build(rect, menuFlags);
    // The raw pointer is taken before the move, because the move leaves embedded empty.
    menu = embedded.get();
    ownedMenu = std::move(embedded);
    // Returning here skips the reset below, which would drop the menu just made.
    return;
  }
  // menu is cleared only when the cell owned its menu, because the reset below may destroy that
  // menu; a pointer the cell never owned is left as set.
  if (ownedMenu != nullptr) menu = nullptr;
  ownedMenu.reset();
}

void SkinItemCell::ReadText() {
  const std::u16string raw = attributes.GetRaw(u"text");
  CLangManager* lang = CLangManager::Instance();
  // Without a language manager the raw attribute text is shown as it is.
  text = lang != nullptr ? lang->GetText(raw) : raw;
}

void SkinItemCell::GetInvoke(std::u16string& out, const platform::gdi::Point* point) const {
  // out is cleared first, so every early return hands back an empty command.
  out.clear();
  // A null point skips the hit test, so IsNamed can ask for the command of any cell.
  if (point != nullptr && !rect.Contains(point->x, point->y)) return;
  CLangManager* lang = CLangManager::Instance();
  if (lang == nullptr) return;
  out = lang->GetText(u"@" + attributes.GetRaw(u"invoke"));
}

bool SkinItemCell::IsNamed(std::u16string_view name, std::u16string& invoke) const {
  // The command is resolved before the name tests, so invoke is filled even when the result is
  // false.
  GetInvoke(invoke, nullptr);
  return platform::EqualsNoCase(attributes.GetRaw(u"name"), name) ||
         platform::EqualsNoCase(attributes.GetRaw(u"invoke"), name) ||
         (!invoke.empty() && platform::EqualsNoCase(invoke, name));
}

bool SkinItemCell::IsSelectable(const platform::gdi::Point* point, bool forced) const {
  if (point != nullptr && !rect.Contains(point->x, point->y)) return false;
  if (CLangManager::Instance() == nullptr) return false;
  std::u16string invoke;
  GetInvoke(invoke, point);
  if (invoke.empty()) return false;
  // For example "menu_hidden" (11 characters) ends with the suffix and is hidden. A bare "_hidden"
  // has 7, under the minimum of 8, so it stays selectable. The minimum is at least the suffix's
  // length, which keeps the compare's start from going below zero.
  const bool hidden = invoke.size() >= kHiddenMinLength &&
                      invoke.compare(invoke.size() - kHiddenSuffix.size(), kHiddenSuffix.size(),
                                     kHiddenSuffix) == 0;
  return forced || !hidden;
}

platform::gdi::Rect PlaceCellImage(const platform::gdi::Rect& cell, int32_t iw, int32_t ih,
                                   int32_t mode, uint32_t format, int32_t textHeight) {
  // Natural mode keeps the image's own size at the cell's top-left.
  platform::gdi::Rect d{cell.left, cell.top, cell.left + iw, cell.top + ih};
  if (mode == kImageFill) {
    d = cell;
  } else if (mode == kImageScale && iw > 0 && ih > 0) {
    // The smaller of the two ratios fits the whole image inside the cell.
    const double sx = static_cast<double>(cell.Width()) / iw;
    const double sy = static_cast<double>(cell.Height()) / ih;
    const double s = std::min(sx, sy);
    // For a 100x50 cell and a 40x40 image, sx is 2.5 and sy 1.25, so s is 1.25 and the image
    // becomes 50x50.
    d.right = cell.left + SkinRoundToInt(iw * s);
    d.bottom = cell.top + SkinRoundToInt(ih * s);
  }
  // The text's lines keep their room under the image: a taller image shrinks to the rest.
  const int32_t room = cell.Height() - textHeight;
  // For a 50-pixel cell with 20 pixels of text, room is 30, so a 50x50 image shrinks by 0.6 to
  // 30x30. std::max(1, room) keeps at least one pixel when the text fills the cell.
  if (mode != kImageFill && textHeight > 0 && d.Height() > room && d.Height() > 0) {
    const double s = static_cast<double>(std::max(1, room)) / d.Height();
    d.right = d.left + std::max(1, SkinRoundToInt(d.Width() * s));
    d.bottom = d.top + std::max(1, room);
  }
  int32_t dx = 0;
  int32_t dy = 0;
  // Format bits 1 and 2 centre or right-align across, and 4 and 8 do the same down, as
  // SkinTextFormat sets them; when both bits of a pair are set, the later test wins.
  if (format & 1) dx = SkinRoundToInt((cell.Width() - d.Width()) / 2.0);
  if (format & 2) dx = cell.Width() - d.Width();
  if (format & 4) dy = SkinRoundToInt((cell.Height() - d.Height()) / 2.0);
  if (format & 8) dy = cell.Height() - d.Height();
  // For a 50-pixel cell with a 30-pixel image centred down, dy is 10, and 20 pixels of text take
  // it back to 0.
  dy -= SkinRoundToInt(textHeight / 2.0);
  return platform::gdi::Offset(d, dx, dy);
}

void PaintStyledItem(const SkinItemCell& cell, platform::gdi::Dc& dc, GraphicsCanvas* canvas,
                     bool selected) {
  const CPropertyMap& a = cell.attributes;
  const std::u16string className = a.GetRaw(u"class");
  // Styles are used only with a canvas, since FillStyled draws nothing without one; without a
  // canvas the cell's own attributes draw through the dc.
  const SkinStyle* style =
      canvas != nullptr && !className.empty() ? FindSkinStyle(className) : nullptr;
  uint32_t format = kSkinTextFormat;
  std::u16string image;
  if (style != nullptr) {
    FillStyled(*style, cell.rect, canvas);
    format = style->textFormat;
    // A style's own image wins over the cell's "bgimage".
    image = !style->bgimage.empty() ? style->bgimage : a.GetRaw(u"bgimage");
  } else {
    const std::u16string bg = a.GetRaw(u"bgcolor");
    if (!bg.empty()) {
      const platform::gdi::ColorRef colour = ParseSkinColour(bg);
      const int32_t alpha = a.GetInt(u"alpha", kNoAlpha);
      // The canvas takes an inclusive box, so right and bottom are pulled in by one.
      const jBox box{cell.rect.left, cell.rect.top, cell.rect.right - 1, cell.rect.bottom - 1};
      if (canvas == nullptr) platform::gdi::FillRect(dc, cell.rect, colour);
      else if (alpha != kNoAlpha) CanvasFillRectAlphaR(canvas, &box, colour, static_cast<uint16_t>(std::clamp(alpha, 0, 256)));
      else CanvasFillRectR(canvas, &box, colour);
    }
    if (a.GetInt(u"border", 0) != 0) {
      const platform::gdi::ColorRef bc = ParseSkinColour(a.GetRaw(u"bordercolor", u"#000000"));
      if (canvas != nullptr) {
        CanvasFrameRect(canvas, cell.rect.left, cell.rect.top, cell.rect.right - 1,
                        cell.rect.bottom - 1, bc);
      } else {
        FrameRectGdi(dc, cell.rect, bc);
      }
    }
    format = SkinTextFormat(ParseAlign(a.GetRaw(u"align")), ParseVAlign(a.GetRaw(u"valign")));
    image = a.GetRaw(u"bgimage");
  }
  // The frame is drawn before the image, text and menu, so those paint over it.
  if (selected) {
    if (style != nullptr) DrawStyledSelection(*style, cell.rect, dc, false);
    else DrawSelectionFrame(cell.rect, dc, kSkinSelectionColour, 0, 0, 0xFFFFFF, false);
  }
  const int32_t fontSize = style != nullptr ? style->fontsize : a.GetInt(u"fontsize", kSkinDefaultFontPt);
  // The height of the text's lines as DrawItemText wraps them (a long caption takes two).
  int32_t textHeight = 0;
  // The same font, inset width and wrap as DrawItemText are used, so the measured height matches
  // what is drawn. For example, three lines of 14 pixels give 3*14+4 = 46, while one line takes
  // its extent's height with no inset.
  if (!cell.text.empty()) {
    dc.SelectFont(SkinFont(fontSize));
    const int32_t lines = static_cast<int32_t>(
        ItemTextLines(dc, cell.text, cell.rect.Width() - 2 * kItemTextInsetPx).size());
    const int32_t lineHeight = platform::gdi::GetTextMetrics(dc).height;
    textHeight = lines <= 1 ? platform::gdi::GetTextExtent(dc, cell.text).cy
                            : lines * lineHeight + 2 * kItemTextInsetPx;
  }
  platform::gdi::Rect textRect = cell.rect;
  CSkinImageStore* store = CSkinImageStore::Instance();
  const platform::gdi::Dib8* bitmap =
      !image.empty() && store != nullptr ? store->GetImage(image, u"", u"", false) : nullptr;
  // A missing or empty bitmap leaves textRect as the whole cell.
  if (bitmap != nullptr && !bitmap->IsEmpty()) {
    const int32_t mode = style != nullptr ? style->bgmode : ImageMode(a.GetRaw(u"bgmode"));
    const platform::gdi::Rect d =
        PlaceCellImage(cell.rect, bitmap->Width(), bitmap->Height(), mode, format, textHeight);
    platform::gdi::StretchBltKeyed(dc, d.left, d.top, d.Width(), d.Height(),
                                   platform::gdi::SourceOf(*bitmap), 0, 0, bitmap->Width(),
                                   bitmap->Height());
    // The text starts under the image; in fill mode the image covers the cell and the text goes
    // over it.
    if (mode != kImageFill) textRect.top = d.bottom;
  }
  if (cell.kind == kCellText && !cell.text.empty()) {
    platform::gdi::ColorRef colour = 0xFFFFFF;
    if (style != nullptr) {
      colour = style->textcolor;
    } else {
      const std::u16string tc = a.GetRaw(u"textcolor");
      if (!tc.empty()) colour = ParseSkinColour(tc);
    }
    DrawItemText(dc, cell.text, textRect, fontSize, colour, format);
  }
  // The menu is drawn last, over everything else in the cell.
  if (cell.kind == kCellMenu && cell.menu != nullptr) cell.menu->Draw(dc, cell.rect, canvas);
}

void FrameRectGdi(platform::gdi::Dc& dc, const platform::gdi::Rect& r,
                  platform::gdi::ColorRef colour) {
  // Each edge is one pixel thick inside r, and corner pixels are filled twice.
  platform::gdi::FillRect(dc, {r.left, r.top, r.right, r.top + 1}, colour);
  platform::gdi::FillRect(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
  platform::gdi::FillRect(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
  platform::gdi::FillRect(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

void DrawSelectionFrame(const platform::gdi::Rect& rect, platform::gdi::Dc& dc,
                        platform::gdi::ColorRef colour, int32_t radius, int32_t border,
                        platform::gdi::ColorRef borderColour, bool filled) {
  platform::gdi::Pen pen;
  platform::gdi::Brush brush;
  // Filled, the brush takes colour and the pen takes borderColour. Outlined, the brush is null and
  // the pen is colour, 2 pixels wide for border 0, else border+1.
  if (filled) {
    brush.color = colour;
    pen.width = border + 1;
    pen.color = borderColour;
  } else {
    brush.null = true;
    pen.width = border == 0 ? 2 : border + 1;
    pen.color = colour;
  }
  const platform::gdi::Pen oldPen = dc.SelectPen(pen);
  const platform::gdi::Brush oldBrush = dc.SelectBrush(brush);
  platform::gdi::RoundRect(dc, {rect.left, rect.top, rect.right + 1, rect.bottom + 1}, radius,
                           radius);
  // The dc's previous pen and brush are put back, so later drawing on it is unaffected.
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

void DrawStyledSelection(const SkinStyle& style, const platform::gdi::Rect& rect,
                         platform::gdi::Dc& dc, bool filled) {
  DrawSelectionFrame(rect, dc, style.selcolor, style.roundrad, style.border, style.bordercolor,
                     filled);
}

void DrawItemText(platform::gdi::Dc& dc, std::u16string_view text, const platform::gdi::Rect& rect,
                  int32_t fontSizePt, platform::gdi::ColorRef colour, uint32_t format) {
  const platform::gdi::Rect r{rect.left + kItemTextInsetPx, rect.top + kItemTextInsetPx,
                              rect.right - kItemTextInsetPx, rect.bottom - kItemTextInsetPx};
  dc.SelectFont(SkinFont(fontSizePt));
  dc.SetTextColor(colour);
  // A transparent background lets the fill and image show between the glyphs.
  dc.SetBkMode(platform::gdi::BkMode::Transparent);
  DrawSkinLines(dc, ItemTextLines(dc, text, r.Width()), r, format);
}

std::vector<std::u16string> ItemTextLines(platform::gdi::Dc& dc, std::u16string_view text,
                                          int32_t widthPx) {
  // The cut happens before wrapping, so a long caption never yields more lines than its first
  // kMaxSkinTextLength characters.
  if (text.size() > kMaxSkinTextLength) text = text.substr(0, kMaxSkinTextLength);
  return WrapSkinText(dc, text, widthPx);
}

}  // namespace toolkit
