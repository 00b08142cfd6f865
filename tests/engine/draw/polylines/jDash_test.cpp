/*
 * Tests the dash walker, the record it fills and the painters built on it. WalkDashPattern cuts a
 * polyline into the "on" pieces of a repeating length pattern. It hands each piece as a two-point
 * array, together with the caller's pointer, to a callback, here Record collecting into a vector.
 * Patterns it cannot walk fall back to one solid piece per segment, and NaN or repeated points are
 * passed over without losing the phase. InitDashContext fills the DashContext that DrawDashPiece
 * reads. The DashPainting fixture draws onto a headless canvas and counts or samples red pixels,
 * flat for DrawDashedLine and through the tilted camera for DrawDashedRibbon.
 */
#include "engine/draw/polylines/jDash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/images/TestColours.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessDrawContext;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One callback call: the start and end of a drawn piece.
struct Piece {
  jPointD start;
  jPointD end;
};

// Matches the walk's callback shape: piece points at two points, and userData is the vector handed
// to WalkDashPattern.
void Record(const jPointD* piece, void* userData) {
  static_cast<std::vector<Piece>*>(userData)->push_back({piece[0], piece[1]});
}

// The walk produces pieces here with a null first argument, so these tests need no canvas.
std::vector<Piece> Walk(const std::vector<jPointD>& points, const std::vector<double>& pattern,
                        bool drawPartial) {
  std::vector<Piece> pieces;
  WalkDashPattern(nullptr, static_cast<int>(points.size()), points.data(),
                  static_cast<int>(pattern.size()), pattern.data(), drawPartial, &pieces, Record);
  return pieces;
}

// Ends are compared within 1e-9 because the walk places them by floating-point arithmetic along
// each segment.
void ExpectPieces(const std::vector<Piece>& got, const std::vector<Piece>& expected,
                  const char* label) {
  ASSERT_EQ(got.size(), expected.size()) << label;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].start.x, expected[i].start.x, 1e-9) << label << ", piece " << i;
    EXPECT_NEAR(got[i].start.y, expected[i].start.y, 1e-9) << label << ", piece " << i;
    EXPECT_NEAR(got[i].end.x, expected[i].end.x, 1e-9) << label << ", piece " << i;
    EXPECT_NEAR(got[i].end.y, expected[i].end.y, 1e-9) << label << ", piece " << i;
  }
}

// ---- The walk ----

TEST(WalkDashPattern, PiecesOfTheWalk) {
  // Pattern {10, 5} over 25 gives dash 0 to 10, gap 10 to 15 and dash 15 to 25, and that last dash
  // is cut off by the line's end. In the corner case the first segment is 6 long, so the dash goes
  // on 4 along the second segment to (6,4), the gap runs to 9 and the next dash from 9 to 19. A
  // dash overshooting by 0.5 ends at the corner and the gap starts there, while one overshooting
  // by 1.5 runs on.
  struct Case {
    const char* label;
    std::vector<jPointD> points;
    std::vector<double> pattern;
    bool drawPartial;
    std::vector<Piece> expected;
  } cases[] = {
      {"10 on 5 off over 25, partial pieces drawn",
       {{0, 0}, {25, 0}},
       {10, 5},
       true,
       {{{0, 0}, {10, 0}}, {{15, 0}, {25, 0}}}},
      {"10 on 5 off over 25, a dash reaching the end is not",
       {{0, 0}, {25, 0}},
       {10, 5},
       false,
       {{{0, 0}, {10, 0}}}},
      {"a dash runs on round a corner in joined pieces",
       {{0, 0}, {6, 0}, {6, 20}},
       {10, 5},
       true,
       {{{0, 0}, {6, 0}}, {{6, 0}, {6, 4}}, {{6, 9}, {6, 19}}}},
      {"without partial pieces only the part after the corner",
       {{0, 0}, {6, 0}, {6, 20}},
       {10, 5},
       false,
       {{{6, 0}, {6, 4}}, {{6, 9}, {6, 19}}}},
      {"a dash overshooting a segment by 0.5 ends there",
       {{0, 0}, {9.5, 0}, {9.5, 20}},
       {10, 5},
       true,
       {{{0, 0}, {9.5, 0}}, {{9.5, 5}, {9.5, 15}}}},
      {"a dash overshooting by 1.5 runs on",
       {{0, 0}, {8.5, 0}, {8.5, 20}},
       {10, 5},
       true,
       {{{0, 0}, {8.5, 0}}, {{8.5, 0}, {8.5, 1.5}}, {{8.5, 6.5}, {8.5, 16.5}}}},
      {"a gap overshooting by 0.5 ends there",
       {{0, 0}, {14.5, 0}, {14.5, 20}},
       {10, 5},
       true,
       {{{0, 0}, {10, 0}}, {{14.5, 0}, {14.5, 10}}, {{14.5, 15}, {14.5, 20}}}},
      {"a dash covering a whole middle segment",
       {{0, 0}, {2, 0}, {2, 3}, {10, 3}},
       {12, 4},
       true,
       {{{0, 0}, {2, 0}}, {{2, 0}, {2, 3}}, {{2, 3}, {9, 3}}}},
      {"an odd pattern alternates its elements",
       {{0, 0}, {40, 0}},
       {5, 10, 5},
       true,
       {{{0, 0}, {5, 0}}, {{15, 0}, {20, 0}}, {{25, 0}, {35, 0}}}},
      {"points far off are clamped before measuring",
       {{-5000, 0}, {100, 0}},
       {500, 500},
       true,
       {{{-1000, 0}, {-500, 0}}, {{0, 0}, {100, 0}}}},
      {"clamped on both axes",
       {{100, 9000}, {100, 4900}},
       {50, 1000},
       true,
       {{{100, 5000}, {100, 4950}}}},
  };
  // In the odd pattern {5, 10, 5} the roles swap on each repeat: on 5, off 10, on 5, off 5, on 10.
  // In the clamp cases x below -1000 becomes -1000 and y above 5000 becomes 5000 before lengths
  // are measured.
  for (const Case& c : cases) {
    ExpectPieces(Walk(c.points, c.pattern, c.drawPartial), c.expected, c.label);
  }
}

// Zero-length or NaN segments in the middle must not shift where dashes fall, so each case is
// compared with the plain 0-to-25 walk.
TEST(WalkDashPattern, RepeatedAndShortSegmentsKeepThePhase) {
  const std::vector<double> pattern = {10, 5};
  const std::vector<Piece> straight = Walk({{0, 0}, {25, 0}}, pattern, true);
  ASSERT_EQ(straight.size(), 2u);
  struct Case {
    const char* label;
    std::vector<jPointD> points;
  } cases[] = {
      {"repeated first point", {{0, 0}, {0, 0}, {25, 0}}},
      {"repeated point where a dash ends", {{0, 0}, {10, 0}, {10, 0}, {25, 0}}},
      {"repeated point inside a dash", {{0, 0}, {4, 0}, {4, 0}, {25, 0}}},
      {"repeated point inside a gap", {{0, 0}, {12, 0}, {12, 0}, {12, 0}, {25, 0}}},
      {"NaN points", {{kNaN, 0}, {0, 0}, {12, kNaN}, {25, 0}, {kNaN, kNaN}}},
  };
  for (const Case& c : cases) {
    // Pieces of length 0 may come in between; what is drawn is the same.
    std::vector<Piece> drawn;
    for (const Piece& p : Walk(c.points, pattern, true)) {
      if (p.start.x != p.end.x || p.start.y != p.end.y) drawn.push_back(p);
    }
    ASSERT_GE(drawn.size(), 2u) << c.label;
    // A dash split at a repeated point comes as two touching pieces.
    std::vector<Piece> merged;
    for (const Piece& p : drawn) {
      if (!merged.empty() && merged.back().end.x == p.start.x && merged.back().end.y == p.start.y) {
        merged.back().end = p.end;
      } else {
        merged.push_back(p);
      }
    }
    ExpectPieces(merged, straight, c.label);
  }
  // A segment shorter than 0.3 with no element running on is passed over: the pattern starts
  // after it.
  ExpectPieces(Walk({{0, 0}, {0.2, 0}, {25, 0}}, pattern, true),
               {{{0.2, 0}, {10.2, 0}}, {{15.2, 0}, {25, 0}}}, "short first segment");
  // Inside a dash it is covered by the running element.
  ExpectPieces(Walk({{0, 0}, {4, 0}, {4.2, 0}, {25, 0}}, pattern, true),
               {{{0, 0}, {4, 0}}, {{4, 0}, {4.2, 0}}, {{4.2, 0}, {10, 0}}, {{15, 0}, {25, 0}}},
               "short segment inside a dash");
}

// Each unusable pattern gives exactly the two segments as solid pieces rather than nothing.
TEST(WalkDashPattern, PatternsThatCannotBeWalkedDrawTheLineSolid) {
  const std::vector<jPointD> line = {{0, 0}, {25, 0}, {25, 30}};
  const std::vector<Piece> solid = {{{0, 0}, {25, 0}}, {{25, 0}, {25, 30}}};
  struct Case {
    const char* label;
    std::vector<double> pattern;
  } cases[] = {
      {"no element", {}},
      {"all zero", {0, 0}},
      {"single zero", {0}},
      {"cycle shorter than one unit", {1e-300, 1e-300}},
      {"cycle of 0.9", {0.5, 0.4}},
      {"negative element", {10, -5}},
      {"NaN element", {10, kNaN}},
      {"infinite element", {kInf, 5}},
  };
  for (const Case& c : cases) ExpectPieces(Walk(line, c.pattern, true), solid, c.label);

  std::vector<Piece> pieces;
  // A null pattern pointer and a negative element count fall back to solid the same way.
  WalkDashPattern(nullptr, 3, line.data(), 2, nullptr, true, &pieces, Record);
  ExpectPieces(pieces, solid, "null pattern");
  pieces.clear();
  const double pattern[2] = {10, 5};
  WalkDashPattern(nullptr, 3, line.data(), -4, pattern, true, &pieces, Record);
  ExpectPieces(pieces, solid, "negative count");
}

TEST(WalkDashPattern, TooFewPointsOrNoCallback) {
  const double pattern[2] = {10, 5};
  const jPointD points[2] = {{0, 0}, {25, 0}};
  std::vector<Piece> pieces;
  // Fewer than two points and a null point array produce no pieces.
  WalkDashPattern(nullptr, 1, points, 2, pattern, true, &pieces, Record);
  WalkDashPattern(nullptr, 0, points, 2, pattern, true, &pieces, Record);
  WalkDashPattern(nullptr, -1, points, 2, pattern, true, &pieces, Record);
  WalkDashPattern(nullptr, 2, nullptr, 2, pattern, true, &pieces, Record);
  const jPointD onlyOne[2] = {{kNaN, 0}, {25, 0}};
  // With NaN dropped only one usable point is left, so nothing is drawn either.
  WalkDashPattern(nullptr, 2, onlyOne, 2, pattern, true, &pieces, Record);
  EXPECT_TRUE(pieces.empty());
  // A null callback is accepted and simply produces nothing.
  WalkDashPattern(nullptr, 2, points, 2, pattern, true, &pieces, nullptr);  // no crash
}

TEST(WalkDashPattern, PieceCountFollowsTheLengthAtTheShortestPeriod) {
  // A long zigzag across the whole clamp range at the shortest period the walk accepts.
  std::vector<jPointD> zigzag;
  // Each of the 19 legs spans x from -1000 to 5000, about 6000 long, so the line is about 114000
  // long.
  for (int i = 0; i < 20; ++i) zigzag.push_back({i % 2 ? 5000.0 : -1000.0, i * 1.0});
  // The two halves sum to exactly kMinDashPeriod, the shortest period the walk accepts.
  std::vector<Piece> pieces = Walk(zigzag, {kMinDashPeriod / 2, kMinDashPeriod / 2}, true);
  const double length = 19 * 6000.0;
  EXPECT_GT(pieces.size(), length / kMinDashPeriod * 0.9);
  // Roughly one piece per period is expected. The slack of 2 per leg allows for dashes split at
  // the corners.
  EXPECT_LT(pieces.size(), length / kMinDashPeriod * 1.1 + 2 * 19);
}

// ---- The record ----

TEST(InitDashContext, FillsTheRecord) {
  // The record only carries the two contexts; nothing is dereferenced.
  jDrawContext* const context = reinterpret_cast<jDrawContext*>(0x1000);
  const DeviceContext dc = reinterpret_cast<DeviceContext>(0x2000);
  DashContext record;
  // 77 is pre-filled so the first call can show that the clip box is left alone when there is no
  // ribbon.
  record.clipLeft = record.clipRight = record.clipTop = record.clipBottom = 77;

  // The function returns the record it was given, and stores the ribbon flag as 0 or 1.
  EXPECT_EQ(InitDashContext(&record, dc, 2.5, 3, {10, 10}, {230, 310}, false, context), &record);
  EXPECT_EQ(record.dc, dc);
  EXPECT_EQ(record.halfWidth, 2.5);
  EXPECT_EQ(record.ribbon, 0);
  EXPECT_EQ(record.arrowStyle, 3);
  EXPECT_EQ(record.context, context);
  EXPECT_EQ(record.clipLeft, 77) << "without ribbon the clip box is not written";
  EXPECT_EQ(record.clipRight, 77);
  EXPECT_EQ(record.clipTop, 77);
  EXPECT_EQ(record.clipBottom, 77);

  InitDashContext(&record, dc, 4.0, 0, {10, 10}, {230, 310}, true, context);
  EXPECT_EQ(record.ribbon, 1);
  EXPECT_EQ(record.halfWidth, 4.0);
  EXPECT_EQ(record.arrowStyle, 0);
  // Corners (10,10) and (230,310) widen by 100 to the left, right and bottom, and move 20 inward
  // at the top: -90, 330, 30, 410.
  EXPECT_EQ(record.clipLeft, -90);
  EXPECT_EQ(record.clipRight, 330);
  EXPECT_EQ(record.clipTop, 30);
  EXPECT_EQ(record.clipBottom, 410);

  // Extreme corners saturate instead of wrapping round.
  InitDashContext(&record, dc, 1.0, 0, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX}, true,
                  context);
  // INT32_MIN minus 100 stays INT32_MIN, and INT32_MAX plus 20 or 100 stays INT32_MAX.
  EXPECT_EQ(record.clipLeft, INT32_MIN);
  EXPECT_EQ(record.clipRight, INT32_MAX);
  EXPECT_EQ(record.clipTop, INT32_MAX);
  EXPECT_EQ(record.clipBottom, INT32_MAX);

  // A null record gives a null result.
  EXPECT_EQ(InitDashContext(nullptr, dc, 1.0, 0, {}, {}, true, context), nullptr);
}

// ---- The painters ----

using testsupport::kRedRef;
using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
// Pixels are compared in the canvas's RGB565 form.
const uint16_t kRedPixel = testsupport::Rgb565(255, 0, 0);
const uint16_t kWhitePixel = testsupport::Rgb565(255, 255, 255);
constexpr double kFarFieldOfView = 30.0;

class DashPainting : public ::testing::Test {
 protected:
  // The program's one camera goes back to its own field of view for the tests after these.
  void TearDown() override {
    // The camera is a single shared instance, so a changed field of view would leak into later
    // tests.
    jPerspective::Instance().SetFieldOfView(jPerspective::kDefaultFieldOfView);
  }
  void SetUp() override {
    ASSERT_TRUE(context.Valid());
    ASSERT_TRUE(context.MakeCanvases(kScreenWidth, kScreenHeight));
    dc = context.Dc(0);
    canvas = context.GetCanvas(dc);
    ASSERT_NE(canvas, nullptr);
    // Anti-aliasing is off and the pen is 1 wide so that pixel counts are exact.
    CanvasSetAntiAlias(canvas, 0);
    CanvasSetPenWidth(canvas, 1);
    CanvasSetColor(canvas, kRedRef);
    Clear();
  }

  void Clear() { testsupport::FillSurface(canvas, kWhitePixel); }
  int64_t RedPixels() const { return testsupport::CountPixels(canvas, kRedPixel); }

  // The program's camera set up for the view with its usual tilt, seen from afar (the field of
  // view of 30 degrees the edge cases below were laid out with).
  void CameraOn() {
    jPerspective& camera = jPerspective::Instance();
    ASSERT_EQ(camera.SetTilt(jPerspective::kDefaultTilt), 1);
    ASSERT_EQ(camera.SetFieldOfView(kFarFieldOfView), 1);
    ASSERT_EQ(camera.SetZoom(jPerspective::kDefaultZoom), 1);
    context.SetCamera3D(jPerspective::kDefaultTilt);
  }

  // Builds a ribbon record whose clip box comes from the view rectangle, as a real ribbon draw
  // would.
  DashContext RibbonRecord(double halfWidth) {
    const jBox rect = context.GetViewRect();
    DashContext record;
    InitDashContext(&record, dc, halfWidth, 0, {rect.left, rect.top}, {rect.right, rect.bottom},
                    true, &context);
    return record;
  }

  testsupport::ScopedProgramFolder folder;
  HeadlessDrawContext context;
  DeviceContext dc = nullptr;
  GraphicsCanvas* canvas = nullptr;
};

TEST_F(DashPainting, DashedLineDrawsItsDashesOnly) {
  const jPointD points[2] = {{0, 10}, {25, 10}};
  const double pattern[2] = {10, 5};
  DrawDashedLine(&context, dc, 2, points, 2, pattern);
  for (int x = 0; x <= 25; ++x) {
    // Dashes 0 to 10 and 15 to 25 each light both end pixels: 11 and 11, hence 22 in all.
    const bool dash = x <= 10 || x >= 15;
    EXPECT_EQ(testsupport::PixelAt(canvas, x, 10), dash ? kRedPixel : kWhitePixel) << "x " << x;
  }
  EXPECT_EQ(RedPixels(), 22) << "nothing off the line";
}

TEST_F(DashPainting, ThinPieceNeedsACanvasAndALength) {
  DashContext record;
  InitDashContext(&record, dc, 0.0, 0, {}, {}, false, &context);
  const jPointD zero[2] = {{5, 5}, {5, 5}};
  // Zero-length and NaN pieces paint nothing.
  DrawDashPiece(zero, &record);
  const jPointD nan[2] = {{5, 5}, {kNaN, 9}};
  DrawDashPiece(nan, &record);
  EXPECT_EQ(RedPixels(), 0);

  const jPointD piece[2] = {{5, 5}, {5, 9}};
  DashContext noCanvas = record;
  noCanvas.dc = nullptr;
  // A missing device context, draw context or record also paints nothing.
  DrawDashPiece(piece, &noCanvas);
  DashContext noContext = record;
  noContext.context = nullptr;
  DrawDashPiece(piece, &noContext);
  DrawDashPiece(piece, nullptr);
  EXPECT_EQ(RedPixels(), 0);

  DrawDashPiece(piece, &record);
  // (5,5) to (5,9) lights its 5 pixels, both ends included.
  EXPECT_EQ(RedPixels(), 5);
}

TEST_F(DashPainting, RibbonPieceIsDrawnWholeOrNotAtAll) {
  CameraOn();
  const DashContext record = RibbonRecord(4.0);
  ASSERT_EQ(record.clipTop, context.GetViewRect().top + 20);

  // Preconditions on the camera that the cases rely on.
  double x = 0.0;
  double y = 0.0;
  // A return of 0 means the point maps behind the eye. The cases below use this point as their
  // "behind" end.
  ASSERT_EQ(context.MapToScreen3D(120.0, 4000.0, x, y), 0) << "behind the eye";
  ASSERT_EQ(context.MapToScreen3D(116.0, -22.0, x, y), 1);
  ASSERT_GE(y, 0.0);
  // The top band is the 20 pixels between the view's top and clipTop.
  ASSERT_LT(y, record.clipTop) << "in the view's top band";
  ASSERT_EQ(context.MapToScreen3D(-150.0, 296.0, x, y), 1);
  ASSERT_LT(x, record.clipLeft);

  struct Case {
    const char* label;
    jPointD start;
    jPointD end;
    bool drawn;
  } cases[] = {
      {"near the bottom of the view", {100, 300}, {140, 300}, true},
      {"up to just below the top band", {120, 60}, {120, 40}, true},
      {"one end far left of the view", {-150, 300}, {60, 300}, false},
      {"one end far below the view", {120, 300}, {120, 450}, false},
      {"one end behind the eye", {120, 300}, {120, 4000}, false},
      {"one end in the top band", {120, 60}, {120, -22}, false},
  };
  for (const Case& c : cases) {
    Clear();
    const jPointD piece[2] = {c.start, c.end};
    // Any end outside the clip box, behind the eye or in the top band drops the whole piece, not
    // just the part outside.
    DrawDashPiece(piece, const_cast<DashContext*>(&record));
    if (c.drawn) {
      EXPECT_GT(RedPixels(), 50) << c.label;
    } else {
      EXPECT_EQ(RedPixels(), 0) << c.label;
    }
  }
}

TEST_F(DashPainting, RibbonDashesAreQuadsThroughTheCamera) {
  CameraOn();
  // Dashes of 20 and gaps of 20 along a line near the bottom of the flat view.
  const jPointD points[2] = {{40, 290}, {200, 290}};
  const double pattern[2] = {20, 20};
  DrawDashedRibbon(&context, dc, 2, points, 2, pattern, 5.0);
  EXPECT_GT(RedPixels(), 0);
  // Dashes lie on 40 to 60, 80 to 100, 120 to 140 and 160 to 180. Each dash centre is sampled, and
  // so is the gap centre 20 further on.
  for (double along : {50.0, 90.0, 130.0, 170.0}) {
    double x = 0.0;
    double y = 0.0;
    ASSERT_EQ(context.MapToScreen3D(along, 290.0, x, y), 1);
    EXPECT_EQ(testsupport::PixelAt(canvas, static_cast<int32_t>(x), static_cast<int32_t>(y)),
              kRedPixel)
        << "dash at " << along;
    ASSERT_EQ(context.MapToScreen3D(along + 20.0, 290.0, x, y), 1);
    EXPECT_EQ(testsupport::PixelAt(canvas, static_cast<int32_t>(x), static_cast<int32_t>(y)),
              kWhitePixel)
        << "gap at " << along + 20.0;
  }
  // The ribbon's width shrinks with depth but keeps about 2 x 5 pixels near the bottom.
  double x = 0.0;
  double y = 0.0;
  ASSERT_EQ(context.MapToScreen3D(50.0, 290.0, x, y), 1);
  int column = 0;
  // This counts red pixels down the column through the dash centre at 50. A half width of 5 should
  // give about 10 there.
  for (int32_t row = 0; row < kScreenHeight; ++row) {
    column += testsupport::PixelAt(canvas, static_cast<int32_t>(x), row) == kRedPixel;
  }
  EXPECT_GE(column, 8);
  EXPECT_LE(column, 12);
}

TEST_F(DashPainting, PaintersWithoutCanvasContextOrWidthDrawNothing) {
  CameraOn();
  const jPointD points[2] = {{40, 290}, {200, 290}};
  const double pattern[2] = {20, 20};
  DrawDashedRibbon(&context, nullptr, 2, points, 2, pattern, 5.0);
  DrawDashedRibbon(nullptr, dc, 2, points, 2, pattern, 5.0);
  // A NaN half width draws nothing.
  DrawDashedRibbon(&context, dc, 2, points, 2, pattern, kNaN);
  // DrawDashedLine without a draw context draws nothing.
  DrawDashedLine(nullptr, dc, 2, points, 2, pattern);
  EXPECT_EQ(RedPixels(), 0);
}

}  // namespace
