/*
 * Parses the skin's attribute texts (colours, alignments, text formats) and keeps named styles.
 * SkinStyle::Read turns a class element's attributes into one record. AddSkinStyle and
 * FindSkinStyle upper-case the name, so lookups ignore case. FillStyled paints a style's fill and
 * border on a canvas, and SkinFont hands out fonts cached by size and screen dpi. FindSkinStyle
 * and SkinFont each bump a counter in PaintCounters, so a test can see whether painting took its
 * values from a cache.
 */
#include "ui/toolkit/skin/SkinStyle.h"

#include <map>

#include "engine/graphics/gradients.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "platform/gdi/Font.h"

namespace toolkit {
namespace {

constexpr double kPointsPerInch = 72.0;

// Gives -1 for anything that is not a hex digit, which makes ParseSkinColour fall back to white.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::map<std::u16string, SkinStyle>& Styles() {
  // Never destroyed: a skin torn down at exit still empties it (see CLangManager::Instance).
  static auto& styles = *new std::map<std::u16string, SkinStyle>;
  return styles;
}

// Turns a rect with exclusive right and bottom into the inclusive box the canvas calls take.
jBox Inclusive(const platform::gdi::Rect& r) { return jBox{r.left, r.top, r.right - 1, r.bottom - 1}; }

}  // namespace

SkinPaintCounters& PaintCounters() {
  static SkinPaintCounters counters;
  return counters;
}

platform::gdi::ColorRef ParseSkinColour(std::u16string_view text) {
  // For example "#FF8000" gives red 255, green 128 and blue 0.
  if (text.size() != 7 || text[0] != u'#') return 0xFFFFFF;
  uint32_t rgb[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(text[1 + 2 * i]);
    const int lo = HexDigit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) return 0xFFFFFF;
    rgb[i] = static_cast<uint32_t>(hi * 16 + lo);
  }
  return platform::gdi::Rgb(rgb[0], rgb[1], rgb[2]);
}

int32_t ParseAlign(std::u16string_view text) {
  if (platform::EqualsNoCase(text, u"right")) return 2;
  if (platform::EqualsNoCase(text, u"center")) return 1;
  return 0;
}

int32_t ParseVAlign(std::u16string_view text) {
  if (platform::EqualsNoCase(text, u"bottom")) return 2;
  if (platform::EqualsNoCase(text, u"middle")) return 1;
  return 0;
}

uint32_t SkinTextFormat(int32_t align, int32_t valign) {
  // For centre and bottom this gives 0x120+8+1 = 0x129; any other value adds nothing.
  uint32_t format = kSkinTextFormat;
  if (valign == 1) format += 4;
  if (valign == 2) format += 8;
  if (align == 1) format += 1;
  if (align == 2) format += 2;
  return format;
}

int32_t SkinScreenDpi() {
  const platform::fw::Application* app = platform::fw::Application::Current();
  // Falls back to the platform's normal dpi when no application runs yet.
  return app != nullptr ? app->GetDisplay().Dpi() : platform::fw::kNormalDpi;
}

double SkinPointScale() {
  // The scale is measured on the first call and kept, while SkinFont reads the dpi afresh each
  // time.
  static const double scale = SkinScreenDpi() / kPointsPerInch;
  return scale;
}

void SkinStyle::Read(const CPropertyMap& a) {
  // Only the fill kind is reset; bordercolor, roundrad, bgmode, textcolor and selcolor keep their
  // current values when their attribute is missing.
  fillKind = 0;
  const std::u16string bg = a.GetRaw(u"bgcolor");
  if (!bg.empty()) {
    bgcolor = ParseSkinColour(bg);
    fillKind = 1;
    alpha = a.GetInt(u"alpha", kNoAlpha);
    if (alpha != kNoAlpha) fillKind = 4;
    const std::u16string bg2 = a.GetRaw(u"bgcolor2");
    if (!bg2.empty()) {
      bgcolor2 = ParseSkinColour(bg2);
      const bool horizontal = a.GetInt(u"fillvert", 0) == 1;
      // With "bgcolor2" and "fillvert" of 1 the kind is 2; anything else gives 3. An alpha moves
      // these to 5 or 6.
      fillKind = horizontal ? 2 : 3;
      alpha2 = a.GetInt(u"alpha2", kNoAlpha);
      // A gradient without its own second alpha uses the first.
      if (alpha2 == kNoAlpha) alpha2 = alpha;
      if (alpha != kNoAlpha) fillKind = horizontal ? 5 : 6;
    }
  }
  border = a.GetInt(u"border", 0);
  const std::u16string bc = a.GetRaw(u"bordercolor");
  if (!bc.empty()) bordercolor = ParseSkinColour(bc);
  const int32_t radius = a.GetInt(u"roundrad", 0);
  // Points are scaled to pixels and rounded: 4 at 96 dpi gives 5.33+0.5, so 5.
  if (radius != 0) roundrad = static_cast<int32_t>(radius * SkinPointScale() + 0.5);
  textFormat = SkinTextFormat(ParseAlign(a.GetRaw(u"align")), ParseVAlign(a.GetRaw(u"valign")));
  bgimage = a.GetRaw(u"bgimage");
  const std::u16string mode = a.GetRaw(u"bgmode");
  if (platform::EqualsNoCase(mode, u"scale")) bgmode = 1;
  if (platform::EqualsNoCase(mode, u"fill")) bgmode = 2;
  const std::u16string tc = a.GetRaw(u"textcolor");
  if (!tc.empty()) textcolor = ParseSkinColour(tc);
  fontsize = a.GetInt(u"fontsize", kSkinDefaultFontPt);
  const std::u16string sc = a.GetRaw(u"selcolor");
  if (!sc.empty()) selcolor = ParseSkinColour(sc);
}

void AddSkinStyle(std::u16string_view name, const SkinStyle& style) {
  Styles().emplace(platform::ToUpper(name), style);  // an existing name keeps its first style
}

void ClearSkinStyles() { Styles().clear(); }

const SkinStyle* FindSkinStyle(std::u16string_view name) {
  ++PaintCounters().styleLookups;
  const auto it = Styles().find(platform::ToUpper(name));
  return it != Styles().end() ? &it->second : nullptr;
}

size_t SkinStyleCount() { return Styles().size(); }

void FillStyled(const SkinStyle& s, const platform::gdi::Rect& rect, GraphicsCanvas* canvas) {
  // Nothing is drawn, border included, without a canvas or on an empty rect.
  if (!IsCanvas(canvas) || rect.IsEmpty()) return;
  const jBox box = Inclusive(rect);
  const int r = s.roundrad;
  switch (s.fillKind) {
    case 1:
      if (r != 0) CanvasFillRoundRectR(canvas, &box, r, s.bgcolor);
      else CanvasFillRectR(canvas, &box, s.bgcolor);
      break;
    case 2:
      if (r != 0) CanvasGradientRoundRectHR(canvas, &box, r, s.bgcolor, s.bgcolor2);
      else CanvasGradientRectH(canvas, box.left, box.top, box.right, box.bottom, s.bgcolor, s.bgcolor2);
      break;
    case 3:
      if (r != 0) CanvasGradientRoundRectVR(canvas, &box, r, s.bgcolor, s.bgcolor2);
      else CanvasGradientRectV(canvas, box.left, box.top, box.right, box.bottom, s.bgcolor, s.bgcolor2);
      break;
    case 4:
      if (r != 0) CanvasFillRoundRectAlphaR(canvas, &box, r, s.bgcolor, s.alpha);
      else CanvasFillRectAlphaR(canvas, &box, s.bgcolor, static_cast<uint16_t>(std::clamp(s.alpha, 0, 256)));
      break;
    case 5:
      if (r != 0) {
        CanvasGradientRoundRectAlphaHR(canvas, &box, r, s.bgcolor, s.bgcolor2, s.alpha, s.alpha2);
      } else {
        CanvasGradientRectAlphaH(canvas, box.left, box.top, box.right, box.bottom, s.bgcolor,
                                 s.bgcolor2, s.alpha, s.alpha2);
      }
      break;
    case 6:
      if (r != 0) {
        CanvasGradientRoundRectAlphaVR(canvas, &box, r, s.bgcolor, s.bgcolor2, s.alpha, s.alpha2);
      } else {
        CanvasGradientRectAlphaV(canvas, box.left, box.top, box.right, box.bottom, s.bgcolor,
                                 s.bgcolor2, s.alpha, s.alpha2);
      }
      break;
    default: break;
  }
  // A border of 3 draws frames at insets 2, 1 and 0, making a band 3 pixels wide inside the box.
  for (int32_t k = s.border; k >= 1; --k) {
    const int32_t inset = k - 1;
    if (r != 0) {
      CanvasFrameRoundRect(canvas, box.left + inset, box.top + inset, box.right - inset,
                           box.bottom - inset, r, s.bordercolor);
    } else {
      CanvasFrameRect(canvas, box.left + inset, box.top + inset, box.right - inset,
                      box.bottom - inset, s.bordercolor);
    }
  }
}

std::shared_ptr<platform::gdi::Font> SkinFont(int32_t pointSize) {
  ++PaintCounters().fontSelections;
  // Kept to the end of the process: fonts must not outlive the font library at exit.
  static auto& fonts = *new std::map<int32_t, std::shared_ptr<platform::gdi::Font>>();
  const int32_t dpi = SkinScreenDpi();
  // Size and dpi share one key, so a font made at one dpi is not reused at another.
  const int32_t key = pointSize * 4096 + dpi;
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  platform::gdi::FontSpec spec;
  spec.face = u"Tahoma";
  // For example 12 points at 96 dpi gives -16.
  spec.height = -(pointSize * dpi / 72);
  auto font = platform::gdi::Font::Create(spec);
  fonts.emplace(key, font);
  return font;
}

}  // namespace toolkit
