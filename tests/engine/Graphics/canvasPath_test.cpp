// The canvas's current path: adding points, closing figures, growth and its failure.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/Graphics/primitives.h"
#include "engine/core/jAlloc.h"
#include "tests/engine/Graphics/CanvasTestKit.h"
#include "tests/support/images/CanvasProbe.h"

using testsupport::CountPixels;
using testsupport::FillSurface;

namespace {

constexpr ColorRef kWhite = 0x00FFFFFF;

using canvastest::CanvasPtr;
using canvastest::HeapFailureHookWorks;
using canvastest::MakeCanvas;

TEST(PathPoints, DuplicatesAndClamping) {
  CanvasPtr c = MakeCanvas(8, 8);
  CanvasBeginPath(c.get());
  // Two moves to the same point leave the count at 1, though both calls return 1.
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 4, 4, kPathKindMove), 1);
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 4, 4, kPathKindMove), 1);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 1);
  // A line point at the move's position is kept, raising the count to 2.
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 4, 4, kPathKindLine), 1);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 2);
  // Coordinates past the limit are clamped to plus or minus kPathCoordLimit.
  CanvasAddPathPoint(c.get(), INT32_MAX, INT32_MIN, kPathKindLine);
  EXPECT_EQ(c->pathX[2], kPathCoordLimit);
  EXPECT_EQ(c->pathY[2], -kPathCoordLimit);
  // Integer points are stored at four times their value: (3, -2) becomes (12, -8).
  CanvasPathPoint(c.get(), 3, -2, kPathKindLine);
  EXPECT_EQ(c->pathX[3], 12);
  EXPECT_EQ(c->pathY[3], -8);
  CanvasPathPointF(c.get(), 1.3, -0.6, kPathKindLine);  // (int)(5.7), (int)(-1.9)
  // The cast truncates toward zero, so -1.9 becomes -1, not -2.
  EXPECT_EQ(c->pathX[4], 5);
  EXPECT_EQ(c->pathY[4], -1);
  // A NaN coordinate is refused with 0 and adds no point; huge finite values are clamped like
  // integers, so the count reaches 6.
  EXPECT_EQ(CanvasPathPointF(c.get(), std::nan(""), 1.0, kPathKindLine), 0);
  CanvasPathPointF(c.get(), 1e300, -1e300, kPathKindLine);
  EXPECT_EQ(c->pathX[5], kPathCoordLimit);
  EXPECT_EQ(c->pathY[5], -kPathCoordLimit);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 6);

  // Growth past the first 32 points keeps every point.
  CanvasBeginPath(c.get());
  // Each point differs from the one before, so none is dropped as a duplicate.
  for (int i = 0; i < 1000; ++i) CanvasAddPathPoint(c.get(), i, -i, kPathKindLine);
  ASSERT_EQ(CanvasGetPathCount(c.get()), 1000);
  EXPECT_GE(c->pathCapacity, 1000);
  // Every 97th point is sampled to check values carried over each growth.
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
  // Four points were added, yet the count is 2 and the open figure's start is reset to -1 and
  // INT_MAX.
  EXPECT_EQ(CanvasCloseFigure(c.get()), 1);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 2);
  EXPECT_EQ(c->figureStartIndex, -1);
  EXPECT_EQ(c->figureStartX, INT_MAX);
  // Three points: the start is appended as a line point.
  CanvasAddPathPoint(c.get(), 20, 20, kPathKindMove);
  CanvasAddPathPoint(c.get(), 30, 20, kPathKindLine);
  CanvasAddPathPoint(c.get(), 30, 30, kPathKindLine);
  CanvasCloseFigure(c.get());
  // The 2 earlier points, three new ones and the appended start make 6.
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
  // The last point already equals the start, so closing appends nothing (6 + 4 = 10), and a second
  // close finds no open figure.
  EXPECT_EQ(CanvasGetPathCount(c.get()), 10);
  CanvasCloseFigure(c.get());
  EXPECT_EQ(CanvasGetPathCount(c.get()), 10);
  // A figure cut off by CanvasBeginPath does not come back.
  CanvasAddPathPoint(c.get(), 5, 5, kPathKindMove);
  CanvasBeginPath(c.get());
  CanvasAddPathPoint(c.get(), 1, 1, kPathKindLine);
  CanvasCloseFigure(c.get());
  // After the restart the close adds nothing to the lone line point.
  EXPECT_EQ(CanvasGetPathCount(c.get()), 1);
  // CanvasClosePath appends the first point without a duplicate test.
  CanvasBeginPath(c.get());
  // On an empty path CanvasClosePath returns 2 and adds no point.
  EXPECT_EQ(CanvasClosePath(c.get()), 2);
  EXPECT_EQ(CanvasGetPathCount(c.get()), 0);
  CanvasAddPathPoint(c.get(), 3, 3, kPathKindMove);
  // Each call appends the first point again as a line point, taking the count from 1 to 3.
  EXPECT_EQ(CanvasClosePath(c.get()), 2);
  EXPECT_EQ(CanvasClosePath(c.get()), 2);
  ASSERT_EQ(CanvasGetPathCount(c.get()), 3);
  EXPECT_EQ(c->pathKinds[2], kPathKindLine);
  EXPECT_EQ(c->pathX[2], 3);
}

TEST(PathPoints, OutOfMemoryLeavesThePathAndStrokeDrawsNothing) {
  if (!HeapFailureHookWorks()) GTEST_SKIP() << "the allocator ignores the heap-failure hook";
  CanvasPtr c = MakeCanvas(16, 16);
  CanvasBeginPath(c.get());
  // These 32 points fill the first capacity, so the next add must allocate.
  for (int i = 0; i < 32; ++i) CanvasAddPathPoint(c.get(), 4 * i, 2 * i, kPathKindLine);
  // From here every heap allocation fails.
  jSetHeapFailureHook([](uint32_t) { return true; });
  // The failing add, the close and the stroke each return 0.
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 999, 999, kPathKindLine), 0);
  EXPECT_EQ(CanvasClosePath(c.get()), 0);
  EXPECT_EQ(StrokePath(c.get(), 3, kWhite), 0);
  jSetHeapFailureHook({});
  // The out-of-memory flag is reset before the path is inspected.
  SetOutOfMemoryFlag(0);
  ASSERT_EQ(CanvasGetPathCount(c.get()), 32);
  EXPECT_EQ(c->pathX[31], 124);
  // Every pixel is still 0, so the refused stroke drew nothing.
  EXPECT_EQ(CountPixels(c.get(), 0), 16 * 16);
  EXPECT_EQ(CanvasAddPathPoint(c.get(), 999, 999, kPathKindLine), 1);  // grows again
  EXPECT_EQ(CanvasGetPathCount(c.get()), 33);
  // The points kept through the failure survive the later growth: point 30 still has y 60.
  EXPECT_EQ(c->pathY[30], 60);
}

}  // namespace
