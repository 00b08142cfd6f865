// What the screen context draws over the map by itself: the GPS cursor of the displayed
// position, the view-centre frame of the zoom keys and the busy indicator of the background
// downloads; and where the displayed position lies on the screen.
#include <algorithm>
#include <cmath>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/draw/tilt/jTiltedView.h"
#include "engine/screen/jScreenContext.h"
#include "engine/screen/jScreenRaster.h"

namespace {

// The cursor: arms from 2 to 12 units from the point, pen 2 units, glyph 60 units.
constexpr double kCursorArmInner = 2.0;
constexpr double kCursorArmOuter = 12.0;
constexpr double kCursorPen = 2.0;
constexpr double kCursorGlyph = 60.0;
constexpr char16_t kCursorFace[] = u"S52-4";
constexpr uint32_t kCursorNightColour = 0xA0A0A0;
// The view frame's circle radius, units.
constexpr double kFrameRadius = 30.0;
// The busy circle: radius 5 units, drawn in a box 10 units wide left of and below its place;
// one panel layout puts it 22 units and a pixel lower.
constexpr double kBusyRadius = 5.0;
constexpr int32_t kBusyMarginPx = 3;
constexpr int kBusyCircleSteps = 32;

int32_t Truncate(double value) {
  if (!(value > -2147483648.0)) return INT32_MIN;
  if (!(value < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

void jScreenContext::SetPosition(const jGeoPoint* point) {
  std::lock_guard<std::mutex> lock(m_positionMutex);
  m_position = point != nullptr ? *point : jGeoPoint{kUnsetPosition, kUnsetPosition};
}

jGeoPoint jScreenContext::Position() const {
  std::lock_guard<std::mutex> lock(m_positionMutex);
  return m_position;
}

bool jScreenContext::ScreenPointOf(const jGeoPoint& point, bool keepBelowPanel,
                                   jPoint& out) const {
  if (!(point.latitude < kUnsetPosition)) return false;
  jPointD pixel;
  if (!ViewGeoToScreen(*this, point, pixel)) return false;
  const double x = pixel.x;
  double y = pixel.y;
  if (CameraOn()) {
    const int32_t panelBottom = keepBelowPanel ? PanelBottom() : -1;
    if (panelBottom >= 0) y = std::max(y, static_cast<double>(panelBottom) + kPanelMarginPx);
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  out = {Truncate(x), Truncate(y)};
  return true;
}

jPoint jScreenContext::PositionToScreen() const {
  jPoint out{-1, -1};
  if (!ScreenPointOf(Position(), true, out)) return jPoint{-1, -1};
  return out;
}

void jScreenContext::DrawGpsCursor(DeviceContext dc) {
  const jGeoPoint position = Position();
  if (!(position.latitude < kUnsetPosition)) return;
  GraphicsCanvas* canvas = GetCanvas(dc);
  jPoint at;
  if (canvas == nullptr || !ScreenPointOf(position, true, at)) return;
  const double u = PointScaleMm(*this);
  const uint32_t colour = IsNight() ? kCursorNightColour : 0;
  const double x = at.x;
  const double y = at.y;
  const double inner = kCursorArmInner * u;
  const double outer = kCursorArmOuter * u;
  const double pen = std::clamp(kCursorPen * u, 1.0, static_cast<double>(kMaxPenPixels));
  CanvasDrawLineF(canvas, x - outer, y, x - inner, y, pen, colour);
  CanvasDrawLineF(canvas, x + inner, y, x + outer, y, pen, colour);
  CanvasDrawLineF(canvas, x, y - outer, x, y - inner, pen, colour);
  CanvasDrawLineF(canvas, x, y + inner, x, y + outer, pen, colour);
  const double size = std::clamp(kCursorGlyph * u, kMinTextSize, kMaxTextSize);
  if (CanvasSelectFont(canvas, kCursorFace, 0, 0, 0, 0, size, 0.0, colour) != 0) {
    // Centred: the glyph's em box has the point in its middle.
    CanvasSetTextAlign(canvas, kTextAlignCenter);
    CanvasDrawTextF(canvas, x, y - size / 2.0, u">", 1);
  }
}

void jScreenContext::DrawFrame(DeviceContext dc) {
  GraphicsCanvas* canvas = WindowCanvas(dc);
  if (canvas == nullptr) return;
  const jBox view = jContext::GetViewRect();
  const int64_t cx = (int64_t{view.left} + view.right + 1) / 2 + scrollOffsetX;
  const int64_t cy = (int64_t{view.top} + view.bottom + 1) / 2 + scrollOffsetY;
  const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX));
  const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(cy, INT32_MIN, INT32_MAX));
  InvertLine(canvas, x, view.top, x, view.bottom);
  InvertLine(canvas, view.left, y, view.right, y);
  InvertCircle(canvas, x, y, RoundToInt(kFrameRadius * PointScaleMm(*this)));
  ShowOnWindow(dc, canvas, nullptr);
}

void jScreenContext::DrawBusyIndicator(DeviceContext dc) {
  const uint8_t state = m_drawingBusy.load();
  if (state == 0) return;
  const bool showResult = trafficStateDisplay.load() != 0;
  if (!showResult && state != kDrawingBusyRunning) return;
  const uint8_t kept = showResult ? m_keptBusy.load() : 0;
  GraphicsCanvas* canvas = GetCanvas(dc);
  if (canvas == nullptr) return;

  const double u = PointScaleMm(*this);
  const jBox view = jContext::GetViewRect();
  const double x = static_cast<double>(view.right) - kBusyMarginPx;
  double y = static_cast<double>(view.top) + kBusyMarginPx;
  if (PanelBottom() >= 0) {
    // Under whatever the navigation panel (and its clock) puts in the top-right corner.
    const double left = x - 2.0 * kBusyRadius * u - 2.0 * u;
    for (const jBox& box : NavigationPanelBoxes(*this)) {
      if (box.right >= left && box.left <= x) {
        y = std::max(y, static_cast<double>(box.bottom) + kBusyMarginPx + 1);
      }
    }
  }
  const bool night = IsNight();
  const uint32_t red = night ? MakeColor(160, 0, 0) : MakeColor(255, 0, 0);
  const uint32_t green = night ? MakeColor(0, 160, 0) : MakeColor(0, 192, 0);
  const uint32_t yellow = night ? MakeColor(192, 192, 0) : MakeColor(255, 255, 0);
  const uint32_t white = night ? MakeColor(210, 210, 210) : MakeColor(255, 255, 255);
  const int32_t pen = std::clamp(RoundToInt(u), 1, kMaxPenPixels / 2);

  bool filled = true;
  uint32_t fill = green;
  uint32_t outline = white;
  int32_t outlineWidth = pen;
  if (state == kDrawingBusyRunning) {
    outline = yellow;
    outlineWidth = 2 * pen;
    if (kept == kDrawingBusyFailed) {
      fill = red;
    } else if (kept == kDrawingBusyDone) {
      fill = green;
    } else {
      filled = false;
    }
  } else if (state == kDrawingBusyFailed) {
    fill = red;
  }

  // The circle fills the box from (x - 10u, y) to (x, y + 10u).
  const double radius = kBusyRadius * u;
  const double cx = x - radius;
  const double cy = y + radius;
  CanvasBeginPath(canvas);
  for (int i = 0; i < kBusyCircleSteps; ++i) {
    const double angle = 2.0 * kPi * i / kBusyCircleSteps;
    CanvasPathPointF(canvas, cx + radius * std::cos(angle), cy + radius * std::sin(angle),
                     i == 0 ? kPathKindMove : kPathKindLine);
  }
  CanvasCloseFigure(canvas);
  if (filled) FillPath(canvas, fill, 0);
  StrokePath(canvas, outlineWidth, outline);
}
