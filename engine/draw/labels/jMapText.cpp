/*
 * Draws map text and small screen pieces: a common text entry, boxed plates, the scale bar, the
 * clock, the no-fix marker and the dashed flag connector. DrawText converts the text with
 * ConvertTextForDrawing and then uses the glyph font; when the alternative interface font is on
 * and the face is missing, it hands the text to DrawSystemFontText, which draws through the
 * platform's GDI layer. MeasureMapText makes the same choice of path, so its sizes follow the font
 * the text gets. The canvas keeps the last font, colour and alignment it was given, so each canvas
 * routine here selects a font before it draws. ScaleBarBox repeats DrawScaleBar's placement and
 * text, so callers can learn the bar's area without drawing it.
 */
#include "engine/draw/labels/jMapText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/drawText.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/jNightPalette.h"
#include "engine/draw/polylines/jPolylineClip.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/draw/tilt/jTiltedView.h"
#include "engine/draw/labels/jTransliterate.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/gdi/DrawText.h"

namespace {

// Sizes in typographic points.
constexpr double kScaleTextPoints = 10.0;
// Size of the ring glyph of the no-fix marker; the question mark over it uses kNoFixMarkPoints.
constexpr double kNoFixRingPoints = 75.0;
constexpr double kNoFixMarkPoints = 17.0;
// kConnectorGlyphPoints sizes each dash of the flag connector; kConnectorMinPoints is the gap
// below which, on both axes at once, no connector is drawn.
constexpr double kConnectorGlyphPoints = 20.0;
constexpr double kConnectorMinPoints = 10.0;
// The clock's time and date sizes and the date's offset below the time, times the caller's scale.
constexpr double kClockTimeSize = 18.0;
constexpr double kClockDateSize = 9.0;
constexpr double kClockDateOffset = 17.0;
// Units of the navigation panel per shorter side of the view.
constexpr double kPanelUnits = 180.0;

}  // namespace

// ---- Common text entry ----

int DrawText(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y, const char16_t* face,
             double size, int32_t angleTenths, uint32_t align, int flags, bool night,
             const char16_t* text, int32_t length, int haloGrey) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr || text == nullptr) return 0;
  // The converted text is the one drawn and counted, so the count comes from it and not from
  // length; an empty result draws nothing and returns 0.
  const std::u16string converted = ConvertTextForDrawing(context, text, length);
  if (converted.empty()) return 0;
  const int32_t count = static_cast<int32_t>(converted.size());

  // The alternative interface font with no face, or with a face the canvas lacks, sends the
  // converted text to the platform font path.
  if (GetAltUIFont() && (face == nullptr || CanvasFindFontFace(canvas, face) < 0)) {
    return DrawSystemFontText(context, dc, x, y, size, angleTenths, align, flags, night,
                              converted.c_str(), count);
  }

  const ColorRef colour = context.GetDCTextColor(dc);
  const double pixels = MapTextPixels(size);
  // The flags become the font's bold, italic, underline and halo switches. The angle passes in
  // whole degrees through integer division of the tenths, so 455 becomes 45 and -455 becomes -45.
  const int bold = (flags & kTextFlagBold) != 0 ? 1 : 0;
  const int italic = (flags & kTextFlagItalic) != 0 ? 1 : 0;
  const int underline = (flags & kTextFlagUnderline) != 0 ? 1 : 0;
  const int halo = (flags & kTextFlagHalo) != 0 ? 1 : 0;
  // A size the canvas refuses would leave the previous text's size in force: draw nothing.
  if (CanvasSelectFont(canvas, face != nullptr ? face : GetUIFontFace(), bold, italic, underline,
                       halo, pixels, static_cast<double>(angleTenths / 10), colour) == 0) {
    return 0;
  }
  CanvasSetTextAlign(canvas, align);
  if (halo != 0) {
    // A haloGrey in 0..255 wins; any other value gives kNightHaloGrey at night and white by day.
    // For example, DrawHaloGlyph passes -1 by day, which gives 255.
    const int grey = haloGrey >= 0 && haloGrey <= 255 ? haloGrey : night ? kNightHaloGrey : 255;
    const ColorRef haloColour = context.MakeGrey(grey);
    return TracedDrawHaloText(canvas, x, y, converted.c_str(), count, bold, italic, underline,
                              haloColour, colour);
  }
  // Returns what TracedDrawText returns; 0 means nothing was drawn.
  return TracedDrawText(canvas, x, y, converted.c_str(), count);
}

// Draws the text as given, with no conversion. Upright text goes through GDI in a fixed face;
// turned text goes through the glyph font.
int DrawSystemFontText(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y, double size,
                       int32_t angleTenths, uint32_t align, int flags, bool night,
                       const char16_t* text, int32_t length) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr || text == nullptr) return 0;
  // A negative length: the text ends at its terminating zero.
  if (length < 0) length = static_cast<int32_t>(platform::WideLength(text));
  const int bold = (flags & kTextFlagBold) != 0 ? 1 : 0;
  const int italic = (flags & kTextFlagItalic) != 0 ? 1 : 0;
  const int underline = (flags & kTextFlagUnderline) != 0 ? 1 : 0;
  // A negative angle gets one turn added before the test: -900 becomes 2700, and 0, 3600 and -3600
  // all count as upright. Unlike DrawText, the turned path keeps the tenth, so 2705 gives 270.5
  // degrees.
  const int32_t tenths = angleTenths < 0 ? angleTenths + 3600 : angleTenths;
  if (tenths % 3600 != 0) {
    // The platform's text layer draws upright text only; turned text takes the glyph font in
    // the interface face at the platform font's height, so nothing sent here is lost.
    const double pixels = std::abs(static_cast<double>(RoundToInt(size)));
    // The size is rounded and made positive, so -12.4 gives 12 pixels; the upright path below uses
    // minus the rounded size as its height.
    if (CanvasSelectFont(canvas, GetUIFontFace(), bold, italic, underline, 0, pixels,
                         tenths / 10.0, context.GetDCTextColor(dc)) == 0) {
      return 0;
    }
    CanvasSetTextAlign(canvas, align);
    if ((flags & kTextFlagHalo) != 0) {
      return TracedDrawHaloText(canvas, x, y, text, length, bold, italic, underline,
                                context.MakeGrey(night ? kNightHaloGrey : 255),
                                context.GetDCTextColor(dc));
    }
    return TracedDrawText(canvas, x, y, text, length);
  }
  // Upright text: a font built from this spec is selected into a wrapper of the canvas's memory
  // DC. The DC draws with a transparent background, so the map shows between the letters.
  platform::gdi::FontSpec spec;
  spec.face = u"Arial Unicode MS";
  spec.height = -RoundToInt(size);
  spec.weight = bold != 0 ? platform::gdi::kFontWeightBold : platform::gdi::kFontWeightNormal;
  spec.italic = italic != 0;
  spec.underline = underline != 0;
  std::shared_ptr<platform::gdi::Font> font = platform::gdi::Font::Create(spec);
  if (!font) return 0;
  // The canvas's own device context: its text colour and alignment are the caller's.
  platform::gdi::Dc gdc(canvas->memoryDC);
  if (!gdc.IsValid()) return 0;
  gdc.SelectFont(std::move(font));
  gdc.SetBkMode(platform::gdi::BkMode::Transparent);
  // The previous alignment and colour are kept here and put back at the end, so the memory DC
  // leaves this routine as the caller set it.
  const uint32_t oldAlign = gdc.SetTextAlign(align);
  const std::u16string_view run(text, static_cast<size_t>(length));
  const ColorRef colour = context.GetDCTextColor(dc);
  const ColorRef oldColour = gdc.SetTextColor(colour);
  if ((flags & kTextFlagHalo) != 0) {
    gdc.SetTextColor(context.MakeGrey(night ? kNightHaloGrey : 255));
    // The halo is four copies of the text in halo grey, each one pixel off diagonally; the text in
    // its own colour then goes on top.
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}) {
      platform::gdi::TextOut(gdc, x + dx, y + dy, run);
    }
    gdc.SetTextColor(colour);
  }
  const bool drawn = platform::gdi::TextOut(gdc, x, y, run);
  gdc.SetTextColor(oldColour);
  gdc.SetTextAlign(oldAlign);
  // Only the last TextOut decides the result; the halo copies' results are ignored.
  return drawn ? 1 : 0;
}

bool MeasureMapText(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
                    int flags, const char16_t* text, int32_t length, int32_t& width,
                    int32_t& height) {
  // Both sizes are zeroed first, so every false return leaves 0 by 0.
  width = 0;
  height = 0;
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr || text == nullptr) return false;
  const std::u16string converted = ConvertTextForDrawing(context, text, length);
  if (converted.empty()) return false;
  // Same test as in DrawText. On the platform path the text is measured in the interface face at
  // the rounded absolute size; no halo is ever selected here.
  const bool system = GetAltUIFont() && (face == nullptr || CanvasFindFontFace(canvas, face) < 0);
  const double pixels = system ? std::abs(static_cast<double>(RoundToInt(size)))
                               : MapTextPixels(size);
  if (CanvasSelectFont(canvas, system || face == nullptr ? GetUIFontFace() : face,
                       (flags & kTextFlagBold) != 0 ? 1 : 0, (flags & kTextFlagItalic) != 0 ? 1 : 0,
                       (flags & kTextFlagUnderline) != 0 ? 1 : 0, 0, pixels, 0.0,
                       context.GetDCTextColor(dc)) == 0) {
    return false;
  }
  return CanvasMeasureText(canvas, &width, &height, converted.c_str(),
                           static_cast<int32_t>(converted.size())) != 0;
}

// ---- Plates and estimates ----

int DrawBoxedText(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y,
                  ColorRef plateColor, const char16_t* face, double size, uint32_t align,
                  int flags, const char16_t* text, int32_t length) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr || text == nullptr) return 0;
  const std::u16string converted = ConvertTextForDrawing(context, text, length);
  if (converted.empty()) return 0;
  const int32_t count = static_cast<int32_t>(converted.size());

  // The night-adjusted text colour serves for the text and for the plate's frame alike.
  const ColorRef colour = context.NightColor(context.GetDCTextColor(dc));
  const double pixels = MapTextPixels(size);
  if (CanvasSelectFont(canvas, face != nullptr ? face : GetUIFontFace(),
                       (flags & kTextFlagBold) != 0 ? 1 : 0, (flags & kTextFlagItalic) != 0 ? 1 : 0,
                       (flags & kTextFlagUnderline) != 0 ? 1 : 0, 0, pixels, 0.0, colour) == 0) {
    return 0;
  }
  CanvasSetTextAlign(canvas, align);

  int32_t w = 0;
  int32_t h = 0;
  // The measured size sets the plate, placed by the alignment bits as the text would be.
  CanvasMeasureText(canvas, &w, &h, converted.c_str(), count);
  int64_t left = x;
  int64_t right = int64_t{x} + w;
  // Centred text takes half the width each side, halved in integers: x 100 and w 41 give 80..120.
  // Right-aligned text gives x-w..x; any other alignment gives x..x+w.
  switch (align & kTextAlignCenter) {
    case kTextAlignRight: left = int64_t{x} - w; right = x; break;
    case kTextAlignCenter: left = int64_t{x} - w / 2; right = int64_t{x} + w / 2; break;
    default: break;
  }
  int64_t top = y;
  int64_t bottom = int64_t{y} + h;
  // For baseline alignment, 0.85 of the height is taken as lying above the baseline: h 20 gives r
  // 17, so the plate spans y-17..y+3.
  switch (align & kTextAlignBaseline) {
    case kTextAlignBottom: top = int64_t{y} - h; bottom = y; break;
    case kTextAlignBaseline: {
      const int32_t r = RoundToInt(0.85 * h);
      top = int64_t{y} - r;
      bottom = int64_t{y} + h - r;
      break;
    }
    default: break;
  }

  const jBox view = context.GetViewRect();
  // A plate wholly outside the view draws nothing and returns 0.
  if (right < view.left || left > view.right || bottom < view.top || top > view.bottom) return 0;
  // The plate reaches half the text's height past each side, so h 20 adds 10 pixels left and
  // right. The frame lies one pixel outside the fill.
  const int64_t t = h / 2;
  CanvasFillRect(canvas, SaturateToInt32(left - t), SaturateToInt32(top),
                 SaturateToInt32(right + t), SaturateToInt32(bottom), plateColor);
  CanvasFrameRect(canvas, SaturateToInt32(left - t - 1), SaturateToInt32(top - 1),
                  SaturateToInt32(right + t + 1), SaturateToInt32(bottom + 1), colour);
  return TracedDrawText(canvas, x, y, converted.c_str(), count);
}

// A rough box without a canvas. For example, size 14 and 7 characters give a width of 28 and a
// height of about 5.38.
void EstimateTextBox(double size, int32_t count, double& width, double& height) {
  width = count * size * 2.0 / 7.0;
  height = size * 5.0 / 13.0;
}

// ---- Scale bar ----

std::u16string FormatScaleBarLength(double metres) {
  // Examples of each form: 0.5 gives "0.5 m", exactly 1.0 gives "1.0 m", 250.4 gives "250 m", 2340
  // gives "2.3 km", and 12600 gives "13 km".
  char text[48];
  if (metres <= 1.0) {
    std::snprintf(text, sizeof text, "%.1f m", metres);
  } else if (metres < 1000.0) {
    std::snprintf(text, sizeof text, "%d m", RoundToInt(metres));
  } else if (metres < 10000.0) {
    std::snprintf(text, sizeof text, "%.1f km", metres * 0.001);
  } else {
    std::snprintf(text, sizeof text, "%d km", RoundToInt(metres * 0.001));
  }
  return platform::Utf8ToUtf16(text);
}

std::u16string FormatScaleDenominator(double scale) {
  // Scales are positive and far below 2^63; anything else shows as 0.
  const int64_t value =
      scale > 0.0 && scale < 9.0e18 ? static_cast<int64_t>(scale + 0.5) : int64_t{0};
  // Digits are grouped by threes from the right with spaces: 1234567 becomes "1 : 1 234 567", and
  // 0.4 rounds down to "1 : 0".
  const std::string digits = std::to_string(value);
  std::u16string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u' ';
    grouped += static_cast<char16_t>(digits[i]);
  }
  return u"1 : " + grouped;
}

bool ScaleBarGroundLength(const jDrawContext& context, const jBox& view, int32_t pixels,
                          double& metres) {
  jGeoPoint a;
  jGeoPoint b;
  // Both ends lie on the view's bottom row, the second one `pixels` to the right; if either has no
  // geographic point, the result is false and metres is unchanged.
  if (!ViewScreenToGeo(context, view.left, view.bottom, a) ||
      !ViewScreenToGeo(context, static_cast<double>(view.left) + pixels, view.bottom, b)) {
    return false;
  }
  const double dLat = b.latitude - a.latitude;
  // A flat approximation in radians: the longitude difference shrinks by the cosine of the mean
  // latitude, and the angular distance times kEarthMetresPerRadian gives metres.
  const double dLon = std::cos((a.latitude + b.latitude) / 2.0) * (b.longitude - a.longitude);
  metres = kEarthMetresPerRadian * std::sqrt(dLat * dLat + dLon * dLon);
  return true;
}

namespace {

// Where the scale bar goes: from start, the bar `length` pixels long, the text over it; the
// numeric scale starts at start too.
struct ScaleBarPlace {
  int32_t start = 0;
  int32_t length = 0;
  int32_t textHeight = 0;
};

// A neighbour never shortens the bar below this, even when the bar then reaches into it.
constexpr int32_t kScaleBarMinLength = 16;
// The night scale bar: light grey, its text haloed in near black.
constexpr int kNightScaleGrey = 224;
constexpr int kNightScaleHalo = 24;

// A box counts when it is not empty across and overlaps the band's rows.
bool BoxMeetsBand(const jBox& box, int32_t top, int32_t bottom) {
  return box.right >= box.left && box.bottom >= top && box.top <= bottom;
}

// Right of the furniture in the view's bottom-left corner, up to the next piece along the bottom.
ScaleBarPlace PlaceScaleBar(const jDrawContext& context, const jBox& view) {
  ScaleBarPlace place;
  // At least one pixel, so the band and the text-width estimate never collapse.
  place.textHeight = std::max(1, RoundToInt(kScaleTextPoints * PointScaleMm(context)));
  // The view's inclusive width, taken as an absolute value.
  const int64_t n = std::llabs(int64_t{view.right} - view.left + 1);
  // The band runs from 9 pixels plus the text height above the view's bottom down to the bottom;
  // ScaleBarBox uses the same top.
  const int32_t bandTop = SaturateToInt32(int64_t{view.bottom} - 9 - place.textHeight);
  const int32_t bandBottom = view.bottom;
  // Pieces touching the bar's run push it right, one after the other.
  for (bool moved = true; moved;) {
    moved = false;
    for (const jBox& box : context.screenFurniture) {
      if (!BoxMeetsBand(box, bandTop, bandBottom)) continue;
      if (box.left <= place.start + 9 && box.right >= place.start) {
        place.start = box.right + 1;
        moved = true;
      }
    }
  }
  // A quarter of the view's width, shortened to end before the next piece.
  int64_t length = n / 4;
  // The bar keeps an 18-pixel gap before the next piece: start 121 and a box whose left edge is at
  // 300 leave 161.
  for (const jBox& box : context.screenFurniture) {
    if (BoxMeetsBand(box, bandTop, bandBottom) && box.left > place.start) {
      const int64_t room = int64_t{box.left} - place.start - 18;
      length = std::min(length, std::max<int64_t>(kScaleBarMinLength, room));
    }
  }
  place.length = SaturateToInt32(length);
  return place;
}

}  // namespace

jBox ScaleBarBox(const jDrawContext& context) {
  // With the scale hidden, the box is empty (right below left).
  if (context.showScale == 0) return jBox{0, 0, -1, -1};
  const jBox view = context.GetViewRect();
  const ScaleBarPlace place = PlaceScaleBar(context, view);
  std::u16string text;
  double metres = 0.0;
  // Mode 2 shows the numeric scale; any other nonzero mode shows the bar with its ground length.
  if (context.showScale == 2) {
    text = FormatScaleDenominator(context.Scale());
  } else if (ScaleBarGroundLength(context, view, place.length, metres)) {
    text = FormatScaleBarLength(metres);
  }
  // A letter of the scale's text is some 0.6 of its height wide.
  const auto textWidth = static_cast<int64_t>(0.6 * place.textHeight * text.size() + 0.5);
  // The width of the text is estimated, not measured. Bar mode takes the larger of bar plus 10 and
  // the centred text's right half. For example, length 200, text height 12 and "2.3 km" give a
  // text width of 43 and a right edge of start+210.
  const int64_t right = context.showScale == 2
                            ? int64_t{place.start} + 8 + textWidth
                            : int64_t{place.start} + std::max<int64_t>(int64_t{place.length} + 10,
                                                                       place.length / 2 + 8 +
                                                                           (textWidth + 1) / 2);
  return jBox{place.start, SaturateToInt32(int64_t{view.bottom} - 9 - place.textHeight),
              SaturateToInt32(right), view.bottom};
}

void DrawScaleBar(jDrawContext& context, DeviceContext dc) {
  if (context.showScale == 0) return;
  const jBox view = context.GetViewRect();
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr) return;
  const bool night = context.IsNight();
  // Dark on the day map, light on the night map, whose ground is dark; red while auto-zoom
  // sets the scale.
  ColorRef colour =
      context.autoZoom != 0 ? context.MakeColor(192, 0, 0) : context.MakeColor(0, 0, 0);
  // At night the colour is pale red during auto-zoom and light grey otherwise.
  if (night) {
    colour = context.autoZoom != 0 ? context.MakeColor(255, 128, 128)
                                   : context.MakeColor(kNightScaleGrey, kNightScaleGrey,
                                                       kNightScaleGrey);
  }
  const ScaleBarPlace place = PlaceScaleBar(context, view);
  const int64_t x0 = place.start;

  std::u16string text;
  uint32_t align = 0;
  int32_t textX = 0;
  int32_t textY = 0;
  if (context.showScale == 2) {
    text = FormatScaleDenominator(context.Scale());
    align = kTextAlignBottom;
    textX = SaturateToInt32(x0 + 8);
    textY = SaturateToInt32(int64_t{view.bottom} - 4);
  } else {
    // A 3-pixel line lies 4 pixels above the bottom, from x0+7 to x0+f+9. Two 2-pixel ticks at
    // x0+8 and x0+f+8 rise to bottom-9, so the ticks stand f pixels apart and that span is what
    // gets measured.
    const int32_t f = place.length;  // the bar's length in pixels
    const int32_t base = SaturateToInt32(int64_t{view.bottom} - 4);
    const int32_t tick = SaturateToInt32(int64_t{view.bottom} - 9);
    CanvasDrawLine(canvas, SaturateToInt32(x0 + 7), base, SaturateToInt32(x0 + f + 9), base, 3,
                   colour);
    CanvasDrawLine(canvas, SaturateToInt32(x0 + 8), base, SaturateToInt32(x0 + 8), tick, 2, colour);
    CanvasDrawLine(canvas, SaturateToInt32(x0 + f + 8), base, SaturateToInt32(x0 + f + 8), tick, 2,
                   colour);
    // The lines are already drawn, so when the length fails below, the bar shows without text.
    double metres = 0.0;
    // A bar whose ends have no place on the map (above the horizon) gets no length.
    if (!ScaleBarGroundLength(context, view, f, metres)) return;
    text = FormatScaleBarLength(metres);
    align = kTextAlignBottomCenter;
    // The text's bottom centre sits over the bar's middle, 7 pixels above the view's bottom.
    textX = SaturateToInt32(x0 + f / 2 + 8);
    textY = SaturateToInt32(int64_t{view.bottom} - 7);
  }

  if (CanvasSelectFont(canvas, GetUIFontFace(), 0, 0, 0, 0,
                       kScaleTextPoints * PointScaleMm(context), 0.0, colour) == 0) {
    return;
  }
  CanvasSetTextAlign(canvas, align);
  TracedDrawHaloText(canvas, textX, textY, text.c_str(), static_cast<int32_t>(text.size()), 1, 0, 0,
                     context.MakeGrey(night ? kNightScaleHalo : 255), colour);
}

// ---- Clock and panel scale ----

int32_t ClockWidth(jDrawContext& context, DeviceContext dc, double scale) {
  // The time and date are formatted from this routine's own reading of the local time, in
  // DrawClock's formats. The result is the wider of the two lines in bold Tahoma; a line whose
  // font is refused is skipped.
  if (context.clockFlag == 0) return 0;
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr) return 0;
  const platform::LocalDateTime now = platform::LocalNow();
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d", now.hour, now.minute);
  char date[48];
  std::snprintf(date, sizeof date, "%02d.%02d.%04d", now.day, now.month, now.year);
  int32_t widest = 0;
  const struct {
    const char* text;
    double size;
  } lines[] = {{time, kClockTimeSize}, {date, kClockDateSize}};
  for (const auto& line : lines) {
    if (CanvasSelectFont(canvas, u"Tahoma", 1, 0, 0, 0, line.size * scale, 0.0, 0) == 0) continue;
    const std::u16string text = platform::Utf8ToUtf16(line.text);
    int32_t width = 0;
    int32_t height = 0;
    CanvasMeasureText(canvas, &width, &height, text.c_str(), static_cast<int32_t>(text.size()));
    widest = std::max(widest, width);
  }
  return widest;
}

void DrawClock(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y, double scale) {
  if (context.clockFlag == 0) return;
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr) return;
  const platform::LocalDateTime now = platform::LocalNow();
  const ColorRef black = context.MakeColor(0, 0, 0);
  const ColorRef halo = context.MakeGrey(context.IsNight() ? 160 : 255);

  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d", now.hour, now.minute);
  char date[48];
  std::snprintf(date, sizeof date, "%02d.%02d.%04d", now.day, now.month, now.year);

  // The time goes at (x, y) with alignment 0, and the date follows below it.
  if (CanvasSelectFont(canvas, u"Tahoma", 0, 0, 0, 0, kClockTimeSize * scale, 0.0, black) == 0) {
    return;
  }
  CanvasSetTextAlign(canvas, 0);
  const std::u16string timeText = platform::Utf8ToUtf16(time);
  TracedDrawHaloText(canvas, x, y, timeText.c_str(), static_cast<int32_t>(timeText.size()), 1, 0,
                     0, halo, black);
  // Changing only the size keeps the face, colour and alignment. If the size is refused, the time
  // shows without the date.
  if (CanvasSetFontSize(canvas, kClockDateSize * scale) == 0) return;
  const std::u16string dateText = platform::Utf8ToUtf16(date);
  // The date's offset is scaled and rounded: scale 1.5 puts it 26 pixels below the time.
  const int64_t dateY = int64_t{y} + static_cast<int64_t>(kClockDateOffset * scale + 0.5);
  TracedDrawHaloText(canvas, x, SaturateToInt32(dateY), dateText.c_str(),
                     static_cast<int32_t>(dateText.size()), 1, 0, 0, halo, black);
}

bool GetPanelScale(const jDrawContext& context, jBox& rect, double& scale) {
  rect = context.GetViewRect();
  // Right and bottom are made exclusive; they give the view's sizes when it starts at 0.
  rect.right = SaturateToInt32(int64_t{rect.right} + 1);
  rect.bottom = SaturateToInt32(int64_t{rect.bottom} + 1);
  // An 800 by 480 view gives 480/180, about 2.67. The result is true for a landscape view.
  scale = std::min(rect.right, rect.bottom) / kPanelUnits;
  return rect.bottom < rect.right;
}

// ---- Small markers ----

void DrawNoFixMarker(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr) return;
  const double s = PointScaleMm(context);
  // The colour is full red while follow is on and dark red otherwise, by day or night.
  const ColorRef red = context.MakeColor(context.follow.load() != 0 ? 255 : 128, 0, 0);
  // The ring and the mark are each tried on their own. The ring keeps whatever alignment the
  // canvas has; DrawGpsCursor sets left-baseline before calling.
  if (CanvasSelectFont(canvas, u"S52-C", 0, 0, 0, 0, kNoFixRingPoints * s, 0.0, red) != 0) {
    TracedDrawHaloTextPlain(canvas, x, y, u">", 1,
                            context.MakeGrey(context.IsNight() ? 128 : 255), red);
  }
  if (CanvasSelectFont(canvas, u"Tahoma", 1, 0, 0, 0, kNoFixMarkPoints * s, 0.0, red) == 0) return;
  CanvasSetTextAlign(canvas, kTextAlignBaselineCenter);
  // The mark sits s pixels right of and 5.5 s below the point, so s 2 gives 2 right and 11 down.
  TracedDrawTextF(canvas, x + s, y + 5.5 * s, u"?", 1);
}

void DrawFlagConnector(jDrawContext& context, DeviceContext dc, int32_t x0, int32_t y0,
                       int32_t x1, int32_t y1) {
  // With a scale of 1 this is 10 pixels: ends (0,0) and (6,9) draw nothing, while (0,0) and (12,3)
  // draw a connector.
  const int64_t near = RoundToInt(kConnectorMinPoints * PointScaleMm(context));
  if (std::llabs(int64_t{x1} - x0) < near && std::llabs(int64_t{y1} - y0) < near) return;
  const jPointD line[2] = {{static_cast<double>(x0), static_cast<double>(y0)},
                           {static_cast<double>(x1), static_cast<double>(y1)}};
  jPointD scratch[2];
  const jBox view = context.GetViewRect();
  // The clipping routine gets SymbolRunCallback and the device context, which the callback reads
  // back from its userData.
  ClipPolylineToRect(2, line, scratch, view.left, view.top, view.right, view.bottom,
                     SymbolRunCallback, &context, dc);
}

void SymbolRunCallback(int32_t count, jPointD* points, jDrawContext* context, void* userData) {
  // Only two-point pieces are drawn.
  if (count != 2 || points == nullptr || context == nullptr) return;
  const DeviceContext dc = static_cast<DeviceContext>(userData);
  // DrawGlyphsAlongLine draws in the device context's text colour, so blue (dimmed at night) is
  // set here; it stays set on that context afterwards.
  context->SetDCTextColor(dc, context->MakeColor(0, 0, context->IsNight() ? 128 : 255));
  const jPoint ends[2] = {{RoundToInt(points[0].x), RoundToInt(points[0].y)},
                          {RoundToInt(points[1].x), RoundToInt(points[1].y)}};
  // A run of one "k" glyph of "S52-5", with no advances given, so its width is measured. Repeat
  // also keeps the run from being reversed, and the glyphs are not erasable.
  jGlyphRun run;
  run.dc = dc;
  run.face = u"S52-5";
  run.count = 1;
  run.text = u"k";
  run.size = kConnectorGlyphPoints * PointScaleMm(*context);
  run.repeat = 1;  // dashes all the way
  DrawGlyphsAlongLine(*context, run, 2, ends);
}
