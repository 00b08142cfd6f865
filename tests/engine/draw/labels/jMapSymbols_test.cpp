/*
 * Tests the map-symbol drawing routines: the position arrow's corners, the compass, the GPS
 * cursor, route flags, single and layered glyphs, and glyph runs along a polyline. Most tests
 * build a MapTextSetup, which supplies a headless draw context, a canvas and a trace of every text
 * drawn. They then call one drawing routine and compare the traced entries: string, face, size,
 * colour, angle, alignment and position. Symbols are glyphs of symbol faces, so the trace is the
 * visible output. Switching night mode on the same context between draws checks the dimmed
 * colours.
 */
#include "engine/draw/labels/jMapSymbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/drawText.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jAlloc.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jTextTrace.h"
#include "tests/engine/draw/Relief3DStubControl.h"
#include "tests/support/builders/FontBuilder.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/TestColours.h"

namespace {

using testsupport::MapTextSetup;

using testsupport::kBlackRef;
using testsupport::kWhiteRef;
// Colour expected for both the GPS cursor glyph and the last-position dot.
constexpr ColorRef kCursorRed = 0x0000C0;  // (192, 0, 0)
// Alignment codes as the trace records them; the glyph-run tests show a reversed run moving from
// kLeftBaseline to kRightBaseline.
constexpr uint32_t kLeftBaseline = 24;
constexpr uint32_t kRightBaseline = 26;
constexpr uint32_t kCentreBaseline = 30;

// The geographic point under a pixel of the plan view.
jGeoPoint GeoAt(const jDrawContext& context, double x, double y) {
  // Lets a test place a geographic position on a chosen pixel, so the draw, which converts forward
  // again, must land on that same pixel.
  jGeoPoint point;
  context.ScreenToGeo(x, y, point.latitude, point.longitude);
  return point;
}

// Keeps only the strings, so a whole draw order can be checked in one assertion.
std::vector<std::u16string> TextsOf(const std::vector<jTextTraceEntry>& entries) {
  std::vector<std::u16string> texts;
  for (const jTextTraceEntry& entry : entries) texts.push_back(entry.text);
  return texts;
}

// ---- Position arrow ----

TEST(PositionArrow, CornersOfTheDart) {
  jPoint arrow[4];
  ASSERT_EQ(PositionArrow(100, 100, 10.0, 0.0, arrow), 4);
  // At heading 0 the first corner is the given point, the third is the tip 10 pixels up the
  // screen, and the other two sit 9 pixels to each side and 5 down.
  const jPoint expected[4] = {{100, 100}, {109, 105}, {100, 90}, {91, 105}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(arrow[i].x, expected[i].x) << i;
    EXPECT_EQ(arrow[i].y, expected[i].y) << i;
  }

  // Any heading is taken modulo a turn.
  for (const double heading : {-30.0, 330.0, 690.0, -389.6}) {
    jPoint turned[4];
    PositionArrow(100, 100, 10.0, heading, turned);
    jPoint reference[4];
    PositionArrow(100, 100, 10.0, 330.0, reference);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(turned[i].x, reference[i].x) << heading << " corner " << i;
      EXPECT_EQ(turned[i].y, reference[i].y) << heading << " corner " << i;
    }
  }

  // East: the tip lies to the right.
  PositionArrow(50, 50, 20.0, 90.0, arrow);
  EXPECT_EQ(arrow[2].x, 30);  // x - sin(90) x 20: the map's x runs against the heading's sine
  // cos(90) is zero, so the tip stays on the centre's row.
  EXPECT_EQ(arrow[2].y, 50);
}

// ---- Compass ----

TEST(Compass, NeedleTurnedByTheMapRotation) {
  MapTextSetup setup(240, 320, testsupport::kUnitPointPixelsPerMm);
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  // Point scale in millimetres; the expected font sizes are multiples of it.
  const double p = PointScaleMm(context);
  // A rotation of minus a quarter turn reaches the trace as a text angle of 270, that is -90 taken
  // into the range 0 to 360.
  context.sceneRotation = -kPi / 2.0;
  context.DrawCompass(setup.Dc());

  const std::vector<jTextTraceEntry>& texts = setup.Texts();
  // Three glyphs, drawn in this order: body, south needle, north needle.
  ASSERT_EQ(TextsOf(texts), (std::vector<std::u16string>{u",", u"2", u"3"}));
  for (const jTextTraceEntry& text : texts) {
    EXPECT_EQ(text.face, u"S52-C");
    EXPECT_DOUBLE_EQ(text.size, 120.0 * p);
    EXPECT_EQ(text.angle, 270.0);
    EXPECT_EQ(text.align, kLeftBaseline);
    EXPECT_EQ(text.x, 12);  // RoundToInt(11 points) + 1
    EXPECT_EQ(text.y, 12);
  }
  // Only the body is checked for a halo, and that halo takes the south needle's colour.
  EXPECT_TRUE(texts[0].halo);
  EXPECT_EQ(texts[0].haloColor, 0xFF0000u);  // the south colour
  EXPECT_EQ(texts[0].color, kWhiteRef);      // the body
  EXPECT_EQ(texts[1].color, 0xFF0000u);      // south needle, blue
  EXPECT_EQ(texts[2].color, 0x0000FFu);      // north needle, red

  setup.ClearTexts();
  // Night mode dims the same three glyphs: the white body becomes mid-grey and each needle drops
  // to half intensity, so 0xFF0000 becomes 0x800000.
  context.SetNightMode(true);
  context.DrawCompass(setup.Dc());
  ASSERT_EQ(setup.Texts().size(), 3u);
  EXPECT_EQ(setup.Texts()[0].color, 0x808080u);
  EXPECT_EQ(setup.Texts()[1].color, 0x800000u);
  EXPECT_EQ(setup.Texts()[2].color, 0x000080u);
}

TEST(Compass, NoCanvasNoNeedle) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  // Without a canvas nothing is drawn and the routine writes a line to the debug text.
  setup.Context().DrawCompass(nullptr);
  EXPECT_TRUE(setup.Texts().empty());
  EXPECT_EQ(setup.DebugText(), "No viewport\n");
}

// ---- GPS cursor ----

class GpsCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    jDrawContext& c = setup.Context();
    // Both flags must be set for anything to draw; the last test in this group clears each one in
    // turn.
    c.gpsRunning.store(1);
    c.gpsValid.store(1);
    // A positive fix state counts as a fix; -1 in a later test shows the no-fix marker instead.
    c.fixState = 1.2;  // a fix with its dilution of precision
    // Cursor at (120, 160), predicted point at (125, 150), last-position dot at (130, 170), all
    // given as pixels of the plan view.
    c.guidancePosition = GeoAt(c, 120, 160);
    c.predictedPosition = GeoAt(c, 125, 150);
    c.lastPosition = GeoAt(c, 130, 170);
  }
  // The last four arguments bound the visible area, 0..239 by 0..319; the off-screen test measures
  // its margin from these bounds.
  void Draw() { DrawGpsCursor(setup.Context(), setup.Dc(), 0, 0, 239, 319); }

  MapTextSetup setup{240, 320, testsupport::kUnitPointPixelsPerMm};
};

TEST_F(GpsCursor, DotThenCursorAtTheirScreenPoints) {
  jDrawContext& c = setup.Context();
  Draw();
  const std::vector<jTextTraceEntry>& texts = setup.Texts();
  ASSERT_EQ(TextsOf(texts), (std::vector<std::u16string>{u".", u"\""}));
  // The cursor's size is rounded to a whole value, so an exact comparison is used, unlike the
  // unrounded compass size.
  const double t = std::round(190.0 * PointScaleMm(c));
  EXPECT_EQ(texts[0].x, 130);
  EXPECT_EQ(texts[0].y, 170);
  EXPECT_EQ(texts[1].x, 120);
  EXPECT_EQ(texts[1].y, 160);
  for (const jTextTraceEntry& text : texts) {
    EXPECT_EQ(text.face, u"S52-C");
    EXPECT_EQ(text.size, t);
    EXPECT_EQ(text.align, kLeftBaseline);
    EXPECT_TRUE(text.halo);
    EXPECT_EQ(text.haloColor, kWhiteRef);
    EXPECT_EQ(text.color, kCursorRed);
  }
  // screenWords holds the predicted point's screen pixel followed by the cursor's.
  EXPECT_EQ(c.screenWords[0], 125);
  EXPECT_EQ(c.screenWords[1], 150);
  EXPECT_EQ(c.screenWords[2], 120);
  EXPECT_EQ(c.screenWords[3], 160);
  // A draw with a valid position moves gpsValid from 1 to 2.
  EXPECT_EQ(c.gpsValid.load(), 2);
}

TEST_F(GpsCursor, TurnsWithTheCourseOnlyWhenMoving) {
  jDrawContext& c = setup.Context();
  c.lastPosition = c.guidancePosition;  // the dot hides under the cursor
  struct Case {
    double speedMps;
    double courseDeg;
    double angle;
  } cases[] = {
      {0.4, 90.0, 0.0},          // too slow: the course is noise
      {5.0, kUnsetCourse, 0.0},  // no course yet
      {5.0, 90.0, -90.0},        // east: turned clockwise
      {5.0, 45.5, -45.0},        // truncated to whole degrees
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.courseDeg);
    setup.ClearTexts();
    c.speedMps = k.speedMps;
    c.courseDeg = k.courseDeg;
    Draw();
    // One entry only, because with the dot at the cursor's position the dot is not drawn.
    ASSERT_EQ(setup.Texts().size(), 1u);
    EXPECT_EQ(setup.Texts()[0].angle, k.angle);
  }
}

TEST_F(GpsCursor, NoFixShowsTheMarkerAndNothingWhileTheGpsIsOff) {
  jDrawContext& c = setup.Context();
  c.fixState = -1.0;
  Draw();
  // With no fix the dot is still drawn, but the cursor is replaced by the two glyphs ">" and "?".
  EXPECT_EQ(TextsOf(setup.Texts()), (std::vector<std::u16string>{u".", u">", u"?"}));

  setup.ClearTexts();
  c.gpsValid.store(0);
  Draw();
  EXPECT_TRUE(setup.Texts().empty());
  // With gpsValid at 0 the draw returns early, and the flag is not advanced.
  EXPECT_EQ(c.gpsValid.load(), 0);
  c.gpsValid.store(1);
  c.gpsRunning.store(0);
  Draw();
  EXPECT_TRUE(setup.Texts().empty());
}

TEST_F(GpsCursor, OnlyNearTheVisibleArea) {
  jDrawContext& c = setup.Context();
  c.guidancePosition = GeoAt(c, -50.6, 160);  // rounds to -51: beyond the 50-pixel margin
  // 288 and 368 fall within 50 pixels of the visible area's right and bottom edges, 239 and 319.
  c.lastPosition = GeoAt(c, 288.0, 368.0);    // just inside it
  Draw();
  ASSERT_EQ(TextsOf(setup.Texts()), (std::vector<std::u16string>{u"."}));
  // The flag still advances even though the cursor itself was skipped.
  EXPECT_EQ(c.gpsValid.load(), 2);
}

TEST_F(GpsCursor, TiltedViewDrawsAShadowBelowTheCursor) {
  jDrawContext& c = setup.Context();
  c.guidancePosition = GeoAt(c, 120, 300);
  c.lastPosition = c.guidancePosition;
  c.courseDeg = 0.0;
  c.speedMps = 10.0;
  // Tilting the camera switches the cursor to the 3D projection, which adds a shadow.
  c.SetCamera3D(80.0);
  ASSERT_TRUE(c.CameraOn());
  int32_t x = 0;
  int32_t y = 0;
  // The expected screen point comes from the same integer projection of the plan pixel.
  ASSERT_NE(c.MapToScreen3DInt(120, 300, x, y), 0);
  Draw();
  const std::vector<jTextTraceEntry>& texts = setup.Texts();
  ASSERT_EQ(TextsOf(texts), (std::vector<std::u16string>{u"\"", u"\""}));
  EXPECT_FALSE(texts[0].halo);
  // The shadow is drawn first, in grey and without a halo, 5 points lower on the screen than the
  // cursor.
  EXPECT_EQ(texts[0].color, 0x606060u);
  EXPECT_EQ(texts[0].x, x);
  EXPECT_DOUBLE_EQ(texts[0].y, y + 5.0 * PointScaleMm(c));
  EXPECT_TRUE(texts[1].halo);
  EXPECT_EQ(texts[1].x, x);
  EXPECT_EQ(texts[1].y, y);
  EXPECT_EQ(texts[1].angle, 0.0);  // heading up the screen
}

// With the 3D library's projection set, a plane pixel spans several screen pixels (the stub
// library's x -> 2x + 1, y -> 3y + 2): the car goes through it from its unrounded plane point,
// as the route's points do, and lands where the route through that point is drawn.
TEST_F(GpsCursor, TheLibrarysTransformTakesTheCarsUnroundedPlanePoint) {
  stubtest::StubControl stub{stubtest::CompleteStubPath()};
  ASSERT_TRUE(stub.Ready());
  stub.Reset();
  Scene3DLibrary& library = Scene3DLibrary::Instance();
  ASSERT_TRUE(library.Load(stubtest::CompleteStubPath()));
  // The destructor unloads the library even when an ASSERT returns from the test early.
  struct Unload {
    ~Unload() { Scene3DLibrary::Instance().Unload(); }
  } unload;
  ASSERT_EQ(library.Initialize(nullptr, 1, 45.0f), 1);
  ASSERT_EQ(library.SetProjection(0.0, 0.0, 5000.0, 60.0f, 0.1f, 240, 320, 0.0f, 35.0f, 4.0f, 1),
            1);
  jDrawContext& c = setup.Context();
  // Fractional pixel, so rounding the plane point first would produce a different screen pixel.
  c.guidancePosition = GeoAt(c, 50.4, 40.4);
  c.lastPosition = c.guidancePosition;
  c.SetCamera3D(80.0);
  ASSERT_TRUE(c.CameraOn());
  Draw();
  const std::vector<jTextTraceEntry>& texts = setup.Texts();
  ASSERT_EQ(TextsOf(texts), (std::vector<std::u16string>{u"\"", u"\""}));
  // (101.8, 123.2); the rounded plane point (50, 40) would give (101, 122).
  EXPECT_EQ(texts[1].x, 102);
  EXPECT_EQ(texts[1].y, 123);
}

// ---- Flags ----

TEST(RouteFlags, PoleClothAndLabel) {
  MapTextSetup setup(240, 320, testsupport::kUnitPointPixelsPerMm);
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  const double p = PointScaleMm(context);
  // Each flag draws a pole, a cloth and a letter in that order: "S" for start, "F" for finish.
  DrawStartFlag(context, setup.Dc(), 60, 70);
  DrawFinishFlag(context, setup.Dc(), 80, 90);

  const std::vector<jTextTraceEntry>& texts = setup.Texts();
  ASSERT_EQ(TextsOf(texts),
            (std::vector<std::u16string>{u",", u">", u"S", u",", u">", u"F"}));
  EXPECT_EQ(texts[0].face, u"S52-4");
  EXPECT_DOUBLE_EQ(texts[0].size, 90.0 * p);
  // The pole uses face S52-4 at 90 points; the cloth is drawn 60 points high.
  EXPECT_EQ(texts[0].color, 0x00FFFFu);  // yellow
  EXPECT_EQ(texts[0].align, kLeftBaseline);
  EXPECT_DOUBLE_EQ(texts[1].size, 60.0 * p);
  EXPECT_EQ(texts[1].color, 0xFF0000u);  // blue
  EXPECT_EQ(texts[2].face, u"Tahoma");
  EXPECT_TRUE(texts[2].bold);
  // The letter is bold Tahoma at 13 points, centred on the flag's x and 4 points below its y.
  EXPECT_DOUBLE_EQ(texts[2].size, 13.0 * p);
  EXPECT_EQ(texts[2].align, kCentreBaseline);
  EXPECT_EQ(texts[2].x, 60);
  EXPECT_DOUBLE_EQ(texts[2].y, 70 + 4.0 * p);
  EXPECT_EQ(texts[5].x, 80);

  setup.ClearTexts();
  context.SetNightMode(true);
  DrawStartFlag(context, setup.Dc(), 60, 70);
  ASSERT_EQ(setup.Texts().size(), 3u);
  // At night the yellow pole falls to 0x008080 and the blue cloth to 0x800000.
  EXPECT_EQ(setup.Texts()[0].color, 0x008080u);
  EXPECT_EQ(setup.Texts()[1].color, 0x800000u);
}

TEST(RouteFlags, ViaPointsNumberedInsideTheGrownView) {
  MapTextSetup setup(240, 320, testsupport::kUnitPointPixelsPerMm);
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  // x -49 lies inside the 50-pixel margin and -51 outside it; y 371 lies beyond 319 + 50.
  const jGeoPoint points[] = {GeoAt(context, -49, 100), GeoAt(context, -51, 100),
                              GeoAt(context, 100, 200), GeoAt(context, 100, 371)};
  DrawViaPointFlags(context, setup.Dc(), 4, points, 1);

  std::vector<jTextTraceEntry> labels;
  for (const jTextTraceEntry& text : setup.Texts()) {
    if (text.face == u"Tahoma") labels.push_back(text);
  }
  // Only the first and third points are drawn, and their labels show their position in the array
  // counted from 1.
  ASSERT_EQ(TextsOf(labels), (std::vector<std::u16string>{u"3", u"1"}));  // last to first
  const double p = PointScaleMm(context);
  EXPECT_EQ(labels[0].x, 100);
  // Via-point labels are smaller than the start and finish letters, at 10 points, and sit 3 points
  // below the point.
  EXPECT_DOUBLE_EQ(labels[0].y, 200 + 3.0 * p);
  EXPECT_DOUBLE_EQ(labels[0].size, 10.0 * p);
  EXPECT_EQ(labels[1].x, -49);
  // Two flags of three glyphs each.
  EXPECT_EQ(setup.Texts().size(), 6u);
}

// ---- Glyph helpers ----

TEST(GlyphHelpers, LayeredGlyphDrawsThirdFirstSecond) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  // Called three times: size 12 at angle 30, size -12 at angle 0, and size 12 at night.
  DrawLayeredGlyph(context, setup.Dc(), 40, 50, 12.0, 30, u"abc");
  DrawLayeredGlyph(context, setup.Dc(), 40, 50, -12.0, 0, u"abc");
  context.SetNightMode(true);
  DrawLayeredGlyph(context, setup.Dc(), 40, 50, 12.0, 0, u"abc");

  const std::vector<jTextTraceEntry>& texts = setup.Texts();
  ASSERT_EQ(texts.size(), 9u);
  // The third character is drawn first, then the first, then the second.
  EXPECT_EQ(TextsOf(texts)[0], u"c");
  EXPECT_EQ(TextsOf(texts)[1], u"a");
  EXPECT_EQ(TextsOf(texts)[2], u"b");
  EXPECT_EQ(texts[0].color, 0x00FFFFu);
  EXPECT_EQ(texts[1].color, kBlackRef);
  EXPECT_EQ(texts[2].color, 0x0000FFu);
  EXPECT_EQ(texts[0].face, u"S52-C");
  // A positive 12 is drawn at 13.5.
  EXPECT_EQ(texts[0].size, 13.5);
  EXPECT_EQ(texts[0].angle, 30.0);
  // A negative size is drawn at its magnitude, 12, without the enlargement a positive 12 gets.
  EXPECT_EQ(texts[3].size, 12.0);
  // Night mode dims the yellow layer to 0x00A0A0 and the red one to 0x0000A0; the black layer is
  // not checked.
  EXPECT_EQ(texts[6].color, 0x00A0A0u);
  EXPECT_EQ(texts[8].color, 0x0000A0u);
}

TEST(GlyphHelpers, HaloGlyphGoesThroughTheCommonTextEntry) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  // The angle is given in tenths of a degree: 900 is traced as 90.
  DrawHaloGlyph(context, setup.Dc(), 50, 60, u"S52-C", 20.0, 0x00FF00, 900, u'w');
  context.SetNightMode(true);
  DrawHaloGlyph(context, setup.Dc(), 50, 60, u"S52-C", 20.0, 0x00FF00, 900, u'w');
  ASSERT_EQ(setup.Texts().size(), 2u);
  const jTextTraceEntry& glyph = setup.Texts()[0];
  EXPECT_EQ(glyph.text, u"w");
  EXPECT_EQ(glyph.face, u"S52-C");
  // A size of 20 becomes 20 × 1.02 + 2 = 22.4.
  EXPECT_DOUBLE_EQ(glyph.size, 20.0 * 1.02 + 2.0);
  EXPECT_EQ(glyph.angle, 90.0);
  EXPECT_EQ(glyph.align, kLeftBaseline);
  EXPECT_TRUE(glyph.halo);
  EXPECT_EQ(glyph.haloColor, kWhiteRef);
  EXPECT_EQ(glyph.color, 0x00FF00u);
  // The draw leaves the canvas text colour set to the symbol's colour.
  EXPECT_EQ(context.GetDCTextColor(setup.Dc()), 0x00FF00u);
  // At night the symbol keeps a mid-grey halo, lighter than the dimmed symbol on the dark ground.
  EXPECT_EQ(setup.Texts()[1].haloColor, 0x969696u);
}

// ---- Glyph runs ----

struct Placed {
  double x, y;
  char16_t glyph;
};

// at(0) throws if an entry's text is empty, so each traced entry must hold at least one glyph.
std::vector<Placed> PlacesOf(const std::vector<jTextTraceEntry>& entries) {
  std::vector<Placed> places;
  for (const jTextTraceEntry& e : entries) places.push_back({e.x, e.y, e.text.at(0)});
  return places;
}

// Checks the count first; if it differs, ASSERT returns from this helper only and the calling test
// goes on.
void ExpectPlaces(const std::vector<jTextTraceEntry>& entries,
                  const std::vector<Placed>& expected) {
  const std::vector<Placed> got = PlacesOf(entries);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, expected[i].x) << "glyph " << i;
    EXPECT_EQ(got[i].y, expected[i].y) << "glyph " << i;
    EXPECT_EQ(got[i].glyph, expected[i].glyph) << "glyph " << i;
  }
}

class GlyphRun : public ::testing::Test {
 protected:
  // Face and size are shared by every run; each test fills in the text, the count, the advances
  // and the repeat flag.
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    run.dc = setup.Dc();
    run.face = u"S52-C";
    run.size = 10.0;
  }
  void Draw(std::vector<jPoint> points) {
    DrawGlyphsAlongLine(setup.Context(), run, static_cast<int32_t>(points.size()),
                        points.data());
  }

  MapTextSetup setup;
  jGlyphRun run;
};

TEST_F(GlyphRun, SpacingCarriesAcrossSegments) {
  const double tens[] = {10.0};
  run.count = 1;
  run.text = u"A";
  run.advances = tens;
  run.repeat = 1;
  Draw({{20, 100}, {55, 100}, {55, 130}});
  // 35 pixels hold glyphs at 0, 10, 20 and 30; the 5 pixels left over start the next segment.
  ExpectPlaces(setup.Texts(), {{20, 100, u'A'}, {30, 100, u'A'}, {40, 100, u'A'},
                               {50, 100, u'A'}, {55, 105, u'A'}, {55, 115, u'A'},
                               {55, 125, u'A'}});
  // Direction is a cosine and sine pair scaled by 256: (256, 0) runs rightwards and (0, 256) runs
  // down the screen.
  EXPECT_EQ(setup.Texts()[0].dirCos, 256);
  EXPECT_EQ(setup.Texts()[0].dirSin, 0);
  EXPECT_EQ(setup.Texts()[4].dirCos, 0);
  EXPECT_EQ(setup.Texts()[4].dirSin, 256);  // downwards on the screen
  EXPECT_EQ(setup.Texts()[0].face, u"S52-C");
  // A run size of 10 draws its glyphs at 10 × 1.1 + 1.5 = 12.5.
  EXPECT_DOUBLE_EQ(setup.Texts()[0].size, 10.0 * 1.1 + 1.5);
  EXPECT_EQ(setup.Texts()[0].align, kLeftBaseline);
}

TEST_F(GlyphRun, MeasuredWidthsWhereNoAdvanceIsGiven) {
  run.count = 2;
  run.text = u"AB";
  const double advances[] = {0.5, 7.0};  // below 1: measured
  run.advances = advances;
  run.repeat = 1;
  run.size = -20.0;  // the magnitude counts
  // The same face and size the run will use (20 × 1.1 + 1.5), selected here so this measurement
  // matches the run's.
  ASSERT_NE(CanvasSelectFont(setup.Canvas(), u"S52-C", 0, 0, 0, 0, 20.0 * 1.1 + 1.5, 0.0, 0), 0);
  int32_t width = 0;
  CanvasMeasureText(setup.Canvas(), &width, nullptr, u"A", 1);
  ASSERT_GE(width, 2);
  Draw({{0, 50}, {100, 50}});
  const std::vector<jTextTraceEntry>& texts = setup.Texts();
  ASSERT_GE(texts.size(), 4u);
  // Positions are 0, w, w + 7 and 2w + 7, where w is the measured width of 'A' standing in for its
  // advance of 0.5.
  EXPECT_EQ(texts[1].x, width);
  EXPECT_EQ(texts[2].x, width + 7);
  EXPECT_EQ(texts[3].x, 2 * width + 7);
}

TEST_F(GlyphRun, ReadableDirectionWithoutRepeat) {
  const double tens[] = {10.0, 10.0, 10.0};
  run.count = 3;
  run.text = u"ABC";
  run.advances = tens;
  struct Case {
    const char* label;
    uint8_t repeat;
    std::vector<jPoint> line;
    uint32_t align;
    std::vector<Placed> places;
  } cases[] = {
      {"rightwards", 0, {{100, 100}, {200, 100}}, kLeftBaseline,
       {{100, 100, u'A'}, {110, 100, u'B'}, {120, 100, u'C'}}},
      {"leftwards: reversed", 0, {{200, 100}, {100, 100}}, kRightBaseline,
       {{200, 100, u'C'}, {190, 100, u'B'}, {180, 100, u'A'}}},
      {"leftwards with repeat: never reversed", 1, {{200, 100}, {160, 100}}, kLeftBaseline,
       {{200, 100, u'A'}, {190, 100, u'B'}, {180, 100, u'C'}, {170, 100, u'A'},
        {160, 100, u'B'}}},
      {"steeply up: reversed", 0, {{100, 200}, {99, 100}}, kRightBaseline,
       {{100, 200, u'C'}, {99, 190, u'B'}, {99, 180, u'A'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    setup.ClearTexts();
    run.repeat = c.repeat;
    Draw(c.line);
    ExpectPlaces(setup.Texts(), c.places);
    if (!setup.Texts().empty()) {
      EXPECT_EQ(setup.Texts()[0].align, c.align);
    }
  }
}

TEST_F(GlyphRun, StartOffsetAndAngleOffset) {
  const double tens[] = {10.0};
  run.count = 1;
  run.text = u"A";
  run.advances = tens;
  run.repeat = 1;
  // The first segment is 10 long, so an offset of 15 starts 5 into the second: 15, 25, 35, and 45
  // would pass the end at 40.
  run.startOffset = 15.0;
  Draw({{0, 100}, {10, 100}, {40, 100}});
  ExpectPlaces(setup.Texts(), {{15, 100, u'A'}, {25, 100, u'A'}, {35, 100, u'A'}});

  // An offset beyond the line's end draws nothing.
  setup.ClearTexts();
  // The whole line is 40 long.
  run.startOffset = 41.0;
  Draw({{0, 100}, {10, 100}, {40, 100}});
  EXPECT_TRUE(setup.Texts().empty());

  // The angle offset turns every glyph against its segment.
  setup.ClearTexts();
  run.startOffset = 0.0;
  // Turned by 90 degrees, a horizontal run reports the same direction as a downward segment.
  run.angleOffset = 90;
  Draw({{0, 100}, {20, 100}});
  ASSERT_EQ(setup.Texts().size(), 3u);
  EXPECT_EQ(setup.Texts()[0].dirCos, 0);
  EXPECT_EQ(setup.Texts()[0].dirSin, 256);
}

TEST_F(GlyphRun, DegenerateInputsDrawNothing) {
  const double tens[] = {10.0};
  run.count = 1;
  run.text = u"A";
  run.advances = tens;
  run.repeat = 1;
  Draw({});
  Draw({{10, 10}});
  // Each of these four draws is expected to produce no entry.
  Draw({{0, 100}, {20001, 100}});  // a segment too long ends the run before it starts
  run.count = 0;
  Draw({{0, 100}, {50, 100}});
  EXPECT_TRUE(setup.Texts().empty());

  // The run ends at the first overlong segment.
  run.count = 1;
  // Glyphs at 0, 10 and 20 fit on the first segment; the 10100-pixel second segment already counts
  // as overlong.
  Draw({{0, 100}, {25, 100}, {25, 10200}});
  EXPECT_EQ(setup.Texts().size(), 3u);
}

TEST_F(GlyphRun, LongTextsAllocateTheirAdvances) {
  testsupport::HeapFailures heapFailures;
  std::u16string text(200, u'A');
  run.count = static_cast<int32_t>(text.size());
  run.text = text.c_str();
  // With no advances every width is measured.
  run.advances = nullptr;
  Draw({{0, 100}, {60, 100}});
  EXPECT_FALSE(setup.Texts().empty());

  setup.ClearTexts();
  // When the allocation fails the run draws nothing instead of only part of the text.
  heapFailures.FailAll();
  Draw({{0, 100}, {60, 100}});
  heapFailures.Stop();
  EXPECT_TRUE(setup.Texts().empty());
}

TEST(GlyphRunWithoutWidths, GlyphsOfNoWidthStillMoveThePen) {
  // A face whose 'A' has no advance: the measured width is below a pixel.
  testsupport::FontFace zero = testsupport::BlockTestFace(u"Zero");
  // Index 1 of each variant is taken to be 'A', as the comment above says.
  for (auto& variant : zero.variants) variant[1].advance = 0;
  MapTextSetup setup(240, 320, testsupport::HeadlessDrawContext::kDefaultPixelsPerMm, &zero);
  ASSERT_TRUE(setup.Ready());
  jGlyphRun run;
  run.dc = setup.Dc();
  run.face = u"Zero";
  run.count = 1;
  run.text = u"A";
  run.size = 10.0;
  run.repeat = 1;
  const jPoint line[] = {{0, 100}, {20, 100}};
  DrawGlyphsAlongLine(setup.Context(), run, 2, line);
  // The pen still moves one pixel per glyph, so a 20-pixel line holds glyphs at 0 through 20.
  ASSERT_EQ(setup.Texts().size(), 21u);  // one pixel apart
  EXPECT_EQ(setup.Texts()[20].x, 20);
}

TEST(GlyphRunWithoutWidths, NoFontDrawsNothing) {
  testsupport::ScopedProgramFolder folder;  // no "system.oaf"
  testsupport::HeadlessDrawContext context;
  ASSERT_TRUE(context.MakeCanvases(100, 100));
  ScopedTextTrace trace;
  jGlyphRun run;
  run.dc = context.Dc(0);
  run.face = u"S52-5";
  run.count = 1;
  run.text = u"k";
  run.size = 20.0;
  run.repeat = 1;
  const jPoint line[] = {{0, 50}, {99, 50}};
  DrawGlyphsAlongLine(context, run, 2, line);
  // The flag connector likewise draws nothing without the font.
  DrawFlagConnector(context, context.Dc(0), 0, 50, 99, 50);
  EXPECT_TRUE(trace.Entries().empty());
}

}  // namespace
