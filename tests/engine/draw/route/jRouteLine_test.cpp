// The route line: matching and prompts, point insertion and route files.
#include "engine/draw/route/jRouteLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/draw/route/jRouteLineEdit.h"
#include "engine/draw/route/jRouteLineFile.h"
#include "engine/draw/route/jRoutePrompt.h"
#include "platform/files/File.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

// Points compare exactly here: insertion copies them.
static bool operator==(const jGeoPoint& a, const jGeoPoint& b) {
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

namespace {

using testsupport::HeadlessLocks;

// The angle in radians that one metre of the Earth's surface spans; on the equator it turns metres
// into both latitude and longitude, since the cosine of latitude there is 1.
constexpr double kRadPerM = 1.0 / kEarthMetresPerRadian;

// A context that keeps the prompt words it is handed, with their more-follows flags.
class PromptRecorder : public testsupport::HeadlessContext {
 public:
  // The recorded entry is the word plus "+" when the flag is nonzero, so {u"in1000+", u"Right"}
  // means a distance word handed with more-follows, then the manoeuvre word without it.
  void OnNamedEvent(const char16_t* name, int flag) override {
    words.push_back(std::u16string(name) + (flag != 0 ? u"+" : u""));
  }
  std::vector<std::u16string> words;
};

// Installs points into a line as an engine block.
void SetPoints(jRouteLine& line, const std::vector<jGeoPoint>& points) {
  // Reset clears the line's earlier points and prompt state before the new jAlloc block is
  // attached as the line's points.
  line.Reset();
  auto* block = static_cast<jGeoPoint*>(
      jAlloc(static_cast<uint32_t>(points.size() * sizeof(jGeoPoint)), __FILE__, __LINE__));
  // This ASSERT returns from the helper only; the calling test goes on with a reset, empty line.
  ASSERT_NE(block, nullptr);
  for (size_t i = 0; i < points.size(); ++i) block[i] = points[i];
  line.points = block;
  line.pointCount = static_cast<int32_t>(points.size());
}

// On the equator: east for firstM metres, then on for 500 m after turning turnDeg clockwise.
std::vector<jGeoPoint> Bend(double firstM, double turnDeg) {
  // Bearing 90 degrees is east and turnDeg is added clockwise, so cos gives the north part and sin
  // the east part: turnDeg 90 gives bearing 180, an end 500 m south of the corner.
  const jGeoPoint corner{0.0, firstM * kRadPerM};
  const double bearing = (90.0 + turnDeg) * kRadiansPerDegree;
  const jGeoPoint end{corner.latitude + 500.0 * kRadPerM * std::cos(bearing),
                      corner.longitude + 500.0 * kRadPerM * std::sin(bearing)};
  return {{0.0, 0.0}, corner, end};
}

// A position metres east of the line's start.
jGeoPoint Along(double metres) { return {0.0, metres * kRadPerM}; }

// From 100 m along Bend(700, turn), the route runs 600 m to the corner and 500 m beyond it, 1100 m
// in all; a bend of 5 degrees is no manoeuvre, so the next one is the finish at point 2, 1100 m
// away.
TEST(RoutePrompt, BendsOfMoreThanFiveDegreesAreManoeuvres) {
  struct Case {
    double turnDeg;
    int code;
    int32_t point;
  } cases[] = {{5.0, kManeuverFinish, 2}, {-5.0, kManeuverFinish, 2}, {6.0, 6, 1},
               {-6.0, -6, 1},            {90.0, 90, 1},               {-120.0, -120, 1}};
  for (const Case& c : cases) {
    jRouteLine line;
    SetPoints(line, Bend(700.0, c.turnDeg));
    // kNoHeadingDeg leaves the heading out of the match; a return of 1 means the position matched
    // the line.
    EXPECT_EQ(line.UpdatePrompt(Along(100.0), kNoHeadingDeg, 1e-4, nullptr, nullptr), 1);
    EXPECT_EQ(line.maneuverCode, c.code) << c.turnDeg;
    EXPECT_EQ(line.maneuverPoint, c.point) << c.turnDeg;
    EXPECT_EQ(line.remainingM, 1100) << c.turnDeg;
    EXPECT_EQ(line.distanceToManeuverM, c.point == 1 ? 600 : 1100) << c.turnDeg;
  }
}

// Codes up to 30 degrees either way are Keep words and 31 or more are full turns; the sign picks
// the side.
TEST(RoutePrompt, WordsByTurn) {
  struct Case {
    int code;
    std::u16string word;
  } cases[] = {{-31, u"Left"},      {-30, u"KeepLeft"},  {-6, u"KeepLeft"}, {6, u"KeepRight"},
               {30, u"KeepRight"}, {31, u"Right"},     {kManeuverFinish, u"Finish"}};
  for (const Case& c : cases) EXPECT_EQ(ManeuverWord(c.code), c.word) << c.code;

  // A turn to the left along the line is negative: bearings run clockwise.
  jRouteLine line;
  // Bearing 90 - 90 = 0 is north: from heading east, a turn towards north is a left turn, code
  // -90.
  SetPoints(line, Bend(1000.0, -90.0));
  PromptRecorder recorder;
  // At the start the corner lies exactly 1000 m ahead, inside the in1000 band, so the distance
  // word comes first with more-follows set.
  line.UpdatePrompt(Along(0.0), kNoHeadingDeg, 1e-4, nullptr, &recorder);
  EXPECT_EQ(line.maneuverCode, -90);
  EXPECT_EQ(recorder.words, (std::vector<std::u16string>{u"in1000+", u"Left"}));
}

// promptState counts the bands already spoken: 1 after the 1000 m prompt, 2 after a nearer
// distance prompt, 3 after the bare manoeuvre word; a state never repeats its words.
TEST(RoutePrompt, EachManoeuvreIsAnnouncedByBandAtMostThreeTimes) {
  jRouteLine line;
  SetPoints(line, Bend(1000.0, 90.0));
  PromptRecorder recorder;
  struct Step {
    double atM;
    std::vector<std::u16string> words;
    uint16_t state;
  } steps[] = {
      {0.0, {u"in1000+", u"Right"}, 1},  // 1000 m
      {0.0, {}, 1},                      // the same place again: said once
      {40.0, {}, 1},                     // 960 m
      {400.0, {}, 1},                    // 600 m: between the bands
      {550.0, {u"in0500+", u"Right"}, 2},
      {700.0, {}, 2},                    // 300 m: one distance prompt only
      {960.0, {u"Right"}, 3},            // 40 m
      {990.0, {}, 3},
  };
  for (const Step& step : steps) {
    recorder.words.clear();
    // Each step moves on by more than a segment's start, so it never reads as one behind.
    EXPECT_EQ(line.UpdatePrompt(Along(step.atM), 90.0, 1e-4, nullptr, &recorder), 1);
    EXPECT_EQ(recorder.words, step.words) << step.atM;
    EXPECT_EQ(line.promptState, step.state) << step.atM;
  }
}

// At state 0, the in1000 band spans 951 to 1049 m; from 519 m down the words step through 500,
// 400, 300 and 200; below 50 m only the manoeuvre is said, and the new state is 3.
TEST(RoutePrompt, DistanceBands) {
  struct Case {
    uint16_t state;
    int32_t metres;
    const char16_t* word;
    bool maneuver;
    uint16_t next;
  } cases[] = {{0, 600, nullptr, false, 0},   {0, 1000, u"in1000", true, 1},
               {1, 1000, nullptr, false, 1},  {0, 951, u"in1000", true, 1},
               {0, 950, nullptr, false, 0},   {0, 1049, u"in1000", true, 1},
               {0, 519, u"in0500", true, 2},  {1, 420, u"in0500", true, 2},
               {0, 419, u"in0400", true, 2},  {0, 319, u"in0300", true, 2},
               {0, 320, u"in0400", true, 2},
               {0, 219, u"in0200", true, 2},  {0, 50, u"in0200", true, 2},
               {0, 49, nullptr, true, 3},     {2, 49, nullptr, true, 3},
               {2, 300, nullptr, false, 2},   {3, 10, nullptr, false, 3}};
  for (const Case& c : cases) {
    // ChoosePrompt works on the state and the distance alone, with no line, so each band edge can
    // be tried directly.
    const jPromptChoice choice = ChoosePrompt(c.state, c.metres);
    EXPECT_EQ(choice.distanceWord == nullptr ? std::u16string() : choice.distanceWord,
              c.word == nullptr ? std::u16string() : c.word)
        << c.state << " " << c.metres;
    EXPECT_EQ(choice.sayManeuver, c.maneuver) << c.state << " " << c.metres;
    EXPECT_EQ(choice.newState, c.next) << c.state << " " << c.metres;
  }
}

TEST(RoutePrompt, OffTheLineAndAgainstTheHeadingDoNotMatch) {
  jRouteLine line;
  SetPoints(line, Bend(1000.0, 90.0));
  // Set beforehand so the test shows that a failed match overwrites it with kManeuverOffRoute.
  line.maneuverCode = 12;
  // 200 m north of the line, with a tolerance of 100 m.
  EXPECT_EQ(line.UpdatePrompt({200.0 * kRadPerM, 100.0 * kRadPerM}, kNoHeadingDeg,
                              100.0 * kRadPerM, nullptr, nullptr),
            0);
  EXPECT_EQ(line.maneuverCode, kManeuverOffRoute);
  // On the first segment but heading west: only the second segment (heading south) could match,
  // and it lies too far.
  EXPECT_EQ(line.UpdatePrompt(Along(100.0), 270.0, 100.0 * kRadPerM, nullptr, nullptr), 0);
  // The foot is the point on the line nearest the position: 10 m north of the point 100 m along,
  // with heading 80 close enough to east, it lands on the equator at 100 m.
  jGeoPoint foot{};
  EXPECT_EQ(line.UpdatePrompt({10.0 * kRadPerM, 100.0 * kRadPerM}, 80.0, 100.0 * kRadPerM, &foot,
                              nullptr),
            1);
  EXPECT_NEAR(foot.latitude, 0.0, 1e-15);
  EXPECT_NEAR(foot.longitude, 100.0 * kRadPerM, 1e-12);
}

TEST(RouteLine, NearestSegmentNeedsTheFootInsideAndCloseToTheSegment) {
  jRouteLine line;
  // Coordinates are radians: segment 0 runs east along the equator to 0.01, and segment 1 runs
  // north from there.
  SetPoints(line, {{0.0, 0.0}, {0.0, 0.01}, {0.01, 0.01}});
  EXPECT_TRUE(line.NearestSegment({0.0001, 0.005}));
  EXPECT_EQ(line.selectedSegment, 0);
  EXPECT_TRUE(line.NearestSegment({0.006, 0.0099}));
  EXPECT_EQ(line.selectedSegment, 1);
  // Beyond the first point (t <= 0), and farther than a tenth of the segment's length.
  EXPECT_FALSE(line.NearestSegment({0.0, -0.001}));
  // A failed search leaves selectedSegment at -1, so no segment stays selected.
  EXPECT_EQ(line.selectedSegment, -1);
  EXPECT_FALSE(line.NearestSegment({0.002, 0.005}));
}

// routeLineActive is set so that insertion is allowed at all; heapFailures lets a test make
// allocations fail on demand.
class RouteLineEdit : public ::testing::Test {
 protected:
  void SetUp() override { context.routeLineActive = 1; }
  std::vector<jGeoPoint> Points() const {
    const jRouteLine& line = context.routeLine;
    return std::vector<jGeoPoint>(line.points, line.points + line.pointCount);
  }
  testsupport::HeadlessDrawContext context;
  testsupport::HeapFailures heapFailures;
};

// A first point into an empty line gives two equal points; with two equal points, index -1
// overwrites the second, a middle index inserts before that point, and an index past the end
// appends.
TEST_F(RouteLineEdit, TwoEqualPointsThenAnOverwriteThenInsertion) {
  const jGeoPoint a{0.1, 0.2};
  const jGeoPoint b{0.1, 0.3};
  const jGeoPoint c{0.2, 0.3};
  EXPECT_EQ(InsertRoutePoint(context, -1, a), 1);
  EXPECT_EQ(Points(), (std::vector<jGeoPoint>{a, a}));
  EXPECT_EQ(InsertRoutePoint(context, -1, b), 1);
  EXPECT_EQ(Points(), (std::vector<jGeoPoint>{a, b}));
  EXPECT_EQ(InsertRoutePoint(context, 1, c), 1);
  EXPECT_EQ(Points(), (std::vector<jGeoPoint>{a, c, b}));
  EXPECT_EQ(InsertRoutePoint(context, 99, a), 1);  // clamped: appended
  EXPECT_EQ(Points(), (std::vector<jGeoPoint>{a, c, b, a}));
  EXPECT_EQ(context.routeLine.selectedSegment, -1);
  // Each of the four insertions takes the route lock at least once.
  EXPECT_EQ(context.locks.TimesTaken(HeadlessLocks::kRoute) >= 4, true);

  // The prompts restarted from the first point: the line's first bend is its manoeuvre.
  EXPECT_EQ(context.routeLine.maneuverPoint, 1);
}

// With two equal points, index 0 overwrites the first one instead of the second.
TEST_F(RouteLineEdit, OverwriteOfTheFirstOfTwoEqualPoints) {
  const jGeoPoint a{0.1, 0.2};
  const jGeoPoint b{0.1, 0.3};
  ASSERT_EQ(InsertRoutePoint(context, -1, a), 1);
  EXPECT_EQ(InsertRoutePoint(context, 0, b), 1);
  EXPECT_EQ(Points(), (std::vector<jGeoPoint>{b, a}));
}

// A failed allocation, a refused route lock and an inactive line each give 0, and the points stay
// as they were.
TEST_F(RouteLineEdit, RefusalsLeaveTheLineAsItWas) {
  const jGeoPoint a{0.1, 0.2};
  const jGeoPoint b{0.1, 0.3};
  ASSERT_EQ(InsertRoutePoint(context, -1, a), 1);
  ASSERT_EQ(InsertRoutePoint(context, -1, b), 1);

  heapFailures.FailAll();
  EXPECT_EQ(InsertRoutePoint(context, 1, a), 0);
  heapFailures.Stop();
  EXPECT_EQ(Points(), (std::vector<jGeoPoint>{a, b}));

  context.locks.SetRefuse(HeadlessLocks::kRoute, true);
  EXPECT_EQ(InsertRoutePoint(context, 1, a), 0);
  context.locks.SetRefuse(HeadlessLocks::kRoute, false);
  context.routeLineActive = 0;
  EXPECT_EQ(InsertRoutePoint(context, 1, a), 0);
  EXPECT_EQ(Points(), (std::vector<jGeoPoint>{a, b}));
}

// The state is set to mid-route values first, so the test shows that the reset brings the prompt
// back to the first bend, 1000 m from the start.
TEST_F(RouteLineEdit, AGpsResetRestartsThePromptsFromTheFirstPoint) {
  SetPoints(context.routeLine, Bend(1000.0, 90.0));
  context.routeLine.maneuverPoint = 2;
  context.routeLine.promptState = 3;
  context.routeLine.lastMatchedSegment = 1;
  context.ResetGpsState();
  EXPECT_EQ(context.routeLine.maneuverCode, 90);
  EXPECT_EQ(context.routeLine.maneuverPoint, 1);
  EXPECT_EQ(context.routeLine.promptState, 0);
  EXPECT_EQ(context.routeLine.distanceToManeuverM, 1000);
}

// ---- Route files ----

class RouteFile : public ::testing::Test {
 protected:
  // Writes the text into the temporary folder and returns the full path, ready for LoadRouteLine.
  std::u16string Write(const char16_t* name, const std::string& text) {
    const std::u16string path = folder.File(name);
    EXPECT_TRUE(platform::WriteFileAtomically(path, text));
    return path;
  }
  std::u16string Name() const { return std::u16string(context.routeLine.name); }
  testsupport::TempFolder folder;
  testsupport::HeadlessDrawContext context;
};

// The header "1|2" gives version 1 and two points; 0.5 rad is 28.64788976 degrees. The two
// latitudes differ by 1e-7 rad, about 5.7e-6 degrees, which eight decimals keep.
TEST_F(RouteFile, WritesDegreesWithEightDecimalsAndReadsThemBack) {
  const jGeoPoint points[2] = {{0.5, -0.25}, {0.5000001, 0.1}};
  const std::string text = FormatRouteFile(points, 2);
  // The first newline is at index 3, so searching from index 4 finds the end of the first point's
  // line.
  EXPECT_EQ(text.substr(0, text.find('\n', 4) + 1), "1|2\n28.64788976 -14.32394488\n");

  SetPoints(context.routeLine, {points[0], points[1]});
  const std::u16string path = folder.File(u"home.way");
  ASSERT_EQ(SaveRouteLine(context, path), 1);
  EXPECT_EQ(Name(), u"home");
  context.routeLine.Reset();
  ASSERT_EQ(LoadRouteLine(context, path), 1);
  ASSERT_EQ(context.routeLine.pointCount, 2);
  EXPECT_NEAR(context.routeLine.points[1].latitude, 0.5000001, 1e-9);
  EXPECT_NEAR(context.routeLine.points[0].longitude, -0.25, 1e-9);
  // The prompts were restarted from the first point.
  EXPECT_EQ(context.routeLine.maneuverCode, kManeuverFinish);
}

// The name is what follows the last / or \, less the part from a final dot that lies after that
// separator, and is cut to 31 characters.
TEST_F(RouteFile, NamesComeFromTheFileName) {
  struct Case {
    std::u16string path;
    std::u16string name;
  } cases[] = {
      {u"/data/routes/home.way", u"home"},
      {u"C:\\Routes\\home.way", u"home"},
      {u"home", u"home"},
      {u"/a.b/home", u"home"},  // the last dot lies before the name
      {u"/x/" + std::u16string(40, u'r') + u".way", std::u16string(31, u'r')},
      {u"/x/" + std::u16string(40, u'r'), std::u16string(31, u'r')},
  };
  for (const Case& c : cases) {
    SetRouteLineName(context.routeLine, c.path);
    EXPECT_EQ(Name(), c.name);
  }
}

// Each bad text is refused both by the parser and by a load from a file, and the loaded points and
// name stay as they were.
TEST_F(RouteFile, BadFilesAreRefusedAndTheLineStays) {
  SetPoints(context.routeLine, {{0.1, 0.2}, {0.3, 0.4}});
  SetRouteLineName(context.routeLine, u"kept.way");
  const std::string bad[] = {
      "2|1\n10.0 20.0\n",              // version 2
      "1|1\n",                          // the announced point line is missing
      "1|2\n10.0 20.0\n",               // one of two
      "1\n10.0 20.0\n",                 // no count
      "1|-1\n",                         // negative count
      "1|2147483648\n0 0\n0 0\n0 0\n",  // 2^31 points in 20 bytes
      "1|1\n91.0 20.0\n",               // latitude out of range
      "1|1\n10.0 181.0\n",              // longitude out of range
      "1|1\nnan 20.0\n",                // not finite
      "1|1\n10.0 inf\n",
      "1|1\n10.0\n",                    // one number
      "1|1\nabc def\n",                 // none
      "",
  };
  for (const std::string& text : bad) {
    std::vector<jGeoPoint> points;
    EXPECT_FALSE(ParseRouteFile(text, points)) << text;
    EXPECT_EQ(LoadRouteLine(context, Write(u"bad.way", text)), 0) << text;
    ASSERT_EQ(context.routeLine.pointCount, 2) << text;
    EXPECT_EQ(context.routeLine.points[1].longitude, 0.4);
    EXPECT_EQ(Name(), u"kept");
  }
  EXPECT_EQ(LoadRouteLine(context, folder.File(u"missing.way")), 0);
}

// The parser takes leading spaces, signs, tabs, exponents and CRLF line ends, ignores text after
// the numbers, accepts -90 and 180 as limits, and turns degrees into radians.
TEST_F(RouteFile, ReadsWhatTheStandardConversionReads) {
  std::vector<jGeoPoint> points;
  ASSERT_TRUE(ParseRouteFile("1|3 trailing\r\n  +10.5\t-20.25 rest\n1e1 2E1\n-90 180", points));
  ASSERT_EQ(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points[0].latitude, 10.5 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(points[0].longitude, -20.25 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(points[1].latitude, 10.0 * kRadiansPerDegree);
  EXPECT_DOUBLE_EQ(points[2].longitude, 180.0 * kRadiansPerDegree);
  // Lines after the announced points are not read.
  EXPECT_TRUE(ParseRouteFile("1|0\nwhatever\n", points));
  EXPECT_TRUE(points.empty());
}

// With the route lock refused, the load gives 0 and the line gets no points; once the lock is
// granted, the same file loads.
TEST_F(RouteFile, LoadTakesTheRouteLock) {
  const std::u16string path = Write(u"two.way", "1|2\n10 20\n10.1 20.1\n");
  context.locks.SetRefuse(HeadlessLocks::kRoute, true);
  EXPECT_EQ(LoadRouteLine(context, path), 0);
  EXPECT_FALSE(context.routeLine.HasPoints());
  context.locks.SetRefuse(HeadlessLocks::kRoute, false);
  EXPECT_EQ(LoadRouteLine(context, path), 1);
  EXPECT_EQ(context.routeLine.pointCount, 2);
}

}  // namespace
