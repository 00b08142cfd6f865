/*
 * Tests the map-text drawing calls through MapTextSetup, which gives a canvas, a device context
 * bound to it and a trace of every text that reaches the glyph font. Each call leaves a trace
 * entry (face, size, angle, alignment, colours, flags, position), pixels on the canvas, or both,
 * and the tests check whichever shows the rule in question. The cases cover how DrawText turns its
 * arguments into an entry, the plate of boxed text, the scale bar's texts, placement and colours,
 * the clock, the panel scale, the no-fix marker and the flag connector's dashes. Every test builds
 * its own setup, and ClearTexts empties the trace between phases that share one.
 */
#include "engine/draw/labels/jMapText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jTextTrace.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/images/TestColours.h"

namespace {

using testsupport::MapTextSetup;
using testsupport::PixelAt;

using testsupport::kBlackRef;
using testsupport::kWhiteRef;

// ---- Common text entry ----

TEST(MapText, DrawTextSelectsSizeAngleFaceAndColourFromItsArguments) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  context.SetDCTextColor(setup.Dc(), 0x123456);
  // A null face falls back to the interface face, and the size -10 traces as 10 × 1.02 + 2 = 12.2.
  // The angle comes in tenths of a degree. A length of -1 takes the whole zero-terminated text.
  DrawText(context, setup.Dc(), 30, 40, nullptr, -10.0, 455, kTextAlignBaseline,
           kTextFlagBold | kTextFlagItalic, false, u"Main", -1);
  // A length of 2 cuts "Main" to "Ma". The ninth argument carries the style flags, and here only
  // underline is set.
  DrawText(context, setup.Dc(), 30, 60, u"S52-C", 8.0, -5, kTextAlignBottom, kTextFlagUnderline,
           false, u"Main", 2);

  // Entries are kept in call order, so index 0 is the first call.
  ASSERT_EQ(setup.Texts().size(), 2u);
  const jTextTraceEntry& first = setup.Texts()[0];
  EXPECT_EQ(first.face, u"Tahoma");  // the interface face
  EXPECT_DOUBLE_EQ(first.size, 10.0 * 1.02 + 2.0);  // a negative size counts by its magnitude
  EXPECT_EQ(first.angle, 45.0);  // tenths of a degree, whole degrees kept
  EXPECT_EQ(first.align, kTextAlignBaseline);
  EXPECT_EQ(first.color, 0x123456u);
  EXPECT_TRUE(first.bold);
  EXPECT_TRUE(first.italic);
  EXPECT_FALSE(first.underline);
  EXPECT_FALSE(first.halo);
  EXPECT_EQ(first.text, u"Main");
  EXPECT_EQ(first.x, 30);
  EXPECT_EQ(first.y, 40);

  const jTextTraceEntry& second = setup.Texts()[1];
  EXPECT_EQ(second.face, u"S52-C");
  EXPECT_DOUBLE_EQ(second.size, 8.0 * 1.02 + 2.0);
  EXPECT_EQ(second.angle, 0.0);  // -5 tenths: integer division gives 0
  EXPECT_TRUE(second.underline);
  EXPECT_EQ(second.text, u"Ma");
}

TEST(MapText, HaloTextIsDarkerAtNight) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  context.SetDCTextColor(setup.Dc(), 0x0000FF);
  // The tenth argument is the night flag. Only the halo colour depends on it: white by day,
  // 0x282828 at night, while the text keeps the colour set on the context.
  DrawText(context, setup.Dc(), 30, 40, nullptr, 10.0, 0, 0, kTextFlagHalo, false, u"A", 1);
  DrawText(context, setup.Dc(), 30, 40, nullptr, 10.0, 0, 0, kTextFlagHalo, true, u"A", 1);
  ASSERT_EQ(setup.Texts().size(), 2u);
  EXPECT_TRUE(setup.Texts()[0].halo);
  EXPECT_EQ(setup.Texts()[0].haloColor, kWhiteRef);
  EXPECT_EQ(setup.Texts()[0].color, 0x0000FFu);
  EXPECT_EQ(setup.Texts()[1].haloColor, 0x282828u);
}

TEST(MapText, TextWithoutACanvasIsReportedAndNotDrawn) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  // This surface was never bound to the setup's context, so there is no viewport for it. DrawText
  // returns 0, DrawScaleBar draws nothing, and each call notes the failure in the debug text.
  MemorySurface* stranger = CreateMemorySurface();
  EXPECT_EQ(DrawText(setup.Context(), stranger, 10, 10, nullptr, 10.0, 0, 0, 0, false, u"A", 1),
            0);
  DrawScaleBar(setup.Context(), stranger);
  EXPECT_TRUE(setup.Texts().empty());
  EXPECT_NE(setup.DebugText().find("No viewport\n"), std::string::npos);
  // The test created this surface and must destroy it itself.
  DestroyMemorySurface(stranger);
}

TEST(MapText, AlternativeFontSendsUnknownFacesToThePlatformFontPath) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  constexpr uint16_t kBackground = 0x1234;
  testsupport::FillSurface(setup.Canvas(), kBackground);
  // SetAltUIFont is a global switch, so it is turned off again before the assertions. Otherwise it
  // would reach later tests. While it is on, a face the glyph font lacks is drawn straight onto
  // the canvas by the platform's fonts and leaves no trace entry.
  SetAltUIFont(true);
  EXPECT_EQ(DrawText(setup.Context(), setup.Dc(), 10, 40, u"Verdana", 12.4, 0, 0, kTextFlagHalo,
                     true, u"A", 1),
            1);
  // Direct callers pass zero-terminated texts with length -1.
  EXPECT_EQ(DrawSystemFontText(setup.Context(), setup.Dc(), 150, 100, 12.0, 0, 0, 0, false,
                               u"Zero-terminated", -1),
            1);
  // The pixel 2 right of and 8 below the given point is inked, so platform-font text grows
  // downward from its point.
  EXPECT_NE(PixelAt(setup.Canvas(), 150 + 2, 100 + 8), kBackground);
  DrawText(setup.Context(), setup.Dc(), 100, 40, u"S52-C", 12.0, 0, 0, 0, false, u"A", 1);
  SetAltUIFont(false);
  // The platform's fonts drew the first text (with the night halo) below its top-left point;
  // only the second went through the glyph font.
  int64_t inked = 0;
  int64_t halo = 0;
  // This scans x 8..29 and y 40..59 around the first text at (10, 40). It counts inked pixels and
  // pixels in the night halo grey, converted to the canvas's 16-bit format.
  for (int32_t y = 40; y < 60; ++y) {
    for (int32_t x = 8; x < 30; ++x) {
      inked += PixelAt(setup.Canvas(), x, y) != kBackground;
      halo += PixelAt(setup.Canvas(), x, y) == testsupport::Rgb565(0x28, 0x28, 0x28);
    }
  }
  EXPECT_GT(inked, 10);
  EXPECT_GT(halo, 0);
  // The pixel at (5, 35), above and to the left of the point, stays background.
  EXPECT_EQ(PixelAt(setup.Canvas(), 5, 35), kBackground);
  // Only the S52-C text went through the glyph font. The two platform-font texts add nothing to
  // the trace.
  ASSERT_EQ(setup.Texts().size(), 1u);
  // A face the glyph font has stays with the glyph font.
  EXPECT_EQ(setup.Texts()[0].face, u"S52-C");
  EXPECT_DOUBLE_EQ(setup.Texts()[0].size, 12.0 * 1.02 + 2.0);
}

// ---- Plates ----

TEST(MapText, BoxedTextPlateFollowsTheAlignment) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  GraphicsCanvas* canvas = setup.Canvas();
  const ColorRef plate = 0x00FF00;
  const ColorRef ink = 0xFF0000;
  context.SetDCTextColor(setup.Dc(), ink);

  // The text's size as the plate measures it.
  ASSERT_NE(CanvasSelectFont(canvas, u"Tahoma", 0, 0, 0, 0, 20.0 * 1.02 + 2.0, 0.0, 0), 0);
  int32_t w = 0;
  int32_t h = 0;
  CanvasMeasureText(canvas, &w, &h, u"AB", 2);
  ASSERT_GT(w, 0);
  // r is the drop from the top to the baseline, and t is how far the plate widens on each side.
  // For example, h = 20 gives r = (int)(17.5) = 17 and t = 10.
  const int32_t r = static_cast<int32_t>(0.85 * h + 0.5);
  const int32_t t = h / 2;

  // The anchor is always (100, 150). Right alignment moves the box left by w, centre by w / 2,
  // bottom alignment raises it by h and baseline alignment by r.
  struct Case {
    const char* label;
    uint32_t align;
    int32_t left, top;  // of the text box, before the plate's widening
  } cases[] = {
      {"left top", 0, 100, 150},
      {"right top", kTextAlignRight, 100 - w, 150},
      {"centre top", kTextAlignCenter, 100 - w / 2, 150},
      {"left bottom", kTextAlignBottom, 100, 150 - h},
      {"left baseline", kTextAlignBaseline, 100, 150 - r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Canvas and trace are reset each round, so no case sees the pixels or entries of the one
    // before.
    CanvasClear(canvas, kWhiteRef);
    setup.ClearTexts();
    // The fourth value is the plate colour. DrawBoxedText returns 1 when the box was drawn.
    ASSERT_EQ(DrawBoxedText(context, setup.Dc(), 100, 150, plate, nullptr, 20.0, c.align, 0,
                            u"AB", 2),
              1);
    // The centre case takes 100 + w / 2 rather than left + w because w / 2 rounds down. With w =
    // 25, left is 88, and 88 + 25 would give 113 instead of 112.
    const int32_t right = c.align == kTextAlignCenter ? 100 + w / 2 : c.left + w;
    // Frame corners one pixel outside the widened plate, plate inside them.
    EXPECT_EQ(PixelAt(canvas, c.left - t - 1, c.top - 1), ColorToPixel(canvas, ink));
    EXPECT_EQ(PixelAt(canvas, right + t + 1, c.top - 1), ColorToPixel(canvas, ink));
    EXPECT_EQ(PixelAt(canvas, c.left - t, c.top), ColorToPixel(canvas, plate));
    // Two pixels out, the canvas stays white, so the frame is one pixel thick.
    EXPECT_EQ(PixelAt(canvas, c.left - t - 2, c.top), ColorToPixel(canvas, kWhiteRef));
    ASSERT_EQ(setup.Texts().size(), 1u);
    // Boxed text is traced in the context's text colour and never gets a halo.
    EXPECT_EQ(setup.Texts()[0].color, ink);
    EXPECT_FALSE(setup.Texts()[0].halo);
  }
}

TEST(MapText, BoxedTextOutsideTheViewIsNotDrawn) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  CanvasClear(setup.Canvas(), kWhiteRef);
  // Neither x 1000, past the 240-pixel width, nor y -200, above the top, is inside the view. Both
  // calls return 0, leave the trace empty and keep every pixel of the 240 × 320 canvas white.
  EXPECT_EQ(DrawBoxedText(setup.Context(), setup.Dc(), 1000, 100, 0x00FF00, nullptr, 10.0, 0, 0,
                          u"AB", 2),
            0);
  EXPECT_EQ(DrawBoxedText(setup.Context(), setup.Dc(), 100, -200, 0x00FF00, nullptr, 10.0, 0, 0,
                          u"AB", 2),
            0);
  EXPECT_TRUE(setup.Texts().empty());
  EXPECT_EQ(testsupport::CountPixels(setup.Canvas(), ColorToPixel(setup.Canvas(), kWhiteRef)),
            240 * 320);
}

TEST(MapText, TextBoxEstimate) {
  double width = 0.0;
  double height = 0.0;
  // This needs no setup, because the estimate comes from the size and character count alone.
  EstimateTextBox(14.0, 7, width, height);
  EXPECT_DOUBLE_EQ(width, 28.0);
  EXPECT_DOUBLE_EQ(height, 14.0 * 5.0 / 13.0);
}

// ---- Scale bar ----

TEST(ScaleBar, LengthTexts) {
  // The decimals follow the unrounded length. Exactly 1.0 m keeps one decimal, but 1.2 m is shown
  // in whole metres. 999.6 m stays in metres as "1000 m", 9999 m stays in the one-decimal
  // kilometre range as "10.0 km", and from 10000 m on, whole kilometres are shown.
  struct Case {
    double metres;
    const char16_t* text;
  } cases[] = {
      {0.8, u"0.8 m"},     {1.0, u"1.0 m"},      {1.2, u"1 m"},      {999.4, u"999 m"},
      {999.6, u"1000 m"},  {1000.0, u"1.0 km"},  {1500.0, u"1.5 km"}, {9999.0, u"10.0 km"},
      {10000.0, u"10 km"}, {12345.0, u"12 km"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatScaleBarLength(c.metres), c.text) << c.metres;
  }
}

TEST(ScaleBar, DenominatorTexts) {
  // The denominator is rounded to a whole number and grouped in thousands by spaces: 25000.4 gives
  // "25 000" and 999999.5 gives "1 000 000". Zero is printed as "1 : 0".
  struct Case {
    double scale;
    const char16_t* text;
  } cases[] = {
      {999.0, u"1 : 999"},         {1000.0, u"1 : 1 000"},
      {25000.4, u"1 : 25 000"},    {1250000.0, u"1 : 1 250 000"},
      {999999.5, u"1 : 1 000 000"}, {0.0, u"1 : 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatScaleDenominator(c.scale), c.text) << c.scale;
  }
}

// Sets the scale so that the bar of an 8-pixel view (2 pixels long) spans metres on the ground.
void ScaleForGroundLength(jDrawContext& context, double metres) {
  const jBox view = context.GetViewRect();
  // Each round multiplies the scale by target over measured length. Because the scale snaps, one
  // correction can land off target, and repeating it closes in.
  for (int round = 0; round < 4; ++round) {
    double now = 0.0;
    // ScaleBarGroundLength reports the ground metres that the given pixel count spans in the view.
    // It returns false when it cannot measure.
    ASSERT_TRUE(ScaleBarGroundLength(context, view, 2, now));
    context.SetScale(context.Scale() * metres / now);
  }
  double reached = 0.0;
  ASSERT_TRUE(ScaleBarGroundLength(context, view, 2, reached));
  // The view's scale snaps a little; a hundred-thousandth is far inside every text's rounding.
  ASSERT_NEAR(reached, metres, metres * 1e-5);
}

TEST(ScaleBar, BarTextsAsDrawn) {
  struct Case {
    double metres;
    const char16_t* text;
  } cases[] = {
      {0.8, u"0.8 m"}, {999.6, u"1000 m"}, {1500.0, u"1.5 km"}, {12345.0, u"12 km"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    // An 8-pixel-wide view makes the bar a quarter of that, 2 pixels.
    MapTextSetup setup(8, 320);
    ASSERT_TRUE(setup.Ready());
    jDrawContext& context = setup.Context();
    ScaleForGroundLength(context, c.metres);
    DrawScaleBar(context, setup.Dc());
    ASSERT_EQ(setup.Texts().size(), 1u);
    const jTextTraceEntry& text = setup.Texts()[0];
    EXPECT_EQ(text.text, c.text);
    // The text stands over the bar's middle: left inset 8 plus half the bar, 8 / 8 = 1.
    EXPECT_EQ(text.x, 8 / 8 + 8);
    // The text's bottom centre sits 7 pixels above the last row, 319.
    EXPECT_EQ(text.y, 319 - 7);
    EXPECT_EQ(text.align, kTextAlignBottomCenter);
    EXPECT_EQ(text.face, u"Tahoma");
    EXPECT_DOUBLE_EQ(text.size, 10.0 * PointScaleMm(context));
    EXPECT_TRUE(text.bold);
    EXPECT_TRUE(text.halo);
    EXPECT_EQ(text.haloColor, kWhiteRef);
    EXPECT_EQ(text.color, 0x0000C0u);  // dark red while auto-zoom is on
  }
}

TEST(ScaleBar, BarLinesAndNightColours) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  GraphicsCanvas* canvas = setup.Canvas();
  CanvasClear(canvas, kWhiteRef);
  DrawScaleBar(context, setup.Dc());
  const uint16_t red = ColorToPixel(canvas, 0x0000C0);
  // The bar runs 4 pixels above the last row. The end ticks reach 4 pixels higher, at x 8 and at 8
  // + 60, where 60 is a quarter of the 240-pixel width.
  const int32_t base = 319 - 4;
  const int32_t f = 240 / 4;
  EXPECT_EQ(PixelAt(canvas, 30, base), red);         // the bar
  EXPECT_EQ(PixelAt(canvas, f + 8, base - 4), red);  // the right tick
  EXPECT_EQ(PixelAt(canvas, 8, base - 4), red);      // the left tick
  // Four pixels past the right tick the row is white, so the bar ends at the tick.
  EXPECT_EQ(PixelAt(canvas, f + 12, base), ColorToPixel(canvas, kWhiteRef));
  ASSERT_EQ(setup.Texts().size(), 1u);
  // The text is centred on the bar: 8 + 240 / 8 = 38.
  EXPECT_EQ(setup.Texts()[0].x, 240 / 8 + 8);

  // At night the bar and its text are light over the dark ground, the text haloed in dark.
  setup.ClearTexts();
  context.SetNightMode(true);
  const uint32_t nightGround = 0x202020;
  CanvasClear(canvas, nightGround);
  DrawScaleBar(context, setup.Dc());
  // At night with auto-zoom on, the bar is 0x8080FF. With auto-zoom off it turns 0xE0E0E0, against
  // 0x0000C0 by day with auto-zoom.
  EXPECT_EQ(PixelAt(canvas, 30, base), ColorToPixel(canvas, 0x8080FF));
  context.autoZoom = 0;
  DrawScaleBar(context, setup.Dc());
  EXPECT_EQ(PixelAt(canvas, 30, base), ColorToPixel(canvas, 0xE0E0E0));
  ASSERT_EQ(setup.Texts().size(), 2u);
  // The trace was cleared before the night draws, so index 0 is the auto-zoom draw and index 1 the
  // plain one.
  EXPECT_EQ(setup.Texts()[0].color, 0x8080FFu);
  EXPECT_EQ(setup.Texts()[0].haloColor, 0x181818u);
  EXPECT_EQ(setup.Texts()[1].color, 0xE0E0E0u);
  // Only the low byte, one colour channel, is compared against the ground.
  for (const auto& text : setup.Texts()) {
    // Brighter than the ground it stands on, its halo darker.
    EXPECT_GT(text.color & 0xFF, nightGround & 0xFF);
    EXPECT_LT(text.haloColor & 0xFF, nightGround & 0xFF);
  }
}

TEST(ScaleBar, KeepsRightOfTheCornerButtonAndEndsBeforeTheNextOne) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  GraphicsCanvas* canvas = setup.Canvas();
  CanvasClear(canvas, kWhiteRef);
  // The menu button in the corner and the GPS button in the middle of the bottom row.
  const jBox menu{0, 267, 52, 319};
  const jBox gps{94, 267, 146, 319};
  // screenFurniture lists the screen boxes the bar must keep clear of.
  context.screenFurniture = {menu, gps};
  DrawScaleBar(context, setup.Dc());
  const uint16_t white = ColorToPixel(canvas, kWhiteRef);
  const int32_t base = 319 - 4;
  // The bar's row stays white under the menu button and under the GPS button.
  for (int32_t x = 0; x <= menu.right; ++x) EXPECT_EQ(PixelAt(canvas, x, base), white) << x;
  for (int32_t x = gps.left; x <= gps.right; ++x) EXPECT_EQ(PixelAt(canvas, x, base), white) << x;
  // The left end moves to one past the menu, 53, and keeps its 8-pixel inset, so the left tick
  // lands at 52 + 9 = 61.
  EXPECT_NE(PixelAt(canvas, menu.right + 9, base - 4), white);  // the left tick
  const jBox box = ScaleBarBox(context);
  EXPECT_GT(box.left, menu.right);
  EXPECT_LT(box.right, gps.left);
  ASSERT_EQ(setup.Texts().size(), 1u);
  EXPECT_GT(setup.Texts()[0].x, menu.right);
  EXPECT_LT(setup.Texts()[0].x, gps.left);

  // Nothing in the corner: where it always was, a quarter of the width long.
  context.screenFurniture.clear();
  // Without furniture the box starts at 0 and reaches at least 240 / 4 + 9 = 69.
  const jBox plain = ScaleBarBox(context);
  EXPECT_EQ(plain.left, 0);
  EXPECT_GE(plain.right, 240 / 4 + 9);
  context.showScale = 0;
  // With the scale switched off, the box comes back empty, with right less than left.
  EXPECT_LT(ScaleBarBox(context).right, ScaleBarBox(context).left);
}

TEST(ScaleBar, NumericScaleAndSwitchedOff) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  context.SetScale(25000.0);
  // showScale 2 draws the numeric scale instead of the bar. It is drawn bottom-aligned at the
  // 8-pixel inset on the bar's row, 4 above the last, and is black with auto-zoom off.
  context.showScale = 2;
  context.autoZoom = 0;
  DrawScaleBar(context, setup.Dc());
  ASSERT_EQ(setup.Texts().size(), 1u);
  EXPECT_EQ(setup.Texts()[0].text, u"1 : 25 000");
  EXPECT_EQ(setup.Texts()[0].align, kTextAlignBottom);
  EXPECT_EQ(setup.Texts()[0].x, 8);
  EXPECT_EQ(setup.Texts()[0].y, 319 - 4);
  EXPECT_EQ(setup.Texts()[0].color, kBlackRef);

  setup.ClearTexts();
  CanvasClear(setup.Canvas(), kWhiteRef);
  // With showScale 0 nothing is traced and the whole canvas stays white.
  context.showScale = 0;
  DrawScaleBar(context, setup.Dc());
  EXPECT_TRUE(setup.Texts().empty());
  EXPECT_EQ(testsupport::CountPixels(setup.Canvas(), ColorToPixel(setup.Canvas(), kWhiteRef)),
            240 * 320);
}

// ---- Clock and panel scale ----

TEST(Clock, TimeAndDateFromTheLocalClock) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  // The fake clock stands in for the local time that DrawClock reads.
  testsupport::FakeClock clock({2026, 3, 4, 9, 5, 53, 0, 3});
  jDrawContext& context = setup.Context();

  DrawClock(context, setup.Dc(), 20, 30, 1.5);
  EXPECT_TRUE(setup.Texts().empty());  // the clock setting is off

  // With the clock setting on, DrawClock traces two entries: the time as HH:MM with seconds
  // dropped, then the date as DD.MM.YYYY.
  context.ShowClock(1);
  DrawClock(context, setup.Dc(), 20, 30, 1.5);
  ASSERT_EQ(setup.Texts().size(), 2u);
  const jTextTraceEntry& time = setup.Texts()[0];
  const jTextTraceEntry& date = setup.Texts()[1];
  EXPECT_EQ(time.text, u"09:05");
  EXPECT_EQ(time.face, u"Tahoma");
  // The last argument scales both sizes: 18 × 1.5 = 27 for the time and 9 × 1.5 = 13.5 for the
  // date.
  EXPECT_DOUBLE_EQ(time.size, 27.0);
  EXPECT_EQ(time.x, 20);
  EXPECT_EQ(time.y, 30);
  EXPECT_EQ(time.align, 0u);
  EXPECT_TRUE(time.bold);
  EXPECT_EQ(time.haloColor, kWhiteRef);
  EXPECT_EQ(time.color, kBlackRef);
  EXPECT_EQ(date.text, u"04.03.2026");
  EXPECT_DOUBLE_EQ(date.size, 13.5);
  EXPECT_EQ(date.y, 30 + 26);  // (int)(17 x 1.5 + 0.5)

  setup.ClearTexts();
  context.SetNightMode(true);
  DrawClock(context, setup.Dc(), 20, 30, 1.0);
  ASSERT_EQ(setup.Texts().size(), 2u);
  // At night the clock's halo is the light grey 0xA0A0A0.
  EXPECT_EQ(setup.Texts()[0].haloColor, 0xA0A0A0u);
}

TEST(PanelScale, UnitsFromTheShorterSide) {
  struct Case {
    int32_t width, height;
    bool wide;
  } cases[] = {{240, 320, false}, {320, 240, true}, {480, 480, false}};
  // The scale is the shorter side over 180; for 240 × 320 that is 240 / 180 ≈ 1.33. The return is
  // true only when wider than tall, so a square panel counts as not wide. The rectangle runs from
  // 0 to width and height.
  for (const Case& c : cases) {
    MapTextSetup setup(c.width, c.height);
    ASSERT_TRUE(setup.Ready());
    jBox rect;
    double scale = 0.0;
    EXPECT_EQ(GetPanelScale(setup.Context(), rect, scale), c.wide) << c.width;
    EXPECT_EQ(rect.right, c.width);
    EXPECT_EQ(rect.bottom, c.height);
    EXPECT_DOUBLE_EQ(scale, std::min(c.width, c.height) / 180.0);
  }
}

// ---- Small markers ----

TEST(NoFixMarker, RingAndQuestionMarkRedderWhileFollowing) {
  // kUnitPointPixelsPerMm fixes the pixels per millimetre, which makes p, and with it every marker
  // size, known.
  MapTextSetup setup(240, 320, testsupport::kUnitPointPixelsPerMm);
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  const double p = PointScaleMm(context);
  DrawNoFixMarker(context, setup.Dc(), 100, 120);
  // follow is atomic and is set with store. From here on the marker draws in the brighter colour.
  context.follow.store(1);
  DrawNoFixMarker(context, setup.Dc(), 100, 120);

  // Each DrawNoFixMarker call traces two entries: the ring glyph at 75 × p, then the bold "?".
  // That makes four for the two calls.
  ASSERT_EQ(setup.Texts().size(), 4u);
  const jTextTraceEntry& ring = setup.Texts()[0];
  EXPECT_EQ(ring.face, u"S52-C");
  EXPECT_EQ(ring.text, u">");
  EXPECT_DOUBLE_EQ(ring.size, 75.0 * p);
  EXPECT_EQ(ring.color, 0x000080u);
  EXPECT_EQ(ring.haloColor, kWhiteRef);
  const jTextTraceEntry& mark = setup.Texts()[1];
  EXPECT_EQ(mark.face, u"Tahoma");
  EXPECT_EQ(mark.text, u"?");
  EXPECT_TRUE(mark.bold);
  EXPECT_EQ(mark.align, kTextAlignBaselineCenter);
  // The "?" is centred one p right of the point, with its baseline 5.5 p below it.
  EXPECT_DOUBLE_EQ(mark.x, 100 + p);
  EXPECT_DOUBLE_EQ(mark.y, 120 + 5.5 * p);
  EXPECT_EQ(setup.Texts()[2].color, 0x0000FFu);
  EXPECT_EQ(setup.Texts()[3].color, 0x0000FFu);
}

TEST(FlagConnector, CloseEndsDrawNothing) {
  MapTextSetup setup(240, 320, testsupport::kUnitPointPixelsPerMm);
  ASSERT_TRUE(setup.Ready());
  // Both pairs of ends lie close together, (5, 4) and (9, 9) apart, and no dash is drawn.
  DrawFlagConnector(setup.Context(), setup.Dc(), 50, 50, 55, 54);
  DrawFlagConnector(setup.Context(), setup.Dc(), 50, 50, 41, 59);
  EXPECT_TRUE(setup.Texts().empty());
}

TEST(FlagConnector, DashesAlongTheVisiblePart) {
  MapTextSetup setup(240, 320, testsupport::kUnitPointPixelsPerMm);
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  const double p = PointScaleMm(context);
  // From outside the view on the left to a point inside: the dashes start at the view's edge.
  DrawFlagConnector(context, setup.Dc(), -100, 100, 100, 100);
  ASSERT_FALSE(setup.Texts().empty());

  // The dash's own width is its spacing.
  GraphicsCanvas* canvas = setup.Canvas();
  // This selects the face and the size the connector uses, 20 × p × 1.1 + 1.5, so the measured
  // width is the step between dashes.
  ASSERT_NE(CanvasSelectFont(canvas, u"S52-5", 0, 0, 0, 0, 20.0 * p * 1.1 + 1.5, 0.0, 0), 0);
  int32_t dash = 0;
  CanvasMeasureText(canvas, &dash, nullptr, u"k", 1);
  ASSERT_GT(dash, 0);

  const std::vector<jTextTraceEntry>& texts = setup.Texts();
  // Dashes start at x 0 and repeat every dash width while they stay at or before 100. With dash =
  // 7, that is 15 dashes at 0, 7, …, 98.
  ASSERT_EQ(static_cast<int32_t>(texts.size()), 100 / dash + 1);
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i].face, u"S52-5");
    EXPECT_EQ(texts[i].text, u"k");
    EXPECT_EQ(texts[i].color, 0xFF0000u);  // blue by day
    EXPECT_EQ(texts[i].x, static_cast<double>(i * dash));
    EXPECT_EQ(texts[i].y, 100.0);
    // The horizontal direction is recorded as dirCos 256 and dirSin 0.
    EXPECT_EQ(texts[i].dirCos, 256);
    EXPECT_EQ(texts[i].dirSin, 0);
  }
}

}  // namespace
