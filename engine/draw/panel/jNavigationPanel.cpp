#include "engine/draw/panel/jNavigationPanel.h"

#include <algorithm>
#include <string>

#include "engine/graphics/drawText.h"
#include "engine/graphics/gradients.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/panel/jPanelFormat.h"
#include "engine/draw/panel/jPanelGeometry.h"
#include "engine/draw/labels/jTextTrace.h"

namespace {

// Alignments of the panel's texts (the raster layer's bits).

// Sizes in panel units; "U" sizes are rounded to whole pixels first.
constexpr double kPanelWidthUnits = 48.0;
constexpr double kDistanceTextUnits = 25.5;
constexpr double kStackedUnitUnits = 15.0;
constexpr double kStatusTextUnits = 12.0;
constexpr double kRemainingTextUnits = 12.5;      // plus kRemainingTextExtra pixels
constexpr double kRemainingTextExtra = 10.0;
constexpr double kSpeedUnitTextExtra = 2.0;
constexpr double kBoxSmallTextUnits = 10.5;
constexpr double kBoxLargeTextUnits = 14.0;
constexpr double kBoxUnitTextUnits = 8.0;
constexpr double kOffRouteMarkUnits = 50.0;
constexpr double kFinishGlyphUnits = 25.0;       // z; the flag is drawn at 8.5 z
constexpr double kFinishGlyphFactor = 8.5;
constexpr double kTurnGlyphFactor = 6.5;
// The roundabout sketch: a ring, the road into it from below, the exit number inside.
constexpr double kRingRadiusUnits = 12.0;
constexpr double kRingWidthUnits = 4.0;
constexpr double kRingHaloWidthUnits = 7.0;
constexpr double kRingEntryUnits = 21.0;  // the entry's end below the centre
constexpr double kExitNumberUnits = 15.0;
constexpr double kExitNumberDropUnits = 5.5;  // the number's baseline below the centre
constexpr int kRingPoints = 36;
// Below the column's remaining time (its baseline at 103 units).
constexpr double kColumnTextBottomUnits = 108.0;
// The clock under the panel: the room its two lines take, in panel units.
constexpr double kClockBoxUnits = 64.0;
constexpr double kClockHeightUnits = 28.0;
// Room left of the column's status box for the compass, in typographic points.
constexpr double kCompassRoomPoints = 22.0;

// Night colours of the banded layout's texts on its dark grey boxes, and of the roundabout's
// exit number on its dark halo (component values).
constexpr int kNightBandedTextGrey = 232;
constexpr int kNightOffRouteLight = 144;
constexpr int kNightExitGreen = 224;

// The speed unit is drawn with this many characters ("km/h", "км/ч").
constexpr int32_t kSpeedUnitChars = 4;
// The common text entry draws a requested size s at s x 1.02 + 2 pixels.
constexpr double kTextEntrySizeFactor = 1.02;
constexpr double kTextEntrySizeExtra = 2.0;
// Fitting a text to its box: at most this many measurements, each at least this much smaller.
constexpr int kMaxFitSteps = 8;
constexpr double kFitStepFactor = 0.97;
// Room a box keeps free inside its frame, and the gap between a box and the distance number,
// in panel units.
constexpr double kBoxInsetUnits = 1.0;
constexpr double kNumberGapUnits = 2.0;
// In landscape the status box left of the distance number keeps at least this width.
constexpr double kMinStatusUnits = 48.0;

uint32_t g_columnBlink = 0;
uint32_t g_bandedBlink = 0;

struct PanelColours {
  ColorRef text;        // the layout's text colour
  ColorRef grey192, grey128, grey224, grey64;
  ColorRef boxGround;   // ground of the column's boxes
  ColorRef black;
  ColorRef offRoute;    // status text off the route
  ColorRef glyphHalo;
  ColorRef glyphGreen;
  ColorRef exitNumber;  // the roundabout's exit
};

PanelColours MakePanelColours(const jDrawContext& context, bool column, bool night) {
  auto grey = [&](int level) {
    const ColorRef c = context.MakeGrey(level);
    return night ? context.NightColorPale(c) : c;
  };
  PanelColours c{};
  // At night the banded boxes are dark greys: their texts are light, so they stand out from
  // the ground as the day's black on light grey does (a mid grey would hardly read).
  if (column) {
    c.text = night ? context.MakeColor(0, 0, 128) : context.MakeColor(0, 0, 255);
  } else {
    c.text = night ? context.MakeGrey(kNightBandedTextGrey) : context.MakeColor(0, 0, 0);
  }
  c.grey192 = grey(192);
  c.grey128 = grey(128);
  c.grey224 = grey(224);
  c.grey64 = grey(64);
  c.boxGround = night ? context.MakeColor(210, 210, 210) : context.MakeColor(255, 255, 255);
  c.black = context.MakeColor(0, 0, 0);
  if (night) {
    // A dark red reads on the column's pale boxes, a light one on the banded layout's dark ones.
    c.offRoute = column ? context.MakeColor(128, 0, 0)
                        : context.MakeColor(255, kNightOffRouteLight, kNightOffRouteLight);
  } else {
    c.offRoute = context.MakeColor(255, 0, 0);
  }
  c.glyphHalo = night ? context.MakeColor(192, 192, 192) : context.MakeColor(255, 255, 255);
  c.glyphGreen = context.MakeColor(0, 128, 0);
  // The roundabout's exit number has the dark halo of the night's texts: a light green on it.
  c.exitNumber = night ? context.MakeColor(0, kNightExitGreen, 0) : c.glyphGreen;
  return c;
}

// Everything one drawing shares.
struct Panel {
  jDrawContext& context;
  DeviceContext dc;
  GraphicsCanvas* canvas;
  jPanelGeometry g;
  PanelColours colours;
  jPanelUnits units;
  bool night;
  uint16_t alpha;  // the overlay weight of every translucent box
  double pointScale;

  void SetTextColour(ColorRef colour) const {
    context.SetDCTextColor(dc, colour);
    CanvasSetTextColor(canvas, colour);
  }

  // The common text entry in the interface face (face null) or a symbol face.
  void Text(int32_t x, int32_t y, const char16_t* face, double size, uint32_t align, int flags,
            const char16_t* text, int32_t length = -1) const {
    DrawText(context, dc, x, y, face, size, 0, align, flags, night, text, length);
  }

  // The size at which text in the interface face is at most maxWidth pixels wide: size itself
  // when it fits, else smaller, so a long word (a Russian status, a four-digit distance) is
  // shown whole instead of running under its neighbour or out of the view.
  // The width in pixels of length characters of text (-1: all) drawn at size through the
  // common text entry.
  int32_t TextWidth(double size, int flags, const char16_t* text, int32_t length = -1) const {
    if (CanvasSelectFont(canvas, GetUIFontFace(), (flags & kTextFlagBold) != 0 ? 1 : 0, 0, 0, 0,
                         size * kTextEntrySizeFactor + kTextEntrySizeExtra, 0.0,
                         colours.black) == 0) {
      return 0;
    }
    int32_t width = 0;
    int32_t height = 0;
    CanvasMeasureText(canvas, &width, &height, text, length);
    return width;
  }

  double FittedSize(double size, int flags, const char16_t* text, int32_t maxWidth) const {
    if (text == nullptr || text[0] == 0 || maxWidth <= 0) return size;
    double fitted = size;
    for (int i = 0; i < kMaxFitSteps; ++i) {
      // The size the common text entry selects for a requested size.
      const double drawn = fitted * kTextEntrySizeFactor + kTextEntrySizeExtra;
      if (CanvasSelectFont(canvas, GetUIFontFace(), (flags & kTextFlagBold) != 0 ? 1 : 0, 0, 0, 0,
                           drawn, 0.0, colours.black) == 0) {
        return fitted;
      }
      int32_t width = 0;
      int32_t height = 0;
      CanvasMeasureText(canvas, &width, &height, text, -1);
      if (width <= maxWidth) return fitted;
      const double smaller =
          (drawn * maxWidth / width - kTextEntrySizeExtra) / kTextEntrySizeFactor;
      fitted = std::min(smaller, fitted * kFitStepFactor);
      if (fitted * kTextEntrySizeFactor + kTextEntrySizeExtra <= kMinTextSize) return fitted;
    }
    return fitted;
  }

  // A box of the banded layout: a grey ramp over its top fifth, grey 224 below, a grey frame.
  void FillBox(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    const int32_t ramp = top + (bottom - top) / 5;
    CanvasGradientRectAlphaV(canvas, left, top, right, ramp, colours.grey192, colours.grey224,
                             alpha, alpha);
    CanvasFillRectAlpha(canvas, left, ramp + 1, right, bottom, colours.grey224, alpha);
    CanvasFrameRectAlpha(canvas, left, top, right, bottom, colours.grey64, alpha);
  }
};

// Limits path fills and glyphs to the box; the status text must not run under its neighbours.
void ClipTo(GraphicsCanvas* canvas, double left, double top, double right, double bottom) {
  CanvasResetClipMask(canvas, 0);
  CanvasBeginPath(canvas);
  CanvasPathRectF(canvas, left, top, right, bottom);
  CanvasClipToPath(canvas, 1);
  CanvasEnableClipMask(canvas, 1);
}

// The distance to the manoeuvre: the number right-aligned before x, and beside it the unit
// stacked from single characters of the kilometre word ("k" over "m"), or a lone "m" on the
// number's baseline. Returns the number's width in pixels.
int32_t DrawManeuverDistance(const Panel& panel, int32_t x, int32_t y, int32_t metres,
                             int32_t maxWidth = 0) {
  const jPanelGeometry& g = panel.g;
  const std::u16string number = FormatPanelDistance(metres);
  const double size =
      panel.FittedSize(kDistanceTextUnits * g.u, kTextFlagBold, number.c_str(), maxWidth);
  panel.Text(x, y, nullptr, size, kAlignRightTop, kTextFlagBold, number.c_str());
  int32_t ascent = g.U(26.0);
  if (!GetAltUIFont()) {
    CanvasTextMetrics metrics{};
    CanvasGetFontMetrics(panel.canvas, &metrics);
    ascent = metrics.ascent;
  }
  int32_t width = 0;
  int32_t height = 0;
  CanvasMeasureText(panel.canvas, &width, &height, number.c_str(),
                    static_cast<int32_t>(number.size()));

  const int32_t x2 = x + g.U(1.0);
  const double unitSize = g.U(kStackedUnitUnits);
  if (metres >= 1000) {
    panel.Text(x2, y, nullptr, unitSize, kAlignLeftTop, 0, panel.units.kilometres, 1);
  }
  panel.Text(x2, y + ascent, nullptr, unitSize, kAlignLeftBaseline, 0, panel.units.Metres(), 1);
  return width;
}

// A ring with the road into it from below, and the exit to take written inside.
void DrawRoundaboutSketch(const Panel& panel, int32_t cx, int32_t cy, int16_t exitNumber) {
  const jPanelGeometry& g = panel.g;
  const PanelColours& c = panel.colours;
  const double radius = kRingRadiusUnits * g.u;
  jPointD ring[kRingPoints + 1];
  for (int i = 0; i <= kRingPoints; ++i) {
    const double a = 360.0 * i / kRingPoints;
    ring[i] = jPointD{cx + radius * SinDeg(a), cy - radius * CosDeg(a)};
  }
  const jPointD entry[2] = {{static_cast<double>(cx), cy + radius},
                            {static_cast<double>(cx), cy + kRingEntryUnits * g.u}};
  const struct {
    double width;
    ColorRef colour;
  } passes[] = {{kRingHaloWidthUnits * g.u, c.glyphHalo}, {kRingWidthUnits * g.u, c.glyphGreen}};
  for (const auto& pass : passes) {
    CanvasDrawPolylineRoundF(panel.canvas, ring, kRingPoints + 1, pass.width, pass.colour);
    CanvasDrawPolylineRoundF(panel.canvas, entry, 2, pass.width, pass.colour);
  }
  if (exitNumber < 1 || exitNumber > kMaxPanelExitNumber) return;
  const char16_t digit[2] = {static_cast<char16_t>(u'0' + exitNumber), 0};
  panel.context.SetDCTextColor(panel.dc, c.exitNumber);
  panel.Text(cx, cy + g.U(kExitNumberDropUnits), nullptr, g.U(kExitNumberUnits),
             kAlignCentreBaseline, kTextFlagBold | kTextFlagHalo, digit, 1);
}

// The sketch of the next manoeuvre around (cx, cy).
void DrawManeuverField(const Panel& panel, int32_t cx, int32_t cy, const jPanelInputs& in,
                       uint32_t& blink) {
  const jPanelGeometry& g = panel.g;
  GraphicsCanvas* canvas = panel.canvas;
  const PanelColours& c = panel.colours;
  switch (in.maneuverKind) {
    case kPanelFinish: {
      const double z = kFinishGlyphUnits * g.u;
      if (CanvasSelectFont(canvas, u"S52-6", 0, 0, 0, 0, kFinishGlyphFactor * z, 0.0, c.black) ==
          0) {
        return;
      }
      CanvasSetTextAlign(canvas, kAlignLeftBaseline);
      TracedDrawHaloTextPlain(canvas, cx, cy, u"Y", 1, c.glyphHalo, c.glyphGreen);
      return;
    }
    case kPanelTurn: {
      const int theta = in.turnAngleDeg;
      int32_t tenths = -10 * theta;
      if (tenths < 0) tenths += 3600;
      // The anchor moves against the turn, so the turned head and the upright stem stay centred
      // in the box whichever way the arrow points.
      cx -= static_cast<int32_t>(10.0 * g.u * SinDeg(theta));
      const double d = 8.0 * g.u * CosDeg(theta) - 4.0 * g.u;
      cy += static_cast<int32_t>(d);
      const double z = g.u * (25.0 + 0.3 * (4.0 - d));
      const double size = kTurnGlyphFactor * z;
      const double angle = tenths * 0.1;
      // Halo pass, then the arrow: the head "v" turned, the stem "j" upright.
      const struct {
        int halo;
        ColorRef colour;
      } passes[] = {{1, c.glyphHalo}, {0, c.glyphGreen}};
      for (const auto& pass : passes) {
        if (CanvasSelectFont(canvas, u"S52-6", 0, 0, 0, pass.halo, size, angle, pass.colour) == 0) {
          return;
        }
        CanvasSetTextAlign(canvas, kAlignLeftBaseline);
        TracedDrawText(canvas, cx, cy, u"v", 1);
        CanvasSetTextAngle(canvas, 0.0);
        TracedDrawText(canvas, cx, cy, u"j", 1);
      }
      return;
    }
    case kPanelRoundabout:
      DrawRoundaboutSketch(panel, cx, cy, in.exitNumber);
      return;
    case kPanelOffRoute: {
      ++blink;
      ColorRef colour;
      if ((blink & 1u) != 0) {
        colour = panel.night ? panel.context.MakeColor(32, 32, 32)
                             : panel.context.MakeColor(240, 240, 240);
      } else {
        colour = panel.night ? panel.context.MakeColor(192, 0, 0)
                             : panel.context.MakeColor(240, 0, 0);
      }
      panel.context.SetDCTextColor(panel.dc, colour);
      panel.Text(cx, cy + g.U(14.0), nullptr, g.U(kOffRouteMarkUnits), kAlignCentreBaseline,
                 kTextFlagBold, u"?", 1);
      return;
    }
    default:
      return;  // no other kind is produced
  }
}

// The status text of the column layout, in the box left of the distance box.
void DrawColumnStatusText(const Panel& panel, int32_t boxLeft, int32_t distanceLeft,
                          const jPanelInputs& in) {
  const jPanelGeometry& g = panel.g;
  GraphicsCanvas* canvas = panel.canvas;
  ClipTo(canvas, g.left, g.top, distanceLeft - 2.0 * g.u, g.top + g.U(16.0));
  const ColorRef colour = in.maneuverKind < 0 ? panel.colours.offRoute : panel.colours.text;
  const int32_t x = boxLeft + g.U(2.0);
  const int32_t y = g.top + g.U(1.0);
  if (GetAltUIFont() && CanvasFindFontFace(canvas, GetUIFontFace()) < 0) {
    panel.context.SetDCTextColor(panel.dc, colour);
    DrawSystemFontText(panel.context, panel.dc, x, y, kStatusTextUnits * g.u, 0, kAlignLeftTop,
                       kTextFlagBold, panel.night, in.statusText, -1);
  } else if (CanvasSelectFont(canvas, GetUIFontFace(), 1, 0, 0, 0,
                              panel.FittedSize(kStatusTextUnits * g.u, kTextFlagBold, in.statusText,
                                               distanceLeft - g.U(2.0) - x) *
                                      kTextEntrySizeFactor +
                                  kTextEntrySizeExtra,
                              0.0, colour) != 0) {
    CanvasSetTextAlign(canvas, kAlignLeftTop);
    TracedDrawText(canvas, x, y, in.statusText, -1);
  }
  CanvasEnableClipMask(canvas, 0);
}

void DrawColumnLayout(const Panel& panel, const jPanelInputs& in) {
  const jPanelGeometry& g = panel.g;
  GraphicsCanvas* canvas = panel.canvas;
  const PanelColours& c = panel.colours;
  const int32_t L = g.left;
  const int32_t T = g.top;
  const int32_t R = g.right;
  const int32_t W = g.U(kPanelWidthUnits);

  // 1. Distance box in the top-right corner, wide enough for the number. The number ends as far
  // from the edge as its stacked unit needs, and the box holds both.
  int32_t width = W;
  int32_t numberRight = R - g.U(11.0);
  if (in.maneuverDistanceM > 0) {
    const std::u16string number = FormatPanelDistance(in.maneuverDistanceM);
    const int32_t chars = static_cast<int32_t>(number.size());
    const int32_t estimate =
        chars * g.U(16.0) + (IsDecimalPanelDistance(in.maneuverDistanceM) ? g.U(3.0) : g.U(11.0));
    const int32_t unitWidth = panel.TextWidth(g.U(kStackedUnitUnits), 0, panel.units.Metres(), 1);
    numberRight = std::min(numberRight, R - unitWidth - 2 * g.U(kNumberGapUnits));
    const int32_t numberWidth =
        panel.TextWidth(kDistanceTextUnits * g.u, kTextFlagBold, number.c_str(), chars);
    width = std::max({estimate, W, R - numberRight + numberWidth + g.U(kNumberGapUnits)});
  }
  const int32_t distanceLeft = R - width;
  const int32_t distanceBottom = T + g.U(22.0);
  CanvasFillRect(canvas, distanceLeft, T, R, distanceBottom, c.boxGround);
  CanvasVLine(canvas, distanceLeft, T, distanceBottom, c.grey64);
  CanvasHLine(canvas, distanceLeft, R, distanceBottom, c.grey64);
  if (in.maneuverDistanceM > 0) {
    DrawManeuverDistance(panel, numberRight, T - g.U(3.0), in.maneuverDistanceM);
  }

  // 2. Status box to its left, leaving room for the compass.
  const int32_t statusLeft = L + static_cast<int32_t>(kCompassRoomPoints * panel.pointScale + 0.5);
  const int32_t statusBottom = T + g.U(16.0);
  CanvasFillRect(canvas, statusLeft, T, distanceLeft - 1, statusBottom, c.boxGround);
  CanvasHLine(canvas, statusLeft, distanceLeft, statusBottom, c.grey64);
  CanvasVLine(canvas, statusLeft, T, statusBottom, c.grey64);
  // 3.
  if (in.statusText != nullptr) DrawColumnStatusText(panel, statusLeft, distanceLeft, in);

  // 4. Manoeuvre box under the distance box.
  const int32_t fieldTop = distanceBottom;
  const int32_t fieldBottom = fieldTop + W;
  const int32_t ramp = fieldTop + W / 5;
  CanvasGradientRectAlphaV(canvas, R - W, fieldTop, R, ramp, c.grey192, c.grey224, panel.alpha,
                           panel.alpha);
  CanvasFillRectAlpha(canvas, R - W, ramp + 1, R, fieldBottom, c.grey224, panel.alpha);
  CanvasVLineAlpha(canvas, R - W, fieldTop, fieldBottom, c.grey64, panel.alpha);
  CanvasHLineAlpha(canvas, R - W, R, fieldBottom, c.grey64, panel.alpha);
  DrawManeuverField(panel, R - g.U(24.0), T + g.U(46.0), in, g_columnBlink);

  // 5.
  panel.SetTextColour(c.text);

  // 6. Remaining distance and time under the manoeuvre box.
  const int32_t x = ((R - W) + R) / 2;
  if (CanvasSelectFont(canvas, GetUIFontFace(), 1, 0, 0, 0,
                       kRemainingTextUnits * g.u + kRemainingTextExtra, 0.0, c.black) != 0) {
    CanvasSetTextAlign(canvas, kAlignCentreBaseline);
    const std::u16string remaining = FormatPanelDistanceWithUnit(in.remainingDistanceM,
                                                                 panel.units);
    const std::u16string time = FormatRemainingTime(in.remainingTimeS, true);
    const int32_t y = T + g.U(85.0);
    // Centred under the manoeuvre box, or as near as a wide text can be and still end inside
    // the view.
    const auto drawLine = [&](const std::u16string& text, int32_t lineY) {
      int32_t w = 0;
      int32_t h = 0;
      CanvasMeasureText(canvas, &w, &h, text.c_str(), static_cast<int32_t>(text.size()));
      const int32_t cx = std::min(x, R - w / 2 - g.U(kNumberGapUnits));
      TracedDrawHaloText(canvas, cx, lineY, text.c_str(), -1, 1, 0, 0, c.boxGround, c.black);
    };
    drawLine(remaining, y);
    drawLine(time, y + g.U(18.0));
  }

  // 7, 8. Speed at the left edge, the clock under it or in its place.
  if (panel.context.showSpeed != 0 && in.speedMps >= 0.0) {
    const int32_t xs = (2 * L + g.U(34.0)) / 2;
    const int32_t y = T + g.U(38.0);
    if (CanvasSelectFont(canvas, GetUIFontFace(), 1, 0, 0, 0,
                         kRemainingTextUnits * g.u + kRemainingTextExtra, 0.0, c.black) != 0) {
      CanvasSetTextAlign(canvas, kAlignCentreBaseline);
      const std::u16string speed = FormatPanelSpeed(in.speedMps);
      TracedDrawHaloText(canvas, xs, y, speed.c_str(), -1, 1, 0, 0, c.boxGround, c.black);
    }
    if (CanvasSelectFont(canvas, GetUIFontFace(), 1, 0, 0, 0,
                         kRemainingTextUnits * g.u + kSpeedUnitTextExtra, 0.0, c.black) != 0) {
      CanvasSetTextAlign(canvas, kAlignCentreBaseline);
      TracedDrawHaloText(canvas, xs, y + g.U(16.0), panel.units.speed, -1, 1, 0, 0, c.boxGround,
                         c.black);
    }
    DrawClock(panel.context, panel.dc, L, T + g.U(62.0), g.u);
  } else {
    DrawClock(panel.context, panel.dc, L, T + g.U(23.0), g.u);
  }
}

// The grey ground of the banded layout: a band across the top with a block under each end
// (landscape), or one wide block in the top-right corner (portrait).
void DrawBandedGround(const Panel& panel) {
  const jPanelGeometry& g = panel.g;
  GraphicsCanvas* canvas = panel.canvas;
  const PanelColours& c = panel.colours;
  const uint16_t a = panel.alpha;
  const int32_t L = g.left;
  const int32_t T = g.top;
  const int32_t R = g.right;
  const int32_t W = g.U(kPanelWidthUnits);
  if (g.landscape) {
    const int32_t band = T + g.U(23.5);
    const int32_t blockLeftRight = L + g.U(43.0);
    const int32_t flatEnd = T + g.U(36.0);
    CanvasFillRectAlpha(canvas, L, T, R, band, c.grey192, a);
    CanvasFillRectAlpha(canvas, L, band + 1, blockLeftRight, flatEnd, c.grey192, a);
    CanvasGradientRectAlphaV(canvas, L, flatEnd + 1, blockLeftRight, T + g.U(51.0), c.grey192,
                             c.grey128, a, a);
    CanvasFillRectAlpha(canvas, R - W, band + 1, R, flatEnd, c.grey192, a);
    CanvasGradientRectAlphaV(canvas, R - W, flatEnd + 1, R, T + W, c.grey192, c.grey128, a, a);
    CanvasHLineAlpha(canvas, L, blockLeftRight, T + g.U(51.0), c.grey64, a);
    CanvasVLineAlpha(canvas, blockLeftRight, T + g.U(51.0) - 1, band, c.grey64, a);
    CanvasHLineAlpha(canvas, blockLeftRight + 1, R - W, band, c.grey64, a);
    CanvasVLineAlpha(canvas, R - W, band + 1, T + W, c.grey64, a);
    CanvasHLineAlpha(canvas, R - W + 1, R + 1, T + W, c.grey64, a);
  } else {
    const int32_t left = R - g.U(180.0);
    CanvasFillRectAlpha(canvas, left, T, R, T + g.U(36.0), c.grey192, a);
    CanvasGradientRectAlphaV(canvas, left, T + g.U(36.0) + 1, R, T + W, c.grey192, c.grey128, a,
                             a);
    CanvasVLineAlpha(canvas, left, T, T + W, c.grey64, a);
    CanvasHLineAlpha(canvas, left + 1, R, T + W, c.grey64, a);
  }
}

// The receiver symbol with a red mark, shown in place of the speed while there is no fix.
void DrawNoFixSymbol(const Panel& panel, int32_t cx, int32_t bottom, int fixState) {
  const jPanelGeometry& g = panel.g;
  jDrawContext& context = panel.context;
  context.SetDCTextColor(panel.dc, panel.night ? context.MakeColor(160, 160, 160)
                                               : context.MakeColor(255, 255, 255));
  panel.Text(cx, bottom - g.U(11.0), u"S52-4", g.U(100.0), kAlignLeftBaseline, 0, u",", 1);
  context.SetDCTextColor(panel.dc, panel.colours.black);
  panel.Text(cx, bottom - g.U(9.5), u"S52-C", g.U(35.0), kAlignLeftBaseline, 0, u"4", 1);
  context.SetDCTextColor(panel.dc, context.MakeColor(255, 0, 0));
  if (fixState == 2) {
    panel.Text(cx, bottom - g.U(11.0), u"S52-6", g.U(38.0), kAlignLeftBaseline, 0, u"!", 1);
  } else {
    panel.Text(cx, bottom - g.U(11.0), u"S52-6", g.U(70.0), kAlignLeftBaseline, 0, u">", 1);
  }
  context.SetDCTextColor(panel.dc, panel.colours.text);
}

void DrawBandedLayout(const Panel& panel, const jPanelInputs& in) {
  const jPanelGeometry& g = panel.g;
  const int32_t L = g.left;
  const int32_t T = g.top;
  const int32_t R = g.right;
  const int32_t W = g.U(kPanelWidthUnits);
  const bool showSpeed = panel.context.showSpeed != 0;

  DrawBandedGround(panel);

  // 3. Boxes A (remaining distance) and B (speed, or the remaining time).
  struct Box {
    int32_t left, top, width;
  };
  Box a;
  Box b;
  if (g.landscape) {
    a = {L + g.U(2.0), T + g.U(2.5), g.U(38.0)};
    b = {L + g.U(2.0), T + g.U(27.0), g.U(38.0)};
  } else if (showSpeed) {
    a = {R - g.U(145.0), T + g.U(2.5), g.U(38.0)};
    b = {R - g.U(178.0), T + g.U(2.5), g.U(31.0)};
  } else {
    a = {R - g.U(178.0), T + g.U(2.5), g.U(32.0)};
    b = {R - g.U(144.0), T + g.U(2.5), g.U(37.0)};
  }

  // 2. Distance to the manoeuvre; in landscape the status box ends before the number. The
  // number keeps clear of what lies left of it: the boxes in portrait, the status box's
  // least width in landscape.
  int32_t statusRight = R - W;
  if (in.maneuverDistanceM > 0) {
    const int32_t x = R - g.U(59.0);
    const int32_t y = g.landscape ? T - g.U(3.0) : T - g.U(2.0);
    const int32_t leftLimit =
        g.landscape ? L + g.U(43.0) + g.U(kMinStatusUnits)
                    : std::max(a.left + a.width, b.left + b.width) + g.U(kNumberGapUnits);
    const int32_t width = DrawManeuverDistance(panel, x, y, in.maneuverDistanceM, x - leftLimit);
    if (g.landscape) statusRight = x - width - g.U(kNumberGapUnits);
  }

  const int32_t boxHeight = g.U(22.0);

  panel.FillBox(a.left, a.top, a.left + a.width, a.top + boxHeight);
  {
    const int32_t cx = a.left + a.width / 2;
    const int32_t top = a.top;
    const int32_t bottom = a.top + boxHeight;
    const int32_t room = a.width - 2 * g.U(kBoxInsetUnits);
    if (showSpeed) {
      const std::u16string remaining =
          FormatPanelDistanceWithUnit(in.remainingDistanceM, panel.units);
      const std::u16string time = FormatRemainingTime(in.remainingTimeS, true);
      panel.Text(cx, top, nullptr,
                 panel.FittedSize(kBoxSmallTextUnits * g.u, kTextFlagBold, remaining.c_str(), room),
                 kAlignCentreTop, kTextFlagBold, remaining.c_str());
      panel.Text(cx, bottom, nullptr,
                 panel.FittedSize(kBoxSmallTextUnits * g.u, kTextFlagBold, time.c_str(), room),
                 kAlignCentreBottom, kTextFlagBold, time.c_str());
    } else {
      const std::u16string remaining = FormatPanelDistance(in.remainingDistanceM);
      const char16_t* unit =
          in.remainingDistanceM < 1000 ? panel.units.Metres() : panel.units.kilometres;
      panel.Text(cx, top, nullptr,
                 panel.FittedSize(kBoxLargeTextUnits * g.u, kTextFlagBold, remaining.c_str(), room),
                 kAlignCentreTop, kTextFlagBold, remaining.c_str());
      panel.Text(cx, bottom, nullptr, panel.FittedSize(kBoxUnitTextUnits * g.u, 0, unit, room),
                 kAlignCentreBottom, 0, unit);
    }
  }

  panel.FillBox(b.left, b.top, b.left + b.width, b.top + boxHeight);
  {
    const int32_t cx = b.left + b.width / 2;
    const int32_t top = b.top;
    const int32_t bottom = b.top + boxHeight;
    const int32_t room = b.width - 2 * g.U(kBoxInsetUnits);
    if (showSpeed && in.speedMps >= 0.0) {
      const std::u16string speed = FormatPanelSpeed(in.speedMps);
      panel.Text(cx, top, nullptr,
                 panel.FittedSize(g.U(kBoxLargeTextUnits), kTextFlagBold, speed.c_str(), room),
                 kAlignCentreTop, kTextFlagBold, speed.c_str());
      panel.Text(cx, bottom, nullptr,
                 panel.FittedSize(g.U(kBoxUnitTextUnits), 0, panel.units.speed, room),
                 kAlignCentreBottom, 0, panel.units.speed, kSpeedUnitChars);
    } else if (showSpeed) {
      DrawNoFixSymbol(panel, cx, bottom, in.fixState);
    } else {
      const std::u16string time = FormatRemainingTime(in.remainingTimeS, false);
      panel.Text(cx, top, nullptr,
                 panel.FittedSize(g.U(kBoxLargeTextUnits), kTextFlagBold, time.c_str(), room),
                 kAlignCentreTop, kTextFlagBold, time.c_str());
      panel.Text(cx, bottom, nullptr,
                 panel.FittedSize(g.U(kBoxUnitTextUnits), 0, panel.units.time, room),
                 kAlignCentreBottom, 0, panel.units.time);
    }
  }

  // 4. Status box.
  int32_t left;
  int32_t top;
  if (g.landscape) {
    left = L + g.U(43.0);
    top = T + g.U(2.5);
  } else {
    left = R - g.U(178.0);
    top = T + g.U(27.0);
    statusRight = R - W;
  }
  const int32_t bottom = top + g.U(18.0);
  panel.FillBox(left, top, statusRight, bottom);
  if (in.statusText != nullptr) {
    if (in.maneuverKind < 0) panel.context.SetDCTextColor(panel.dc, panel.colours.offRoute);
    ClipTo(panel.canvas, left, top, statusRight - 2.0 * g.u, bottom);
    const int32_t room = statusRight - g.U(2.0) - left - g.U(2.0);
    panel.Text(left + g.U(2.0), top + g.U(2.0), nullptr,
               panel.FittedSize(kStatusTextUnits * g.u, kTextFlagBold, in.statusText, room),
               kAlignLeftTop, kTextFlagBold, in.statusText);
    CanvasEnableClipMask(panel.canvas, 0);
  }

  // 5, 6.
  DrawManeuverField(panel, R - g.U(24.0), T + g.U(24.0), in, g_bandedBlink);
  // Under the manoeuvre box, moved left as far as a wide clock needs to end inside the view.
  const int32_t clockX =
      std::min(R - W, R - ClockWidth(panel.context, panel.dc, g.u) - g.U(kNumberGapUnits));
  DrawClock(panel.context, panel.dc, clockX, g.landscape ? T + g.U(50.0) : T + g.U(49.0), g.u);
}

}  // namespace

void DrawNavigationPanel(jDrawContext& context, DeviceContext dc, const jPanelInputs& inputs) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr) return;
  jPanelGeometry geometry;
  if (!GetPanelGeometry(context, geometry)) return;
  const bool night = context.IsNight();
  const bool column = context.navPanStyle == kNavPanelColumnStyle;
  const Panel panel{context,
                    dc,
                    canvas,
                    geometry,
                    MakePanelColours(context, column, night),
                    PanelUnitsFor(context.GetCodePage()),
                    night,
                    static_cast<uint16_t>(std::clamp<int>(context.statusCanvasValue, 0, 256)),
                    PointScaleMm(context)};
  panel.SetTextColour(panel.colours.text);
  if (column) {
    DrawColumnLayout(panel, inputs);
  } else {
    DrawBandedLayout(panel, inputs);
  }
}

std::vector<jBox> NavigationPanelBoxes(const jDrawContext& context) {
  jPanelGeometry g;
  if (!GetPanelGeometry(context, g)) return {};
  const int32_t L = g.left;
  const int32_t T = g.top;
  const int32_t R = g.right;
  const int32_t W = g.U(kPanelWidthUnits);
  const bool clock = context.clockFlag != 0;
  if (context.navPanStyle == kNavPanelColumnStyle) {
    const int32_t statusLeft =
        L + static_cast<int32_t>(kCompassRoomPoints * PointScaleMm(context) + 0.5);
    std::vector<jBox> boxes{
        {statusLeft, T, R, T + g.U(22.0)},
        {R - W, T, R, T + g.U(kColumnTextBottomUnits)},
        // The remaining distance and time are centred under the manoeuvre box and may be wider.
        {R - W - W / 2, T + g.U(62.0), R, T + g.U(kColumnTextBottomUnits)}};
    if (context.showSpeed != 0) boxes.push_back({L, T, L + g.U(34.0), T + g.U(62.0)});
    if (clock) {
      const int32_t top = T + g.U(context.showSpeed != 0 ? 62.0 : 23.0);
      boxes.push_back({L, top, L + g.U(kClockBoxUnits), top + g.U(kClockHeightUnits)});
    }
    return boxes;
  }
  std::vector<jBox> boxes;
  if (g.landscape) {
    boxes = {{L, T, R, T + g.U(23.5)}, {L, T, L + g.U(43.0), T + g.U(51.0)}, {R - W, T, R, T + W}};
  } else {
    boxes = {{R - g.U(180.0), T, R, T + W}};
  }
  if (clock) {
    const int32_t top = g.landscape ? T + g.U(50.0) : T + g.U(49.0);
    boxes.push_back({R - g.U(kClockBoxUnits), top, R, top + g.U(kClockHeightUnits)});
  }
  return boxes;
}

void ResetPanelBlinkCounters() {
  g_columnBlink = 0;
  g_bandedBlink = 0;
}

uint32_t PanelBlinkCounter(int layout) {
  return layout == 1 ? g_columnBlink : layout == 2 ? g_bandedBlink : 0;
}
