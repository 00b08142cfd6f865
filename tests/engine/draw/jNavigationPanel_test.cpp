#include "engine/draw/panel/jNavigationPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/panel/jPanelGeometry.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/jNightPalette.h"
#include "platform/Text.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/contexts/PanelSetup.h"
#include "tests/support/images/TestColours.h"

// The panel tests share helper names with the status block tests; their own namespace keeps
// them apart when both are compiled as one unit.
namespace navigation_panel_test {

namespace {

using testsupport::PanelSetup;
using testsupport::PixelAt;

constexpr ColorRef kGrey64 = 0x404040;
using testsupport::kWhiteRef;

int32_t U(double k, double u) { return static_cast<int32_t>(k * u + 0.5); }

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// The texts written, joined for failure messages.
std::string Written(const PanelSetup& setup) {
  std::string out;
  for (const std::u16string& t : setup.TextStrings()) out += "[" + Utf8(t) + "]";
  return out;
}

// A panel of the on-route kind: turn 45 degrees right in 1.2 km.
jPanelInputs OnRoute() {
  jPanelInputs in;
  in.statusText = u"<On Route>";
  in.maneuverDistanceM = 1250;
  in.remainingDistanceM = 12345;
  in.speedMps = 13.9;
  in.remainingTimeS = 3725;
  in.maneuverKind = kPanelTurn;
  in.turnAngleDeg = 45;
  return in;
}

struct Layout {
  const char* name;
  int32_t width, height;
  uint8_t style;
};
const Layout kLayouts[] = {
    {"column-240x320", 240, 320, kNavPanelColumnStyle},
    {"column-320x240", 320, 240, kNavPanelColumnStyle},
    {"banded-240x320", 240, 320, 1},
    {"banded-320x240", 320, 240, 1},
};

// ---- The distance to the manoeuvre ----

TEST(NavigationPanel, ManeuverDistanceIsABareNumberWithAStackedUnit) {
  struct Case {
    int32_t metres;
    const char16_t* number;
    bool kilometres;  // "k" stacked over "m"; else a lone "m" on the number's baseline
  } cases[] = {{999, u"999", false}, {1000, u"1.0", true}, {9999, u"9.9", true},
               {10000, u"10", true}};
  for (const Layout& layout : kLayouts) {
    for (const Case& c : cases) {
      PanelSetup setup(layout.width, layout.height);
      ASSERT_TRUE(setup.Ready());
      setup.Context().navPanStyle = layout.style;
      jPanelInputs in = OnRoute();
      in.maneuverDistanceM = c.metres;
      DrawNavigationPanel(setup.Context(), setup.Dc(), in);

      const std::string where = std::string(layout.name) + " " + std::to_string(c.metres);
      const double u = std::min(layout.width, layout.height) / 180.0;
      const int32_t right = layout.width;
      const bool column = layout.style == kNavPanelColumnStyle;
      const int32_t numberY = column || layout.width > layout.height ? -U(3, u) : -U(2, u);

      const jTextTraceEntry* number = setup.Find(c.number);
      ASSERT_NE(number, nullptr) << where << Written(setup);
      // The column's number ends at R - U(11), or further left where its stacked unit needs
      // the room to end inside the view.
      const int32_t numberX = column ? static_cast<int32_t>(number->x) : right - U(59, u);
      if (column) {
        EXPECT_LE(number->x, right - U(11, u)) << where;
      }
      EXPECT_EQ(number->x, numberX) << where;
      EXPECT_EQ(number->y, numberY) << where;
      EXPECT_EQ(number->align, kTextAlignRight) << where;
      EXPECT_TRUE(number->bold) << where;
      // At full size, or smaller where the number would reach the boxes left of it.
      EXPECT_LE(number->size, 25.5 * u * 1.02 + 2.0) << where;
      EXPECT_GT(number->size, 0.75 * (25.5 * u * 1.02 + 2.0)) << where;

      const jTextTraceEntry* metre = setup.Find(u"m");
      ASSERT_NE(metre, nullptr) << where;
      EXPECT_EQ(metre->x, numberX + U(1, u)) << where;
      EXPECT_EQ(metre->align, kTextAlignBaseline) << where;
      // On the number's baseline: its ascent below the anchor.
      const int32_t ascent = static_cast<int32_t>(192.0 * number->size / 256.0 + 0.5);
      EXPECT_EQ(metre->y, numberY + ascent) << where;
      const jTextTraceEntry* kilo = setup.Find(u"k");
      EXPECT_EQ(kilo != nullptr, c.kilometres) << where;
      if (kilo != nullptr) {
        EXPECT_EQ(kilo->x, numberX + U(1, u)) << where;
        EXPECT_EQ(kilo->y, numberY) << where;
        EXPECT_EQ(kilo->align, 0u) << where;
        EXPECT_DOUBLE_EQ(kilo->size, U(15, u) * 1.02 + 2.0) << where;
      }
    }
  }
}

TEST(NavigationPanel, NoManeuverDistanceLeavesAnEmptyColumnBoxAndNoBandedText) {
  for (const Layout& layout : kLayouts) {
    PanelSetup setup(layout.width, layout.height);
    ASSERT_TRUE(setup.Ready());
    setup.Context().navPanStyle = layout.style;
    jPanelInputs in = OnRoute();
    in.maneuverDistanceM = 0;
    DrawNavigationPanel(setup.Context(), setup.Dc(), in);
    EXPECT_FALSE(setup.Wrote(u"m")) << layout.name;
    EXPECT_FALSE(setup.Wrote(u"0")) << layout.name;
    if (layout.style == kNavPanelColumnStyle) {
      // The box is the panel width wide: its left edge line at R - W.
      const double u = std::min(layout.width, layout.height) / 180.0;
      const int32_t left = layout.width - U(48, u);
      GraphicsCanvas* canvas = setup.Canvas();
      EXPECT_EQ(PixelAt(canvas, left, 10), ColorToPixel(canvas, kGrey64)) << layout.name;
      EXPECT_EQ(PixelAt(canvas, left + 1, 10), ColorToPixel(canvas, kWhiteRef)) << layout.name;
    }
  }
}

TEST(NavigationPanel, ColumnDistanceBoxGrowsWithTheNumber) {
  // Estimated width: characters x U(16) + U(11), or + U(3) for the decimal form; at least W,
  // and wide enough for the number and its stacked unit as drawn.
  const double u = 240 / 180.0;
  struct Case {
    int32_t metres;
    int32_t width;
  } cases[] = {{999, 3 * U(16, u) + U(11, u)}, {1000, 3 * U(16, u) + U(3, u)}};
  for (const Case& c : cases) {
    PanelSetup setup;
    ASSERT_TRUE(setup.Ready());
    setup.Context().navPanStyle = kNavPanelColumnStyle;
    jPanelInputs in = OnRoute();
    in.maneuverDistanceM = c.metres;
    DrawNavigationPanel(setup.Context(), setup.Dc(), in);
    GraphicsCanvas* canvas = setup.Canvas();
    // The box's bottom line runs from its left edge to the view's right edge; its left edge
    // lies left of the number's ink.
    const int32_t bottom = U(22, u);
    int32_t left = 240 - c.width;
    while (left > 0 && PixelAt(canvas, left - 1, bottom) == ColorToPixel(canvas, kGrey64)) --left;
    EXPECT_LE(left, 240 - c.width) << c.metres;
    EXPECT_EQ(PixelAt(canvas, left, 5), ColorToPixel(canvas, kGrey64)) << c.metres;
    const jTextTraceEntry* number = setup.Find(c.metres == 999 ? u"999" : u"1.0");
    ASSERT_NE(number, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_NE(CanvasSelectFont(canvas, number->face.c_str(), 1, 0, 0, 0, number->size, 0.0, 0), 0);
    CanvasMeasureText(canvas, &width, &height, number->text.c_str(), -1);
    EXPECT_LT(left, number->x - width) << c.metres;
  }
}

// ---- Remaining distance, time and speed ----

TEST(NavigationPanel, ColumnShowsRemainingValuesSpeedAndClock) {
  PanelSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  context.navPanStyle = kNavPanelColumnStyle;
  context.ShowClock(1);
  const double u = 240 / 180.0;
  DrawNavigationPanel(context, setup.Dc(), OnRoute());

  // Centred under the manoeuvre box, or moved left as far as the text needs to end inside.
  const int32_t x = (240 - U(48, u) + 240) / 2;
  const jTextTraceEntry* remaining = setup.Find(u"12 km");
  ASSERT_NE(remaining, nullptr) << Written(setup);
  EXPECT_LE(remaining->x, x);
  EXPECT_GT(remaining->x, x - U(24, u));
  EXPECT_EQ(remaining->y, U(85, u));
  EXPECT_EQ(remaining->align, kTextAlignBaseline | kTextAlignCenter);
  EXPECT_TRUE(remaining->halo);
  EXPECT_EQ(remaining->haloColor, kWhiteRef);  // the box ground
  const jTextTraceEntry* time = setup.Find(u"1:02'");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->y, U(85, u) + U(18, u));

  const jTextTraceEntry* speed = setup.Find(u"50");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->x, U(34, u) / 2);
  EXPECT_EQ(speed->y, U(38, u));
  const jTextTraceEntry* unit = setup.Find(u"km/h");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->y, U(38, u) + U(16, u));
  EXPECT_DOUBLE_EQ(unit->size, 12.5 * u + 2.0);
  const jTextTraceEntry* clock = setup.Find(u"09:26");
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->y, U(62, u));

  // Without a fix the speed goes and the clock moves up.
  setup.ClearTexts();
  jPanelInputs noFix = OnRoute();
  noFix.speedMps = -1.0;
  DrawNavigationPanel(context, setup.Dc(), noFix);
  EXPECT_FALSE(setup.Wrote(u"50"));
  EXPECT_FALSE(setup.Wrote(u"km/h"));
  ASSERT_NE(setup.Find(u"09:26"), nullptr);
  EXPECT_EQ(setup.Find(u"09:26")->y, U(23, u));
}

TEST(NavigationPanel, BandedBoxesWithAndWithoutTheSpeed) {
  struct Case {
    const char* name;
    uint8_t showSpeed;
    double speed;
    int32_t seconds;
    std::vector<std::u16string> expected;
    std::vector<std::u16string> absent;
  } cases[] = {
      {"speed shown", 1, 13.9, 3725, {u"12 km", u"1:02'", u"50", u"km/h"}, {u"hour:min"}},
      {"speed hidden", 0, 13.9, 3725, {u"12", u"km", u"1:02", u"hour:min"}, {u"50", u"1:02'"}},
      {"no time", 0, 13.9, 0, {u"--:--"}, {u"--:--'"}},
      {"no time, speed shown", 1, 13.9, 0, {u"--:--'"}, {u"--:--"}},
  };
  for (const Layout& layout : kLayouts) {
    if (layout.style == kNavPanelColumnStyle) continue;
    for (const Case& c : cases) {
      PanelSetup setup(layout.width, layout.height);
      ASSERT_TRUE(setup.Ready());
      setup.Context().showSpeed = c.showSpeed;
      jPanelInputs in = OnRoute();
      in.speedMps = c.speed;
      in.remainingTimeS = c.seconds;
      DrawNavigationPanel(setup.Context(), setup.Dc(), in);
      for (const std::u16string& text : c.expected) {
        EXPECT_TRUE(setup.Wrote(text)) << layout.name << ", " << c.name << ": " << Utf8(text)
                                       << " in " << Written(setup);
      }
      for (const std::u16string& text : c.absent) {
        EXPECT_FALSE(setup.Wrote(text)) << layout.name << ", " << c.name << ": " << Utf8(text);
      }
    }
  }
}

TEST(NavigationPanel, BandedPortraitSpeedBoxSitsLeftOfTheDistanceBox) {
  PanelSetup setup(240, 320);
  ASSERT_TRUE(setup.Ready());
  const double u = 240 / 180.0;
  DrawNavigationPanel(setup.Context(), setup.Dc(), OnRoute());
  // Box B (speed) at R - U(178), U(31) wide; box A (distance and time) at R - U(145), U(38).
  const jTextTraceEntry* speed = setup.Find(u"50");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->x, 240 - U(178, u) + U(31, u) / 2);
  EXPECT_EQ(speed->y, U(2.5, u));
  EXPECT_DOUBLE_EQ(speed->size, U(14, u) * 1.02 + 2.0);
  const jTextTraceEntry* time = setup.Find(u"1:02'");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->x, 240 - U(145, u) + U(38, u) / 2);
  EXPECT_EQ(time->y, U(2.5, u) + U(22, u));
  EXPECT_EQ(time->align, kTextAlignBottom | kTextAlignCenter);
}

TEST(NavigationPanel, BandedNoFixSymbolReplacesTheSpeed) {
  struct Case {
    int fixState;
    const char16_t* mark;
    double markUnits;
  } cases[] = {{1, u">", 70.0}, {2, u"!", 38.0}};
  for (const Case& c : cases) {
    PanelSetup setup(320, 240);
    ASSERT_TRUE(setup.Ready());
    const double u = 240 / 180.0;
    jPanelInputs in = OnRoute();
    in.speedMps = -1.0;
    in.fixState = c.fixState;
    DrawNavigationPanel(setup.Context(), setup.Dc(), in);
    EXPECT_FALSE(setup.Wrote(u"50"));
    const jTextTraceEntry* body = setup.Find(u",");
    const jTextTraceEntry* antenna = setup.Find(u"4");
    const jTextTraceEntry* mark = setup.Find(c.mark);
    ASSERT_NE(body, nullptr) << Written(setup);
    ASSERT_NE(antenna, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(body->face, u"S52-4");
    EXPECT_EQ(antenna->face, u"S52-C");
    EXPECT_EQ(mark->face, u"S52-6");
    EXPECT_DOUBLE_EQ(mark->size, U(c.markUnits, u) * 1.02 + 2.0);
    EXPECT_EQ(mark->color, 0x0000FFu);  // red
    // Box B in landscape: (L + U(2), T + U(27)), U(38) wide, U(22) high.
    const int32_t cx = U(2, u) + U(38, u) / 2;
    const int32_t bottom = U(27, u) + U(22, u);
    EXPECT_EQ(body->x, cx);
    EXPECT_EQ(body->y, bottom - U(11, u));
    EXPECT_EQ(antenna->y, bottom - U(9.5, u));
  }
}

TEST(NavigationPanel, RussianUnitWords) {
  for (const Layout& layout : kLayouts) {
    PanelSetup setup(layout.width, layout.height);
    ASSERT_TRUE(setup.Ready());
    setup.Context().codePageAnswer = 1251;
    setup.Context().navPanStyle = layout.style;
    DrawNavigationPanel(setup.Context(), setup.Dc(), OnRoute());
    EXPECT_TRUE(setup.Wrote(u"к")) << layout.name << Written(setup);
    EXPECT_TRUE(setup.Wrote(u"м")) << layout.name;
    EXPECT_TRUE(setup.Wrote(u"12 км")) << layout.name;
    EXPECT_TRUE(setup.Wrote(u"км/ч")) << layout.name;
  }
  PanelSetup setup(240, 320);
  ASSERT_TRUE(setup.Ready());
  setup.Context().codePageAnswer = 1251;
  setup.Context().showSpeed = 0;
  DrawNavigationPanel(setup.Context(), setup.Dc(), OnRoute());
  EXPECT_TRUE(setup.Wrote(u"час:мин")) << Written(setup);
}

// ---- The manoeuvre field ----

TEST(NavigationPanel, TurnArrowHeadTurnsAndTheStemStaysUpright) {
  struct Case {
    int16_t angle;
    double textAngle;  // degrees counter-clockwise
  } cases[] = {{0, 0.0}, {90, 270.0}, {-90, 90.0}, {180, 180.0}, {45, 315.0}};
  for (const Case& c : cases) {
    PanelSetup setup(240, 320);
    ASSERT_TRUE(setup.Ready());
    const double u = 240 / 180.0;
    jPanelInputs in = OnRoute();
    in.turnAngleDeg = c.angle;
    DrawNavigationPanel(setup.Context(), setup.Dc(), in);

    std::vector<jTextTraceEntry> glyphs;
    for (const jTextTraceEntry& e : setup.Texts()) {
      if (e.face == u"S52-6") glyphs.push_back(e);
    }
    ASSERT_EQ(glyphs.size(), 4u) << c.angle;
    const double d = 8.0 * u * CosDeg(c.angle) - 4.0 * u;
    const int32_t cx = 240 - U(24, u) - static_cast<int32_t>(10.0 * u * SinDeg(c.angle));
    const int32_t cy = U(24, u) + static_cast<int32_t>(d);
    const double size = 6.5 * u * (25.0 + 0.3 * (4.0 - d));
    const char16_t* order[] = {u"v", u"j", u"v", u"j"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(glyphs[i].text, order[i]) << c.angle;
      EXPECT_EQ(glyphs[i].x, cx) << c.angle;
      EXPECT_EQ(glyphs[i].y, cy) << c.angle;
      EXPECT_DOUBLE_EQ(glyphs[i].size, size) << c.angle;
      EXPECT_DOUBLE_EQ(glyphs[i].angle, i % 2 == 0 ? c.textAngle : 0.0) << c.angle << " " << i;
      EXPECT_EQ(glyphs[i].align, kTextAlignBaseline);
    }
    EXPECT_EQ(glyphs[0].color, 0xFFFFFFu);  // the halo pass
    EXPECT_EQ(glyphs[2].color, 0x008000u);  // green arrow
  }
  // The anchor's shifts of the two extreme angles, as pixels.
  const double u = 240 / 180.0;
  EXPECT_EQ(static_cast<int32_t>(8.0 * u * CosDeg(0) - 4.0 * u), static_cast<int32_t>(4.0 * u));
  EXPECT_EQ(static_cast<int32_t>(8.0 * u * CosDeg(180) - 4.0 * u),
            -static_cast<int32_t>(12.0 * u));
}

TEST(NavigationPanel, FinishFlagAndBlinkingOffRouteMark) {
  PanelSetup setup(320, 240);
  ASSERT_TRUE(setup.Ready());
  const double u = 240 / 180.0;
  jPanelInputs finish = OnRoute();
  finish.maneuverKind = kPanelFinish;
  DrawNavigationPanel(setup.Context(), setup.Dc(), finish);
  const jTextTraceEntry* flag = setup.Find(u"Y");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->face, u"S52-6");
  EXPECT_DOUBLE_EQ(flag->size, 8.5 * 25.0 * u);
  EXPECT_EQ(flag->x, 320 - U(24, u));
  EXPECT_EQ(flag->y, U(24, u));
  EXPECT_EQ(flag->color, 0x008000u);
  EXPECT_TRUE(flag->halo);

  jPanelInputs off = OnRoute();
  off.maneuverKind = kPanelOffRoute;
  off.maneuverDistanceM = 0;
  std::vector<ColorRef> colours;
  for (int frame = 0; frame < 3; ++frame) {
    setup.ClearTexts();
    DrawNavigationPanel(setup.Context(), setup.Dc(), off);
    const jTextTraceEntry* mark = setup.Find(u"?");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->x, 320 - U(24, u));
    EXPECT_EQ(mark->y, U(24, u) + U(14, u));
    EXPECT_EQ(mark->align, kTextAlignBaseline | kTextAlignCenter);
    colours.push_back(mark->color);
  }
  EXPECT_EQ(colours, (std::vector<ColorRef>{0xF0F0F0, 0x0000F0, 0xF0F0F0}));
  EXPECT_EQ(PanelBlinkCounter(2), 3u);
  EXPECT_EQ(PanelBlinkCounter(1), 0u);  // the column layout keeps its own
  ResetPanelBlinkCounters();
  EXPECT_EQ(PanelBlinkCounter(2), 0u);

  // Off the route the status text is red.
  setup.ClearTexts();
  DrawNavigationPanel(setup.Context(), setup.Dc(), off);
  ASSERT_NE(setup.Find(u"<On Route>"), nullptr);
  EXPECT_EQ(setup.Find(u"<On Route>")->color, 0x0000FFu);
}

TEST(NavigationPanel, NightColours) {
  PanelSetup setup(240, 320);
  ASSERT_TRUE(setup.Ready());
  setup.Context().SetNightMode(true);
  DrawNavigationPanel(setup.Context(), setup.Dc(), OnRoute());
  ASSERT_NE(setup.Find(u"<On Route>"), nullptr);
  // Banded text, night: light on the dark boxes.
  EXPECT_EQ(setup.Find(u"<On Route>")->color, 0xE8E8E8u);
  setup.ClearTexts();
  setup.Context().navPanStyle = kNavPanelColumnStyle;
  DrawNavigationPanel(setup.Context(), setup.Dc(), OnRoute());
  ASSERT_NE(setup.Find(u"<On Route>"), nullptr);
  EXPECT_EQ(setup.Find(u"<On Route>")->color, 0x800000u);  // column text, night
  EXPECT_EQ(setup.Find(u"12 km")->haloColor, 0xD2D2D2u);   // the column's night ground
}

TEST(NavigationPanel, WithoutACanvasOrAViewNothingIsDrawn) {
  PanelSetup setup;
  ASSERT_TRUE(setup.Ready());
  DrawNavigationPanel(setup.Context(), nullptr, OnRoute());
  EXPECT_TRUE(setup.Texts().empty());
  jPanelGeometry geometry;
  EXPECT_TRUE(GetPanelGeometry(setup.Context(), geometry));
  EXPECT_EQ(geometry.U(48), 64);
}

TEST(NavigationPanel, ItsBoxesHoldEverythingItDraws) {
  // Map labels keep out of these boxes: a pixel of the panel outside them would be a label
  // drawn under the panel.
  for (const Layout& layout : kLayouts) {
    for (const bool speed : {false, true}) {
      PanelSetup setup(layout.width, layout.height);
      ASSERT_TRUE(setup.Ready());
      setup.Context().navPanStyle = layout.style;
      setup.Context().showSpeed = speed ? 1 : 0;
      setup.ClearToMapGround();
      const uint16_t ground = PixelAt(setup.Canvas(), layout.width / 2, layout.height - 1);
      DrawNavigationPanel(setup.Context(), setup.Dc(), OnRoute());
      const std::vector<jBox> boxes = NavigationPanelBoxes(setup.Context());
      ASSERT_FALSE(boxes.empty()) << layout.name;
      int32_t drawn = 0;
      int32_t outside = 0;
      for (int32_t y = 0; y < layout.height; ++y) {
        for (int32_t x = 0; x < layout.width; ++x) {
          if (PixelAt(setup.Canvas(), x, y) == ground) continue;
          ++drawn;
          const bool held = std::any_of(boxes.begin(), boxes.end(), [&](const jBox& b) {
            return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
          });
          if (!held) {
            ++outside;
            ADD_FAILURE() << layout.name << (speed ? " speed" : "") << ": (" << x << ", " << y
                          << ") drawn outside the boxes";
            if (outside > 3) break;
          }
        }
        if (outside > 3) break;
      }
      EXPECT_GT(drawn, 0) << layout.name;
    }
  }
}

// ---- Golden pictures ----

TEST(NavigationPanelGolden, BothStylesInBothOrientations) {
  for (const Layout& layout : kLayouts) {
    PanelSetup setup(layout.width, layout.height);
    ASSERT_TRUE(setup.Ready());
    setup.Context().navPanStyle = layout.style;
    setup.Context().ShowClock(1);
    DrawNavigationPanel(setup.Context(), setup.Dc(), OnRoute());
    EXPECT_TRUE(testsupport::MatchesGolden(
        setup.Canvas(), testsupport::GoldenFolderBeside(__FILE__) +
                            platform::Utf8ToUtf16(std::string("panel-") + layout.name + ".png")));
  }
}

TEST(NavigationPanelGolden, OffRouteWithoutFixBanded) {
  PanelSetup setup(320, 240);
  ASSERT_TRUE(setup.Ready());
  jPanelInputs in;
  in.statusText = u"<No GPS signal>";
  in.remainingDistanceM = 850;
  in.speedMps = -1.0;
  in.fixState = 2;
  in.maneuverKind = kPanelOffRoute;
  DrawNavigationPanel(setup.Context(), setup.Dc(), in);
  EXPECT_TRUE(testsupport::MatchesGolden(
      setup.Canvas(), testsupport::GoldenFolderBeside(__FILE__) + u"panel-banded-off-route.png"));
}

}  // namespace

// ---- Whole texts and night contrast, in the program's own font ----

namespace whole {
namespace {

#ifdef ORTNAV_SYSTEM_FONT_PATH

struct Ink {
  int32_t left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
  // Sharing more than an edge row or column.
  bool Meets(const Ink& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

// Where a traced text puts ink: drawn again alone, as the canvas drew it, on a blank canvas of
// the view's size, with nothing clipping it.
Ink InkOf(PanelSetup& scratch, const jTextTraceEntry& e) {
  GraphicsCanvas* canvas = scratch.Canvas();
  constexpr ColorRef kBlank = 0xFFFFFF;
  CanvasClear(canvas, kBlank);
  Ink ink;
  if (CanvasSelectFont(canvas, e.face.c_str(), e.bold ? 1 : 0, 0, 0, 0, e.size, e.angle,
                       0x000000) == 0) {
    return ink;
  }
  CanvasSetTextAlign(canvas, e.align);
  CanvasDrawTextF(canvas, e.x, e.y, e.text.c_str(), static_cast<int32_t>(e.text.size()));
  const uint16_t blank = ColorToPixel(canvas, kBlank);
  ink = {canvas->width, canvas->height, -1, -1};
  for (int32_t y = 0; y < canvas->height; ++y) {
    for (int32_t x = 0; x < canvas->width; ++x) {
      if (PixelAt(canvas, x, y) == blank) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

// A text runs off a canvas of its own size: drawn on a wider one, its ink would reach further.
// So the view's edges are checked on a canvas one text size larger each way.
struct Sizes {
  const char* name;
  int32_t width, height;
};
constexpr Sizes kSizes[] = {
    {"240x320", 240, 320}, {"320x240", 320, 240}, {"480x640", 480, 640}, {"640x480", 640, 480}};

struct Look {
  const char* name;
  int codePage;
};
constexpr Look kLanguages[] = {{"English", 1252}, {"Russian", 1251}};

// The widest values a drive shows: a three-digit distance and a decimal one, 9.9 km to go,
// 10 hours, 130 km/h; on the route, off it, without a fix, heading back.
std::vector<jPanelInputs> DriveInputs(int codePage) {
  const bool ru = codePage == 1251;
  std::vector<jPanelInputs> all;
  jPanelInputs turn = OnRoute();
  turn.statusText = ru ? u"<На маршруте>" : u"<On Route>";
  turn.maneuverDistanceM = 999;
  turn.remainingDistanceM = 9999;
  turn.remainingTimeS = 10 * 3600 + 59 * 60;
  turn.speedMps = 130 / 3.6;
  all.push_back(turn);
  jPanelInputs far = turn;
  far.maneuverDistanceM = 8888;
  far.maneuverKind = kPanelRoundabout;
  far.exitNumber = 3;
  all.push_back(far);
  jPanelInputs off = turn;
  off.statusText = ru ? u"<Вне маршрута>" : u"<Off route>";
  off.maneuverKind = kPanelOffRoute;
  off.maneuverDistanceM = 0;
  off.remainingTimeS = 0;
  all.push_back(off);
  jPanelInputs noFix = turn;
  noFix.statusText = ru ? u"<Нет позиции GPS>" : u"<No GPS signal>";
  noFix.speedMps = -1.0;
  noFix.fixState = ru ? 1 : 2;
  all.push_back(noFix);
  jPanelInputs back = turn;
  back.statusText = ru ? u"Азм: 045°  <- 40 м" : u"Azm: 045°  <- 40 м";
  all.push_back(back);
  return all;
}

bool IsInterfaceText(const jTextTraceEntry& e) {
  return e.face == GetUIFontFace() || e.face == u"Tahoma";
}

TEST(NavigationPanelTexts, EveryTextIsWholeInEveryLayoutAndLanguage) {
  for (const Sizes& size : kSizes) {
    PanelSetup scratch(size.width, size.height, platform::Utf8ToUtf16(ORTNAV_SYSTEM_FONT_PATH));
    ASSERT_TRUE(scratch.Ready());
    for (const uint8_t style : {uint8_t{1}, kNavPanelColumnStyle}) {
      for (const Look& look : kLanguages) {
        for (const uint8_t speed : {uint8_t{1}, uint8_t{0}}) {
          int index = 0;
          for (const jPanelInputs& in : DriveInputs(look.codePage)) {
            const std::string where = std::string(size.name) + " style " + std::to_string(style) +
                                      " " + look.name + " speed " + std::to_string(speed) +
                                      " case " + std::to_string(index++);
            PanelSetup setup(size.width, size.height,
                             platform::Utf8ToUtf16(ORTNAV_SYSTEM_FONT_PATH));
            ASSERT_TRUE(setup.Ready());
            auto& context = setup.Context();
            context.codePageAnswer = look.codePage;
            context.navPanStyle = style;
            context.showSpeed = speed;
            context.ShowClock(1);
            DrawNavigationPanel(context, setup.Dc(), in);

            std::vector<std::pair<std::u16string, Ink>> inks;
            for (const jTextTraceEntry& e : setup.Texts()) {
              if (!IsInterfaceText(e)) continue;
              const Ink ink = InkOf(scratch, e);
              if (ink.Empty()) continue;
              const std::string text = Utf8(e.text);
              // Inside the view, with a pixel to spare at the edges it touches.
              EXPECT_GE(ink.left, 0) << where << ": " << text;
              EXPECT_GE(ink.top, 0) << where << ": " << text;
              EXPECT_LT(ink.right, size.width - 1) << where << ": " << text;
              EXPECT_LT(ink.bottom, size.height - 1) << where << ": " << text;
              // Clear of every other text.
              for (const auto& [otherText, other] : inks) {
                EXPECT_FALSE(ink.Meets(other))
                    << where << ": " << text << " [" << ink.left << "," << ink.top << "-"
                    << ink.right << "," << ink.bottom << "] meets " << Utf8(otherText) << " ["
                    << other.left << "," << other.top << "-" << other.right << "," << other.bottom
                    << "]";
              }
              inks.emplace_back(e.text, ink);
            }
            // The status line is whole: not cut where its box ends (the boxes' right edges:
            // the manoeuvre box in the banded portrait, the distance number in landscape).
            if (in.statusText != nullptr && style != kNavPanelColumnStyle) {
              // Found by its start: the English line's "м" is written as "m".
              const std::u16string start = std::u16string(in.statusText).substr(0, 3);
              const jTextTraceEntry* status = nullptr;
              for (const jTextTraceEntry& e : setup.Texts()) {
                if (e.text.compare(0, 3, start) == 0) status = &e;
              }
              ASSERT_NE(status, nullptr) << where;
              const double u = std::min(size.width, size.height) / 180.0;
              int32_t end = size.width - U(48, u) - static_cast<int32_t>(2 * u);
              for (const auto& [text, ink] : inks) {
                if (size.width > size.height && ink.top < U(18, u) && text != in.statusText &&
                    ink.left > status->x) {
                  end = std::min(end, ink.left - 1);
                }
              }
              EXPECT_LE(InkOf(scratch, *status).right, end) << where;
            }
          }
        }
      }
    }
  }
}

// The relative luminance contrast of two colours (1 to 21).
double Contrast(ColorRef a, ColorRef b) {
  const auto luminance = [](ColorRef c) {
    const auto linear = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c & 0xFF) + 0.7152 * linear(c >> 8 & 0xFF) +
           0.0722 * linear(c >> 16 & 0xFF);
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ColorRef PixelColour(GraphicsCanvas* canvas, int32_t x, int32_t y) {
  const uint16_t p = PixelAt(canvas, x, y);
  const int r = (p >> 11 & 0x1F) * 255 / 31;
  const int g = (p >> 5 & 0x3F) * 255 / 63;
  const int b = (p & 0x1F) * 255 / 31;
  return static_cast<ColorRef>(r | g << 8 | b << 16);
}

// The panel's texts stand out from what they are written on as much at night as by day (or
// by 4.5 to 1 at least, where the day has more): a halo text against its halo, any other
// against the box under it, read from the drawn frame where the text left no ink.
TEST(NavigationPanelTexts, NightTextsKeepTheDaysContrast) {
  for (const Sizes& size : kSizes) {
    PanelSetup scratch(size.width, size.height, platform::Utf8ToUtf16(ORTNAV_SYSTEM_FONT_PATH));
    ASSERT_TRUE(scratch.Ready());
    for (const Look& look : kLanguages) {
      std::vector<jPanelInputs> cases = DriveInputs(look.codePage);
      for (size_t i = 0; i < cases.size(); ++i) {
        std::map<std::u16string, double> day;
        for (const bool night : {false, true}) {
          PanelSetup setup(size.width, size.height, platform::Utf8ToUtf16(ORTNAV_SYSTEM_FONT_PATH));
          ASSERT_TRUE(setup.Ready());
          setup.Context().codePageAnswer = look.codePage;
          setup.Context().SetNightMode(night);
          setup.Context().showSpeed = 0;
          // Over the palette's own map ground: light by day, dark at night.
          CanvasClear(setup.Canvas(), BackgroundColor(night));
          DrawNavigationPanel(setup.Context(), setup.Dc(), cases[i]);
          for (const jTextTraceEntry& e : setup.Texts()) {
            if (!IsInterfaceText(e)) continue;
            const Ink ink = InkOf(scratch, e);
            if (ink.Empty()) continue;
            ColorRef ground = e.haloColor;
            if (!e.halo) {
              // The box under the text: the commonest colour where its ink lies (the strokes
              // cover less than half of it).
              std::map<ColorRef, int> count;
              for (int32_t y = ink.top; y <= ink.bottom; ++y) {
                for (int32_t x = ink.left; x <= ink.right; ++x) {
                  ++count[PixelColour(setup.Canvas(), x, y)];
                }
              }
              ground =
                  std::max_element(count.begin(), count.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                  })->first;
            }
            const double contrast = Contrast(e.color, ground);
            const std::string where = std::string(size.name) + " " + look.name + " case " +
                                      std::to_string(i) + ": " + Utf8(e.text);
            if (!night) {
              day[e.text] = contrast;
            } else if (day.count(e.text) != 0) {
              EXPECT_GE(contrast, std::min(day[e.text], 4.5) * 0.95) << where;
            }
          }
        }
      }
    }
  }
}

#endif  // ORTNAV_SYSTEM_FONT_PATH

}  // namespace
}  // namespace whole
}  // namespace navigation_panel_test
