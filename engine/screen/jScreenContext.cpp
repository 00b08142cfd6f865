/*
 * Binds the drawing level to a display through two back buffers held in canvas slots 0 and 1.
 * Present repaints the map into slot 0 only when the redraw flag or the view-changed flag is set.
 * It then copies slot 0 into slot 1, puts the guidance arrow, furniture and overlays on that copy,
 * and last draws any caption another thread left under m_captionMutex. Five of the lock operations
 * share LockResult, while LockDrawing also tracks a busy state that the busy indicator reads.
 * Buffer sizes follow the display's screen when there is one, else the size Present asks for.
 */
#include "engine/screen/jScreenContext.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "engine/graphics/DibImage.h"
#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jTime.h"
#include "engine/draw/jMapPass.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/panel/jStatusBlock.h"
#include "engine/draw/route/jComputedRoute.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/screen/jScreenCellPainter.h"
#include "platform/Clock.h"
#include "platform/files/Path.h"
#include "platform/fw/display/Display.h"
#include "platform/gdi/GdiTypes.h"

namespace {

// Used when there is no display or it reports a density of zero or less.
constexpr int32_t kNormalDpi = 96;
// The status caption: its height in point units, its place (a quarter down the view), the space
// between the text and its box.
constexpr double kCaptionPoints = 10.0;
constexpr int32_t kCaptionSidePx = 5;
constexpr int32_t kCaptionTopBottomPx = 2;

// Pixels per millimetre from the display's density: 160 dpi gives 160 × 0.03937 ≈ 6.30, and a
// missing display or a non-positive Dpi gives 96 × 0.03937 ≈ 3.78.
double PixelsPerMmOf(const platform::fw::PresentTarget* display) {
  const int32_t dpi = display != nullptr && display->Dpi() > 0 ? display->Dpi() : kNormalDpi;
  return dpi * kInchesPerMm;
}

// Entering blocks until the section is held, so it always answers 1. Leaving answers whatever
// Leave reports, which is 0 when this thread does not hold the section.
int LockResult(jCriticalSection& section, int flag) {
  if (flag != 0) {
    section.Enter();
    return 1;
  }
  return section.Leave() ? 1 : 0;
}

// Trims an inclusive box to the canvas, for example {-3, 10, 700, 20} on 640×480 becomes {0, 10,
// 639, 20}. A box lying wholly outside comes back with right < left or bottom < top, which is why
// callers test for that before copying.
jBox ClampBox(const jBox& box, int32_t width, int32_t height) {
  return jBox{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, width - 1),
              std::min(box.bottom, height - 1)};
}

// A box of pixels (both edges inside) as a rectangle whose right and bottom lie outside.
platform::gdi::Rect GdiRectOf(const jBox& box) {
  // For example, the inclusive box {2, 3, 5, 7} becomes the rectangle {2, 3, 6, 8}.
  return platform::gdi::Rect{box.left, box.top, box.right + 1, box.bottom + 1};
}

// Describes the canvas's pixel memory in the form that the covered-area helper takes for Keep,
// Drawn and Restore.
platform::gdi::PixelPlane PlaneOf(const GraphicsCanvas& canvas) {
  return platform::gdi::PixelPlane{canvas.pixels, canvas.width, canvas.height, canvas.stride};
}

}  // namespace

// The base class gets its pixels per millimetre before any member is built. The pixel format is
// set before any canvas exists, so the buffers made later take RGB565. The power monitor is
// started last, with a callback that passes each event to HandlePowerEvent.
jScreenContext::jScreenContext(platform::fw::PresentTarget* display)
    : jDrawContext(PixelsPerMmOf(display)),
      m_display(display),
      m_uiThread(std::this_thread::get_id()),
      m_rubberBand(display) {
  if (display != nullptr) {
    // The display shows RGB565; canvases made from now on use it.
    const DisplayPixelFormat format{16, platform::fw::kRed565Mask, platform::fw::kGreen565Mask,
                                    platform::fw::kBlue565Mask};
    SetDisplayPixelFormat(&format);
    UpdateLargestScale(display->ScreenWidth());
  }
  SetNightMode(false);
  m_power.Start([this](jPowerMonitor::Event event) { HandlePowerEvent(event); });
}

jScreenContext::~jScreenContext() {
  StopPowerThread();
  ReleaseBackBuffers();
}

void jScreenContext::StopPowerThread() { m_power.Stop(); }

// ---- Lower levels' operations ----

bool jScreenContext::SetView(double scale, const jGeoPoint* point, const jPoint* anchor) {
  // While no animation runs, m_animatingThread holds the default id, which matches no running
  // thread, so every SetView clears the count. Only the thread that is applying an animation step
  // keeps the queue.
  if (m_animatingThread.load() != std::this_thread::get_id()) m_animationCount.store(0);
  return jContext::SetView(scale, point, anchor);
}

// fileName is appended as it is; no separator is added here.
std::u16string jScreenContext::GetModulePath(std::u16string_view fileName) const {
  return platform::ProgramFolder() + std::u16string(fileName);
}

// Each of these takes its own recursive section, so holding one never blocks another thread on a
// different lock.
int jScreenContext::LockMapData(int flag) { return LockResult(m_mapTableLock, flag); }
int jScreenContext::LockView(int flag) { return LockResult(m_viewLock, flag); }
int jScreenContext::LockTrail(int flag) { return LockResult(m_trailLock, flag); }
int jScreenContext::LockPositionLog(int flag) { return LockResult(m_positionLogLock, flag); }
int jScreenContext::LockRoute(int flag) { return LockResult(m_routeLock, flag); }
int jScreenContext::TryLockView() { return m_viewLock.TryEnter() ? 1 : 0; }

// The busy state before entry is kept unless it was already Running, so re-entry keeps the first
// saved state. Example: busy Done(2), enter → kept 2, busy 1; leave with -1 → busy 2 again; leave
// with 3 → Failed.
int jScreenContext::LockDrawing(int flag, int state) {
  if (flag != 0) {
    m_drawingLock.Enter();
    const uint8_t former = m_drawingBusy.load();
    if (former != kDrawingBusyRunning) m_keptBusy.store(former);
    m_drawingBusy.store(kDrawingBusyRunning);
  } else {
    // A refused leave changes no state and requests no paint.
    if (!m_drawingLock.HeldByMe()) return 0;
    m_drawingBusy.store(state < 0 ? m_keptBusy.load() : static_cast<uint8_t>(state));
    m_drawingLock.Leave();
  }
  m_redraw.store(1);
  // Flag 0 only asks the display for a paint; the map is not marked changed here.
  Invalidate(0);
  return 1;
}

// TryEnter takes one level and LockDrawing(1) a second while marking drawing busy. Leaving one
// level returns the thread to holding the lock once, as LockDrawing(1) would.
int jScreenContext::TryLockDrawing() {
  if (!m_drawingLock.TryEnter()) return 0;
  const int result = LockDrawing(1);  // re-enters the section this thread now holds
  m_drawingLock.Leave();
  return result;
}

const char16_t* jScreenContext::Transliterate(const char16_t* text, int32_t& length,
                                              char16_t* buffer) {
  // A null text comes back null, with length 0.
  if (text == nullptr) {
    length = 0;
    return text;
  }
  // A negative length means the text ends at its terminator, so "abc" with length -1 becomes 3.
  if (length < 0) length = static_cast<int32_t>(std::u16string_view(text).size());
  // Works on a copy, so length stays as it was when the conversion gives null and the original
  // text is returned.
  int32_t converted = length;
  const char16_t* result = ConvertByLanguage(text, converted, buffer);
  if (result == nullptr) return text;
  length = converted;
  return result;
}

const char16_t* jScreenContext::ConvertByLanguage(const char16_t* text, int32_t& length,
                                                  char16_t* buffer) {
  // Calls the drawing level's version by name, not this class's override, so no recursion back
  // into Transliterate.
  return jDrawContext::Transliterate(text, length, buffer);
}

uint32_t jScreenContext::GetTicks() { return platform::TickCountMs(); }

bool jScreenContext::CreateCellPainter(jUpdatableChart& chart, jChartSetBase* /*mapSet*/) {
  // nothrow allocation: when it fails the chart is left untouched and false is returned.
  auto painter = std::unique_ptr<jScreenCellPainter>(new (std::nothrow)
                                                         jScreenCellPainter(&chart));
  if (painter == nullptr) return false;
  // The raw pointer is taken before ownership moves into the chart, so Rebuild can still be called
  // on the painter the chart now holds.
  jScreenCellPainter* made = painter.get();
  chart.SetDrawList(std::move(painter));
  return made->Rebuild() != 0;
}

GraphicsCanvas* jScreenContext::GetCanvas(DeviceContext dc) {
  // Registered canvases win; a non-null dc is then looked up among live canvases, and a null dc
  // gives null.
  if (GraphicsCanvas* canvas = jDrawContext::GetCanvas(dc)) return canvas;
  return dc != nullptr ? CanvasFromDC(dc) : nullptr;
}

void jScreenContext::Invalidate(int flag) {
  if (flag != 0) {
    m_redraw.store(1);
    MarkMapDirty();
  }
  // Without a display the flags are still set, but no paint is requested.
  if (m_display != nullptr) m_display->RequestRedraw();
}

// ---- Hooks ----

std::u16string jScreenContext::GetStatusText() { return GetDrawingText(); }
void jScreenContext::DrawAppOverlays(DeviceContext /*dc*/) {}
// While the route line is edited it is drawn over the finished frame, so that each new point
// shows at once.
void jScreenContext::DrawRouteLineOverlay(DeviceContext dc) { DrawRouteLine(*this, dc); }
// -1 makes DrawRouteEnds fall back to kAnyFlagRow as the first row for flags.
int32_t jScreenContext::PanelBottom() const { return -1; }
void jScreenContext::ReservedHook() {}

// Returns the power monitor's Pause result, which is false when the wait was cut short.
bool jScreenContext::ResumeWait(uint32_t ms) { return m_power.Pause(ms); }

// ---- Buffers ----

void jScreenContext::UpdateLargestScale(int32_t screenWidthPx) {
  // Example: the 60° span measures 2000 px at the current scale on a 480 px screen, so scale =
  // Scale() × 2000 / 480 ≈ 4.17 × Scale(), capped at MaxScale().
  if (screenWidthPx <= 0) return;
  // Longitude maps linearly to the projection's x: measure the span's pixels at the current
  // scale and scale it to the screen's width.
  jPointD west;
  jPointD east;
  if (!ProjectForward(0.0, 0.0, west) || !ProjectForward(0.0, kLargestScaleSpanRadians, east)) {
    return;
  }
  const double spanPx = std::hypot(east.x - west.x, east.y - west.y);
  // The negated test also rejects NaN, as does isfinite below; a failed projection or a bad result
  // leaves m_largestScale as it was.
  if (!(spanPx > 0.0)) return;
  const double scale = Scale() * spanPx / screenWidthPx;
  if (std::isfinite(scale) && scale > 0.0) m_largestScale = std::min(MaxScale(), scale);
}

int jScreenContext::AllocBackBuffers(DeviceContext /*dc*/, int32_t width, int32_t height) {
  // With a display, the requested size is ignored in favour of the screen's size.
  if (m_display != nullptr) {
    width = m_display->ScreenWidth();
    height = m_display->ScreenHeight();
  }
  // A non-positive size allocates nothing and reports only whether a first buffer already exists.
  if (width <= 0 || height <= 0) return Canvas(0) != nullptr ? 1 : 0;
  // Buffers are reused when at least as large both ways, so 800×480 buffers serve a 640×480
  // request with no reallocation.
  if (Canvas(0) != nullptr && m_bufferWidth >= width && m_bufferHeight >= height) return 1;

  // Both buffers and the strip canvas are freed first, so when the first cannot be made there are
  // no buffers left at all.
  ReleaseBackBuffers();
  GraphicsCanvas* first = CreateDibCanvas(GlyphFont(), width, height);
  if (first == nullptr) return 0;
  AdoptCanvas(0, first);
  m_bufferWidth = width;
  m_bufferHeight = height;
  // Without the second buffer the frame goes to the window directly.
  if (GraphicsCanvas* second = CreateDibCanvas(GlyphFont(), width, height)) AdoptCanvas(1, second);
  UpdateLargestScale(width);
  // A new first buffer holds no map yet, so the next Present must paint it.
  m_redraw.store(1);
  return 1;
}

void jScreenContext::ReleaseBackBuffers() {
  m_stripCanvas.reset();
  AdoptCanvas(0, nullptr);
  AdoptCanvas(1, nullptr);
  m_bufferWidth = 0;
  m_bufferHeight = 0;
  // Forces a full paint once buffers exist again.
  m_redraw.store(1);
}

bool jScreenContext::CopyScreenImage(GraphicsCanvas* target) {
  if (!IsCanvas(target)) return false;
  LockView(1);
  // Copies from the top-left corner: a 320×240 target from a 480×272 source receives the source's
  // top-left 320×240.
  const GraphicsCanvas* source = Canvas(1) != nullptr ? Canvas(1) : Canvas(0);
  bool copied = false;
  if (IsCanvas(source)) {
    copied = BlitSurfaceBlock(CanvasGetDC(target), 0, 0, std::min(target->width, source->width),
                              std::min(target->height, source->height), CanvasGetDC(source), 0, 0);
  }
  LockView(0);
  return copied;
}

void jScreenContext::ClearBackBuffer() {
  CanvasClear(Canvas(0), backgroundColor);
  m_redraw.store(1);
}

void jScreenContext::RenderFullBackBuffer() {
  const jBox view = jContext::GetViewRect();
  // The view rect is inclusive, so {0, 0, 479, 271} gives 480×272.
  const int32_t width = view.right - view.left + 1;
  const int32_t height = view.bottom - view.top + 1;
  if (AllocBackBuffers(nullptr, width, height) == 0) return;
  GraphicsCanvas* first = Canvas(0);
  // plainDrawing is set only around this paint, so later frames draw labels again.
  plainDrawing.store(1);
  CanvasClear(first, backgroundColor);
  // Clipped to the smaller of the view and the buffer, because a display may have fixed the
  // buffer's size.
  PaintBackBuffer(CanvasGetDC(first), 0, 0, std::min(width, m_bufferWidth),
                  std::min(height, m_bufferHeight));
  plainDrawing.store(0);
}

GraphicsCanvas* jScreenContext::WindowCanvas(DeviceContext dc) {
  return dc != nullptr ? GetCanvas(dc) : Canvas(1);
}

void jScreenContext::ShowOnWindow(DeviceContext dc, GraphicsCanvas* canvas, const jBox* rect) {
  // Shows only for the window (null dc) and only with a display; a canvas dc receives nothing
  // here.
  if (dc != nullptr || m_display == nullptr || !IsCanvas(canvas)) return;
  const platform::fw::Canvas565 pixels{canvas->pixels, canvas->width, canvas->height,
                                       canvas->stride};
  if (rect == nullptr) {
    m_display->Present(pixels, nullptr);
    return;
  }
  // Inclusive to width and height: {10, 20, 109, 69} shows 100×50 at (10, 20); an inverted rect
  // shows nothing.
  const platform::fw::PixelRect part{rect->left, rect->top, rect->right - rect->left + 1,
                                     rect->bottom - rect->top + 1};
  if (part.width > 0 && part.height > 0) m_display->Present(pixels, &part);
}

void jScreenContext::ShowFrame(DeviceContext dc, const jBox& rect) {
  GraphicsCanvas* second = Canvas(1);
  if (second == nullptr) return;
  const uint32_t start = GetTicks();
  if (dc != nullptr) {
    const jBox part = ClampBox(rect, second->width, second->height);
    // Skips an empty clamped part and a dc that is the second buffer's own, which would copy onto
    // itself.
    if (part.right >= part.left && part.bottom >= part.top && dc != CanvasGetDC(second)) {
      BlitSurfaceBlock(dc, part.left, part.top, part.right - part.left + 1,
                       part.bottom - part.top + 1, CanvasGetDC(second), part.left, part.top);
    }
  } else {
    ShowOnWindow(nullptr, second, &rect);
  }
  // Recorded even when nothing was copied.
  m_lastCopyMs.store(TicksBetween(start, GetTicks()));
}

void jScreenContext::DrawDragRect(DeviceContext dc) {
  GraphicsCanvas* target = Canvas(1) != nullptr ? Canvas(1) : WindowCanvas(dc);
  m_rubberBand.Draw(target);
}

// ---- One frame ----

void jScreenContext::Present(DeviceContext dc, const jBox& rect) {
  // rect is inclusive: {0, 0, 479, 271} is 480×272.
  const int32_t width = rect.right - rect.left + 1;
  const int32_t height = rect.bottom - rect.top + 1;
  if (width <= 0 || height <= 0) return;

  const int allocated = AllocBackBuffers(dc, width, height);
  GraphicsCanvas* first = Canvas(0);
  if (allocated != 0 && first != nullptr) {
    if (m_redraw.load() != 0 || ViewChanged()) {
      // The exchange runs first on every full repaint, so a quiet flag set by a drag is used up
      // even when the status display is hidden. The status appears before the paint starts.
      if (!m_quietRedraw.exchange(false) && statusDisplay.load() != kStatusDisplayHidden) {
        const std::u16string status = GetStatusText();
        ShowStatusText(dc, status.c_str());
      }
      CanvasClear(first, backgroundColor);
      // Cleared before painting: a change made meanwhile asks for the next frame.
      m_redraw.store(0);
      SetViewChanged(false);
      const uint32_t start = GetTicks();
      PaintBackBuffer(CanvasGetDC(first), rect.left, rect.top, width, height);
      // Without a second buffer the window is shown the first: the furniture goes into it.
      if (Canvas(1) == nullptr && dc == nullptr) PaintFurniture(CanvasGetDC(first));
      m_lastRedrawMs.store(TicksBetween(start, GetTicks()));
    }
    // With a second buffer, the arrow and furniture go onto the copy, leaving the first buffer
    // holding the map alone.
    if (GraphicsCanvas* second = Canvas(1)) {
      CanvasCopy(second, first);
      DrawGuidanceArrow(CanvasGetDC(second));
      PaintFurniture(CanvasGetDC(second));
    } else if (dc != nullptr) {
      const jBox part = ClampBox(rect, first->width, first->height);
      if (part.right >= part.left && part.bottom >= part.top) {
        BlitSurfaceBlock(dc, part.left, part.top, part.right - part.left + 1,
                         part.bottom - part.top + 1, CanvasGetDC(first), part.left, part.top);
      }
      DrawGuidanceArrow(dc);
      PaintFurniture(dc);
    } else {
      // With neither a second buffer nor a dc, the first buffer is shown directly; its furniture
      // was added when it was last repainted.
      ShowOnWindow(nullptr, first, &rect);
    }
    PaintOverlays(dc, rect.left, rect.top, width, height);
  } else if (GraphicsCanvas* window = WindowCanvas(dc)) {
    // No buffers: straight into the caller's canvas.
    CanvasFillRectR(window, &rect, backgroundColor);
    m_redraw.store(0);
    SetViewChanged(false);
    PaintBackBuffer(CanvasGetDC(window), rect.left, rect.top, width, height);
    DrawGuidanceArrow(CanvasGetDC(window));
    PaintFurniture(CanvasGetDC(window));
    PaintOverlays(dc, rect.left, rect.top, width, height);
  }
  // Last, so a caption left by another thread lies over everything this frame drew.
  DrawPendingCaption(dc);
}

void jScreenContext::PaintBackBuffer(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
  // With a first buffer, the given dc is ignored and the map always goes into that buffer.
  DeviceContext target = Canvas(0) != nullptr ? CanvasGetDC(Canvas(0)) : dc;
  if (target == nullptr) return;
  // Converts width and height back to an inclusive box for DrawView.
  DrawView(target, x, y, x + width - 1, y + height - 1);
}

void jScreenContext::DrawGuidanceArrow(DeviceContext dc) {
  // Not in the first buffer: that keeps the map alone, which a drag or a zoom preview moves.
  if (dc != nullptr && ManeuverArrowOverFrame()) DrawRouteManeuvers(*this, dc);
}

void jScreenContext::PaintFurniture(DeviceContext dc) {
  // Nothing is drawn on a null dc.
  if (dc != nullptr) DrawScaleBar(*this, dc);
}

void jScreenContext::PaintOverlays(DeviceContext dc, int32_t /*x*/, int32_t /*y*/,
                                   int32_t /*width*/, int32_t /*height*/) {
  // With no second buffer, BeginOverlays draws the route ends and returns null, so the cursor,
  // status block and busy indicator are skipped.
  DeviceContext targetDc = BeginOverlays(dc);
  if (targetDc == nullptr) return;
  // The GPS cursor is bounded by the whole view, not by the area passed in.
  const jBox view = jContext::GetViewRect();
  DrawAppOverlays(targetDc);
  ::DrawGpsCursor(*this, targetDc, view.left, view.top, view.right, view.bottom);
  DrawStatusBlock(*this, targetDc);
  DrawBusyIndicator(targetDc);
}

DeviceContext jScreenContext::BeginOverlays(DeviceContext dc) {
  GraphicsCanvas* second = Canvas(1);
  GraphicsCanvas* target = second != nullptr ? second : WindowCanvas(dc);
  if (target == nullptr) return nullptr;
  DeviceContext targetDc = CanvasGetDC(target);
  DrawRouteEnds(targetDc);
  // The GPS signal and the rest of the overlays need the second buffer.
  if (second == nullptr) return nullptr;
  DrawGpsSignal(*this, targetDc, -7, -5);
  return targetDc;
}

void jScreenContext::DrawRouteEnds(DeviceContext dc) {
  // An active route line is the route: it is drawn instead of the flags, edited or followed.
  if (routeLineEditing != 0 || routeLineActive != 0) {
    DrawRouteLineOverlay(dc);
  } else {
    const jChartSet* mapSet = jChartSet::Of(CurrentChartSet());
    // A map of several layers leaves the flags to its base cell's painter, which draws them
    // only with a route: a finish chosen before any route is drawn here, on every map. While
    // the guidance arrow is drawn over the map, they are drawn here too, over it.
    const jRouter* router = jContext::RouterOf(CurrentChartSet());
    // Example: a two-layer map with the route overlay on, a route shown and no arrow over the
    // frame leaves the flags to the cell painter. Any single-layer map, or a route not shown,
    // draws them here.
    const bool painterDrawsEnds =
        routeOverlay != 0 && router != nullptr && router->RouteShown() && !ManeuverArrowOverFrame();
    if (mapSet == nullptr || mapSet->layerCount < 2 || !painterDrawsEnds) {
      const int32_t panelBottom = PanelBottom();
      const int32_t firstRow = panelBottom >= 0 ? panelBottom : kAnyFlagRow;
      jGeoPoint end;
      jPoint at;
      // The finish is drawn before the start, so the start flag lies on top where the two overlap.
      if (GetFinish(&end) != 0 && RouteFlagPoint(*this, end, at, firstRow)) {
        DrawFinishFlag(*this, dc, at.x, at.y);
      }
      if (GetStart(&end) != 0 && RouteFlagPoint(*this, end, at, firstRow)) {
        DrawStartFlag(*this, dc, at.x, at.y);
      }
    }
  }
}

// ---- Status caption ----

jBox jScreenContext::DrawCaption(GraphicsCanvas* canvas, std::u16string_view text) {
  // Returns an empty box (right < left) when there is no canvas or no text.
  if (!IsCanvas(canvas) || text.empty()) return jBox{0, 0, -1, -1};
  const jBox view = jContext::GetViewRect();
  const double u = PointScaleMm(*this);
  // The clamp keeps the caption legible on very low or very high densities.
  const double size = std::clamp(kCaptionPoints * u, kMinTextSize, kMaxTextSize);
  const uint32_t textColour = GetSurfaceTextColor(CanvasGetDC(canvas));
  int32_t textWidth = 0;
  int32_t textHeight = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  const bool haveFont =
      CanvasSelectFont(canvas, GetUIFontFace(), 0, 0, 0, 0, size, 0.0, textColour) != 0;
  if (haveFont) CanvasMeasureText(canvas, &textWidth, &textHeight, text.data(), length);
  // When measuring fails, the height falls back to the rounded size: 13.7 gives 14.
  if (textHeight <= 0) textHeight = static_cast<int32_t>(size + 0.5);

  // 64-bit sums cannot overflow. Example: view {0, 0, 479, 271} gives centreX 240 and top 68; a
  // textWidth of 101 gives left 185 and right 296.
  const int64_t centreX = (int64_t{view.left} + view.right + 1) / 2;
  const int64_t top = view.top + (int64_t{view.bottom} - view.top + 1) / 4;
  const jBox box{static_cast<int32_t>(centreX - textWidth / 2 - kCaptionSidePx),
                 static_cast<int32_t>(top - kCaptionTopBottomPx),
                 static_cast<int32_t>(centreX + (textWidth + 1) / 2 + kCaptionSidePx),
                 static_cast<int32_t>(top + textHeight + kCaptionTopBottomPx)};
  // The pixels under the box are saved before drawing, so the next PutCaption can restore them;
  // Drawn records the state after drawing.
  m_captionCovered.Keep(PlaneOf(*canvas), GdiRectOf(box));
  CanvasFillRectR(canvas, &box, backgroundColor);
  CanvasFrameRectR(canvas, &box, textColour);
  if (haveFont) {
    CanvasSetTextAlign(canvas, kTextAlignCenter);
    CanvasDrawText(canvas, static_cast<int32_t>(centreX), static_cast<int32_t>(top), text.data(),
                   length);
  }
  m_captionCovered.Drawn(PlaneOf(*canvas));
  // The box may extend past the canvas and comes back clamped, possibly empty.
  return ClampBox(box, canvas->width, canvas->height);
}

jBox jScreenContext::PutCaption(GraphicsCanvas* canvas, std::u16string_view text) {
  if (!IsCanvas(canvas) || text.empty()) return jBox{0, 0, -1, -1};
  // The previous caption's area is restored before drawing, so an old caption never shows through
  // the new one.
  const platform::gdi::Rect givenBack = m_captionCovered.Restore(PlaneOf(*canvas));
  const jBox box = DrawCaption(canvas, text);
  const platform::gdi::Rect drawn =
      box.right >= box.left ? GdiRectOf(box) : platform::gdi::Rect{};
  // Both areas changed, so the union of the restored area and the new box is what must be shown.
  const platform::gdi::Rect changed = platform::gdi::Union(givenBack, drawn);
  if (changed.IsEmpty()) return jBox{0, 0, -1, -1};
  return ClampBox(jBox{changed.left, changed.top, changed.right - 1, changed.bottom - 1},
                  canvas->width, canvas->height);
}

void jScreenContext::ShowStatusText(DeviceContext dc, const char16_t* text) {
  if (text == nullptr || text[0] == 0) return;
  // Another thread's text replaces any text still waiting, so only the latest reaches the next
  // frame.
  if (!OnUiThread()) {
    {
      std::lock_guard<std::mutex> lock(m_captionMutex);
      m_pendingCaption = text;
    }
    Invalidate(0);
    return;
  }
  // The caption's place is read from the view, which the GPS thread moves under the view lock.
  // A caller holding a lock that comes after the view in the lock order (map table, route,
  // trail, position log) cannot take it now: its caption waits for the next frame, drawn under
  // the lock.
  if (!m_viewLock.HeldByMe() && (m_mapTableLock.HeldByMe() || m_routeLock.HeldByMe() ||
                                 m_trailLock.HeldByMe() || m_positionLogLock.HeldByMe())) {
    {
      std::lock_guard<std::mutex> lock(m_captionMutex);
      m_pendingCaption = text;
    }
    Invalidate(0);
    return;
  }
  jContextLock view(*this, &jContext::LockView);
  GraphicsCanvas* window = WindowCanvas(dc);
  const jBox box = PutCaption(window, text);
  // Only the changed part is shown, not the whole window.
  if (box.right >= box.left && box.bottom >= box.top) ShowOnWindow(dc, window, &box);
}

std::u16string jScreenContext::PendingCaption() const {
  std::lock_guard<std::mutex> lock(m_captionMutex);
  return m_pendingCaption;
}

// The swap empties the stored text, so each caption is drawn once. A text stored after the swap
// waits for the following frame.
void jScreenContext::DrawPendingCaption(DeviceContext dc) {
  std::u16string caption;
  {
    std::lock_guard<std::mutex> lock(m_captionMutex);
    caption.swap(m_pendingCaption);
  }
  if (caption.empty()) return;
  // Present's callers hold the view lock already; the lock is entered again for the others.
  jContextLock view(*this, &jContext::LockView);
  // Over the finished frame, so it stays until the next one.
  GraphicsCanvas* target = Canvas(1) != nullptr ? Canvas(1) : WindowCanvas(dc);
  // The changed box is not used here, so nothing is shown at this point.
  PutCaption(target, caption);
}

// ---- Screenshot ----

int jScreenContext::SaveScreen(const char16_t* path) {
  GraphicsCanvas* second = Canvas(1);
  if (path == nullptr || path[0] == 0 || second == nullptr) return 0;
  const jBox view = jContext::GetViewRect();
  // Limited to the view's extent from the origin and to the buffer's size.
  const int32_t width = std::min(view.right + 1, second->width);
  const int32_t height = std::min(view.bottom + 1, second->height);
  if (width <= 0 || height <= 0) return 0;
  // Takes the second buffer's channel masks, so the new bitmap holds the same pixel layout and the
  // copy needs no conversion.
  const ChannelMasks16 masks = SurfaceBitmapMasks(CanvasGetBitmap(second));
  SurfaceBitmap* bitmap =
      CreateSurfaceBitmap(width, height, width, height, masks.red, masks.green, masks.blue);
  MemorySurface* surface = CreateMemorySurface();
  int written = 0;
  if (bitmap != nullptr && surface != nullptr) {
    SelectSurfaceBitmap(surface, bitmap);
    if (BlitSurfaceBlock(surface, 0, 0, width, height, CanvasGetDC(second), 0, 0)) {
      CDibImage image;
      // written is SaveBmp's result, and stays 0 when the bitmap, the surface, the copy or the
      // image fails.
      if (image.CreateFromBitmap(bitmap)) written = image.SaveBmp(path);
    }
    // The bitmap is deselected from the surface before either is destroyed.
    SelectSurfaceBitmap(surface, nullptr);
  }
  DestroyMemorySurface(surface);
  DestroySurfaceBitmap(bitmap);
  return written;
}
