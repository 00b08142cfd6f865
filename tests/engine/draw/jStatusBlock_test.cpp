/*
 * Tests the status block drawn over the map: the guidance panel and the compass placed beside it,
 * fix-state classes, status texts in English and Russian, the heading-back line, the clock-only
 * fallback, speed and street without a route, the GPS signal bars, and panel inputs read from the
 * router. Each test sets state directly on a headless context from PanelSetup, either on its route
 * line through FollowRoute or on the router of a map made by AddCurrentMap. It then calls
 * DrawStatusBlock or DrawGpsSignal. Checks use the traced texts with their positions, fonts and
 * colours, canvas pixels, the lock counters and a golden image. Expected positions repeat the
 * layout arithmetic through U with u = 240 / 180.
 */
#include "engine/draw/panel/jStatusBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jMapTable.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/route/jManeuverList.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Text.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/contexts/PanelSetup.h"
#include "tests/support/images/TestColours.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace {

using testsupport::HeadlessDrawContext;
using testsupport::HeadlessLocks;
using testsupport::PanelSetup;
using testsupport::PixelAt;

// Metres per radian of arc; Offset divides metre offsets by it to get radians of latitude and
// longitude.
constexpr double kMetresPerRadian = 6366707.019493707;
using testsupport::kBlackRef;
using testsupport::kWhiteRef;
// The border colour of the column-style street plate, whose inside stays white.
constexpr ColorRef kGrey64 = 0x404040;

// Scales a layout unit k by u and rounds half up: U(52, 240 / 180.0) is 69.33 + 0.5, truncated to
// 69.
int32_t U(double k, double u) { return static_cast<int32_t>(k * u + 0.5); }

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// Every traced text in order, each in brackets, for failure messages.
std::string Written(const PanelSetup& setup) {
  std::string out;
  for (const std::u16string& t : setup.TextStrings()) out += "[" + Utf8(t) + "]";
  return out;
}

// The route line as the guidance leaves it: the points, followed, on the route, a turn of 30
// degrees in 1250 m, 12345 m and 3725 s to go.
void FollowRoute(jDrawContext& context, const std::vector<jGeoPoint>& points) {
  jRouteLine& line = context.routeLine;
  line.Reset();
  // The route line gets its own jAlloc block holding a copy of the points, so the caller's vector
  // may go away afterwards.
  line.points = static_cast<jGeoPoint*>(
      jAlloc(static_cast<uint32_t>(points.size() * sizeof(jGeoPoint)), __FILE__, __LINE__));
  ASSERT_NE(line.points, nullptr);
  std::memcpy(line.points, points.data(), points.size() * sizeof(jGeoPoint));
  line.pointCount = static_cast<int32_t>(points.size());
  line.maneuverCode = 30;
  // The tests expect this distance drawn as "1.2".
  line.distanceToManeuverM = 1250;
  // No target point; HeadingBackPanel sets a real index to get the heading-back line.
  line.targetIndex = -1;
  context.routeLineActive = 1;
  // Drawn as "12 km"; the 3725 s below is drawn as "1:02'", that is 62 minutes.
  context.remainingDistanceM = 12345;
  context.remainingTimeS = 3725;
  // A fix state of 1.2 is class 0 and gives the on-route status; 13.9 m/s is 50.04 km/h, drawn as
  // "50".
  context.fixState = 1.2;
  context.speedMps = 13.9;
}

// Two points 0.0001 radians apart in both latitude and longitude.
const std::vector<jGeoPoint> kTwoPoints = {{0.97, 0.65}, {0.9701, 0.6501}};

// ---- The compass beside the panel ----

// While the banded panel is shown the compass moves under its left end, clear of every box the
// panel covers; without a route it keeps the top-left corner.
TEST(StatusBlock, TheCompassSitsWhereThePanelLeavesItFree) {
  const struct {
    int32_t width, height;
  } sizes[] = {{240, 320}, {320, 240}, {480, 640}, {640, 480}};
  for (const auto& size : sizes) {
    for (const bool clock : {false, true}) {
      const std::string where =
          std::to_string(size.width) + "x" + std::to_string(size.height) + (clock ? " clock" : "");
      PanelSetup setup(size.width, size.height);
      ASSERT_TRUE(setup.Ready());
      HeadlessDrawContext& context = setup.Context();
      context.ShowClock(clock ? 1 : 0);
      // Before any route the compass keeps the top-left corner, so its box starts at row 0.
      const jBox free = context.CompassBox();
      EXPECT_EQ(free.top, 0) << where;
      FollowRoute(context, kTwoPoints);
      DrawStatusBlock(context, setup.Dc());
      const jBox compass = context.CompassBox();
      EXPECT_GT(compass.top, 0) << where;
      for (const jBox& box : NavigationPanelBoxes(context)) {
        // A closed-interval overlap test: boxes that only touch on an edge still count as meeting.
        const bool meets = box.left <= compass.right && compass.left <= box.right &&
                           box.top <= compass.bottom && compass.top <= box.bottom;
        EXPECT_FALSE(meets) << where << ": the box " << box.left << "," << box.top << " - "
                            << box.right << "," << box.bottom;
      }
      // Clearing first makes the compass's own first text the first trace.
      setup.ClearTexts();
      context.DrawCompass(setup.Dc());
      ASSERT_FALSE(setup.Texts().empty()) << where;
      // c is 11 mm in pixels; the compass's first text sits c + 1 pixels below its box's top.
      const int32_t c = RoundToInt(11.0 * PointScaleMm(context));
      EXPECT_EQ(setup.Texts()[0].y, compass.top + c + 1) << where;
    }
  }
}

// ---- Fix state ----

TEST(StatusBlock, FixStateInThreeClasses) {
  // The cases fix the class borders: 0 and above is class 0, from -1 up to 0 is class 1, below -1
  // is class 2, and NaN, which fails every comparison, is class 2.
  struct Case {
    double state;
    int expected;
  } cases[] = {{-3.0, 2}, {-2.5, 2}, {-1.5, 2}, {-1.0001, 2}, {-1.0, 1}, {-0.5, 1},
               {0.0, 0},  {2.5, 0},  {60.0, 0}, {std::nan(""), 2}};
  PanelSetup setup;
  ASSERT_TRUE(setup.Ready());
  for (const Case& c : cases) {
    // The free function and the context's method must agree for every state.
    EXPECT_EQ(FixStateOf(c.state), c.expected) << c.state;
    setup.Context().fixState = c.state;
    EXPECT_EQ(setup.Context().GetFixState(), c.expected) << c.state;
  }
}

// ---- Status texts while the route is followed ----

TEST(StatusBlock, StatusTextsInBothLanguages) {
  struct Case {
    const char* name;
    double fixState;
    int16_t code;
    const char16_t* english;
    const char16_t* russian;
  } cases[] = {
      {"no fix", -1.0, 30, u"<No fix>", u"<Нет позиции GPS>"},
      {"no signal", -1.5, 30, u"<No GPS signal>", u"<Нет сигнала GPS>"},
      {"GPS never started", -3.0, 30, u"<No GPS signal>", u"<Нет сигнала GPS>"},
      {"off route", 0.0, kManeuverOffRoute, u"<Off route>", u"<Вне маршрута>"},
      {"on route", 1.2, 30, u"<On Route>", u"<На маршруте>"},
  };
  // Class 2 states -1.5 and -3.0 share the no-signal text, while -1.0, class 1, has its own no-fix
  // text.
  for (const Case& c : cases) {
    // Code page 1251 selects the Russian texts and 1252 the English ones, checked in both panel
    // styles.
    for (int codePage : {1252, 1251}) {
      for (uint8_t style : {uint8_t{1}, kNavPanelColumnStyle}) {
        PanelSetup setup;
        ASSERT_TRUE(setup.Ready());
        HeadlessDrawContext& context = setup.Context();
        context.codePageAnswer = codePage;
        context.navPanStyle = style;
        FollowRoute(context, kTwoPoints);
        context.fixState = c.fixState;
        context.routeLine.maneuverCode = c.code;
        DrawStatusBlock(context, setup.Dc());
        const char16_t* expected = codePage == 1251 ? c.russian : c.english;
        EXPECT_TRUE(setup.Wrote(expected))
            << c.name << ", " << codePage << ", style " << int{style} << ": " << Written(setup);
      }
    }
    // GuidanceStatusText can also be called directly with a status and a code page.
    EXPECT_EQ(Utf8(GuidanceStatusText(jGuidanceStatus::OnRoute, 1252)), "<On Route>");
  }
}

TEST(StatusBlock, OffRouteHidesTheManeuverDistanceAndTime) {
  PanelSetup setup(320, 240);
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  FollowRoute(context, kTwoPoints);
  // The off-route code replaces the turn of 30 degrees.
  context.routeLine.maneuverCode = kManeuverOffRoute;
  DrawStatusBlock(context, setup.Dc());
  // The 1250 m to the manoeuvre, otherwise drawn as "1.2", is gone, and the time shows dashes.
  EXPECT_FALSE(setup.Wrote(u"1.2")) << Written(setup);
  EXPECT_TRUE(setup.Wrote(u"--:--'"));
  EXPECT_TRUE(setup.Wrote(u"12 km"));  // the remaining distance stays
  EXPECT_TRUE(setup.Wrote(u"?"));
  EXPECT_TRUE(setup.Wrote(u"50"));
  EXPECT_EQ(PanelBlinkCounter(2), 1u);
}

TEST(StatusBlock, ManeuverKindFromTheNextManeuverCode) {
  PanelSetup setup(320, 240);
  ASSERT_TRUE(setup.Ready());
  jDrawContext& context = setup.Context();
  FollowRoute(context, kTwoPoints);
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"1.2")) << Written(setup);
  EXPECT_TRUE(setup.Wrote(u"1:02'"));
  // The arrow head is a text whose angle carries the turn.
  const jTextTraceEntry* head = setup.Find(u"v");
  ASSERT_NE(head, nullptr);
  EXPECT_DOUBLE_EQ(head->angle, 330.0);  // a right turn of 30 degrees

  setup.ClearTexts();
  // At the finish the flag glyph replaces the arrow head.
  context.routeLine.maneuverCode = kManeuverFinish;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"Y")) << Written(setup);
  EXPECT_FALSE(setup.Wrote(u"v"));

  // Without a fix the speed is not shown: the receiver symbol takes its place.
  setup.ClearTexts();
  // -1.0 is fix class 1.
  context.fixState = -1.0;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_FALSE(setup.Wrote(u"50"));
  ASSERT_NE(setup.Find(u">"), nullptr) << Written(setup);
  EXPECT_EQ(setup.Find(u">")->face, u"S52-6");
}

// ---- Heading back to the route ----

// A point metres north and east of from (radians), in the plane the text is computed in.
jGeoPoint Offset(const jGeoPoint& from, double northM, double eastM) {
  // East metres are scaled by 1 / cos(latitude) because a radian of longitude is shorter away from
  // the equator: at latitude 0.97, cos is about 0.565, and 1000 m east becomes about 0.000278
  // radians.
  const double k = CosRad(from.latitude);
  return {from.latitude + northM / kMetresPerRadian,
          from.longitude + eastM / kMetresPerRadian / k};
}

TEST(HeadingBack, BearingAloneNearTheGuidancePositionElseSideAndDistance) {
  const jGeoPoint p{0.97, 0.65};
  const jGeoPoint target = Offset(p, 1000.0, 1000.0);  // bearing 45
  struct Case {
    const char* name;
    jGeoPoint guidance;
    int codePage;
    const char16_t* expected;
  } cases[] = {
      {"3 m", Offset(p, 3.0, 0.0), 1252, u"Azm: 045°"},
      {"5 m", Offset(p, 5.0, 0.0), 1252, u"Azm: 045°"},
      {"north 40 m, turn right to the target", Offset(p, 40.0, 0.0), 1252,
       u"Azm: 045°  <- 40 m"},
      {"east 40 m, turn left to the target", Offset(p, 0.0, 40.0), 1252, u"Azm: 045°  -> 40 m"},
      {"Russian", Offset(p, 40.0, 0.0), 1251, u"Азм: 045°  <- 40 м"},
      {"Russian near", Offset(p, 3.0, 0.0), 1251, u"Азм: 045°"},
  };
  // A guidance position 3 m or 5 m away gives only the bearing; at 40 m the side arrow and
  // distance follow, "<-" for 40 m north and "->" for 40 m east.
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(FormatHeadingBackText(p, c.guidance, target, c.codePage)),
              Utf8(c.expected))
        << c.name;
  }
  // Bearings run clockwise from north with three digits.
  EXPECT_EQ(Utf8(FormatHeadingBackText(p, p, Offset(p, 0.0, -500.0), 1252)), "Azm: 270°");
  // atan2(1, -500) is about 179.9 degrees, rounded to 180.
  EXPECT_EQ(Utf8(FormatHeadingBackText(p, p, Offset(p, -500.0, 1.0), 1252)), "Azm: 180°");
  // atan(60 / 500) is 6.84 degrees, rounded and padded to 007.
  EXPECT_EQ(Utf8(FormatHeadingBackText(p, p, Offset(p, 500.0, 60.0), 1252)), "Azm: 007°");
}

class HeadingBackPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    jDrawContext& context = setup.Context();
    const jGeoPoint p{0.97, 0.65};
    // The route runs from p to the target 1000 m north and 1000 m east; index 1 makes that second
    // point the target.
    FollowRoute(context, {p, Offset(p, 1000.0, 1000.0)});
    context.routeLine.targetIndex = 1;
    // The guidance position lies 40 m north of the last position, which gives the "<- 40 m" part.
    context.guidancePosition = Offset(p, 40.0, 0.0);
    context.lastPosition = p;
    // A running GPS with a valid position lets the panel read the position.
    context.gpsRunning.store(1);
    context.gpsValid.store(1);
  }
  PanelSetup setup{320, 240};
};

TEST_F(HeadingBackPanel, StatusLineShowsTheWayBack) {
  HeadlessDrawContext& context = setup.Context();
  DrawStatusBlock(context, setup.Dc());
  // The unit is the interface language's in either layout.
  EXPECT_TRUE(setup.Wrote(u"Azm: 045°  <- 40 m")) << Written(setup);

  setup.ClearTexts();
  context.codePageAnswer = 1251;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"Азм: 045°  <- 40 м")) << Written(setup);

  // The column layout hands the line to the canvas as it is.
  setup.ClearTexts();
  context.codePageAnswer = 1252;
  context.navPanStyle = kNavPanelColumnStyle;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"Azm: 045°  <- 40 m")) << Written(setup);
}

TEST_F(HeadingBackPanel, NoLineWithoutAPositionOrATargetPoint) {
  HeadlessDrawContext& context = setup.Context();
  context.gpsValid.store(0);  // the position cannot be read
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"1:02'")) << Written(setup);  // the panel is still drawn
  for (const std::u16string& text : setup.TextStrings()) {
    EXPECT_EQ(text.find(u"Azm"), std::u16string::npos);
  }

  // A target index beyond the route line's points reads nothing.
  setup.ClearTexts();
  context.gpsValid.store(1);
  // Index 2 is one past the route line's last point.
  context.routeLine.targetIndex = 2;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"1:02'"));
  for (const std::u16string& text : setup.TextStrings()) {
    EXPECT_EQ(text.find(u"Azm"), std::u16string::npos);
  }
}

// ---- Only the clock ----

TEST(StatusBlock, OverviewRouteWithoutPointsAndARefusedLockShowOnlyTheClock) {
  struct Case {
    const char* name;
    bool overview;
    bool points;
    bool refuseRoute;
  } cases[] = {
      {"overview", true, true, false},
      {"no points", false, false, false},
      {"route lock refused", false, true, true},
  };
  // The default setup is 240 pixels wide, so positions scale by 240 / 180.
  const double u = 240 / 180.0;
  for (const Case& c : cases) {
    for (int clock : {0, 1}) {
      PanelSetup setup;
      ASSERT_TRUE(setup.Ready());
      HeadlessDrawContext& context = setup.Context();
      context.ShowClock(clock);
      FollowRoute(context, kTwoPoints);
      // Reset clears the points; routeLineActive is set again so that only the missing points make
      // the difference.
      if (!c.points) context.routeLine.Reset();
      context.routeLineActive = 1;
      context.overviewFlag = c.overview ? 1 : 0;
      // In this case the headless locks refuse the route lock.
      context.locks.SetRefuse(HeadlessLocks::kRoute, c.refuseRoute);
      DrawStatusBlock(context, setup.Dc());
      // Without the clock nothing is drawn at all.
      if (clock == 0) {
        EXPECT_TRUE(setup.Texts().empty()) << c.name << Written(setup);
        continue;
      }
      ASSERT_EQ(setup.Texts().size(), 2u) << c.name << Written(setup);
      EXPECT_EQ(setup.Texts()[0].text, u"09:26") << c.name;
      // 240 - U(52, u) is 240 - 69 = 171, so the clock sits at the top right.
      EXPECT_EQ(setup.Texts()[0].x, 240 - U(52, u)) << c.name;
      EXPECT_EQ(setup.Texts()[0].y, 0) << c.name;
      EXPECT_EQ(setup.Texts()[1].text, u"14.03.2026") << c.name;
    }
  }
}

TEST(StatusBlock, ReadsTheGuidanceUnderTheRouteLock) {
  PanelSetup setup;
  ASSERT_TRUE(setup.Ready());
  HeadlessDrawContext& context = setup.Context();
  FollowRoute(context, kTwoPoints);
  // The route lock must be taken at least once more and released as often, leaving depth 0.
  const int before = context.locks.TimesTaken(HeadlessLocks::kRoute);
  DrawStatusBlock(context, setup.Dc());
  EXPECT_GT(context.locks.TimesTaken(HeadlessLocks::kRoute), before);
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kRoute), 0);

  // The snapshot's street text is terminated even when the context's fills its buffer.
  std::fill(std::begin(context.currentStreet), std::end(context.currentStreet), u'x');
  const jGuidanceSnapshot s = TakeGuidanceSnapshot(context);
  EXPECT_TRUE(s.taken);
  // kStreetTextChars - 1 characters, then a terminator, however full the source buffer.
  EXPECT_EQ(std::u16string(s.currentStreet).size(), size_t{kStreetTextChars - 1});
}

// ---- Without a route: speed and street ----

// Adds a one-chart map to the table and makes it current; attaches its base chart when attach
// is set.
void AddCurrentMap(HeadlessDrawContext& context, const testsupport::TempFolder& folder,
                   bool attach) {
  const std::u16string path = folder.File(u"city.dcm");
  // A base chart named "*@base" with a bounding box in degrees inside the catalog's extent.
  testsupport::CatalogChart base;
  base.name = "*@base";
  base.north = 55.9;
  base.west = 37.1;
  base.south = 55.1;
  base.east = 37.9;
  testsupport::CatalogBuilder catalog;
  catalog.Version(1).Scale(10000).Extent(56, 37, 55, 38).Chart(base);
  mapwriter::ChartBuilder chart;
  chart.AddObjectFeature(chart.AddObject({{0, 0}, {500, 800}}));
  mapwriter::MapArchiveBuilder archive;
  // The archive holds the catalog and the chart, the chart under the name "base".
  archive.Add("Catalog", catalog.Build()).Add("base", chart.Build());
  ASSERT_TRUE(archive.WriteTo(path));
  jMapTableEntry* entry = context.MapTable().AddEntry();
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->SetPath(path.c_str()));
  entry->SetMapSet(new jChartSet(&context));
  // Selecting by path must report 0 for the new entry.
  ASSERT_EQ(context.SelectMapByName(path), 0);
  if (attach) {
    // ChooseCell must return a cell for the map's chart set; without this step the plain status
    // shows only the clock.
    ASSERT_NE(context.ChooseCell(jChartSet::Of(entry->MapSet())), nullptr);
  }
}

class PlainStatus : public ::testing::Test {
 protected:
  // Forwards to the free function with this fixture's folder.
  void AddCurrentMap(bool attach) { ::AddCurrentMap(setup.Context(), maps, attach); }

  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    HeadlessDrawContext& context = setup.Context();
    // Fix class 0 and 50 km/h.
    context.fixState = 0.9;
    context.speedMps = 13.9;
    const std::u16string street = u"Тверская улица";
    // Only the characters are copied; the text ends at the zero the context's buffer already holds
    // after them.
    std::copy(street.begin(), street.end(), context.currentStreet);
  }

  testsupport::TempFolder maps;
  PanelSetup setup;
};

TEST_F(PlainStatus, SpeedAndStreetOnAMapWithAnAttachedBaseChart) {
  AddCurrentMap(true);
  HeadlessDrawContext& context = setup.Context();
  DrawStatusBlock(context, setup.Dc());
  const double u = 240 / 180.0;

  const jTextTraceEntry* speed = setup.Find(u"50");
  ASSERT_NE(speed, nullptr) << Written(setup);
  // U(34, u) is 45, so the speed is centred at x 22; U(38, u) is 51.
  EXPECT_EQ(speed->x, U(34, u) / 2);
  EXPECT_EQ(speed->y, U(38, u));
  // The speed font is 12.5 scaled by u, plus 10, about 26.67.
  EXPECT_DOUBLE_EQ(speed->size, 12.5 * u + 10.0);
  EXPECT_EQ(speed->haloColor, kWhiteRef);
  EXPECT_EQ(speed->color, kBlackRef);
  const jTextTraceEntry* unit = setup.Find(u"km/h");
  ASSERT_NE(unit, nullptr);
  // The unit sits U(16, u) = 21 pixels under the speed, at y 72.
  EXPECT_EQ(unit->y, U(38, u) + U(16, u));

  // The street in Latin letters for the English interface, as halo text above the bottom edge.
  const jTextTraceEntry* street = setup.Find(u"Tverskaya ulitsa");
  ASSERT_NE(street, nullptr) << Written(setup);
  // Centred at half of 240; 320 - U(15, u) is 300.
  EXPECT_EQ(street->x, 120);
  EXPECT_EQ(street->y, 320 - U(15, u));
  EXPECT_EQ(street->align, kTextAlignBaseline | kTextAlignCenter);
  EXPECT_TRUE(street->halo);
  EXPECT_EQ(street->haloColor, kWhiteRef);
  EXPECT_DOUBLE_EQ(street->size, 12.5 * u + 2.0);

  // Russian: the street as it is, the Russian speed unit.
  setup.ClearTexts();
  context.codePageAnswer = 1251;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"Тверская улица")) << Written(setup);
  EXPECT_TRUE(setup.Wrote(u"км/ч"));

  // The speed setting off.
  setup.ClearTexts();
  // Turning the speed off leaves the street.
  context.showSpeed = 0;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_FALSE(setup.Wrote(u"50"));
  EXPECT_TRUE(setup.Wrote(u"Тверская улица"));
}

TEST_F(PlainStatus, ColumnStyleShowsTheStreetOnAPlate) {
  AddCurrentMap(true);
  HeadlessDrawContext& context = setup.Context();
  context.navPanStyle = kNavPanelColumnStyle;
  context.currentStreet[0] = u'A';
  context.currentStreet[1] = 0;
  DrawStatusBlock(context, setup.Dc());
  const double u = 240 / 180.0;
  const jTextTraceEntry* street = setup.Find(u"A");
  ASSERT_NE(street, nullptr) << Written(setup);
  EXPECT_EQ(street->color, 0xFF0000u);  // blue by day
  EXPECT_EQ(street->align, 0u);
  // The plate: measured text width w centred, U(2) more on the left and U(4) in all.
  GraphicsCanvas* canvas = setup.Canvas();
  int32_t w = 0;
  int32_t h = 0;
  // Measuring in the plate's own font gives the width w that the layout used.
  CanvasSelectFont(canvas, u"Tahoma", 1, 0, 0, 0, 12.24 * u + 2.0, 0.0, 0);
  CanvasMeasureText(canvas, &w, &h, u"A", 1);
  // U(2, u) is 3 and 320 - U(25, u) is 287.
  const int32_t left = (240 - w) / 2 - U(2, u);
  const int32_t top = 320 - U(25, u);
  EXPECT_EQ(street->x, left + U(2, u));
  EXPECT_EQ(street->y, top + U(1, u));
  EXPECT_EQ(PixelAt(canvas, left, top), ColorToPixel(canvas, kGrey64));
  // The far corner lies U(4, u) = 5 pixels past w and U(16, u) = 21 pixels below the top.
  EXPECT_EQ(PixelAt(canvas, left + w + U(4, u), top + U(16, u)), ColorToPixel(canvas, kGrey64));
  EXPECT_EQ(PixelAt(canvas, left + 1, top + 1), ColorToPixel(canvas, kWhiteRef));
  // The border starts exactly at left.
  EXPECT_NE(PixelAt(canvas, left - 1, top), ColorToPixel(canvas, kGrey64));
}

TEST(PlainStatusClock, NothingButTheClockWithoutFixBaseChartOrMap) {
  struct Case {
    const char* name;
    bool map;
    bool attach;
    double fixState;
  } cases[] = {
      {"no map", false, false, 0.9},
      {"base chart not attached", true, false, 0.9},
      {"no fix", true, true, -1.0},
      {"no signal", true, true, -1.5},
  };
  for (const Case& c : cases) {
    testsupport::TempFolder maps;
    PanelSetup setup;
    ASSERT_TRUE(setup.Ready());
    HeadlessDrawContext& context = setup.Context();
    // Each case leaves out one condition: the map, the attached base chart, or a fix class of 0.
    if (c.map) AddCurrentMap(context, maps, c.attach);
    context.fixState = c.fixState;
    context.speedMps = 13.9;
    // A street is set so that it would show if the plain status were drawn.
    context.currentStreet[0] = u'A';
    context.ShowClock(1);
    DrawStatusBlock(context, setup.Dc());
    EXPECT_EQ(setup.TextStrings(), (std::vector<std::u16string>{u"09:26", u"14.03.2026"}))
        << c.name << Written(setup);
  }
}

// ---- GPS signal indicator ----

class GpsSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    // p is pixels per millimetre; g, the bar width, is 4 mm rounded.
    p = PointScaleMm(setup.Context());
    g = RoundToInt(4.0 * p);
    // Integer division rounds toward zero: (-7) / 2 is -3 and (-5) / 2 is -2. That gives xr 236
    // and yb 317, matching the offsets later passed to DrawGpsSignal.
    xr = 239 + (-7) / 2;
    yb = 319 + (-5) / 2;
    // Bars are lifted when g is small: g = 4 gives o = 1, and g of 6 or more gives 0.
    o = g / 2 > 2 ? 0 : 3 - g / 2;
  }
  // Bars step g + 1 pixels leftwards, with bar 0 rightmost.
  int32_t BarLeft(int i) const { return xr - g - i * (g + 1); }
  // Bar i is (5 - i) * g / 2 tall: with g = 4, bar 0 reaches up to row 306 and bar 4 to row 314.
  int32_t BarTop(int i) const { return yb - ((5 - i) * g) / 2 - o; }
  // Whether bar i is drawn filled or outlined in colour.
  bool Filled(int i, ColorRef colour) {
    GraphicsCanvas* canvas = setup.Canvas();
    // A filled bar has its colour at the middle pixel just above the base row.
    return PixelAt(canvas, BarLeft(i) + g / 2, yb - 1) == ColorToPixel(canvas, colour);
  }
  bool Outlined(int i, ColorRef colour) {
    GraphicsCanvas* canvas = setup.Canvas();
    const uint16_t c = ColorToPixel(canvas, colour);
    // An outlined bar has its colour at the bottom-left and top-right corners and the background
    // inside.
    return PixelAt(canvas, BarLeft(i), yb) == c &&
           PixelAt(canvas, BarLeft(i) + g - 1, BarTop(i)) == c &&
           PixelAt(canvas, BarLeft(i) + g / 2, yb - 1) ==
               ColorToPixel(canvas, setup.Context().backgroundColor);
  }

  PanelSetup setup;
  double p = 0.0;
  int32_t g = 0, xr = 0, yb = 0, o = 0;
};

TEST_F(GpsSignal, BarsForEachFixState) {
  using testsupport::kRedRef;
  constexpr ColorRef kGreen = 0x00C800;
  // Below 0 every bar is a red outline, and 0 and 1.9 fill all five in green. Higher states
  // outline more bars from bar 0 up: one at 2.5, two at 5, three at 6, four at 9.99 and all five
  // from 10.
  struct Case {
    double state;
    ColorRef colour;
    int outlined;  // bars 0 .. outlined - 1 are outlined, the rest filled
  } cases[] = {{-1.0, kRedRef, 5}, {-0.2, kRedRef, 5}, {0.0, kGreen, 0}, {1.9, kGreen, 0},
               {2.5, kGreen, 1},   {5.0, kGreen, 2},   {6.0, kGreen, 3}, {9.99, kGreen, 4},
               {10.0, kGreen, 5},  {50.0, kGreen, 5}};
  ASSERT_GE(g, 3);  // room for an inside pixel
  for (const Case& c : cases) {
    // Clearing to the map ground before each draw keeps one case's pixels out of the next.
    setup.ClearToMapGround();
    setup.Context().fixState = c.state;
    DrawGpsSignal(setup.Context(), setup.Dc(), -7, -5);
    for (int i = 0; i < 5; ++i) {
      if (i < c.outlined) {
        EXPECT_TRUE(Outlined(i, c.colour)) << c.state << " bar " << i;
      } else {
        EXPECT_TRUE(Filled(i, c.colour)) << c.state << " bar " << i;
      }
    }
    // The background pass clears one pixel round each bar.
    GraphicsCanvas* canvas = setup.Canvas();
    EXPECT_EQ(PixelAt(canvas, BarLeft(4) - 1, yb),
              ColorToPixel(canvas, setup.Context().backgroundColor));
    EXPECT_EQ(PixelAt(canvas, xr, yb + 1), ColorToPixel(canvas, setup.Context().backgroundColor));
    // The bars are pixels only; no text is traced.
    EXPECT_TRUE(setup.Texts().empty());
  }
}

TEST_F(GpsSignal, NightColours) {
  setup.Context().SetNightMode(true);
  setup.Context().fixState = 0.5;
  DrawGpsSignal(setup.Context(), setup.Dc(), -7, -5);
  // By night the fill and outline colours differ from the day ones.
  EXPECT_TRUE(Filled(0, 0x008000));
  setup.Context().fixState = -1.0;
  DrawGpsSignal(setup.Context(), setup.Dc(), -7, -5);
  EXPECT_TRUE(Outlined(4, 0x000080));
}

TEST_F(GpsSignal, ReceiverSymbolWithoutSignalAndNothingWhileTheGpsIsOff) {
  GraphicsCanvas* canvas = setup.Canvas();
  // The whole buffer of stride times height 16-bit pixels, to show that a state of -3.0 draws
  // nothing.
  const std::vector<uint16_t> before(canvas->pixels,
                                     canvas->pixels + canvas->stride * canvas->height);
  setup.Context().fixState = -3.0;
  DrawGpsSignal(setup.Context(), setup.Dc(), -7, -5);
  EXPECT_TRUE(setup.Texts().empty());
  EXPECT_EQ(std::vector<uint16_t>(canvas->pixels, canvas->pixels + canvas->stride * canvas->height),
            before);

  setup.Context().fixState = -1.5;
  DrawGpsSignal(setup.Context(), setup.Dc(), -7, -5);
  // With a state of -1.5 the receiver symbol is three layered texts: body, antenna and mark.
  ASSERT_EQ(setup.Texts().size(), 3u) << Written(setup);
  const jTextTraceEntry& body = setup.Texts()[0];
  const jTextTraceEntry& antenna = setup.Texts()[1];
  const jTextTraceEntry& mark = setup.Texts()[2];
  EXPECT_EQ(body.text, u",");
  EXPECT_EQ(body.face, u"S52-4");
  // 128 scaled by p and 1.02, plus 2.
  EXPECT_DOUBLE_EQ(body.size, 128.0 * p * 1.02 + 2.0);
  EXPECT_EQ(body.x, 239 - 7 - RoundToInt(9.0 * p));
  EXPECT_EQ(body.y, 319 - 5 - RoundToInt(10.0 * p));
  EXPECT_EQ(body.color, kWhiteRef);
  EXPECT_EQ(antenna.text, u"4");
  EXPECT_EQ(antenna.face, u"S52-C");
  EXPECT_EQ(antenna.x, 239 - 7 - RoundToInt(8.0 * p));
  EXPECT_EQ(antenna.color, kBlackRef);
  EXPECT_EQ(mark.text, u"!");
  EXPECT_EQ(mark.face, u"S52-1");
  // The mark is drawn at the body's position.
  EXPECT_EQ(mark.x, body.x);
  EXPECT_EQ(mark.y, body.y);
  EXPECT_EQ(mark.color, 0x0000FFu);
}

// ---- Golden picture ----

TEST_F(PlainStatus, GoldenSpeedStreetPlateBarsAndClock) {
  AddCurrentMap(true);
  HeadlessDrawContext& context = setup.Context();
  context.navPanStyle = kNavPanelColumnStyle;
  context.ShowClock(1);
  const std::u16string street = u"Tverskaya";
  // The buffer is zeroed first so that the shorter street ends after its nine letters.
  std::fill(std::begin(context.currentStreet), std::end(context.currentStreet), u'\0');
  std::copy(street.begin(), street.end(), context.currentStreet);
  // Fix state 2.5 outlines bar 0 only.
  context.fixState = 2.5;
  DrawStatusBlock(context, setup.Dc());
  DrawGpsSignal(context, setup.Dc(), -7, -5);
  // Compares the whole canvas with the image stored beside this source file.
  EXPECT_TRUE(testsupport::MatchesGolden(
      setup.Canvas(), testsupport::GoldenFolderBeside(__FILE__) + u"status-plain-240x320.png"));
}

}  // namespace

// ---- A road route the router holds ----

class RouterPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup.Ready());
    HeadlessDrawContext& context = setup.Context();
    ::AddCurrentMap(context, maps, true);
    // The router belongs to the current map's chart set.
    router = jContext::RouterOf(context.CurrentChartSet());
    ASSERT_NE(router, nullptr);
    context.fixState = 0.9;
    context.speedMps = 13.9;
    // A set finish is one of the panel's conditions, as OnlyWhileTheGpsFollowsTheRoute shows.
    context.routeFinish = jGeoPoint{0.97, 0.65};
    // A route of six roads; the car on path road 5, the chosen manoeuvre at the end of road 3
    // (step 2), a right turn of 45 degrees 1000 m before the finish.
    router->pathCount = 6;
    router->stepCount = 4;
    router->steps[2].turnAngleDeg = 45;
    router->steps[2].distanceToFinishM = 1000;
    router->steps[3].distanceToFinishM = 0;
    router->currentStep = 5;
    router->firstStep = 3;
    router->maneuverKind = 4;
    // The panel's distance to the manoeuvre is 1350 - 1000 = 350, the remaining distance less step
    // 2's distance to the finish.
    router->remainingM = 1350;
    router->remainingS = 200;
    const std::u16string next = u"Avenue";
    std::copy(next.begin(), next.end(), context.nextStreet);
  }
  void TearDown() override {
    // The path array was never allocated: nothing for the router to free.
    if (router != nullptr) router->pathCount = 0;
  }

  testsupport::TempFolder maps;
  PanelSetup setup{320, 240};
  jRouter* router = nullptr;
};

// The panel's inputs are the router's guidance state of the same moment, for every kind of
// manoeuvre the guidance chooses.
TEST_F(RouterPanel, InputsAreTheRoutersGuidanceState) {
  HeadlessDrawContext& context = setup.Context();
  struct Case {
    const char* name;
    int32_t currentStep;
    int16_t kind;
    int16_t exits;
    int32_t expectedKind;
    int32_t expectedDistanceM;
    int16_t expectedAngle;
    int16_t expectedExit;
    const char16_t* status;
    bool offRoute = false;  // the guidance found the car off the route, not yet back on one
  } cases[] = {
      {"right turn", 5, 4, 0, kPanelTurn, 350, 45, 0, u"<On Route>"},
      {"keep left", 5, 5, 0, kPanelTurn, 350, 45, 0, u"<On Route>"},
      {"u-turn", 5, 7, 0, kPanelTurn, 350, 180, 0, u"<On Route>"},
      {"roundabout, second exit", 5, 8, 2, kPanelRoundabout, 350, 45, 2, u"<On Route>"},
      {"roundabout, no exit count", 5, 8, 0, kPanelRoundabout, 350, 45, 0, u"<On Route>"},
      {"side road", 5, 4, kSidePassExits, kPanelTurn, 350, 45, 0, u"<On Route>"},
      {"finish on the last road", 0, 1, 0, kPanelFinish, 1350, 0, 0, u"<On Route>"},
      {"off the route", -1, 4, 0, kPanelOffRoute, 0, 0, 0, u"<Off route>"},
      // The step that found the car off the route planned a new one from where it is: the
      // panel stays off the route until a fix finds the car on the new one.
      {"re-planned off the route", 5, 4, 0, kPanelOffRoute, 0, 0, 0, u"<Off route>", true},
  };
  for (const Case& c : cases) {
    context.offRoute = c.offRoute ? 1 : 0;
    router->currentStep = c.currentStep;
    // Step 0 comes with first step 0; the other cases keep the manoeuvre at step 3.
    router->firstStep = c.currentStep == 0 ? 0 : 3;
    router->maneuverKind = c.kind;
    router->exitCount = c.exits;
    // Off-route inputs report this context value as the remaining distance and 0 s; on-route
    // inputs take the router's 1350 m and 200 s.
    context.remainingDistanceM = 4321;  // the last value known on the route
    const jGuidanceSnapshot s = TakeGuidanceSnapshot(context);
    ASSERT_TRUE(s.routerRoute) << c.name;
    EXPECT_TRUE(NavigationPanelShown(s)) << c.name;
    const jPanelInputs in = RouterPanelInputs(s, 0, 1252);
    EXPECT_EQ(in.maneuverKind, c.expectedKind) << c.name;
    EXPECT_EQ(in.maneuverDistanceM, c.expectedDistanceM) << c.name;
    // The angle is checked only for turns and roundabouts; the u-turn case reports 180.
    if (c.expectedKind == kPanelTurn || c.expectedKind == kPanelRoundabout) {
      EXPECT_EQ(in.turnAngleDeg, c.expectedAngle) << c.name;
    }
    EXPECT_EQ(in.exitNumber, c.expectedExit) << c.name;
    const bool off = c.currentStep < 0 || c.offRoute;
    EXPECT_EQ(in.remainingDistanceM, off ? 4321 : 1350) << c.name;
    EXPECT_EQ(in.remainingTimeS, off ? 0 : 200) << c.name;
    EXPECT_DOUBLE_EQ(in.speedMps, 13.9) << c.name;
    ASSERT_NE(in.statusText, nullptr) << c.name;
    EXPECT_EQ(std::u16string(in.statusText), c.status) << c.name;
  }
}

// What the drawn panel shows: the distance to the turn, the arrow turned with it, the remaining
// distance and time, the status line and the street after the turn on the bottom line; in
// Russian too; and in both layouts.
TEST_F(RouterPanel, DrawsThePanelWithTheNextStreet) {
  HeadlessDrawContext& context = setup.Context();
  for (uint8_t style : {uint8_t{1}, kNavPanelColumnStyle}) {
    setup.ClearTexts();
    context.navPanStyle = style;
    context.codePageAnswer = 1252;
    DrawStatusBlock(context, setup.Dc());
    const std::string label = "style " + std::to_string(style) + ": " + Written(setup);
    EXPECT_TRUE(setup.Wrote(u"350")) << label;
    EXPECT_TRUE(setup.Wrote(u"<On Route>")) << label;
    EXPECT_TRUE(setup.Wrote(u"Avenue")) << label;
    const jTextTraceEntry* head = setup.Find(u"v");
    ASSERT_NE(head, nullptr) << label;
    EXPECT_DOUBLE_EQ(head->angle, 315.0) << label;  // a right turn of 45 degrees
  }
  // 1350 m is drawn as "1.3 km" and 200 s as "0:03'".
  EXPECT_TRUE(setup.Wrote(u"1.3 km")) << Written(setup);
  EXPECT_TRUE(setup.Wrote(u"0:03'")) << Written(setup);

  setup.ClearTexts();
  context.codePageAnswer = 1251;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"<На маршруте>")) << Written(setup);
  EXPECT_TRUE(setup.Wrote(u"1.3 км")) << Written(setup);
}

TEST_F(RouterPanel, RoundaboutShowsItsExitAndTheFinishItsFlag) {
  HeadlessDrawContext& context = setup.Context();
  // Kind 8 is the roundabout; its exit count is drawn as a green number instead of the arrow head.
  router->maneuverKind = 8;
  router->exitCount = 3;
  DrawStatusBlock(context, setup.Dc());
  const jTextTraceEntry* exit = setup.Find(u"3");
  ASSERT_NE(exit, nullptr) << Written(setup);
  EXPECT_EQ(exit->color, 0x008000u);  // the sketch's green
  EXPECT_FALSE(setup.Wrote(u"v"));

  // As the car comes close to the finish, the flag.
  setup.ClearTexts();
  // Current step 0 with kind 1 is the finish, and the remaining 80 m is shown as the distance.
  router->currentStep = 0;
  router->firstStep = 0;
  router->maneuverKind = 1;
  router->remainingM = 80;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"Y")) << Written(setup);
  EXPECT_TRUE(setup.Wrote(u"80")) << Written(setup);
}

// No panel without a running GPS, without a finish, in the overview or while the user's own
// route line is followed (which keeps its own panel).
TEST_F(RouterPanel, OnlyWhileTheGpsFollowsTheRoute) {
  HeadlessDrawContext& context = setup.Context();
  struct Case {
    const char* name;
    double fixState;
    bool finish;
    uint8_t overview;
  } cases[] = {
      {"GPS off", -3.0, true, 0},
      {"no finish", 0.9, false, 0},
      {"overview", 0.9, true, 1},
  };
  for (const Case& c : cases) {
    setup.ClearTexts();
    context.fixState = c.fixState;
    // kUnsetLatitude marks the finish as unset.
    context.routeFinish = c.finish ? jGeoPoint{0.97, 0.65} : jGeoPoint{kUnsetLatitude, 0.0};
    context.overviewFlag = c.overview;
    // The snapshot alone already decides that no panel is shown.
    EXPECT_FALSE(NavigationPanelShown(TakeGuidanceSnapshot(context))) << c.name;
    DrawStatusBlock(context, setup.Dc());
    EXPECT_FALSE(setup.Wrote(u"350")) << c.name << Written(setup);
    EXPECT_FALSE(setup.Wrote(u"<On Route>")) << c.name << Written(setup);
  }
  // No signal while the GPS runs: the panel with its status line.
  setup.ClearTexts();
  // Unlike -3.0, which the cases treat as the GPS being off, -1.5 keeps the panel and gives the
  // no-signal status.
  context.fixState = -1.5;
  context.routeFinish = jGeoPoint{0.97, 0.65};
  context.overviewFlag = 0;
  DrawStatusBlock(context, setup.Dc());
  EXPECT_TRUE(setup.Wrote(u"<No GPS signal>")) << Written(setup);
}
