// The canvas's current path: parallel arrays of x, y (quarter pixels) and kinds in one engine
// block of capacity x 9 bytes (x array, y array, kinds), grown by doubling from 32 points. A
// move point opens a figure, whose start the canvas remembers until the figure is closed. A
// failed growth leaves the points and count as they were and sets the capacity to 0, so the
// next addition tries again (and copies from the old block, which is freed then).
#include <climits>
#include <cstring>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/rasterSupport.h"
#include "engine/core/jAlloc.h"

namespace {

constexpr int32_t kInitialPathCapacity = 32;
// 9 bytes a point: this keeps a path block well inside the allocator's 32-bit sizes.
constexpr int64_t kMaxPathCapacity = int64_t{1} << 26;
constexpr int32_t kBytesPerPathPoint = 9;

}  // namespace

bool GrowPath(GraphicsCanvas* canvas, int64_t points) {
  int64_t capacity = kInitialPathCapacity;
  while (capacity < points) capacity *= 2;
  void* block = capacity > kMaxPathCapacity
                    ? nullptr
                    : jAlloc(static_cast<uint32_t>(capacity * kBytesPerPathPoint),
                             kPrimitivesAllocTag, __LINE__);
  if (!block) {
    canvas->pathCapacity = 0;
    return false;
  }
  auto* x = static_cast<int32_t*>(block);
  int32_t* y = x + capacity;
  auto* kinds = reinterpret_cast<uint8_t*>(y + capacity);
  const int32_t count = canvas->pathCount;
  if (count > 0 && canvas->pathBlock) {
    std::memcpy(x, canvas->pathX, static_cast<size_t>(count) * sizeof(int32_t));
    std::memcpy(y, canvas->pathY, static_cast<size_t>(count) * sizeof(int32_t));
    std::memcpy(kinds, canvas->pathKinds, static_cast<size_t>(count));
  }
  jFree(canvas->pathBlock, kPrimitivesAllocTag, __LINE__);
  canvas->pathBlock = block;
  canvas->pathX = x;
  canvas->pathY = y;
  canvas->pathKinds = kinds;
  canvas->pathCapacity = static_cast<int32_t>(capacity);
  return true;
}

void CanvasBeginPath(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return;
  canvas->pathCount = 0;
}

int CanvasAddPathPoint(GraphicsCanvas* canvas, int32_t x, int32_t y, int kind) {
  if (!IsCanvas(canvas)) return 0;
  return AddPathPoint64(canvas, x, y, kind);
}

int CanvasPathPoint(GraphicsCanvas* canvas, int32_t x, int32_t y, int kind) {
  if (!IsCanvas(canvas)) return 0;
  return AddPathPoint64(canvas, int64_t{x} * 4, int64_t{y} * 4, kind);
}

int CanvasPathPointF(GraphicsCanvas* canvas, double x, double y, int kind) {
  if (!IsCanvas(canvas)) return 0;
  int64_t qx = 0;
  int64_t qy = 0;
  if (!ScaleDoubleCoord(x, 4.0, &qx) || !ScaleDoubleCoord(y, 4.0, &qy)) return 0;
  return AddPathPoint64(canvas, qx, qy, kind);
}

void CanvasPathRectF(GraphicsCanvas* canvas, double left, double top, double right, double bottom) {
  CanvasPathPointF(canvas, left, top, kPathKindMove);
  CanvasPathPointF(canvas, right, top, kPathKindLine);
  CanvasPathPointF(canvas, right, bottom, kPathKindLine);
  CanvasPathPointF(canvas, left, bottom, kPathKindLine);
  CanvasPathPointF(canvas, left, top, kPathKindLine);
}

void CanvasPathFigureF(GraphicsCanvas* canvas, const jPointD* points, int32_t n) {
  if (!IsCanvas(canvas)) return;
  if (points != nullptr && n > 0) {
    if (PathReserve(canvas, int64_t{canvas->pathCount} + n)) {
      // With room for every point, none can fail: the path is written in one go.
      PathWriter writer;
      writer.Open(canvas);
      for (int32_t i = 0; i < n; ++i) {
        int32_t qx = 0;
        int32_t qy = 0;
        if (!ScalePathCoord(points[i].x, 4.0, &qx) || !ScalePathCoord(points[i].y, 4.0, &qy)) {
          continue;
        }
        writer.PutInRange(qx, qy, i == 0 ? kPathKindMove : kPathKindLine);
      }
      writer.Close();
    } else {
      // Point by point, each one trying to grow the path again.
      for (int32_t i = 0; i < n; ++i) {
        CanvasPathPointF(canvas, points[i].x, points[i].y, i == 0 ? kPathKindMove : kPathKindLine);
      }
    }
  }
  CanvasCloseFigure(canvas);
}

int32_t CanvasGetPathCount(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->pathCount : -1;
}

int CanvasClosePath(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return 0;
  const int32_t count = canvas->pathCount;
  if (count <= 0) return 2;
  if (!PathReserve(canvas, int64_t{count} + 1)) return 0;
  AppendPathPoint(canvas, canvas->pathX[0], canvas->pathY[0], kPathKindLine);
  return 2;
}

int CanvasCloseFigure(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return 0;
  const int32_t start = canvas->figureStartIndex;
  if (canvas->pathCount <= 0 || start < 0) return 1;
  const int32_t last = canvas->pathCount - 1;
  // A start index at or past the end belongs to a figure cut off by CanvasBeginPath: there is
  // nothing of it left to close, and dropping "to" it would resurrect stale points.
  if (start <= last) {
    if (last - start < 2) {
      canvas->pathCount = start;
    } else if (canvas->pathX[last] != canvas->figureStartX ||
               canvas->pathY[last] != canvas->figureStartY) {
      if (!AddPathPoint64(canvas, canvas->figureStartX, canvas->figureStartY, kPathKindLine)) {
        return 0;
      }
    }
  }
  canvas->figureStartX = INT_MAX;
  canvas->figureStartY = INT_MAX;
  canvas->figureStartIndex = -1;
  return 1;
}
