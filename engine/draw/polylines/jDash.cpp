#include "engine/draw/polylines/jDash.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/draw/polylines/jFinitePoint.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/polylines/jOffsetPolyline.h"

namespace {

// What the walk does with the current pattern element.
enum DashMode : int {
  kGap = 0,
  kDrawFromPieceStart = 1,  // drawing; the next piece starts at the piece start
  kDrawFromLastEnd = 2,     // drawing; the next piece continues from the last emitted end
};

// Stands for a pattern that cannot be walked: one dash longer than any line.
constexpr double kEndlessDash[1] = {std::numeric_limits<double>::max()};

bool PatternUsable(int m, const double* pattern) {
  if (m < 1 || pattern == nullptr) return false;
  double period = 0.0;
  for (int k = 0; k < m; ++k) {
    const double length = pattern[k];
    if (!(length >= 0.0) || !std::isfinite(length)) return false;
    period += length;
  }
  return period >= kMinDashPeriod;
}

jPointD Clamped(const jPointD& p) {
  return {std::clamp(p.x, kDashClampLow, kDashClampHigh),
          std::clamp(p.y, kDashClampLow, kDashClampHigh)};
}

bool HasNaN(const jPointD& p) { return std::isnan(p.x) || std::isnan(p.y); }

class DashWalk {
 public:
  DashWalk(int m, const double* pattern, bool drawPartial, void* userData,
           DashPieceCallback callback)
      : m_count(m),
        m_pattern(pattern),
        m_drawPartial(drawPartial),
        m_userData(userData),
        m_callback(callback) {}

  void Segment(const jPointD& prev, const jPointD& cur) {
    m_pieceStart = prev;
    const double dx = cur.x - prev.x;
    const double dy = cur.y - prev.y;
    const double len = FastSqrt(dx * dx + dy * dy);

    // The running element covers the whole segment. Only an element that runs on counts:
    // with nothing running on, a repeated point would otherwise end an element of length 0
    // and swap dashes and gaps from there on.
    if (m_acc > 0.0 && m_acc >= len) {
      if (Drawing()) {
        Emit(StartByMode(), cur);
        m_mode = kDrawFromLastEnd;
        m_lastEnd = cur;
      }
      m_acc -= len;
      if (m_acc <= 0.0) {
        m_acc = 0.0;
        NextElement();
      }
      return;
    }
    if (len < kDashMinSegment) return;

    const double ex = dx / len;
    const double ey = dy / len;
    if (m_acc > 0.0) {
      const jPointD end{prev.x + ex * m_acc, prev.y + ey * m_acc};
      if (Drawing()) Emit(StartByMode(), end);
      m_pieceStart = end;
      NextElement();
    }
    // Each pass adds one element; a usable pattern adds at least kMinDashPeriod per cycle, so
    // the loop ends after about m * len / period passes.
    double h = m_acc;
    for (;;) {
      h += m_pattern[m_index];
      if (h >= len) {
        if (Drawing()) {
          if (m_drawPartial) Emit(StartByMode(), cur);
          m_mode = kDrawFromLastEnd;
          m_lastEnd = cur;
        }
        break;
      }
      const jPointD end{prev.x + ex * h, prev.y + ey * h};
      if (Drawing()) Emit(StartByMode(), end);
      m_pieceStart = end;
      NextElement();
    }
    m_acc = h - len;
    if (m_acc <= kDashOvershoot) {
      m_acc = 0.0;
      NextElement();
    }
  }

 private:
  bool Drawing() const { return m_mode != kGap; }
  const jPointD& StartByMode() const {
    return m_mode == kDrawFromPieceStart ? m_pieceStart : m_lastEnd;
  }
  void NextElement() {
    m_mode = Drawing() ? kGap : kDrawFromPieceStart;
    m_index = (m_index + 1) % m_count;
  }
  void Emit(const jPointD& from, const jPointD& to) {
    const jPointD piece[2] = {from, to};
    m_callback(piece, m_userData);
  }

  const int m_count;
  const double* const m_pattern;
  const bool m_drawPartial;
  void* const m_userData;
  const DashPieceCallback m_callback;

  double m_acc = 0.0;  // the part of the current element that runs on past the last point
  int m_index = 0;
  DashMode m_mode = kDrawFromPieceStart;
  jPointD m_pieceStart;
  jPointD m_lastEnd;
};

}  // namespace

DashContext* InitDashContext(DashContext* record, DeviceContext dc, double halfWidth,
                             int32_t arrowStyle, jPoint cornerA, jPoint cornerB, bool ribbon,
                             jDrawContext* context) {
  if (record == nullptr) return nullptr;
  record->dc = dc;
  record->halfWidth = halfWidth;
  record->ribbon = ribbon ? 1 : 0;
  if (ribbon) {
    record->clipLeft = SaturateToInt32(int64_t{cornerA.x} - kDashClipMargin);
    record->clipRight = SaturateToInt32(int64_t{cornerB.x} + kDashClipMargin);
    record->clipTop = SaturateToInt32(int64_t{cornerA.y} + kDashClipTopInset);
    record->clipBottom = SaturateToInt32(int64_t{cornerB.y} + kDashClipMargin);
  }
  record->arrowStyle = arrowStyle;
  record->context = context;
  return record;
}

void WalkDashPattern(jDrawContext* /*context*/, int n, const jPointD* points, int m,
                     const double* pattern, bool drawPartial, void* userData,
                     DashPieceCallback callback) {
  if (n < 2 || points == nullptr || callback == nullptr) return;
  if (!PatternUsable(m, pattern)) {
    pattern = kEndlessDash;
    m = 1;
  }
  int i = 0;
  while (i < n && HasNaN(points[i])) ++i;
  if (i >= n) return;
  jPointD prev = Clamped(points[i]);
  DashWalk walk(m, pattern, drawPartial, userData, callback);
  for (++i; i < n; ++i) {
    if (HasNaN(points[i])) continue;
    const jPointD cur = Clamped(points[i]);
    walk.Segment(prev, cur);
    prev = cur;
  }
}

void DrawDashPiece(const jPointD* piece, void* userData) {
  const DashContext* dash = static_cast<const DashContext*>(userData);
  if (piece == nullptr || dash == nullptr || dash->context == nullptr) return;
  const jPointD& start = piece[0];
  const jPointD& end = piece[1];
  if (!IsFinitePoint(start) || !IsFinitePoint(end) || (start.x == end.x && start.y == end.y))
    return;
  jDrawContext& context = *dash->context;

  if (!dash->ribbon) {
    GraphicsCanvas* canvas = context.GetCanvas(dash->dc);
    if (canvas == nullptr) return;
    CanvasDrawLineF(canvas, start.x, start.y, end.x, end.y, -1.0, kCurrentColor);
    return;
  }

  jPointD left[2];
  jPointD right[2];
  if (OffsetPolyline(2, piece, dash->halfWidth, left) != 2 ||
      OffsetPolyline(2, piece, -dash->halfWidth, right) != 2) {
    return;
  }
  GraphicsCanvas* canvas = context.GetCanvas(dash->dc);
  if (canvas == nullptr) return;
  CanvasBeginPath(canvas);
  const jPointD corners[4] = {right[1], right[0], left[0], left[1]};
  jPointD projected[4];
  for (int k = 0; k < 4; ++k) {
    double x = 0.0;
    double y = 0.0;
    // A corner behind the eye, or beyond the clip box, drops the whole piece: a quad cut by
    // the screen edge or the horizon would be drawn wrong, not just partly.
    if (!context.MapToScreen3D(corners[k].x, corners[k].y, x, y)) return;
    if (!(x >= dash->clipLeft && x <= dash->clipRight && y >= dash->clipTop &&
          y <= dash->clipBottom)) {
      return;
    }
    projected[k] = {x, y};
  }
  CanvasPathPointF(canvas, projected[0].x, projected[0].y, kPathKindMove);
  for (int k = 1; k < 4; ++k) {
    CanvasPathPointF(canvas, projected[k].x, projected[k].y, kPathKindLine);
  }
  CanvasClosePath(canvas);
  FillPath(canvas, kCurrentColor, 0);
}

void DrawDashedLine(jDrawContext* context, DeviceContext dc, int n, const jPointD* points, int m,
                    const double* pattern) {
  if (context == nullptr) return;
  DashContext dash;
  InitDashContext(&dash, dc, 0.0, 0, jPoint{}, jPoint{}, false, context);
  WalkDashPattern(context, n, points, m, pattern, true, &dash, DrawDashPiece);
}

void DrawDashedRibbon(jDrawContext* context, DeviceContext dc, int n, const jPointD* points,
                      int m, const double* pattern, double halfWidth) {
  if (context == nullptr) return;
  const jBox rect = context->GetViewRect();
  DashContext dash;
  InitDashContext(&dash, dc, halfWidth, 0, jPoint{rect.left, rect.top},
                  jPoint{rect.right, rect.bottom}, true, context);
  WalkDashPattern(context, n, points, m, pattern, true, &dash, DrawDashPiece);
}
