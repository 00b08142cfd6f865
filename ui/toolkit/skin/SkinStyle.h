// Named looks of the skin. A palette's `class` elements become SkinStyle records in one
// process-wide map keyed by the upper-cased name, kept in name order; the first style of a name
// stays (a later one of the same name in another case is ignored). Cells and menu items name
// their style in their "class" attribute.
//
// Fill kinds: 0 none, 1 solid, 2 colour gradient left to right, 3 top to bottom, 4 solid with
// alpha, 5 colour and alpha gradient left to right, 6 top to bottom. Alphas run 0..256 (256
// opaque). Colours are 0x00BBGGRR; skin texts write them "#RRGGBB", anything else reads white.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/Dc.h"
#include "ui/toolkit/skin/CPropertyMap.h"

struct GraphicsCanvas;

namespace toolkit {

inline constexpr uint32_t kSkinTextFormat = 0x120;  // single line, no clipping
inline constexpr platform::gdi::ColorRef kSkinSelectionColour = 0xFB9728;
inline constexpr int32_t kSkinDefaultFontPt = 12;
inline constexpr int32_t kNoAlpha = -1;

struct SkinStyle {
  platform::gdi::ColorRef bgcolor = 0;
  platform::gdi::ColorRef bgcolor2 = 0;
  int32_t alpha = 256;
  int32_t alpha2 = 256;
  int32_t fillKind = 0;
  int32_t roundrad = 0;  // pixels, already scaled to the screen
  platform::gdi::ColorRef bordercolor = 0;
  int32_t border = 0;
  uint32_t textFormat = kSkinTextFormat;
  std::u16string bgimage;
  int32_t bgmode = 0;  // 0 natural size, 1 "scale", 2 "fill"
  platform::gdi::ColorRef textcolor = 0xFFFFFF;
  int32_t fontsize = kSkinDefaultFontPt;
  platform::gdi::ColorRef selcolor = kSkinSelectionColour;

  // Fills the style from a `class` element's attributes.
  void Read(const CPropertyMap& attributes);
};

// "#RRGGBB" as 0x00BBGGRR; anything else 0xFFFFFF.
platform::gdi::ColorRef ParseSkinColour(std::u16string_view text);
// "right" 2, "center" 1, else 0; "bottom" 2, "middle" 1, else 0 (case ignored).
int32_t ParseAlign(std::u16string_view text);
int32_t ParseVAlign(std::u16string_view text);
// The text format of an alignment pair on top of kSkinTextFormat.
uint32_t SkinTextFormat(int32_t align, int32_t valign);

// Horizontal dots per inch of the screen over 72, measured once for the process.
double SkinPointScale();
// The screen's dots per inch (the current application's display, else 96).
int32_t SkinScreenDpi();

void AddSkinStyle(std::u16string_view name, const SkinStyle& style);
void ClearSkinStyles();
// The stored style, or null.
const SkinStyle* FindSkinStyle(std::u16string_view name);
size_t SkinStyleCount();

// Fill and border of a style over rect (right and bottom exclusive) on a canvas.
void FillStyled(const SkinStyle& style, const platform::gdi::Rect& rect, GraphicsCanvas* canvas);

// The "Tahoma" font of the skin at a size in points (cached by size).
std::shared_ptr<platform::gdi::Font> SkinFont(int32_t pointSize);

// How often painting looked a style up or selected a font: painting from a cache calls neither.
struct SkinPaintCounters {
  uint64_t styleLookups = 0;
  uint64_t fontSelections = 0;
};
SkinPaintCounters& PaintCounters();

}  // namespace toolkit
