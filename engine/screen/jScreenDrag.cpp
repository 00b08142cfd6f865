// Drag, scroll, key scrolling, zoom preview and the view animation of the screen context.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/jContextLock.h"
#include "engine/screen/jScreenContext.h"
#include "engine/screen/jScreenRaster.h"
#include "platform/fw/display/Display.h"

namespace {

// Clamps a 64-bit result into the int32 range, so 3000000000 becomes 2147483647 instead of
// wrapping.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Returns -1, 0 or 1: for -7 it is 0 - 1 = -1.
int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

// The signs of an arrow key's direction, turned round when the keys are inverted.
jPoint KeyStep(int32_t dx, int32_t dy, bool inverted) {
  const int32_t s = inverted ? -1 : 1;
  // Only the sign survives, so a key delta of (5, -3) becomes (1, -1), or (-1, 1) when inverted.
  return jPoint{s * Sign(dx), s * Sign(dy)};
}

// Rounds the middle up in 64 bits: left 0, right 9 gives (0 + 9 + 1) / 2 = 5, and edges near
// INT32_MAX cannot overflow the sum.
int32_t MiddleX(const jBox& rect) { return Saturate((int64_t{rect.left} + rect.right + 1) / 2); }
int32_t MiddleY(const jBox& rect) { return Saturate((int64_t{rect.top} + rect.bottom + 1) / 2); }

// Moves the view by a drag step; only the first step of a drag is recorded in the view history,
// so that going back returns to where the drag began.
bool MoveViewBy(jScreenContext& context, int64_t stepX, int64_t stepY, bool record) {
  const jBox view = context.jContext::GetViewRect();
  // The history flag is saved and restored, so a step that suppresses recording does not leave
  // history off afterwards.
  const bool wasOn = context.HistoryEnabled();
  if (!record) context.SetHistoryEnabled(false);
  // The centre moves against the step: dragging 10 pixels right centres 10 pixels left of the old
  // middle, so the map follows the pointer.
  const bool moved = context.CenterOnScreenPoint(Saturate(MiddleX(view) - stepX),
                                                 Saturate(MiddleY(view) - stepY));
  context.SetHistoryEnabled(wasOn);
  return moved;
}

// Puts the map point of the press under the pointer moved by offset; only the first step of a
// drag is recorded in the view history, and following the position stops as at any centring.
bool MoveViewUnder(jScreenContext& context, const jGeoPoint& point, const jPoint& press,
                   int64_t offsetX, int64_t offsetY, bool record) {
  const jPoint anchor{Saturate(press.x + offsetX), Saturate(press.y + offsetY)};
  const bool wasOn = context.HistoryEnabled();
  if (!record) context.SetHistoryEnabled(false);
  // Keeps the current scale and only places the grabbed map point at the anchor pixel.
  const bool moved = context.SetView(context.Scale(), &point, &anchor);
  context.SetHistoryEnabled(wasOn);
  // A move of the user's, as a centring is: following the position stops.
  if (moved) context.SetFollowPosition(0, 0);
  return moved;
}

}  // namespace

// ---- Pointer drag ----

int jScreenContext::BeginDrag(int32_t x, int32_t y) {
  // With dragMode 0 a rubber band is started and m_dragging is not set, so DragTo and EndDrag take
  // their rubber-band branches.
  if (dragMode == 0) {
    m_rubberBand.Start(x, y);
    return 1;
  }
  m_dragging = true;
  m_dragStart = {x, y};
  m_dragOffset = {0, 0};
  m_liveApplied = {0, 0};
  m_moved = false;
  // kUnsetPosition marks "no grab point"; later code tests latitude < kUnsetPosition to choose
  // MoveViewUnder over MoveViewBy.
  m_dragPoint = {kUnsetPosition, kUnsetPosition};
  double latitude = 0.0;
  double longitude = 0.0;
  // A grab point is only taken without the camera; with it, EndDrag maps the start through
  // ScreenToMap3D instead.
  if (!CameraOn() && ScreenToGeo(x, y, latitude, longitude)) m_dragPoint = {latitude, longitude};
  if (m_display != nullptr) m_display->SetCapture();
  return 1;
}

int jScreenContext::DragTo(int32_t x, int32_t y) {
  const jBox view = jContext::GetViewRect();
  if (!m_dragging) {
    if (m_rubberBand.Active()) {
      GraphicsCanvas* window = WindowCanvas(nullptr);
      m_rubberBand.Follow(window, x, y, view);
      ShowOnWindow(nullptr, window, nullptr);
    }
    return 0;
  }
  // Zeroing the count cancels a queued animation: AnimationStep returns at once, and one already
  // running fails its compare-exchange.
  m_animationCount.store(0);
  // Offsets are always measured from the press, not the previous event; the scroll code subtracts
  // m_liveApplied to get the step since the last applied move.
  const int64_t dx = int64_t{x} - m_dragStart.x;
  const int64_t dy = int64_t{y} - m_dragStart.y;
  ScrollBy(nullptr, Saturate(dx), Saturate(dy));
  const int64_t width = int64_t{view.right} - view.left + 1;
  const int64_t height = int64_t{view.bottom} - view.top + 1;
  // The drag counts as a move once either offset exceeds the view size divided by
  // kMoveThresholdDivisor; m_moved then stays true even if the pointer comes back.
  if (std::llabs(dx) * kMoveThresholdDivisor > width ||
      std::llabs(dy) * kMoveThresholdDivisor > height) {
    m_moved = true;
  }
  return m_moved ? 1 : 0;
}

int jScreenContext::EndDrag(int32_t x, int32_t y) {
  if (!m_dragging) {
    if (m_rubberBand.Active()) {
      GraphicsCanvas* window = WindowCanvas(nullptr);
      jBox rect;
      const bool haveRect = m_rubberBand.End(window, rect);
      ShowOnWindow(nullptr, window, nullptr);
      if (haveRect) {
        return ZoomToScreenRect(rect.left, rect.top, rect.right, rect.bottom, 1.0) ? 1 : 0;
      }
    }
    // Reached for a plain click and also when the rubber band yielded no rectangle.
    return CenterOnScreenPoint(x, y) ? 1 : 0;
  }
  if (m_display != nullptr && m_display->HasCapture()) m_display->ReleaseCapture();
  m_dragging = false;
  // The strip buffer is freed at the end of every drag; PaintMapPart creates it again on demand.
  m_stripCanvas.reset();
  // Read before m_liveApplied is reset below, so it tells whether the view was already moved
  // during the drag.
  const bool liveMoved = m_liveApplied.x != 0 || m_liveApplied.y != 0;

  if (CameraOn()) {
    // The map point under the start goes under the end, found through the camera.
    jPoint end{x, y};
    const int32_t panelBottom = PanelBottom();
    // The end point is kept at least kPanelMarginPx below the panel, so the grabbed point is never
    // placed under it.
    if (panelBottom >= 0) end.y = std::max(end.y, Saturate(int64_t{panelBottom} + kPanelMarginPx));
    if (end.x == m_dragStart.x && end.y == m_dragStart.y) return 0;
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    // A zero result from ScreenToMap3D means the pixel could not be mapped, and the drag is
    // dropped.
    if (ScreenToMap3D(m_dragStart.x, m_dragStart.y, startX, startY) == 0 ||
        ScreenToMap3D(end.x, end.y, endX, endY) == 0) {
      return 0;
    }
    jGeoPoint point;
    if (!ScreenToGeo(startX, startY, point.latitude, point.longitude)) return 0;
    if (!std::isfinite(endX) || !std::isfinite(endY)) return 0;
    // Clamping to ±2e9 before llround keeps the rounding defined for huge values; Saturate then
    // fits it to int32.
    const jPoint anchor{Saturate(std::llround(std::clamp(endX, -2e9, 2e9))),
                        Saturate(std::llround(std::clamp(endY, -2e9, 2e9)))};
    return SetView(Scale(), &point, &anchor) ? 1 : 0;
  }

  // Only the part not yet applied live remains: a drag from x 100 to 160 with 50 applied leaves dx
  // 10.
  const int64_t dx = int64_t{x} - m_dragStart.x - m_liveApplied.x;
  const int64_t dy = int64_t{y} - m_dragStart.y - m_liveApplied.y;
  m_liveApplied = {0, 0};
  if (liveMoved) m_quietRedraw.store(true);
  if (dx == 0 && dy == 0) return liveMoved ? 1 : 0;
  // MoveViewUnder gets the full offset from the press because it places the point absolutely;
  // history is recorded only if no live step recorded it already.
  const bool changed =
      m_dragPoint.latitude < kUnsetPosition
          ? MoveViewUnder(*this, m_dragPoint, m_dragStart, int64_t{x} - m_dragStart.x,
                          int64_t{y} - m_dragStart.y, !liveMoved)
          : MoveViewBy(*this, dx, dy, !liveMoved);
  return changed || liveMoved ? 1 : 0;
}

// Lets m_stripCanvas release its canvas through DestroyCanvas when reset or replaced.
void jScreenContext::CanvasDeleter::operator()(GraphicsCanvas* canvas) const {
  DestroyCanvas(canvas);
}

void jScreenContext::ScrollBy(DeviceContext dc, int32_t dx, int32_t dy) {
  GraphicsCanvas* first = Canvas(0);
  if (first == nullptr) return;
  // Limits the shift to the buffer size: with a buffer 800 wide, dx 1000 becomes 800.
  dx = std::clamp(dx, -m_bufferWidth, m_bufferWidth);
  dy = std::clamp(dy, -m_bufferHeight, m_bufferHeight);
  m_dragOffset = {dx, dy};
  GraphicsCanvas* second = Canvas(1);

  // Three paths: live-scroll the first buffer, redraw the whole moved view into the second buffer
  // when liveDrag is set, or just show a shifted copy of the first buffer.
  if (m_dragging && !CameraOn() && second != nullptr && liveDrag == 0) {
    ScrollDraggedMap(dc, dx, dy);
    return;
  }
  if (liveDrag != 0 && m_dragging && !CameraOn() && second != nullptr) {
    jContextLock viewLock(*this, &jContext::LockView);
    // Without the view lock this event is skipped; m_dragOffset is already stored and the next
    // event carries the whole offset.
    if (!viewLock.Held()) return;
    const jBox view = jContext::GetViewRect();
    const int64_t stepX = int64_t{dx} - m_liveApplied.x;
    const int64_t stepY = int64_t{dy} - m_liveApplied.y;
    if (stepX != 0 || stepY != 0) {
      // Only the first step of the drag, when nothing is applied yet, goes into the history.
      MoveViewBy(*this, stepX, stepY, m_liveApplied.x == 0 && m_liveApplied.y == 0);
      m_liveApplied = {dx, dy};
    }
    plainDrawing.store(1);
    CanvasClear(second, backgroundColor);
    DrawView(CanvasGetDC(second), view.left, view.top, view.right, view.bottom);
    plainDrawing.store(0);
    PaintFurniture(CanvasGetDC(second));
    // The first buffer shows the old view now.
    m_redraw.store(1);
    ShowOnWindow(dc, second, nullptr);
    return;
  }

  // The exposed band of the shifted copy is filled with the background; copying onto the first
  // buffer itself is refused.
  GraphicsCanvas* target = second != nullptr ? second : WindowCanvas(dc);
  if (target == nullptr || target == first) return;
  CopyCanvasShifted(target, first, dx, dy, backgroundColor);
  PaintFurniture(CanvasGetDC(target));
  ShowOnWindow(dc, target, nullptr);
}

void jScreenContext::ScrollDraggedMap(DeviceContext dc, int32_t dx, int32_t dy) {
  jContextLock viewLock(*this, &jContext::LockView);
  if (!viewLock.Held()) return;
  // Step since the last applied move: 30 applied and dx now 45 gives a step of 15.
  const int64_t stepX = int64_t{dx} - m_liveApplied.x;
  const int64_t stepY = int64_t{dy} - m_liveApplied.y;
  if (stepX == 0 && stepY == 0) return;
  // A buffer that waits for a full repaint anyway is not worth bringing along.
  const bool stale = m_redraw.load() != 0 || ViewChanged();
  const bool firstStep = m_liveApplied.x == 0 && m_liveApplied.y == 0;
  const bool moved = m_dragPoint.latitude < kUnsetPosition
                         ? MoveViewUnder(*this, m_dragPoint, m_dragStart, dx, dy, firstStep)
                         : MoveViewBy(*this, stepX, stepY, firstStep);
  // If the view did not move, m_liveApplied stays, so the next step also carries this one.
  if (!moved) return;
  m_liveApplied = {dx, dy};

  GraphicsCanvas* first = Canvas(0);
  const jBox view = jContext::GetViewRect();
  // The reusable area is limited to both the view and the first buffer.
  const int64_t width = std::min<int64_t>(int64_t{view.right} + 1, first->width);
  const int64_t height = std::min<int64_t>(int64_t{view.bottom} + 1, first->height);
  // Pixels are reused only for a fresh buffer and a step smaller than the area; otherwise the
  // buffer is left as is and the view stays marked changed.
  if (!stale && std::llabs(stepX) < width && std::llabs(stepY) < height) {
    const jBox area{0, 0, static_cast<int32_t>(width - 1), static_cast<int32_t>(height - 1)};
    const int32_t sx = static_cast<int32_t>(stepX);
    const int32_t sy = static_cast<int32_t>(stepY);
    ScrollCanvasBlock(first, area, sx, sy);
    // The columns that came into view, whole height; then the rows, beside those columns.
    jBox columns = area;
    // With area 0..799 and sx 20 the new columns are 0..19; with sx -20 they are 780..799.
    if (sx > 0) columns.right = sx - 1;
    if (sx < 0) columns.left = area.right + sx + 1;
    if (sx != 0) PaintMapPart(first, columns);
    jBox rows = area;
    // Rows skip the columns already painted: sx 20, sy -10 and bottom 599 give left 20 and rows
    // 590..599.
    if (sx > 0) rows.left = sx;
    if (sx < 0) rows.right = area.right + sx;
    if (sy > 0) rows.bottom = sy - 1;
    if (sy < 0) rows.top = area.bottom + sy + 1;
    if (sy != 0) PaintMapPart(first, rows);
    // The first buffer shows the moved view now.
    SetViewChanged(false);
  }
  Present(dc, view);
}

void jScreenContext::PaintMapPart(GraphicsCanvas* first, const jBox& part) {
  if (part.right < part.left || part.bottom < part.top) return;
  // The strip has the first buffer's size so part coordinates match in both; it is rebuilt when
  // that size changes.
  if (!m_stripCanvas || m_stripCanvas->width != first->width ||
      m_stripCanvas->height != first->height) {
    m_stripCanvas.reset(CreateDibCanvas(GlyphFont(), first->width, first->height));
  }
  GraphicsCanvas* strip = m_stripCanvas.get();
  // If no strip can be made, the part is only cleared to the background.
  if (strip == nullptr) {
    CanvasFillRect(first, part.left, part.top, part.right, part.bottom, backgroundColor);
    return;
  }
  CanvasFillRect(strip, part.left, part.top, part.right, part.bottom, backgroundColor);
  // Asked for the part alone, the map pass paints it (and a margin) with the cells of the view.
  plainDrawing.store(1);
  DrawView(CanvasGetDC(strip), part.left, part.top, part.right, part.bottom);
  plainDrawing.store(0);
  // Only the part is copied, so whatever DrawView put around it in the strip stays out of the
  // first buffer.
  BlitSurfaceBlock(CanvasGetDC(first), part.left, part.top, part.right - part.left + 1,
                   part.bottom - part.top + 1, CanvasGetDC(strip), part.left, part.top);
}

// ---- Keys ----

int jScreenContext::KeyScroll(DeviceContext dc, int32_t dx, int32_t dy) {
  // Inversion applies only when keyInversion is set and orientationFlag is zero.
  const jPoint step = KeyStep(dx, dy, keyInversion != 0 && orientationFlag == 0);
  return ScrollStep(dc, step.x, step.y);
}

int jScreenContext::KeyScrollEnd(DeviceContext dc, int32_t dx, int32_t dy) {
  const jPoint step = KeyStep(dx, dy, keyInversion != 0 && orientationFlag == 0);
  return ScrollEnd(dc, step.x, step.y);
}

// ---- Zoom preview ----

int jScreenContext::ZoomPreview(DeviceContext dc, double factor) {
  // Written as a negated range test so that NaN is rejected as well.
  if (!(factor >= kMinPreviewFactor && factor <= kMaxPreviewFactor)) return 0;
  // A factor above 1 zooms in: scale 1000 with factor 2 previews scale 500, refused outside the
  // allowed scale range.
  const double scale = Scale() / factor;
  if (!(scale >= SmallestScale() && scale <= LargestScale())) return 0;
  GraphicsCanvas* first = Canvas(0);
  if (first == nullptr) return 0;
  GraphicsCanvas* out = Canvas(1) != nullptr ? Canvas(1) : WindowCanvas(dc);
  if (out == nullptr || out == first) return 0;

  const jBox view = jContext::GetViewRect();
  const int32_t width = std::min({view.right + 1, first->width, out->width});
  const int32_t height = std::min({view.bottom + 1, first->height, out->height});
  if (width <= 0 || height <= 0) return 0;
  const bool tilted = CameraOn();
  const jBox whole{0, 0, width - 1, height - 1};

  // Zooming in crops the centre and stretches it: width 800, factor 2 gives a 400-wide part from
  // column 200.
  if (factor >= 1.0) {
    const int32_t partWidth = std::max(1, static_cast<int32_t>(width / factor));
    const int32_t partHeight = std::max(1, static_cast<int32_t>(height / factor));
    const int32_t left = (width - partWidth) / 2;
    // With the camera on, the part is taken from the bottom so the near edge stays in place.
    const int32_t top = tilted ? height - partHeight : (height - partHeight) / 2;
    StretchCanvasBlock(out, whole, first,
                       jBox{left, top, left + partWidth - 1, top + partHeight - 1});
  } else {
    // Zooming out shrinks the whole buffer into a centred box: width 800, factor 0.5 gives columns
    // 200..599, with background around it.
    const int32_t partWidth = std::max(1, static_cast<int32_t>(width * factor));
    const int32_t partHeight = std::max(1, static_cast<int32_t>(height * factor));
    const int32_t left = (width - partWidth) / 2;
    const int32_t top = tilted ? height - partHeight : (height - partHeight) / 2;
    const int32_t right = left + partWidth - 1;
    const int32_t bottom = top + partHeight - 1;
    if (top > 0) CanvasFillRect(out, 0, 0, width - 1, top - 1, backgroundColor);
    // When tilted the box already reaches the last row, so no band is filled below it.
    if (!tilted && bottom < height - 1) {
      CanvasFillRect(out, 0, bottom + 1, width - 1, height - 1, backgroundColor);
    }
    // Side bands span only the box's rows, so no pixel is filled twice.
    if (left > 0) CanvasFillRect(out, 0, top, left - 1, bottom, backgroundColor);
    if (right < width - 1) CanvasFillRect(out, right + 1, top, width - 1, bottom, backgroundColor);
    StretchCanvasBlock(out, jBox{left, top, right, bottom}, first, whole);
  }
  PaintFurniture(CanvasGetDC(out));
  ShowOnWindow(dc, out, nullptr);
  return 1;
}

// ---- View animation ----

void jScreenContext::QueueAnimation(const std::vector<jAnimationStep>& steps,
                                    const jAnimationStep& final, bool followAtEnd) {
  m_animationQueue = steps;
  m_animationNext = 0;
  m_animationFinal = final;
  m_animationFollow = followAtEnd;
  // One count per queued step plus one for the ending: 3 steps give 4, the fourth applying the
  // final view or starting to follow.
  m_animationCount.store(static_cast<int32_t>(std::min<size_t>(steps.size() + 1, INT32_MAX)));
}

int jScreenContext::AnimationStep() {
  int32_t count = m_animationCount.load();
  if (count <= 0) return 0;
  const jBox view = jContext::GetViewRect();
  auto apply = [&](const jAnimationStep& step) {
    SetRotation(MiddleX(view), MiddleY(view), step.rotationDeg * kRadiansPerDegree);
    CenterOnMapPoint(step.latitude, step.longitude);
  };
  m_animatingThread.store(std::this_thread::get_id());
  if (m_animationNext < m_animationQueue.size()) {
    apply(m_animationQueue[m_animationNext++]);
  } else if (m_animationFollow) {
    SetFollowPosition(1, 0);
  } else {
    apply(m_animationFinal);
  }
  m_animatingThread.store(std::thread::id{});
  // A view set meanwhile by another thread has cleared the queue; it stays cleared.
  const int32_t left = count - 1;
  // If another thread changed the count meanwhile, the exchange fails, the stored value is kept
  // and 0 is returned; otherwise 4 becomes 3 and 3 is returned.
  if (!m_animationCount.compare_exchange_strong(count, left)) count = 0;
  else count = left;
  Invalidate(1);
  return count;
}
