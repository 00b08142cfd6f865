#include "engine/draw/panel/jNavigationPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/panel/jPanelGeometry.h"
#include "engine/draw/labels/jTextTrace.h"
#include "platform/Text.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/contexts/PanelSetup.h"
#include "tests/support/images/TestColours.h"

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
      const int32_t numberX = column ? right - U(11, u) : right - U(59, u);
      const int32_t numberY = column || layout.width > layout.height ? -U(3, u) : -U(2, u);

      const jTextTraceEntry* number = setup.Find(c.number);
      ASSERT_NE(number, nullptr) << where << Written(setup);
      EXPECT_EQ(number->x, numberX) << where;
      EXPECT_EQ(number->y, numberY) << where;
      EXPECT_EQ(number->align, kTextAlignRight) << where;
      EXPECT_TRUE(number->bold) << where;
      EXPECT_DOUBLE_EQ(number->size, 25.5 * u * 1.02 + 2.0) << where;

      const jTextTraceEntry* metre = setup.Find(u"m");
      ASSERT_NE(metre, nullptr) << where;
      EXPECT_EQ(metre->x, numberX + U(1, u)) << where;
      EXPECT_EQ(metre->align, kTextAlignBaseline) << where;
      // On the number's baseline: its ascent below the anchor.
      const int32_t ascent = static_cast<int32_t>(192.0 * (25.5 * u * 1.02 + 2.0) / 256.0 + 0.5);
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
  // Estimated width: characters x U(16) + U(11), or + U(3) for the decimal form; at least W.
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
    // The box's bottom line runs from its left edge to the view's right edge.
    const int32_t left = 240 - c.width;
    const int32_t bottom = U(22, u);
    EXPECT_EQ(PixelAt(canvas, left, bottom), ColorToPixel(canvas, kGrey64)) << c.metres;
    EXPECT_NE(PixelAt(canvas, left - 1, bottom), ColorToPixel(canvas, kGrey64)) << c.metres;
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

  const int32_t x = (240 - U(48, u) + 240) / 2;
  const jTextTraceEntry* remaining = setup.Find(u"12 km");
  ASSERT_NE(remaining, nullptr) << Written(setup);
  EXPECT_EQ(remaining->x, x);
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
  EXPECT_EQ(setup.Find(u"<On Route>")->color, 0xA0A0A0u);  // banded text, night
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
