// The canvas's current path: adding points, closing figures, growth and its failure.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/graphics/primitives.h"
#include "engine/core/jAlloc.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/TestColours.h"

using testsupport::CountPixels;
using testsupport::FillSurface;

namespace {

using testsupport::kWhiteRef;

using canvastest::CanvasPtr;
using canvastest::HeapFailureHookWorks;
using canvastest::MakeCanvas;

// CanvasAddPathPoint returns 1 for a point it drops as a duplicate as well as for one it appends,
// so only the path count shows which happened.
TEST(PathPoints, DuplicatesAndClamping) {
  CanvasPtr c = MakeCanvas(8, 8);
  CanvasBeginPath(c.get());
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 4, 4, kPathKindMove), 1);
  // A second move at the same spot is not appended, but the line point that follows at the same
  // coordinates is.
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 4, 4, kPathKindMove), 1);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 1);
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 4, 4, kPathKindLine), 1);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 2);
  // Each axis is clamped on its own to plus or minus kPathCoordLimit.
  CanvasAddPathPoint(c.get(), INT32_MAX, INT32_MIN, kPathKindLine);
  EXPECT_EQ(c->pathX[2], kPathCoordLimit);
  EXPECT_EQ(c->pathY[2], -kPathCoordLimit);
  // CanvasPathPoint scales by 4: (3, -2) becomes (12, -8).
  CanvasPathPoint(c.get(), 3, -2, kPathKindLine);
  EXPECT_EQ(c->pathX[3], 12);
  EXPECT_EQ(c->pathY[3], -8);
  // CanvasPathPointF scales by 4 and adds 0.5, then truncates toward zero: 1.3 * 4 + 0.5 gives 5,
  // and -0.6 * 4 + 0.5 gives -1, not -2.
  CanvasPathPointF(c.get(), 1.3, -0.6, kPathKindLine);  // (int)(5.7), (int)(-1.9)
  EXPECT_EQ(c->pathX[4], 5);
  EXPECT_EQ(c->pathY[4], -1);
  // A NaN coordinate is refused with 0 and appends nothing: the five points so far plus the next
  // one make the count of 6.
  EXPECT_EQ(CanvasPathPointF(c.get(), std::nan(""), 1.0, kPathKindLine), 0);
  // Huge doubles clamp to the same limits as huge integers.
  CanvasPathPointF(c.get(), 1e300, -1e300, kPathKindLine);
  EXPECT_EQ(c->pathX[5], kPathCoordLimit);
  EXPECT_EQ(c->pathY[5], -kPathCoordLimit);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 6);

  // Growth past the first 32 points keeps every point.
  CanvasBeginPath(c.get());
  // CanvasBeginPath resets the count to 0, and 1000 points force the arrays to grow several times.
  // The samples taken every 97 points check that earlier points survive each growth.
  for (int i = 0; i < 1000; ++i) CanvasAddPathPoint(c.get(), i, -i, kPathKindLine);
  ASSERT_EQ(CanvasGetPathCount(c.get()), 1000);
  EXPECT_GE(c->pathCapacity, 1000);
  for (int i = 0; i < 1000; i += 97) {
    EXPECT_EQ(c->pathX[i], i);
    EXPECT_EQ(c->pathY[i], -i);
  }
}

TEST(PathPoints, CloseFigureAndClosePath) {
  CanvasPtr c = MakeCanvas(8, 8);
  // A move and one line: dropped.
  CanvasBeginPath(c.get());
  CanvasAddPathPoint(c.get(), 0, 0, kPathKindMove);
  CanvasAddPathPoint(c.get(), 10, 0, kPathKindLine);
  CanvasAddPathPoint(c.get(), 20, 20, kPathKindMove);
  CanvasAddPathPoint(c.get(), 30, 20, kPathKindLine);
  // The open figure, a move and one line, is dropped while the earlier figure stays. The call
  // still returns 1, and afterwards no figure is open: index -1 and x INT_MAX.
  EXPECT_EQ(CanvasCloseFigure(c.get()), 1);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 2);
  EXPECT_EQ(c->figureStartIndex, -1);
  EXPECT_EQ(c->figureStartX, INT_MAX);
  // Three points: the start is appended as a line point.
  CanvasAddPathPoint(c.get(), 20, 20, kPathKindMove);
  CanvasAddPathPoint(c.get(), 30, 20, kPathKindLine);
  CanvasAddPathPoint(c.get(), 30, 30, kPathKindLine);
  CanvasCloseFigure(c.get());
  // 2 kept + 3 added + 1 closing point = 6.
  ASSERT_EQ(CanvasGetPathCount(c.get()), 6);
  EXPECT_EQ(c->pathX[5], 20);
  EXPECT_EQ(c->pathY[5], 20);
  EXPECT_EQ(c->pathKinds[5], kPathKindLine);
  // Already closed: nothing appended. No figure open: nothing happens.
  CanvasAddPathPoint(c.get(), 0, 0, kPathKindMove);
  CanvasAddPathPoint(c.get(), 9, 0, kPathKindLine);
  CanvasAddPathPoint(c.get(), 9, 9, kPathKindLine);
  CanvasAddPathPoint(c.get(), 0, 0, kPathKindLine);
  CanvasCloseFigure(c.get());
  // 6 + 4 = 10: the last point already equals the start, so the close appends nothing.
  EXPECT_EQ(CanvasGetPathCount(c.get()), 10);
  CanvasCloseFigure(c.get());
  EXPECT_EQ(CanvasGetPathCount(c.get()), 10);
  // A figure cut off by CanvasBeginPath does not come back.
  CanvasAddPathPoint(c.get(), 5, 5, kPathKindMove);
  // CanvasBeginPath forgets the figure start, so the close that follows finds no figure and the
  // count stays at 1.
  CanvasBeginPath(c.get());
  CanvasAddPathPoint(c.get(), 1, 1, kPathKindLine);
  CanvasCloseFigure(c.get());
  EXPECT_EQ(CanvasGetPathCount(c.get()), 1);
  // CanvasClosePath appends the first point without a duplicate test.
  CanvasBeginPath(c.get());
  // CanvasClosePath returns 2 on an empty path and appends nothing.
  EXPECT_EQ(CanvasClosePath(c.get()), 2);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 0);
  CanvasAddPathPoint(c.get(), 3, 3, kPathKindMove);
  EXPECT_EQ(CanvasClosePath(c.get()), 2);
  EXPECT_EQ(CanvasClosePath(c.get()), 2);
  // Each call appends the first point again as a line point, so one move plus two closes gives 3.
  ASSERT_EQ(CanvasGetPathCount(c.get()), 3);
  EXPECT_EQ(c->pathKinds[2], kPathKindLine);
  EXPECT_EQ(c->pathX[2], 3);
}

TEST(PathPoints, OutOfMemoryLeavesThePathAndStrokeDrawsNothing) {
  testsupport::HeapFailures heapFailures;
  if (!HeapFailureHookWorks()) GTEST_SKIP() << "the allocator ignores the heap-failure hook";
  CanvasPtr c = MakeCanvas(16, 16);
  CanvasBeginPath(c.get());
  // 32 points fill the first allocation, so the next point needs growth.
  for (int i = 0; i < 32; ++i) CanvasAddPathPoint(c.get(), 4 * i, 2 * i, kPathKindLine);
  heapFailures.FailAll();
  // A failed growth gives 0 and the path is left as it was. The close fails the same way, and the
  // stroke returns 0 without touching a pixel.
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 999, 999, kPathKindLine), 0);
  EXPECT_EQ(CanvasClosePath(c.get()), 0);
  EXPECT_EQ(StrokePath(c.get(), 3, kWhiteRef), 0);
  heapFailures.Stop();
  // The out-of-memory flag is reset before the path is checked and grown again.
  SetOutOfMemoryFlag(0);
  ASSERT_EQ(CanvasGetPathCount(c.get()), 32);
  // 4 * 31 = 124.
  EXPECT_EQ(c->pathX[31], 124);
  EXPECT_EQ(CountPixels(c.get(), 0), 16 * 16);
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 999, 999, kPathKindLine), 1);  // grows again
  EXPECT_EQ(CanvasGetPathCount(c.get()), 33);
  // 2 * 30 = 60: points written before the failed growth are still there after a later successful
  // one.
  EXPECT_EQ(c->pathY[30], 60);
}

// The path as the fills see it, figure start included.
struct PathState {
  // The fields must stay in the order StateOf fills them with braces, and the defaulted ==
  // compares every member.
  std::vector<int32_t> x, y;
  std::vector<uint8_t> kinds;
  int32_t figureX, figureY, figureIndex;
  bool operator==(const PathState&) const = default;
};

PathState StateOf(const GraphicsCanvas* c) {
  // Only the first pathCount entries are copied, so capacity left beyond them does not affect the
  // comparison.
  PathState s{{}, {}, {}, c->figureStartX, c->figureStartY, c->figureStartIndex};
  for (int32_t i = 0; i < c->pathCount; ++i) {
    s.x.push_back(c->pathX[i]);
    s.y.push_back(c->pathY[i]);
    s.kinds.push_back(c->pathKinds[i]);
  }
  return s;
}

// A figure handed over whole gives the path that its points added one by one and the figure
// closed give, whatever came before it in the path.
TEST(PathPoints, WholeFigureMatchesPointByPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<jPointD> many;
  for (int i = 0; i < 100; ++i) many.push_back({i * 0.3, (i % 7) * 1.1});
  struct Case {
    const char* name;
    std::vector<jPointD> points;
  };
  const Case cases[] = {
      {"triangle", {{1.0, 1.0}, {5.2, 1.0}, {3.0, 4.9}}},
      {"already closed", {{1.0, 1.0}, {5.0, 1.0}, {3.0, 4.0}, {1.0, 1.0}}},
      {"repeats within a quarter pixel", {{1.0, 1.0}, {1.1, 1.1}, {4.0, 1.0}, {4.0, 1.0}, {2.0, 3.0}}},
      {"a NaN first point leaves no move", {{nan, 1.0}, {2.0, 2.0}, {6.0, 2.0}, {4.0, 6.0}}},
      {"NaN inside", {{1.0, 1.0}, {3.0, nan}, {6.0, 2.0}, {4.0, 6.0}}},
      {"two points are dropped", {{1.0, 1.0}, {5.0, 5.0}}},
      {"the previous figure's last point again", {{2.0, 2.0}, {2.0, 2.0}, {7.0, 3.0}, {3.0, 7.0}}},
      {"far outside", {{-1e300, 0.0}, {1e300, 1e12}, {5.0, -3e9}}},
      {"at the path's limit",
       {{499999999.8, -499999999.8}, {499999999.9, -500000000.2}, {-499999999.7, 500000000.1}}},
      {"infinite", {{-HUGE_VAL, 0.0}, {HUGE_VAL, 3.0}, {2.0, HUGE_VAL}}},
      {"past the first growth", many},
      {"nothing", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CanvasPtr whole = MakeCanvas(8, 8);
    CanvasPtr single = MakeCanvas(8, 8);
    for (GraphicsCanvas* c : {whole.get(), single.get()}) {
      CanvasBeginPath(c);
      // Both canvases start with the same open figure, a move and a line. The figure under test
      // therefore follows earlier points, and the case that repeats (2, 2) starts on this prefix's
      // last point.
      CanvasPathPointF(c, 0.5, 0.5, kPathKindMove);
      CanvasPathPointF(c, 2.0, 2.0, kPathKindLine);
    }
    const auto n = static_cast<int32_t>(k.points.size());
    CanvasPathFigureF(whole.get(), k.points.data(), n);
    for (int32_t i = 0; i < n; ++i) {
      CanvasPathPointF(single.get(), k.points[i].x, k.points[i].y,
                       i == 0 ? kPathKindMove : kPathKindLine);
    }
    // The point-by-point side closes explicitly; CanvasPathFigureF must produce the same points,
    // kinds and figure start with no close call.
    CanvasCloseFigure(single.get());
    EXPECT_EQ(StateOf(whole.get()), StateOf(single.get()));
  }
}

TEST(PathPoints, WholeFigureWithoutMemoryLeavesThePath) {
  testsupport::HeapFailures heapFailures;
  if (!HeapFailureHookWorks()) GTEST_SKIP() << "the allocator ignores the heap-failure hook";
  CanvasPtr c = MakeCanvas(8, 8);
  CanvasBeginPath(c.get());
  // 32 points fill the first allocation, so the three-point figure cannot be appended without
  // growth.
  for (int i = 0; i < 32; ++i) CanvasAddPathPoint(c.get(), i, 0, kPathKindLine);
  const PathState before = StateOf(c.get());
  const jPointD points[3] = {{1.0, 1.0}, {5.0, 1.0}, {3.0, 4.0}};
  heapFailures.FailAll();
  CanvasPathFigureF(c.get(), points, 3);
  heapFailures.Stop();
  SetOutOfMemoryFlag(0);
  // Only x and kinds are compared, so the figure-start fields are not checked after the failed
  // call.
  EXPECT_EQ(StateOf(c.get()).x, before.x);
  EXPECT_EQ(StateOf(c.get()).kinds, before.kinds);
  CanvasPathFigureF(c.get(), points, 3);  // grows again
  // 32 + 3 + 1 closing point = 36.
  EXPECT_EQ(CanvasGetPathCount(c.get()), 36);
}

}  // namespace
