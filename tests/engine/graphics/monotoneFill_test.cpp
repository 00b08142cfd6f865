// The fills' shortcut for one closed figure going down on one side and up on the other: it must
// give exactly the pixels of the general way through the crossing lists, plain and anti-aliased,
// for even-odd and non-zero fills, opaque and translucent, under the clip mask, wherever the
// figure lies against the canvas and however far its vertices reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/graphics/pathFillLists.h"
#include "engine/graphics/primitives.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/images/RasterReference.h"

using canvastest::CanvasPtr;
using canvastest::MakeCanvas;
using canvastest::SameSurface;
using testsupport::RefPoint;

namespace monotone_fill_test {

constexpr ColorRef kOrange = 0x0030A0F0;
constexpr double kTurn = 6.283185307179586;
constexpr int32_t kWidth = 45;  // odd: the stride has a spare column
constexpr int32_t kHeight = 37;

// A background of varied pixels, so that every shade of a partly covered pixel shows.
CanvasPtr MakePatternCanvas() {
  CanvasPtr c = MakeCanvas(kWidth, kHeight);
  const size_t count = static_cast<size_t>(c->stride) * (c->height + 1);
  for (size_t i = 0; i < count; ++i) c->pixels[i] = static_cast<uint16_t>(i * 40503u >> 3);
  // Clip mask: all but a slanted quadrilateral, for the fills that obey it.
  CanvasResetClipMask(c.get(), 1);
  CanvasBeginPath(c.get());
  for (const RefPoint& p : std::vector<RefPoint>{{20, 60, kPathKindMove},
                                                 {150, 10, kPathKindLine},
                                                 {170, 90, kPathKindLine},
                                                 {40, 140, kPathKindLine},
                                                 {20, 60, kPathKindLine}}) {
    CanvasAddPathPoint(c.get(), static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), p.kind);
  }
  CanvasClipToPath(c.get(), 0);
  return c;
}

void SetPath(GraphicsCanvas* c, const std::vector<RefPoint>& points) {
  CanvasBeginPath(c);
  for (const RefPoint& p : points) {
    CanvasAddPathPoint(c, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), p.kind);
  }
}

// Closes a list of vertices into one figure.
std::vector<RefPoint> Figure(const std::vector<RefPoint>& vertices) {
  std::vector<RefPoint> out = vertices;
  out.front().kind = kPathKindMove;
  for (size_t i = 1; i < out.size(); ++i) out[i].kind = kPathKindLine;
  out.push_back({out.front().x, out.front().y, kPathKindLine});
  return out;
}

RefPoint At(double x, double y) {
  return {std::llround(x), std::llround(y), kPathKindLine};
}

// A segment's stroke as the round-ended outline of a road: the two sides and two half circles
// of `arcPoints` steps each, in quarter pixels.
std::vector<RefPoint> Capsule(double x0, double y0, double x1, double y1, double halfWidth,
                              int arcPoints) {
  const double angle = std::atan2(y1 - y0, x1 - x0);
  std::vector<RefPoint> v;
  for (int end = 0; end < 2; ++end) {
    const double cx = end == 0 ? x1 : x0;
    const double cy = end == 0 ? y1 : y0;
    const double from = angle - kTurn / 4 + end * kTurn / 2;
    for (int k = 0; k <= arcPoints; ++k) {
      const double a = from + k * (kTurn / 2) / arcPoints;
      v.push_back(At(cx + halfWidth * std::cos(a), cy + halfWidth * std::sin(a)));
    }
  }
  return Figure(v);
}

// A band of the given half width around a line that only goes down: its left side down, its
// right side back up; `start` turns the outline so that it starts elsewhere than at the top.
std::vector<RefPoint> DownwardBand(const std::vector<RefPoint>& line, int64_t halfWidth,
                                   size_t start) {
  std::vector<RefPoint> v;
  for (const RefPoint& p : line) v.push_back({p.x - halfWidth, p.y, kPathKindLine});
  for (size_t i = line.size(); i-- > 0;) {
    v.push_back({line[i].x + halfWidth, line[i].y, kPathKindLine});
  }
  std::rotate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(start % v.size()), v.end());
  return Figure(v);
}

// Fills `path` with every fill the shortcut serves (plain and anti-aliased, even-odd and
// non-zero), the usual way and through the crossing lists, on patterned canvases; the two must
// agree bit for bit and leave the canvas's crossing lists and coverage row empty.
::testing::AssertionResult BothWaysAgree(const std::vector<RefPoint>& path) {
  for (const int aa : {0, 1}) {
    for (const bool winding : {false, true}) {
      for (const int level : {0, 3}) {
        for (const int clip : {0, 1}) {
          CanvasPtr shortcut = MakePatternCanvas();
          CanvasPtr lists = MakePatternCanvas();
          for (GraphicsCanvas* c : {shortcut.get(), lists.get()}) {
            CanvasEnableClipMask(c, clip);
            CanvasSetAntiAlias(c, aa);
            SetPath(c, path);
          }
          const int got = winding ? FillPathNonZero(shortcut.get(), kOrange, level)
                                  : FillPath(shortcut.get(), kOrange, level);
          const int expected =
              FillPathByCrossingLists(lists.get(), kOrange, level, aa != 0, winding);
          const char* rule = winding ? "non-zero" : "even-odd";
          if (got != expected) {
            return ::testing::AssertionFailure()
                   << rule << " result " << got << " not " << expected;
          }
          if (!SameSurface(shortcut.get(), lists.get())) {
            return ::testing::AssertionFailure() << (aa ? "anti-aliased " : "plain ") << rule
                                                 << " level " << level << " clip " << clip
                                                 << ": pixels differ";
          }
          for (int32_t i = 0; i < shortcut->edgeRowCount; ++i) {
            if (shortcut->edgeLists[i].count != 0) {
              return ::testing::AssertionFailure() << "crossing list " << i << " left behind";
            }
          }
          for (int32_t x = 0; x < shortcut->stride; ++x) {
            if (shortcut->coverageRow[x] != 0) {
              return ::testing::AssertionFailure() << "coverage row left behind";
            }
          }
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool TakesShortcut(const std::vector<RefPoint>& path) {
  CanvasPtr c = MakeCanvas(kWidth, kHeight);
  SetPath(c.get(), path);
  return PathTakesMonotoneFill(c.get());
}

struct Shape {
  const char* name;
  std::vector<RefPoint> path;
  bool monotone;
};

// The canvas is 180 x 148 quarter pixels.
std::vector<Shape> Shapes() {
  constexpr int64_t kFar = 2000000000;  // the path's coordinate limit
  std::vector<Shape> shapes = {
      {"rectangle", Figure({{9, 7}, {121, 7}, {121, 94}, {9, 94}}), true},
      {"rectangle over all edges", Figure({{-50, -30}, {300, -30}, {300, 400}, {-50, 400}}), true},
      {"rectangle past the right edge", Figure({{150, 30}, {185, 30}, {185, 61}, {150, 61}}), true},
      {"rectangle in the spare column", Figure({{177, 30}, {179, 30}, {179, 61}, {177, 61}}), true},
      {"partly above", Figure({{30, -70}, {90, -40}, {70, 21}, {20, 13}}), true},
      {"partly below", Figure({{30, 130}, {90, 120}, {70, 171}, {20, 190}}), true},
      {"wholly above", Figure({{30, -70}, {90, -40}, {70, -1}, {20, -3}}), true},
      {"wholly below", Figure({{30, 148}, {90, 160}, {70, 171}}), true},
      {"wholly left", Figure({{-90, 20}, {-4, 30}, {-30, 90}}), true},
      {"wholly right", Figure({{181, 20}, {400, 30}, {250, 90}}), true},
      {"triangle reaching the coordinate limit",
       Figure({{30, 20}, {kFar, 60}, {40, 90}}), true},
      {"triangle from far above and left",
       Figure({{-kFar, -kFar}, {140, 70}, {60, 110}}), true},
      {"sliver across the whole coordinate range",
       Figure({{-kFar, 40}, {kFar, 41}, {kFar, 43}, {-kFar, 42}}), true},
      {"tall and thin, far above and below",
       Figure({{80, -kFar}, {83, -kFar}, {84, kFar}, {81, kFar}}), true},
      {"flat edges with long runs", Figure({{-300, 50}, {500, 53}, {470, 58}, {-200, 56}}), true},
      {"sides crossing each other", Figure({{20, 20}, {140, 20}, {20, 120}, {140, 120}}), true},
      {"zero area, there and back", Figure({{20, 20}, {140, 120}}), true},
      {"flat, no rows", Figure({{20, 30}, {140, 30}, {60, 30}}), true},
      {"a single point", {{50, 50, kPathKindMove}, {50, 50, kPathKindLine}}, true},
      {"horizontal edges on the way down",
       Figure({{20, 10}, {30, 40}, {60, 40}, {70, 90}, {50, 90}, {40, 100}, {100, 100},
               {110, 60}, {140, 60}, {130, 10}}),
       true},
      {"edges ending on quarter rows of one pixel row",
       Figure({{60, 8}, {61, 9}, {63, 10}, {66, 11}, {70, 12}, {75, 13}, {90, 13}, {88, 9}}),
       true},
      // Not for the shortcut: the general way fills them; the results must still agree.
      {"zigzag", Figure({{20, 10}, {60, 60}, {30, 40}, {70, 130}, {130, 130}, {100, 10}}), false},
      {"two figures", [] {
         std::vector<RefPoint> p = Figure({{10, 10}, {60, 10}, {60, 60}});
         const std::vector<RefPoint> q = Figure({{90, 70}, {150, 80}, {120, 130}});
         p.insert(p.end(), q.begin(), q.end());
         return p;
       }(), false},
      {"open figure", [] {
         std::vector<RefPoint> p = Figure({{10, 10}, {100, 40}, {60, 110}});
         p.pop_back();
         return p;
       }(), false},
      {"no move first", [] {
         std::vector<RefPoint> p = Figure({{10, 10}, {100, 40}, {60, 110}});
         p.front().kind = kPathKindLine;
         return p;
       }(), false},
  };
  // Road strokes of single segments at many angles and widths, starting inside and outside.
  for (int step = 0; step < 48; ++step) {
    const double angle = step * kTurn / 48 + 0.013;
    for (const double halfWidth : {1.5, 3.0, 6.0, 13.0, 41.0}) {
      const double length = 20 + (step % 5) * 37;
      const double x0 = step % 3 == 0 ? -30 : 70;
      const double y0 = step % 4 == 1 ? 150 : 60;
      shapes.push_back({"capsule",
                        Capsule(x0, y0, x0 + length * std::cos(angle),
                                y0 + length * std::sin(angle), halfWidth, 4 + step % 4),
                        true});
    }
  }
  // Bands around lines going down, left and right, steep and flat, started at various points.
  const std::vector<RefPoint> line = {{40, -20}, {60, 15}, {62, 40}, {150, 55},
                                      {30, 80},  {31, 120}, {90, 170}};
  for (const int64_t halfWidth : {3, 9, 30}) {
    for (size_t start = 0; start < 2 * line.size(); start += 3) {
      shapes.push_back({"band", DownwardBand(line, halfWidth, start), true});
    }
  }
  return shapes;
}

TEST(MonotoneFill, TableOfShapesGivesThePixelsOfTheCrossingLists) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    EXPECT_EQ(TakesShortcut(shape.path), shape.monotone);
    ASSERT_TRUE(BothWaysAgree(shape.path));
  }
}

// Random figures going down on one side and up on the other (vertices sorted by y on each,
// equal ys making horizontal edges), either way round and started anywhere, plus random
// triangles and quadrilaterals, some of which qualify; coordinates mostly near the canvas,
// sometimes far outside it.
TEST(MonotoneFill, RandomFiguresGiveThePixelsOfTheCrossingLists) {
  std::mt19937 random(9001);
  std::uniform_int_distribution<int64_t> nearCoord(-60, 240);
  std::uniform_int_distribution<int64_t> farCoord(-3000000, 3000000);
  std::uniform_int_distribution<int> sideCount(1, 7);
  int monotone = 0;
  for (int i = 0; i < 400; ++i) {
    auto coord = [&] { return i % 7 == 6 ? farCoord(random) : nearCoord(random); };
    std::vector<RefPoint> vertices;
    if (i % 4 == 3) {
      const int n = 3 + i % 2;
      for (int k = 0; k < n; ++k) vertices.push_back({coord(), coord(), kPathKindLine});
    } else {
      std::vector<int64_t> left(static_cast<size_t>(sideCount(random)));
      std::vector<int64_t> right(static_cast<size_t>(sideCount(random)));
      for (int64_t& y : left) y = i % 5 == 0 ? nearCoord(random) / 16 * 16 : coord();
      for (int64_t& y : right) y = i % 5 == 0 ? nearCoord(random) / 16 * 16 : coord();
      std::sort(left.begin(), left.end());
      std::sort(right.rbegin(), right.rend());
      for (const int64_t y : left) vertices.push_back({coord(), y, kPathKindLine});
      for (const int64_t y : right) vertices.push_back({coord(), y, kPathKindLine});
      if (i % 2 == 1) std::reverse(vertices.begin(), vertices.end());
      std::rotate(vertices.begin(),
                  vertices.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(i) %
                                                                 vertices.size()),
                  vertices.end());
    }
    const std::vector<RefPoint> path = Figure(vertices);
    SCOPED_TRACE(testing::Message() << "figure " << i);
    if (i % 4 != 3) {
      EXPECT_TRUE(TakesShortcut(path));
    }
    monotone += TakesShortcut(path);
    ASSERT_TRUE(BothWaysAgree(path));
  }
  EXPECT_GT(monotone, 300);
}

}  // namespace monotone_fill_test
