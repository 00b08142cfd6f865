#include "engine/draw/polylines/jRunDrawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"

namespace run_drawing {

// The largest block the engine allocator can be asked for, in points.
constexpr int64_t kMaxBlockPoints = UINT32_MAX / sizeof(jPointD);
// Text size of the jam speed in points, before the context's run label scales.
constexpr double kJamSpeedTextPoints = 9.0;
// Characters of the jam speed at most.
constexpr int kJamSpeedChars = 10;
// Text alignments of the jam speed (right-top for a run heading right, left-bottom otherwise).
// Grey of the speed's halo at night; white by day.
constexpr int kNightHaloGrey = 160;

// A block of count points from the engine allocator, or null.
jPointD* AllocPoints(int64_t count) {
  if (count <= 0 || count > kMaxBlockPoints) return nullptr;
  return static_cast<jPointD*>(
      jAlloc(static_cast<uint32_t>(count * sizeof(jPointD)), __FILE__, __LINE__));
}

void FreePoints(jPointD* block) {
  if (block != nullptr) jFree(block, __FILE__, __LINE__);
}

GraphicsCanvas* CanvasOf(jDrawContext* context, DeviceContext dc) {
  return context != nullptr ? context->GetCanvas(dc) : nullptr;
}

// Each segment of the run as a line with rounded ends, the canvas's pen width and colour.
void DrawRunSegments(GraphicsCanvas* canvas, int32_t n, const jPointD* points) {
  for (int32_t i = 1; i < n; ++i) {
    CanvasDrawLineRoundF(canvas, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, -1.0,
                         kCurrentColor);
  }
}

// The direction triangle and the speed number of a jam run, at the run's middle.
void DrawJamMarks(GraphicsCanvas* canvas, int32_t n, const jPointD* points, jDrawContext& context,
                  const jJamRunRecord& record) {
  jPointD middle;
  double dx = 0.0;
  double dy = 0.0;
  double length = 0.0;
  PolylineMidpoint(n, points, middle, dx, dy, &length);
  const double s = context.RunWidthFactor() * PointScaleMm(context);
  const double along = context.RunWidthFactor2() * s;
  if (length < along) return;
  const double norm = std::sqrt(dx * dx + dy * dy);
  if (!(norm > 0.0)) return;
  double ux = dx / norm;
  double uy = dy / norm;
  if (record.direction < 0) {
    ux = -ux;
    uy = -uy;
  }

  CanvasBeginPath(canvas);
  CanvasPathPointF(canvas, middle.x, middle.y, kPathKindMove);
  CanvasPathPointF(canvas, middle.x + along * ux, middle.y + along * uy, kPathKindLine);
  CanvasPathPointF(canvas, middle.x - s * uy, middle.y + s * ux, kPathKindLine);
  CanvasClosePath(canvas);
  FillPath(canvas, kCurrentColor, 0);

  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(record.speed));
  char16_t text[kJamSpeedChars + 1];
  int32_t length16 = 0;
  for (; length16 < kJamSpeedChars && digits[length16] != 0; ++length16) {
    text[length16] = static_cast<char16_t>(digits[length16]);
  }
  text[length16] = 0;

  // The text runs against a run heading right, so the number never reads upside down.
  uint32_t align = kAlignLeftBottom;
  if (ux > 0.0) {
    ux = -ux;
    uy = -uy;
    align = kAlignRightTop;
  }
  const ColorRef textColor = canvas->color;
  const double size = kJamSpeedTextPoints * context.RunLabelScale() * context.RunLabelScale2() *
                      PointScaleMm(context);
  CanvasSelectFont(canvas, GetUIFontFace(), 0, 0, 0, 0, size, 0.0, textColor);
  CanvasSetTextAlign(canvas, align);
  CanvasSetTextDirection(canvas, static_cast<int32_t>(-256.0 * ux),
                         static_cast<int32_t>(-256.0 * uy));
  const int grey = context.IsNight() ? kNightHaloGrey : 255;
  CanvasDrawHaloTextF(canvas, middle.x, middle.y, text, length16, 1, 0, 0,
                      context.MakeColor(grey, grey, grey), textColor);
}

}  // namespace run_drawing

void ThickRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData) {
  if (n < 2 || points == nullptr) return;
  GraphicsCanvas* canvas = run_drawing::CanvasOf(context, static_cast<DeviceContext>(userData));
  if (canvas == nullptr) return;
  run_drawing::DrawRunSegments(canvas, n, points);
}

void JamRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData) {
  const auto* record = static_cast<const jJamRunRecord*>(userData);
  if (n <= 0 || points == nullptr || record == nullptr) return;
  GraphicsCanvas* canvas = run_drawing::CanvasOf(context, record->dc);
  if (canvas == nullptr) return;
  run_drawing::DrawRunSegments(canvas, n, points);
  if (record->speed != 0 && record->direction != 0) {
    run_drawing::DrawJamMarks(canvas, n, points, *context, *record);
  }
}

void ClipProjectedRun(int32_t n, const jPointD* points, jDrawContext* context, const jBox& rect,
                      jRunCallback pieceCallback, void* userData) {
  if (n <= 0 || points == nullptr || context == nullptr || pieceCallback == nullptr) return;
  jPointD local[kRunStackPoints];
  jPointD* copy = local;
  jPointD* block = nullptr;
  const int64_t need = ProjectedRunPoints(n);
  if (need > kRunStackPoints) {
    block = run_drawing::AllocPoints(need);
    if (block == nullptr) return;
    copy = block;
  }
  // A run of which any point lies on or behind the eye is not drawn at all; one that only
  // reaches beyond the far edge of the library's view is, clipped to the rectangle.
  const jPerspective& camera = jPerspective::Instance();
  bool whole = true;
  for (int32_t i = n - 1; i >= 0; --i) {
    const jPointD point = points[i];
    if (camera.MapToScreenForPath(point.x, point.y, copy[i].x, copy[i].y) == 0) whole = false;
  }
  if (whole) {
    ClipPolylineToRect(n, copy, copy + n, rect.left, rect.top, rect.right, rect.bottom,
                       pieceCallback, context, userData);
  }
  run_drawing::FreePoints(block);
}

void ProjectedThickRunCallback(int32_t n, jPointD* points, jDrawContext* context,
                               void* userData) {
  if (context == nullptr) return;
  ClipProjectedRun(n, points, context, context->GetViewRect(), ThickRunCallback, userData);
}

void ProjectedJamRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData) {
  if (context == nullptr) return;
  ClipProjectedRun(n, points, context, context->GetViewRect(), JamRunCallback, userData);
}

void ProjectedObjectRunCallback(int32_t n, jPointD* points, jDrawContext* context,
                                void* userData) {
  const auto* record = static_cast<const jObjectRunRecord*>(userData);
  if (n <= 0 || points == nullptr || context == nullptr || record == nullptr) return;
  // The projected points and their clipping's scratch go behind the run when the caller's
  // buffer has the room, else into a block of their own.
  const int64_t need = ProjectedRunPoints(n);
  jPointD* projected = points + n;
  jPointD* block = nullptr;
  if (record->bufferEnd == nullptr || record->bufferEnd - projected < need) {
    block = run_drawing::AllocPoints(need);
    if (block == nullptr) return;
    projected = block;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    jPointD out;
    if (context->MapToScreen3D(points[i].x, points[i].y, out.x, out.y) != 0) {
      projected[kept++] = out;
    }
  }
  if (kept > 0) {
    ClipPolylineToRect(kept, projected, projected + kept, record->left, record->top,
                       record->right, record->bottom, ThickRunCallback, context, record->dc);
  }
  run_drawing::FreePoints(block);
}

void DrawObjectPolyline(jDrawContext& context, DeviceContext dc, const jAffineTransform& transform,
                        const jChart& chart, uint32_t objectIndex) {
  const jObjectRecord* object = chart.Object(objectIndex);
  if (object == nullptr) return;
  const int64_t n = object->PointCount();
  if (n == 0) return;
  // One block: the transformed points, the clipper's scratch for its runs, and behind each run
  // the projected copy with its own clipping's scratch (tilted view).
  const int64_t blockPoints = n + ClipScratchPoints(n) + ProjectedRunPoints(n);
  jPointD* block = run_drawing::AllocPoints(blockPoints);
  if (block == nullptr) return;

  int32_t count = 0;
  for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
    const jPoint p = object->PointAt(i, chart);
    jPointD out;
    if (transform.Forward(p.x, p.y, out)) block[count++] = out;
  }
  if (count > 0) {
    const jBox view = context.jContext::GetViewRect();
    if (context.CameraOn()) {
      const jBox drawing = context.GetViewRect();
      jObjectRunRecord record;
      record.dc = dc;
      record.left = drawing.left;
      record.top = drawing.top;
      record.right = drawing.right;
      record.bottom = drawing.bottom;
      record.bufferEnd = block + blockPoints;
      ClipPolylineToRect(count, block, block + count, view.left, view.top, view.right,
                         view.bottom, ProjectedObjectRunCallback, &context, &record);
    } else {
      ClipPolylineToRect(count, block, block + count, view.left, view.top, view.right,
                         view.bottom, ThickRunCallback, &context, dc);
    }
  }
  run_drawing::FreePoints(block);
}
