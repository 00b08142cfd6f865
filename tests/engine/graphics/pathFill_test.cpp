// The even-odd fills (plain, anti-aliased, translucent) and the clip mask taken from a path.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/graphics/primitives.h"
#include "engine/core/jAlloc.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/RasterReference.h"
#include "tests/support/images/TestColours.h"

using testsupport::CountPixels;
using testsupport::FillSurface;
using testsupport::PixelAt;
using testsupport::RefPoint;

namespace path_fill_test {

using testsupport::kGrey565;
using testsupport::kRed565;
using testsupport::kRedRef;
using testsupport::kWhite565;
using testsupport::kWhiteRef;

using canvastest::CanvasPtr;
using canvastest::HeapFailureHookWorks;
using canvastest::LevelAt;
using canvastest::MakeCanvas;
using canvastest::SameSurface;

bool CoverageRowIsZero(const GraphicsCanvas* c) {
  for (int32_t x = 0; x < c->stride; ++x) {
    if (c->coverageRow[x] != 0) return false;
  }
  return true;
}

bool EdgeListsAreEmpty(const GraphicsCanvas* c) {
  for (int32_t i = 0; i < c->edgeRowCount; ++i) {
    if (c->edgeLists[i].count != 0) return false;
  }
  return true;
}

// Quarter-pixel path from (x, y, kind) points.
void SetPath(GraphicsCanvas* c, const std::vector<RefPoint>& points) {
  CanvasBeginPath(c);
  for (const RefPoint& p : points) {
    CanvasAddPathPoint(c, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), p.kind);
  }
}

std::vector<RefPoint> Square(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {{left, top, kPathKindMove},
          {right, top, kPathKindLine},
          {right, bottom, kPathKindLine},
          {left, bottom, kPathKindLine},
          {left, top, kPathKindLine}};
}

TEST(FillPath, SquareCoversItsRowsAndColumns) {
  CanvasPtr c = MakeCanvas(16, 16);
  SetPath(c.get(), Square(0, 0, 40, 40));
  CanvasSetAntiAlias(c.get(), 0);
  ASSERT_EQ(FillPath(c.get(), kWhiteRef, 0), 1);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = y >= 1 && y <= 10 && x <= 10;
      EXPECT_EQ(PixelAt(c.get(), x, y), inside ? kWhite565 : 0) << x << "," << y;
    }
  }
  FillSurface(c.get(), 0);
  ASSERT_EQ(FillPathAA(c.get(), kWhiteRef, 0), 1);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      int expected = 0;
      if (x <= 9) expected = y == 0 ? 12 : (y <= 9 ? 16 : (y == 10 ? 4 : 0));
      EXPECT_EQ(LevelAt(c.get(), x, y), expected) << x << "," << y;
    }
  }
  EXPECT_TRUE(CoverageRowIsZero(c.get()));
  EXPECT_TRUE(EdgeListsAreEmpty(c.get()));
  EXPECT_EQ(CanvasGetPathCount(c.get()), 5);  // the fill leaves the path
}

TEST(FillPath, NestedSquaresLeaveAHole) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasPtr c = MakeCanvas(32, 32);
    std::vector<RefPoint> path = Square(8, 8, 112, 112);
    const std::vector<RefPoint> inner = Square(40, 40, 80, 80);
    path.insert(path.end(), inner.begin(), inner.end());
    SetPath(c.get(), path);
    CanvasSetAntiAlias(c.get(), aa);
    FillPath(c.get(), kWhiteRef, 0);
    EXPECT_EQ(PixelAt(c.get(), 15, 15), 0);           // the hole
    EXPECT_EQ(PixelAt(c.get(), 5, 15), kWhite565);    // the ring
    EXPECT_EQ(PixelAt(c.get(), 25, 25), kWhite565);
    EXPECT_EQ(PixelAt(c.get(), 30, 30), 0);  // outside
  }
}

// Non-zero: figures turning the same way add up where they overlap, opposite ones cancel; a
// lone figure fills as even-odd does; the fill leaves the crossing lists empty.
TEST(FillPathNonZero, OverlapsOfLikeFiguresAreFilled) {
  auto reversed = [](std::vector<RefPoint> square) {
    std::vector<RefPoint> out(square.rbegin(), square.rend());
    out.front().kind = kPathKindMove;
    out.back().kind = kPathKindLine;
    return out;
  };
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    for (bool opposite : {false, true}) {
      CanvasPtr c = MakeCanvas(32, 32);
      std::vector<RefPoint> path = Square(8, 8, 80, 80);
      const std::vector<RefPoint> second =
          opposite ? reversed(Square(40, 40, 112, 112)) : Square(40, 40, 112, 112);
      path.insert(path.end(), second.begin(), second.end());
      SetPath(c.get(), path);
      CanvasSetAntiAlias(c.get(), aa);
      ASSERT_EQ(FillPathNonZero(c.get(), kWhiteRef, 0), 1);
      EXPECT_EQ(PixelAt(c.get(), 15, 15), opposite ? 0 : kWhite565) << opposite;  // overlap
      EXPECT_EQ(PixelAt(c.get(), 5, 5), kWhite565);
      EXPECT_EQ(PixelAt(c.get(), 25, 25), kWhite565);
      EXPECT_EQ(PixelAt(c.get(), 25, 5), 0);
      EXPECT_TRUE(EdgeListsAreEmpty(c.get()));
      EXPECT_TRUE(CoverageRowIsZero(c.get()));
    }
    // One figure reaching off the canvas: the same pixels as the even-odd fill.
    CanvasPtr even = MakeCanvas(32, 32);
    CanvasPtr nonZero = MakeCanvas(32, 32);
    for (GraphicsCanvas* c : {even.get(), nonZero.get()}) {
      SetPath(c, {{-50, 7, kPathKindMove},
                  {97, -13, kPathKindLine},
                  {171, 83, kPathKindLine},
                  {31, 141, kPathKindLine},
                  {-50, 7, kPathKindLine}});
      CanvasSetAntiAlias(c, aa);
    }
    FillPath(even.get(), kWhiteRef, 0);
    FillPathNonZero(nonZero.get(), kWhiteRef, 0);
    EXPECT_TRUE(SameSurface(even.get(), nonZero.get()));
  }
}

// Random star-shaped (so simple) polygons with spikes: rows of two, four and many crossings,
// edges wholly inside the canvas's x range and edges reaching far beyond it on either side, up
// to the path's coordinate limit. A
// simple figure winds once around its inside, so the non-zero fill must give the even-odd
// fill's pixels.
TEST(FillPathNonZero, SimpleFiguresFillAsEvenOdd) {
  std::mt19937 random(4242);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  constexpr double kTurn = 6.283185307179586;
  int spiky = 0;
  for (int i = 0; i < 120; ++i) {
    const int n = 5 + i % 12;
    const double cx = 40 + 120 * unit(random);  // quarter pixels; canvas 0..~200
    const double cy = 30 + 100 * unit(random);
    std::vector<RefPoint> star;
    for (int k = 0; k <= n; ++k) {
      const int v = k % n;
      std::mt19937 vertex(static_cast<uint32_t>(i * 100 + v));  // the closing point repeats
      const double angle = (v + 0.6 * unit(vertex)) * kTurn / n;
      const bool far = i % 4 == 3 && v % 3 == 0;
      // Some stars reach near the path's coordinate limit, where doubled x no longer fits.
      const double farRadius = i % 8 == 7 ? 1.5e9 : 2000 + 40000 * unit(vertex);
      const double radius = far ? farRadius : 24 + 140 * unit(vertex);
      star.push_back({static_cast<int64_t>(cx + radius * std::cos(angle)),
                      static_cast<int64_t>(cy + radius * std::sin(angle)),
                      k == 0 ? kPathKindMove : kPathKindLine});
    }
    spiky += n >= 8;
    for (int aa = 0; aa <= 1; ++aa) {
      SCOPED_TRACE(testing::Message() << "star " << i << (aa ? " anti-aliased" : " plain"));
      CanvasPtr even = MakeCanvas(45, 37, kGrey565);
      CanvasPtr nonZero = MakeCanvas(45, 37, kGrey565);
      for (GraphicsCanvas* c : {even.get(), nonZero.get()}) {
        SetPath(c, star);
        CanvasSetAntiAlias(c, aa);
      }
      ASSERT_EQ(FillPath(even.get(), kWhiteRef, 0), 1);
      ASSERT_EQ(FillPathNonZero(nonZero.get(), kWhiteRef, 0), 1);
      ASSERT_TRUE(SameSurface(even.get(), nonZero.get()));
      ASSERT_TRUE(EdgeListsAreEmpty(nonZero.get()));
    }
  }
  EXPECT_GT(spiky, 50);
}

// A star with a copy of itself shrunk to half about its centre, turning the same way: rows
// through both hold four or more crossings that the non-zero rule resolves to the outer star's
// span (single-span rows reached through the sort), others only the outer star's two. The fill
// must give the outer star's even-odd pixels, opaque and translucent. Anti-aliased only: the
// quarter-pixel vertices are exact, while whole-pixel rows floor them, and the floored copy need
// not stay inside.
TEST(FillPathNonZero, NestedLikeFigureAddsNothing) {
  std::mt19937 random(515);
  std::uniform_int_distribution<int64_t> centre(30, 150);  // quarter pixels; canvas 0..~180
  std::uniform_int_distribution<int64_t> half(6, 60);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  constexpr double kTurn = 6.283185307179586;
  for (int i = 0; i < 150; ++i) {
    const int n = 4 + i % 9;  // vertices less than half a turn apart about the centre
    const int64_t cx = centre(random);
    const int64_t cy = centre(random);
    std::vector<RefPoint> outer;
    std::vector<RefPoint> inner;
    for (int k = 0; k < n; ++k) {
      const double angle = (k + 0.7 * unit(random)) * kTurn / n;
      const int64_t h = half(random);
      // Even offsets from the centre, so that the half-size copy has exact vertices inside the
      // star (a star-shaped figure holds every point between its centre and its outline).
      const auto dx = static_cast<int64_t>(std::lround(h * std::cos(angle)));
      const auto dy = static_cast<int64_t>(std::lround(h * std::sin(angle)));
      const uint8_t kind = k == 0 ? kPathKindMove : kPathKindLine;
      outer.push_back({cx + 2 * dx, cy + 2 * dy, kind});
      inner.push_back({cx + dx, cy + dy, kind});
    }
    outer.push_back({outer[0].x, outer[0].y, kPathKindLine});
    inner.push_back({inner[0].x, inner[0].y, kPathKindLine});
    std::vector<RefPoint> both = outer;
    both.insert(both.end(), inner.begin(), inner.end());
    const int level = i % 5 == 4 ? 2 : 0;
    SCOPED_TRACE(testing::Message() << "star " << i);
    CanvasPtr even = MakeCanvas(45, 37, kGrey565);
    CanvasPtr nonZero = MakeCanvas(45, 37, kGrey565);
    SetPath(even.get(), outer);
    SetPath(nonZero.get(), both);
    for (GraphicsCanvas* c : {even.get(), nonZero.get()}) CanvasSetAntiAlias(c, 1);
    ASSERT_EQ(FillPath(even.get(), kWhiteRef, level), 1);
    ASSERT_EQ(FillPathNonZero(nonZero.get(), kWhiteRef, level), 1);
    ASSERT_TRUE(SameSurface(even.get(), nonZero.get()));
    ASSERT_TRUE(EdgeListsAreEmpty(nonZero.get()));
    ASSERT_TRUE(CoverageRowIsZero(nonZero.get()));
  }
}

TEST(FillPath, CoverageOfSpansWithinAndAcrossPixels) {
  struct Case {
    const char* label;
    int64_t x0, x1;   // one quarter-row span, quarter pixels
    int coverage[3];  // pixels 0..2 of row 0
  };
  const Case cases[] = {
      {"within one pixel", 5, 6, {0, 2, 0}},
      {"across three pixels", 3, 9, {1, 4, 1}},
      {"a single sample", 4, 4, {0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CanvasPtr c = MakeCanvas(8, 4);
    // Vertical edges from y = 0 to 1 put the span into quarter row 1 only.
    SetPath(c.get(), Square(k.x0, 0, k.x1, 1));
    FillPathAA(c.get(), kWhiteRef, 0);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(LevelAt(c.get(), x, 0), k.coverage[x]) << x;
  }
}

TEST(FillPath, TranslucencyLevels) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasPtr opaque = MakeCanvas(16, 16, kGrey565);
    CanvasPtr level1 = MakeCanvas(16, 16, kGrey565);
    CanvasPtr level15 = MakeCanvas(16, 16, kGrey565);
    for (GraphicsCanvas* c : {opaque.get(), level1.get(), level15.get()}) {
      CanvasSetAntiAlias(c, aa);
      SetPath(c, Square(6, 6, 50, 43));
    }
    FillPath(opaque.get(), kRedRef, 0);
    FillPath(level1.get(), kRedRef, 1);
    FillPath(level15.get(), kRedRef, 15);
    EXPECT_TRUE(SameSurface(opaque.get(), level1.get()));
    uint16_t expected = kGrey565;
    ShadePixel(level15.get(), &expected, 1, kRed565, 16);
    EXPECT_EQ(PixelAt(level15.get(), 5, 5), expected);
    EXPECT_NE(expected, kGrey565);
    EXPECT_EQ(FillPath(level15.get(), kRedRef, 16), 0);
    EXPECT_EQ(FillPath(level15.get(), kRedRef, -1), 0);
  }
}

TEST(FillPath, CurrentColourAndShadeOffset) {
  CanvasPtr c = MakeCanvas(16, 16);
  CanvasSetColor(c.get(), kRedRef);
  SetPath(c.get(), Square(0, 0, 40, 40));
  FillPathAA(c.get(), kCurrentColor, 0);
  EXPECT_EQ(PixelAt(c.get(), 3, 3), kRed565);
  // Partial coverage gains the shade offset: row 10 has coverage 4, drawn at level 4 + 5.
  FillSurface(c.get(), 0);
  CanvasSetShade(c.get(), 5);
  FillPathAA(c.get(), kWhiteRef, 0);
  CanvasSetShade(c.get(), 0);  // LevelAt reads levels unshaded
  EXPECT_EQ(LevelAt(c.get(), 3, 10), 9);
  EXPECT_EQ(LevelAt(c.get(), 3, 3), 16);
  EXPECT_EQ(LevelAt(c.get(), 3, 12), 0);  // untouched pixels are not shaded
}

TEST(FillPath, ClipMask) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasPtr c = MakeCanvas(32, 32);
    CanvasSetAntiAlias(c.get(), aa);
    // A fresh mask is all zero: with clip enabled nothing is drawn, and the coverage row is
    // left zero all the same.
    CanvasEnableClipMask(c.get(), 1);
    SetPath(c.get(), Square(2, 3, 101, 97));
    EXPECT_EQ(FillPath(c.get(), kWhiteRef, 0), 1);
    EXPECT_EQ(CountPixels(c.get(), 0), 32 * 32);
    EXPECT_TRUE(CoverageRowIsZero(c.get()));

    // Clip to a square, then clear a smaller one inside it: only the ring is drawable.
    SetPath(c.get(), Square(20, 20, 80, 80));
    EXPECT_EQ(CanvasClipToPath(c.get(), 1), 1);
    SetPath(c.get(), Square(40, 40, 60, 60));
    EXPECT_EQ(CanvasClipToPath(c.get(), 0), 1);
    EXPECT_TRUE(EdgeListsAreEmpty(c.get()));
    SetPath(c.get(), Square(-400, -400, 400, 400));
    FillPath(c.get(), kWhiteRef, 0);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool outer = x >= 5 && x <= 20 && y >= 6 && y <= 20;  // plain scan of the square
        const bool inner = x >= 10 && x <= 15 && y >= 11 && y <= 15;
        EXPECT_EQ(PixelAt(c.get(), x, y) != 0, outer && !inner) << x << "," << y;
      }
    }
    // The same fill with clip disabled covers everything.
    CanvasEnableClipMask(c.get(), 0);
    FillPath(c.get(), kWhiteRef, 0);
    EXPECT_EQ(CountPixels(c.get(), kWhite565), 32 * 32);
  }
}

// FillPathAA of `path` on a fresh grey canvas against the step-by-step reference, both with
// the clip mask cut to `clipShape` and obeyed when `clip` is set; the fill must also leave its
// coverage row and crossing lists empty.
::testing::AssertionResult AntiAliasedFillMatchesTheReference(
    int32_t width, int32_t height, const std::vector<RefPoint>& path,
    const std::vector<RefPoint>& clipShape, int clip, int level) {
  CanvasPtr ours = MakeCanvas(width, height, kGrey565);
  CanvasPtr reference = MakeCanvas(width, height, kGrey565);
  for (GraphicsCanvas* c : {ours.get(), reference.get()}) {
    CanvasResetClipMask(c, 1);
    SetPath(c, clipShape);
    CanvasClipToPath(c, 0);
    CanvasEnableClipMask(c, clip);
  }
  SetPath(ours.get(), path);
  if (FillPathAA(ours.get(), kWhiteRef, level) != 1) return ::testing::AssertionFailure() << "fill";
  testsupport::RefFillPath(reference.get(), path, true, ColorToPixel(reference.get(), kWhiteRef),
                           level);
  if (!SameSurface(ours.get(), reference.get())) {
    return ::testing::AssertionFailure() << "pixels differ from the reference";
  }
  if (!CoverageRowIsZero(ours.get()) || !EdgeListsAreEmpty(ours.get())) {
    return ::testing::AssertionFailure() << "coverage row or crossing lists left behind";
  }
  return ::testing::AssertionSuccess();
}

// Shapes reaching outside the canvas: the walks skip what lies outside in closed form and must
// give the pixels of the step-by-step walk.
TEST(FillPath, MatchesTheStepByStepScanOfRandomPolygons) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int64_t> coord(-500, 900);  // quarter pixels; canvas 0..~200
  std::uniform_int_distribution<int> points(2, 9);
  int64_t drawn = 0;
  for (int i = 0; i < 300; ++i) {
    std::vector<RefPoint> path;
    const int figures = 1 + i % 3;
    for (int f = 0; f < figures; ++f) {
      const int n = points(random);
      for (int k = 0; k < n; ++k) {
        path.push_back({coord(random), coord(random), k == 0 ? kPathKindMove : kPathKindLine});
      }
      path.push_back({path[path.size() - n].x, path[path.size() - n].y, kPathKindLine});
    }
    for (int aa = 0; aa <= 1; ++aa) {
      const int level = (i % 4 == 3) ? 3 : 0;
      SCOPED_TRACE(testing::Message() << "polygon " << i << (aa ? " anti-aliased" : " plain"));
      CanvasPtr ours = MakeCanvas(45, 37, kGrey565);
      CanvasPtr reference = MakeCanvas(45, 37, kGrey565);
      CanvasSetAntiAlias(ours.get(), aa);
      SetPath(ours.get(), path);
      std::vector<RefPoint> stored;
      for (int32_t k = 0; k < ours->pathCount; ++k) {
        stored.push_back({ours->pathX[k], ours->pathY[k], ours->pathKinds[k]});
      }
      ASSERT_EQ(FillPath(ours.get(), kWhiteRef, level), 1);
      testsupport::RefFillPath(reference.get(), stored, aa != 0,
                               ColorToPixel(reference.get(), kWhiteRef), level);
      ASSERT_TRUE(SameSurface(ours.get(), reference.get()));
      ASSERT_TRUE(CoverageRowIsZero(ours.get()));
      drawn += CountPixels(ours.get(), kGrey565) < 45 * 37;
    }
  }
  EXPECT_GT(drawn, 300);
}

// Combs of slanted teeth: teeth wide enough for fully covered runs (two teeth), rows of six and
// eight crossings (three and four teeth), more spans per row than the fill tracks as such runs,
// and runs of neighbouring quarter rows that overlap in a staggered way.
TEST(FillPath, BusyRowsMatchTheStepByStepScan) {
  for (const int teeth : {2, 3, 4, 5, 31, 33, 70}) {
    std::vector<RefPoint> path;
    const int64_t pitch = 4 * 256 / teeth;  // quarter pixels
    path.push_back({0, 0, kPathKindMove});
    for (int t = 0; t < teeth; ++t) {
      path.push_back({t * pitch + pitch / 2, 230, kPathKindLine});
      path.push_back({t * pitch + pitch / 2 + 3, 230, kPathKindLine});
      path.push_back({(t + 1) * pitch, 0, kPathKindLine});
    }
    path.push_back({0, 0, kPathKindLine});
    for (int level : {0, 2}) {
      for (int clip = 0; clip <= 1; ++clip) {
        SCOPED_TRACE(testing::Message() << teeth << " teeth, level " << level << ", clip " << clip);
        ASSERT_TRUE(
            AntiAliasedFillMatchesTheReference(256, 64, path, Square(40, 40, 700, 200), clip, level));
      }
    }
  }
}

// Narrow slanted bands, as roads are: every quarter row holds one span, ending inside a pixel
// or across pixels, running off either side of the canvas, one to a few pixels wide.
TEST(FillPath, NarrowBandsMatchTheStepByStepScan) {
  std::mt19937 random(77);
  std::uniform_int_distribution<int64_t> end(-60, 240);  // quarter pixels; canvas 0..~180
  std::uniform_int_distribution<int64_t> width(1, 24);
  for (int i = 0; i < 200; ++i) {
    const int64_t x0 = end(random), y0 = end(random), x1 = end(random), y1 = end(random);
    const int64_t w = width(random);
    const std::vector<RefPoint> band = {{x0, y0, kPathKindMove},
                                        {x1, y1, kPathKindLine},
                                        {x1 + w, y1 + i % 3, kPathKindLine},
                                        {x0 + w, y0 + i % 3, kPathKindLine},
                                        {x0, y0, kPathKindLine}};
    const int level = i % 5 == 4 ? 3 : 0;
    const int clip = i % 7 == 6 ? 1 : 0;
    SCOPED_TRACE(testing::Message() << "band " << i);
    ASSERT_TRUE(
        AntiAliasedFillMatchesTheReference(45, 37, band, Square(30, 30, 120, 100), clip, level));
  }
}

// Vertices at 2^30 pixels and beyond (clamped into the path): in-canvas pixels as for the
// same edges drawn from near vertices, no long walks.
TEST(FillPath, FarVerticesGiveTheSamePixelsAsNearOnes) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasPtr far = MakeCanvas(60, 44);
    CanvasPtr near = MakeCanvas(60, 44);
    CanvasSetAntiAlias(far.get(), aa);
    CanvasSetAntiAlias(near.get(), aa);
    // The half plane below y = x / 2 + 11 (through the canvas), left part; k is half the
    // triangle's width in pixels.
    for (auto [c, k] : {std::pair{far.get(), 1 << 28}, std::pair{near.get(), 1000}}) {
      CanvasBeginPath(c);
      CanvasPathPoint(c, -k, -k / 2 + 11, kPathKindMove);
      CanvasPathPoint(c, k, k / 2 + 11, kPathKindLine);
      CanvasPathPoint(c, -k, k / 2 + 11, kPathKindLine);
      CanvasPathPoint(c, -k, -k / 2 + 11, kPathKindLine);
      FillPath(c, kWhiteRef, 0);
    }
    EXPECT_TRUE(SameSurface(far.get(), near.get()));
    EXPECT_GT(CountPixels(far.get(), kWhite565), 600);

    // The diagonal y = x with vertices at the 32-bit extremes (clamped to the path limit).
    FillSurface(far.get(), 0);
    FillSurface(near.get(), 0);
    for (auto [c, k] : {std::pair{far.get(), INT32_MAX}, std::pair{near.get(), 1000}}) {
      CanvasBeginPath(c);
      CanvasPathPoint(c, -k, -k, kPathKindMove);
      CanvasPathPoint(c, k, k, kPathKindLine);
      CanvasPathPoint(c, -k, k, kPathKindLine);
      CanvasCloseFigure(c);
      FillPath(c, kWhiteRef, 0);
    }
    EXPECT_TRUE(SameSurface(far.get(), near.get()));

    // A square far larger than the canvas covers all of it, the last column included: on
    // purpose fully, not with the 12/16 that clamping the span to the canvas would give it,
    // which would leave a lighter seam down the right edge of every area running past it.
    FillSurface(far.get(), 0);
    SetPath(far.get(), Square(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    FillPath(far.get(), kWhiteRef, 0);
    EXPECT_EQ(CountPixels(far.get(), kWhite565, far->stride), int64_t{60} * 44);
  }
}

// A shallow edge entering the canvas through its top or bottom gives the rows inside the canvas
// the crossings they would have on a taller canvas.
TEST(FillPath, ShallowEdgesCutByTheCanvasKeepTheirCrossings) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    const int32_t shift = 30;  // pixels
    CanvasPtr small = MakeCanvas(80, 20);
    CanvasPtr tall = MakeCanvas(80, 20 + 2 * shift);
    CanvasSetAntiAlias(small.get(), aa);
    CanvasSetAntiAlias(tall.get(), aa);
    for (auto [c, dy] : {std::pair{small.get(), 0}, std::pair{tall.get(), shift}}) {
      CanvasBeginPath(c);
      CanvasAddPathPoint(c, 3, -90 + 4 * dy, kPathKindMove);    // above the small canvas
      CanvasAddPathPoint(c, 300, -10 + 4 * dy, kPathKindLine);  // shallow, down and right
      CanvasAddPathPoint(c, 10, 170 + 4 * dy, kPathKindLine);   // below it
      CanvasAddPathPoint(c, 3, -90 + 4 * dy, kPathKindLine);
      FillPath(c, kWhiteRef, 0);
    }
    for (int32_t y = 0; y < 20; ++y) {
      EXPECT_EQ(std::memcmp(CanvasRow(small.get(), y), CanvasRow(tall.get(), y + shift),
                            80 * sizeof(uint16_t)),
                0)
          << "row " << y;
    }
  }
}

TEST(FillPath, OutOfMemoryForTheCrossingsAbortsTheFill) {
  testsupport::HeapFailures heapFailures;
  if (!HeapFailureHookWorks()) GTEST_SKIP() << "the allocator ignores the heap-failure hook";
  CanvasPtr c = MakeCanvas(16, 16);
  SetPath(c.get(), Square(0, 0, 40, 40));
  // A store that already has room takes no allocation; start from a fresh one.
  jFree(c->crossings, "test", __LINE__);
  c->crossings = nullptr;
  c->crossingCapacity = 0;
  heapFailures.FailAll();
  const int result = FillPathAA(c.get(), kWhiteRef, 0);
  heapFailures.Stop();
  SetOutOfMemoryFlag(0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(CountPixels(c.get(), 0), 16 * 16);
  EXPECT_TRUE(EdgeListsAreEmpty(c.get()));
  EXPECT_EQ(FillPathAA(c.get(), kWhiteRef, 0), 1);  // the next fill works
  EXPECT_EQ(LevelAt(c.get(), 3, 3), 16);
}

}  // namespace path_fill_test
