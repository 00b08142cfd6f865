// The screen level of the engine context (jContext -> jDrawContext -> jScreenContext ->
// jGPSContext -> OrtaviaContext). It binds the map drawing to the display: it keeps two
// screen-sized back buffers, paints the map into the first and the finished frame into the
// second, draws the overlays, the GPS cursor and the status caption, lets the user drag and
// scroll the map and previews zoom steps by stretching the first buffer, and owns the six locks
// through which every thread serialises its access to the engine. It also runs the power thread
// (suspend and resume, jPowerResume.cpp) and fills the pure operations of the lower levels.
//
// The window. The present target (the display, or a window on it: platform::fw::PresentTarget)
// is the window; a null device context in the operations below means it. The second buffer
// mirrors what the window shows: operations that draw "on the window" between frames (status
// caption, drag, zoom preview, view frame) draw into the second buffer and show it. A caller may
// instead pass the device context of a canvas of its own (a tool's frame), which is then drawn
// into and nothing is shown. Without a display nothing is shown, but the buffers are drawn all
// the same (headless frames).
//
// One frame (Present): the buffers are made at the screen size when missing or too small; when
// the redraw flag or the view-changed flag of the jContext part is set, the status text is shown,
// the first buffer is cleared and painted with the map (PaintBackBuffer) and both flags are
// cleared; the first buffer is copied into the second and what stands still over the map
// (PaintFurniture) and the overlays (PaintOverlays) are painted over the copy; while a route is
// followed its next manoeuvre's arrow goes onto the copy first, under all of them. Showing
// the second buffer on the window belongs to the level above (ShowFrame), which first adds what
// it draws over a finished frame (the GPS layer: the drag rectangle).
//
// Threads. Only the user-interface thread (the one that built the context, or SetUiThread)
// paints. Other threads change the view under LockView and request a paint through Invalidate;
// a status text they show is kept and drawn by the next frame. The power thread runs OnSuspend
// and OnResume.
//
// Locks, in the program's order: drawing lock -> view -> map table -> route -> trail -> position
// log. Each is recursive: a thread may re-enter a lock it holds. Leaving a lock the thread does
// not hold is refused (result 0).
//
// Destruction: the most-derived class calls StopPowerThread first in its destructor, so that
// no late notification reaches an override of a level already gone.
//
// Where the operations live:
//   jScreenContext.cpp   construction, locks, buffers, Present, overlays, caption, screenshot,
//                        the small overrides of the lower levels
//   jScreenDrag.cpp      drag, scroll, key scrolling, zoom preview, view animation
//   jScreenMarks.cpp     GPS cursor, position to screen, view frame, busy indicator
//   jPowerResume.cpp     OnSuspend, OnResume and the power thread's handler
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/screen/jCriticalSection.h"
#include "engine/screen/jDragRect.h"
#include "engine/screen/jPowerMonitor.h"
#include "platform/gdi/CoveredArea.h"

namespace platform::fw {
class PresentTarget;
}
struct jChartEntry;

// Dots per inch to pixels per millimetre.
inline constexpr double kInchesPerMm = 0.03937007874015748;
// The largest scale shows this much longitude (60 degrees) across the screen's width.
inline constexpr double kLargestScaleSpanRadians = kPi / 3.0;
// Zoom preview factors outside this range are refused.
inline constexpr double kMinPreviewFactor = 0.05;
inline constexpr double kMaxPreviewFactor = 20.0;
// A drag counts as moved beyond this fraction (1/n) of the view's width or height.
inline constexpr int32_t kMoveThresholdDivisor = 20;
// Status display byte value that hides the status text of a full redraw.
inline constexpr uint8_t kStatusDisplayHidden = 2;
// Drawing busy states (LockDrawing): a download runs; it ended well; it failed.
inline constexpr uint8_t kDrawingBusyRunning = 1;
inline constexpr uint8_t kDrawingBusyDone = 2;
inline constexpr uint8_t kDrawingBusyFailed = 3;
// How long the resume waits for storage cards to come back.
inline constexpr uint32_t kResumeWaitMs = 1000;
// The displayed position is unset while its latitude is this or more.
inline constexpr double kUnsetPosition = kPi;
// In the tilted view the displayed position and the end of a drag stay this far below the
// navigation panel.
inline constexpr int32_t kPanelMarginPx = 20;

// One step of the view animation: a centre (radians) and a rotation (whole degrees).
struct jAnimationStep {
  double latitude = 0.0;
  double longitude = 0.0;
  int16_t rotationDeg = 0;
};

class jScreenContext : public jDrawContext {
 public:
  // display may be null (no window; the buffers take the size Present asks for). The pixels per
  // millimetre come from the display's density (96 dots per inch without a display). Starts the
  // power thread.
  explicit jScreenContext(platform::fw::PresentTarget* display);
  ~jScreenContext() override;

  // ==== Operations of the lower levels filled or replaced here ====

  // Clears the animation queue, then jContext's. While an animation step moves the view the
  // queue is left alone.
  bool SetView(double scale, const jGeoPoint* point, const jPoint* anchor) override;
  // The program folder followed by fileName.
  std::u16string GetModulePath(std::u16string_view fileName) const override;
  // flag 1 enters, 0 leaves; 1 when done, 0 when leaving a lock this thread does not hold.
  int LockMapData(int flag) override;
  int LockView(int flag) override;
  int LockTrail(int flag) override;
  int LockPositionLog(int flag) override;
  int LockRoute(int flag) override;
  // Enters the view lock when no other thread holds it (1), else 0; left with LockView(0).
  int TryLockView();
  // Shows the first buffer moved by (dx, dy) (clamped to the buffer's size) on the window, the
  // uncovered strips in the background colour. During a pointer drag over the flat view (with a
  // second buffer) the view itself moves, under LockView: the first buffer's map is moved along
  // and only the strips that came into view are drawn (plain: no labels or symbols until the
  // drag ends), then the frame is presented; in live mode the whole map is drawn anew instead.
  void ScrollBy(DeviceContext dc, int32_t dx, int32_t dy) override;
  // Text conversion for drawing (ConvertText): through the interface language's conversion
  // (ConvertByLanguage), unchanged when that gives nothing.
  const char16_t* Transliterate(const char16_t* text, int32_t& length, char16_t* buffer) override;
  uint32_t GetTicks() override;  // the platform tick count, ms
  // Gives the chart a screen cell painter and returns its Rebuild result.
  bool CreateCellPainter(jUpdatableChart& chart, jChartSetBase* mapSet) override;
  // The status caption; an empty or null text shows nothing. On other threads the text is kept
  // for the next frame and a paint is requested.
  void ShowStatusText(DeviceContext dc, const char16_t* text) override;
  // The view-centre frame with the inverting pen (drawing it twice erases it).
  void DrawFrame(DeviceContext dc) override;
  // The registered buffers, else any live canvas the device context belongs to.
  GraphicsCanvas* GetCanvas(DeviceContext dc) override;
  // The redraw request: flag non-zero sets the redraw flag and marks the map changed; then the
  // display is asked for a paint. Any thread. (The shell's replaces it.)
  void Invalidate(int flag) override;
  // GetPortState and CheckAutoReroute stay pure: the GPS level fills them.

  // ==== This level's virtual operations, in slot order ====

  // Makes both buffers at the screen's size (the given size without a display) unless the first
  // exists and is at least that large both ways. 0 when the first cannot be made (no buffers);
  // a second that cannot be made is simply missing.
  virtual int AllocBackBuffers(DeviceContext dc, int32_t width, int32_t height);
  // The map of the view into the first buffer (dc when there is none).
  virtual void PaintBackBuffer(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                               int32_t height);
  // The overlays over the finished frame: into the second buffer, else the window.
  virtual void PaintOverlays(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                             int32_t height);
  // Pointer drag. With dragging switched off (dragMode 0) the rubber band answers instead.
  // BeginDrag: 1. DragTo: 1 once the drag counts as moved. EndDrag: 1 when the view changed.
  virtual int BeginDrag(int32_t x, int32_t y);
  virtual int EndDrag(int32_t x, int32_t y);
  virtual int DragTo(int32_t x, int32_t y);
  virtual void ReservedHook();
  // One frame over rect (corners inclusive) for the window (dc null) or a canvas's dc.
  virtual void Present(DeviceContext dc, const jBox& rect);
  // The cross and arrow of the displayed position; nothing while it is unset.
  virtual void DrawGpsCursor(DeviceContext dc);
  // Sets the displayed position, or unsets it for null. Any thread.
  virtual void SetPosition(const jGeoPoint* point);
  // Power thread: pause guidance; re-open the maps and redraw (jPowerResume.cpp).
  virtual void OnSuspend();
  virtual void OnResume();
  // Writes the view part of the second buffer as a .bmp file; 1 when written, 0 without a path,
  // without a second buffer, or when writing failed.
  virtual int SaveScreen(const char16_t* path);

  // ==== Hooks the shell replaces (neutral answers here) ====

  // The text shown while a full redraw runs: the drawing level's "Drawing...".
  virtual std::u16string GetStatusText();
  // What the application draws over a finished frame (scale and status elements, marker
  // buttons); nothing here.
  virtual void DrawAppOverlays(DeviceContext dc);
  // What stands still over the map (here the scale bar; the levels above add the compass and
  // the on-screen buttons), drawn into every frame over the copy of the first buffer, which
  // keeps the map alone so that a drag or a zoom preview moves only the map. Without a second
  // buffer it goes into the first buffer as it is painted.
  virtual void PaintFurniture(DeviceContext dc);
  // The route-line overlay of the route-line editing mode: the route line (DrawRouteLine).
  virtual void DrawRouteLineOverlay(DeviceContext dc);
  // The bottom row of the navigation panel while it is shown, else -1 (here: never shown).
  virtual int32_t PanelBottom() const;
  // The interface language's conversion of a map text for drawing; here the drawing level's
  // transliteration. Returns what to draw and sets length.
  virtual const char16_t* ConvertByLanguage(const char16_t* text, int32_t& length,
                                            char16_t* buffer);
  // The wait of the resume for storage to come back: real time, cut short by shutdown; false
  // when cut short.
  virtual bool ResumeWait(uint32_t ms);

  // ==== Plain operations ====

  // The drawing lock of the background downloads. flag 1 enters it and marks drawing busy
  // (keeping the former busy state unless it was busy already); flag 0 leaves it and sets the
  // busy state to state, or back to the kept one for a negative state. Both set the redraw flag
  // and request a paint. 1 when done, 0 when leaving a lock this thread does not hold.
  int LockDrawing(int flag, int state = -1);
  // LockDrawing(1) when the drawing lock is free (or held by this thread); 0, nothing changed,
  // while another thread holds it. Background threads try it in turns with their stop wait.
  int TryLockDrawing();
  uint8_t DrawingBusy() const { return m_drawingBusy.load(); }
  uint8_t KeptBusyState() const { return m_keptBusy.load(); }

  // Shows the first buffer zoomed by factor (above 1: its middle stretched over the view; below
  // 1: shrunk into the middle, margins in the background colour; tilted view: anchored at the
  // bottom edge). 1 when shown; 0 for a factor outside 0.05..20, a scale (scale / factor)
  // outside the scale limits, or no first buffer.
  int ZoomPreview(DeviceContext dc, double factor);
  // Clears the first buffer to the background and asks for a full redraw.
  void ClearBackBuffer();
  // Paints the whole first buffer now, in plain drawing (no labels), at the view's size.
  void RenderFullBackBuffer();
  void ReleaseBackBuffers();
  // Copies the current screen image (the second buffer, else the first) into target under the
  // view lock, the overlapping part when the sizes differ; false without a buffer or target.
  bool CopyScreenImage(GraphicsCanvas* target);
  // Shows the second buffer's part rect on the window (dc null) or copies it into dc; times the
  // copy. Nothing without a second buffer.
  void ShowFrame(DeviceContext dc, const jBox& rect);
  // The rubber band, drawn again over a new frame by the level that shows it.
  void DrawDragRect(DeviceContext dc);

  // View animation: steps are applied one per AnimationStep, then the final view (or following
  // is switched on). Any SetView clears what is left.
  void QueueAnimation(const std::vector<jAnimationStep>& steps, const jAnimationStep& final,
                      bool followAtEnd);
  // One step; the steps left (0 at the end or with nothing queued).
  int AnimationStep();
  int AnimationCount() const { return m_animationCount.load(); }

  // Arrow-key scrolling: the signs of the direction (inverted with keyInversion set and the
  // orientation flag clear), then the drawing level's step scroll or end of scroll.
  int KeyScroll(DeviceContext dc, int32_t dx, int32_t dy);
  int KeyScrollEnd(DeviceContext dc, int32_t dx, int32_t dy);

  // The screen point of the displayed position (through the camera in the tilted view), or
  // (-1, -1) while it is unset or cannot be shown.
  jPoint PositionToScreen() const;
  jGeoPoint Position() const;
  // The busy circle of the background downloads (see LockDrawing).
  void DrawBusyIndicator(DeviceContext dc);

  // The scale limits ZoomPreview keeps to: the view's smallest, and the smaller of the view's
  // largest and the scale that shows 60 degrees of longitude across the screen.
  double SmallestScale() const { return MinScale(); }
  double LargestScale() const { return m_largestScale; }

  // Buffers and frames.
  int32_t BufferWidth() const { return m_bufferWidth; }
  int32_t BufferHeight() const { return m_bufferHeight; }
  bool RedrawPending() const { return m_redraw.load() != 0; }
  void SetRedraw() { m_redraw.store(1); }
  uint32_t LastRedrawMs() const { return m_lastRedrawMs.load(); }
  uint32_t LastCopyMs() const { return m_lastCopyMs.load(); }
  platform::fw::PresentTarget* Window() const { return m_display; }

  // Drag state.
  bool Dragging() const { return m_dragging; }
  bool Moved() const { return m_moved; }
  const jDragRect& RubberBand() const { return m_rubberBand; }

  // Power: suspended byte and the tick of the last resume (0 while suspended).
  bool Suspended() const { return m_suspended.load() != 0; }
  uint32_t ResumeTick() const { return m_resumeTick.load(); }
  // Stops the power thread (waiting up to 5 s, then logging); the most-derived destructor calls
  // it first. Safe to call more than once.
  void StopPowerThread();
  bool PowerThreadRunning() const { return m_power.Running(); }

  // The thread that paints; the constructing thread until changed.
  void SetUiThread() { m_uiThread.store(std::this_thread::get_id()); }
  bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread.load(); }
  // A status text another thread showed, not drawn yet; empty when none.
  std::u16string PendingCaption() const;

  // ==== Settings and modes (the shell sets them) ====
  std::atomic<uint8_t> statusDisplay{0};        // kStatusDisplayHidden hides the status text
  uint8_t dragMode = 1;                         // 1 drag the map, 0 rubber-band zoom
  uint8_t liveDrag = 0;                         // a drag moves the view and redraws as it goes
  uint8_t keyInversion = 0;                     // the arrow keys scroll the other way
  uint8_t orientationFlag = 0;                  // the screen is turned: keys are not inverted
  uint8_t routeLineEditing = 0;                 // overlays show the route-line overlay only
  std::atomic<uint8_t> trafficStateDisplay{0};  // busy indicator keeps the last result shown
  std::atomic<uint8_t> powerHandling{1};        // off: suspend does nothing, resume redraws

 protected:
  // The canvas "the window" means for dc: dc's canvas, or the second buffer for null.
  GraphicsCanvas* WindowCanvas(DeviceContext dc);
  // Shows canvas (the part rect, or all of it) on the window when dc is null; nothing else.
  void ShowOnWindow(DeviceContext dc, GraphicsCanvas* canvas, const jBox* rect);
  // Draws the caption box and text into canvas; the box drawn, or an empty box when nothing
  // was drawn.
  jBox DrawCaption(GraphicsCanvas* canvas, std::u16string_view text);
  // The caption over canvas, first giving back what the previous one covered there; the part
  // of the canvas that changed, or an empty box.
  jBox PutCaption(GraphicsCanvas* canvas, std::u16string_view text);
  // The screen point of a geographic point as the flags and the cursor are placed; false when
  // it has none.
  bool ScreenPointOf(const jGeoPoint& point, bool keepBelowPanel, jPoint& out) const;
  // The first overlays of a frame into the second buffer (else dc's canvas): the route line
  // while it is edited, else the start and finish flags (not below the navigation panel), then
  // the GPS signal indicator. The second buffer's device context, where the rest of the overlays
  // go; null when there is no second buffer (the flags are then all that is drawn).
  DeviceContext BeginOverlays(DeviceContext dc);
  void DrawRouteEnds(DeviceContext dc);
  // While a route is followed (ManeuverArrowOverFrame), its next manoeuvre's arrow on the copy
  // of the map, before what stands over the map: the furniture, the flags, the car and the
  // panel all cover it, never the other way round.
  void DrawGuidanceArrow(DeviceContext dc);
  // The map of the view over part only (a strip a drag uncovered), plain, into the first
  // buffer; drawn in the strip canvas first, since the map pass draws a margin beyond it.
  void PaintMapPart(GraphicsCanvas* first, const jBox& part);
  // The drag step of the flat view (see ScrollBy): the view moved by the part of (dx, dy) not
  // applied yet, the first buffer brought along, the frame presented.
  void ScrollDraggedMap(DeviceContext dc, int32_t dx, int32_t dy);
  // Runs a resume or suspend from the power thread.
  void HandlePowerEvent(jPowerMonitor::Event event);
  // Re-opens the map sets after a resume (jPowerResume.cpp); true when a chart was rebuilt from
  // its memory image. Runs under the drawing and map-table locks.
  bool ReopenMapsAfterResume();

 private:
  bool SwapResumedChart(jChartSet& mapSet, jChartEntry& chartEntry, jUpdatableChart* fresh);
  void UpdateLargestScale(int32_t screenWidthPx);
  void DrawPendingCaption(DeviceContext dc);

  platform::fw::PresentTarget* m_display;
  std::atomic<std::thread::id> m_uiThread;

  // Back buffers: canvas slots 0 and 1 of the drawing level (it owns them).
  int32_t m_bufferWidth = 0;
  int32_t m_bufferHeight = 0;
  std::atomic<uint8_t> m_redraw{1};
  std::atomic<uint32_t> m_lastRedrawMs{0};
  std::atomic<uint32_t> m_lastCopyMs{0};
  double m_largestScale = kMaxViewScale;

  // Displayed position.
  mutable std::mutex m_positionMutex;
  jGeoPoint m_position{kUnsetPosition, kUnsetPosition};

  // Drag.
  bool m_dragging = false;
  bool m_moved = false;
  jPoint m_dragStart;
  jPoint m_dragOffset;   // last offset shown
  jPoint m_liveApplied;  // part of the offset the view already moved by (flat view)
  // The map point under the press (flat view): every move puts it under the pointer, so that
  // the view follows the pixels moved without the error of many small steps adding up.
  jGeoPoint m_dragPoint{kUnsetPosition, kUnsetPosition};
  // The full frame after a drag that moved the pixels along comes without a status caption of
  // its own: the screen shows the moved map meanwhile.
  std::atomic<bool> m_quietRedraw{false};
  // Where the strips of a drag are drawn before they go into the first buffer; made by the
  // first strip of a drag, freed when it ends.
  struct CanvasDeleter {
    void operator()(GraphicsCanvas* canvas) const;
  };
  std::unique_ptr<GraphicsCanvas, CanvasDeleter> m_stripCanvas;
  jDragRect m_rubberBand;

  // Animation.
  std::atomic<int32_t> m_animationCount{0};
  std::vector<jAnimationStep> m_animationQueue;
  size_t m_animationNext = 0;
  jAnimationStep m_animationFinal;
  bool m_animationFollow = false;
  // The thread whose animation step is moving the view (its SetView keeps the queue).
  std::atomic<std::thread::id> m_animatingThread{};

  // Status caption kept from other threads.
  mutable std::mutex m_captionMutex;
  std::u16string m_pendingCaption;
  // What the last caption covered (user-interface thread).
  platform::gdi::CoveredArea m_captionCovered;

  // Locks.
  jCriticalSection m_mapTableLock;
  jCriticalSection m_trailLock;
  jCriticalSection m_viewLock;
  jCriticalSection m_positionLogLock;
  jCriticalSection m_drawingLock;
  jCriticalSection m_routeLock;
  std::atomic<uint8_t> m_drawingBusy{0};
  std::atomic<uint8_t> m_keptBusy{0};

  // Power.
  std::atomic<uint8_t> m_suspended{0};
  std::atomic<uint8_t> m_savedGuidancePause{0};
  std::atomic<uint32_t> m_resumeTick{0};
  jPowerMonitor m_power;
};
