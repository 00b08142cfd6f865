/*
 * Runs the map view's window life, host, button presses, stylus drags and timers. ViewTarget
 * forwards presenting and sizes to the view's window once OnCreate sets it, and uses the display
 * before that and after OnDestroy clears it. InstallHost puts a WindowContextHost under the
 * document's context, and DropHost takes it off only while that context still holds it. A press
 * records its point and time and picks a button, a move drags the map unless it stays on that
 * button, and the release acts on the button or ends the drag and opens the tap menu or crosshair.
 * OnTimer dispatches the view's timers by id, the zoom buttons' repeat among them.
 */
#include "shell/view/OrtaviaView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/jContextLock.h"
#include "engine/core/jTime.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "platform/Clock.h"
#include "platform/fw/Window.h"
#include "shell/commands/CommandIds.h"
#include "shell/context/ContextStrings.h"
#include "shell/view/MapMarker.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"

namespace shell {
namespace ortavia_view {
// Re-armed on every tick to fire at the next whole minute of the local clock.
constexpr uint32_t kClockTimerId = 182;
constexpr uint32_t kMsPerMinute = 60000;

// The tilt buttons keep the camera between 78 and 82 degrees, one degree a tap.
constexpr double kTiltTop = 82.5;
constexpr int kTiltUpBase = 83;
constexpr int kTiltDownBase = 81;
constexpr int kTiltDownSteps = 4;

// A ModeCM 1 tap opens the tap menu only after a press this long.
constexpr uint32_t kLongTapMs = 500;
}  // namespace ortavia_view

bool ViewTarget::Present(const platform::fw::Canvas565& canvas,
                         const platform::fw::PixelRect* rect) {
  // With no window, presenting reports success although nothing is drawn.
  platform::fw::Window* window = m_window.load();
  return window == nullptr || window->Present(canvas, rect);
}

int32_t ViewTarget::ScreenWidth() const {
  platform::fw::Window* window = m_window.load();
  return window != nullptr ? window->ScreenWidth() : m_display.ScreenWidth();
}

int32_t ViewTarget::ScreenHeight() const {
  platform::fw::Window* window = m_window.load();
  return window != nullptr ? window->ScreenHeight() : m_display.ScreenHeight();
}

void ViewTarget::RequestRedraw() {
  if (platform::fw::Window* window = m_window.load()) window->Invalidate();
}

void ViewTarget::SetCapture() {
  if (platform::fw::Window* window = m_window.load()) window->SetCapture();
}

void ViewTarget::ReleaseCapture() {
  if (platform::fw::Window* window = m_window.load()) window->ReleaseCapture();
}

bool ViewTarget::HasCapture() const {
  platform::fw::Window* window = m_window.load();
  return window != nullptr && window->HasCapture();
}

OrtaviaView::~OrtaviaView() {
  // The framework's own destruction no longer reaches OnDestroy here: the host goes with us.
  DropHost();
  m_target.SetWindow(nullptr);
}

void OrtaviaView::DropHost() {
  // The context the host went to: the document may already be gone from this view.
  if (m_hostContext != nullptr && m_host != nullptr && m_hostContext->Host() == m_host.get()) {
    // Only a host that is still ours is removed, so a host that another view installed later
    // stays.
    m_hostContext->SetHost(nullptr);
  }
  m_hostContext = nullptr;
}

// Null when no document is attached or it is not an OrtaviaDoc.
OrtaviaDoc* OrtaviaView::Document() const { return dynamic_cast<OrtaviaDoc*>(GetDocument()); }

OrtaviaContext* OrtaviaView::Context() const {
  OrtaviaDoc* doc = Document();
  return doc != nullptr ? doc->Context() : nullptr;
}

void OrtaviaView::OnCreate() {
  m_target.SetWindow(this);
  InstallHost();
  RegisterTapCommands();
}

void OrtaviaView::OnDestroy() {
  DropHost();
  m_target.SetWindow(nullptr);
}

void OrtaviaView::InstallHost() {
  // The host is made once, with this view and its parent frame, and is reused when the context
  // changes.
  if (m_host == nullptr) m_host = std::make_unique<WindowContextHost>(this, Parent());
  OrtaviaContext* context = Context();
  if (context != nullptr && context->Host() != m_host.get()) {
    // A move to another context first detaches the host from the old one.
    if (context != m_hostContext) DropHost();
    context->SetHost(m_host.get());
    m_hostContext = context;
  }
}

void OrtaviaView::Redraw() {
  if (OrtaviaContext* context = Context()) {
    // Through the context, so its frame is drawn again; with no document only the window is
    // invalidated.
    context->Invalidate(1);
  } else {
    Invalidate();
  }
}

// ---- Buttons

int32_t OrtaviaView::GetButtonSize(int32_t* margin) const {
  // Margin is always reported as 0.
  if (margin != nullptr) *margin = 0;
  OrtaviaContext* context = Context();
  // At 6 px/mm the point unit is about 2.117 and the size round(84.67) = 85; without a context it
  // is 0.
  return context != nullptr ? ButtonSize(PointUnit(context->PixelsPerMm())) : 0;
}

MarkerButtons OrtaviaView::GetMarkerButtons() const {
  const platform::gdi::Rect client = ClientRect();
  return shell::GetMarkerButtons(jBox{0, 0, client.Width() - 1, client.Height() - 1},
                                 ScreenWidth(), ScreenHeight());
}

ButtonHitState OrtaviaView::HitState() const {
  ButtonHitState state;
  const platform::gdi::Rect client = ClientRect();
  state.client = jBox{0, 0, client.Width() - 1, client.Height() - 1};
  state.marker = GetMarkerButtons();
  OrtaviaContext* context = Context();
  // Without a context only the client box and marker layout are filled; every button then needs a
  // point unit of 0.
  if (context == nullptr) return state;
  state.pointUnit = PointUnit(context->PixelsPerMm());
  state.touchButtons = context->TouchButtons();
  state.perspective = context->CameraOn();
  state.tiltPanel = context->tiltPanel != 0;
  state.markerMode = context->markerMode.load();
  if (context->PanelBottom() >= 0) {
    state.panelShown = true;
    state.panelScaled = GetPanelScale(*context, state.panelRect, state.panelScale);
    state.panelStyle = context->navPanStyle;
  }
  return state;
}

int32_t OrtaviaView::HitTestButtons(int32_t x, int32_t y) {
  const ButtonHitState state = HitState();
  const int32_t code = shell::HitTestButtons(state, x, y);
  // Any test with the marker up hides it, whether or not a marker button was hit.
  if (state.markerMode != 0) HideMarker();
  return code;
}

// ---- Stylus

void OrtaviaView::OnPointerDown(int32_t x, int32_t y) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  InstallHost();
  m_pressed = true;
  m_pressX = x;
  m_pressY = y;
  m_pressMs = platform::TickCountMs();
  m_pressedButton = kHitNone;
  // During a turn ban other hits leave no pressed button, so the press drags the map.
  if (m_firstTurnRoad != 0) {
    // While a turn ban waits for its second road only the compass and info buttons count.
    const int32_t code = HitTestButtons(x, y);
    if (code == kHitCompass || code == kHitInfo) m_pressedButton = code;
  } else if (context->TouchButtons() != 0) {
    const int32_t code = HitTestButtons(x, y);
    switch (code) {
      case kHitInfo:
      case kHitRouteStart:
      case kHitRouteFinish:
      case kHitAddPoint:
      case kHitDeletePoint:
      case kHitBookmark:
        // Marker buttons act on the press; clearing m_pressed makes the release return early, and
        // no capture or drag begins.
        m_pressed = false;
        OnMarkerButton(code);
        return;
      // HitTestButtons has already hidden the marker; the redraw removes it from the screen.
      case kHitOffMarker:
        Redraw();
        break;
      case kHitZoomIn:
      case kHitZoomOut:
        m_zoom.Start(static_cast<uint32_t>(code));
        // The zoom repeat's timer id is the hit code itself, which is why OnTimer has cases for
        // kHitZoomIn and kHitZoomOut.
        SetTimer(static_cast<uint32_t>(code), kZoomFirstRepeatMs);
        m_pressedButton = code;
        break;
      default:
        m_pressedButton = code;
        break;
    }
  }
  m_moved = false;
  // Any press but on the position buttons takes the crosshair away.
  const OrtaviaDoc* doc = Document();
  if (context->markerMode.load() != kMarkerShown && m_pressedButton != kHitCompass &&
      m_pressedButton != kHitInfo && doc != nullptr && doc->contextMenuMode == 2) {
    SetCrosshair(nullptr);
  }
  // Capture keeps moves and the release coming here outside the window. The drag begins even on a
  // button so that the release can end it.
  SetCapture();
  jContextLock view(*context, &jContext::LockView);
  context->BeginDrag(x, y);
}

void OrtaviaView::OnPointerMove(int32_t x, int32_t y) {
  OrtaviaContext* context = Context();
  // No drag once the zoom repeat has a count, so the map stays still under a held zoom button.
  if (context == nullptr || !m_pressed || m_zoom.Count() != 0) return;
  const int32_t code = shell::HitTestButtons(HitState(), x, y);
  // Leaving the running zoom button sets m_moved, which OnTick is given.
  if (m_zoom.Running() && code != static_cast<int32_t>(m_zoom.TimerId())) m_moved = true;
  if (m_pressedButton != kHitNone && code == m_pressedButton) return;
  jContextLock view(*context, &jContext::LockView);
  context->DragTo(x, y);
}

void OrtaviaView::OnPointerUp(int32_t x, int32_t y) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  const uint32_t zoomTimer = m_zoom.TimerId();
  // The timer is killed before the m_pressed check, so the repeat stops even after a press
  // consumed by a marker button.
  if (zoomTimer != 0) KillTimer(zoomTimer);
  if (!m_pressed) return;
  m_pressed = false;
  ReleaseCapture();
  const int32_t pressed = m_pressedButton;
  m_pressedButton = kHitNone;
  // The button acts only when the release is on the same button, and its drag ends at the press
  // point so the map does not shift.
  if (pressed != kHitNone && shell::HitTestButtons(HitState(), x, y) == pressed) {
    {
      jContextLock view(*context, &jContext::LockView);
      context->EndDrag(m_pressX, m_pressY);
    }
    ActOnButton(pressed);
    m_zoom.Stop();
    m_moved = false;
    m_pressMs = 0;
    return;
  }
  m_zoom.Stop();
  int changed = 0;
  {
    jContextLock view(*context, &jContext::LockView);
    // A nonzero EndDrag means the map moved, so no tap menu follows.
    changed = context->EndDrag(x, y);
  }
  const OrtaviaDoc* doc = Document();
  const int32_t mode = doc != nullptr ? doc->contextMenuMode : 0;
  if (changed != 0) {
    context->Invalidate(1);
  } else {
    // Mode 0 opens the menu on any tap that stayed put; mode 1 needs a press of more than 500 ms;
    // mode 2 puts up the crosshair for 3 s instead.
    if (!m_moved && (mode == 0 || (mode == 1 && platform::TickCountMs() - m_pressMs >
                                                    ortavia_view::kLongTapMs))) {
      ShowTapMenu(x, y);
    }
    if (mode == 2) {
      const jPoint point{x, y};
      SetCrosshair(&point);
      SetTimer(kCrosshairTimerId, kCrosshairTimerMs);
    }
  }
  m_moved = false;
  m_pressMs = 0;
}

void OrtaviaView::ActOnButton(int32_t code) {
  OrtaviaContext* context = Context();
  OrtaviaDoc* doc = Document();
  if (context == nullptr) return;
  switch (code) {
    case kHitMenu:
      if (doc != nullptr) doc->OpenNamedMenu(kStartMenuName);
      break;
    case kHitQuick:
      if (doc != nullptr) doc->OpenNamedMenu(u"QuickMenu");
      break;
    case kHitFinishMenu:
      if (doc != nullptr) doc->OpenNamedMenu(u"FinishCM");
      break;
    case kHitCompass:
    case kHitInfo:
      ActAtPosition(code);
      break;
    case kHitPanel:
      // The back buffer is cleared before the legend opens over the map.
      context->ClearBackBuffer();
      OpenRouteLegend(1);
      break;
    case kHitNorthUp:
      OnCommand(kCmdNorthUp);
      break;
    case kHitTiltToggle:
      context->tiltPanel = context->tiltPanel != 0 ? 0 : 1;
      Redraw();
      break;
    case kHitTiltUp:
    case kHitTiltDown: {
      // The buttons turn the perspective's tilt in degrees (the context's camera value only
      // says that the view is tilted); the camera's setup takes the new tilt on.
      jPerspective& camera = jPerspective::Instance();
      // room = int(82.5 - tilt). At tilt 80, room is 2, so up sets 81 and down sets 79. Up is
      // refused at room 0 and down at room 4, which keeps the tilt within 78..82.
      const int room = static_cast<int>(ortavia_view::kTiltTop - camera.GetTilt());
      bool turned = false;
      if (code == kHitTiltUp && room > 0)
        turned = camera.SetTilt(ortavia_view::kTiltUpBase - room) != 0;
      if (code == kHitTiltDown && room < ortavia_view::kTiltDownSteps) {
        turned = camera.SetTilt(ortavia_view::kTiltDownBase - room) != 0;
      }
      if (turned) {
        jContextLock view(*context, &jContext::LockView);
        // The camera is set again under the view lock, and only when SetTilt changed the tilt.
        context->SetCamera3D(context->CameraTilt());
      }
      Redraw();
      break;
    }
    case kHitZoomIn:
    case kHitZoomOut:
      ReleaseZoom(code);
      break;
    case kHitGps:
      Redraw();
      OnCommand(kCmdShowPosition);
      break;
    // These hit codes double as command ids and are passed on unchanged.
    case kCmdFind:
    case kCmdFullScreen:
      OnCommand(static_cast<uint32_t>(code));
      break;
    default:
      break;
  }
}

void OrtaviaView::ReleaseZoom(int32_t code) {
  OrtaviaContext* context = Context();
  const bool in = code == kHitZoomIn;
  // After repeats the gathered scale is applied once with a status message; a short tap zooms one
  // step.
  if (m_zoom.Count() != 0) {
    jContextLock view(*context, &jContext::LockView);
    const double scale = m_zoom.ReleasedScale(context->Scale());
    context->MoveStatus(context->SetView(scale, nullptr, nullptr),
                        in ? kStrZoomingIn : kStrZoomingOut);
    m_zoom.ResetCount();
  } else if (in) {
    context->ZoomIn();
  } else {
    context->ZoomOut();
  }
  Redraw();
}

// ---- Timers

void OrtaviaView::OnTimer(uint32_t id) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  switch (id) {
    case kJamTimerId:
      context->ApplyJams(0);
      return;
    case kJamRefreshTimerId:
      if (OrtaviaDoc* doc = Document()) doc->RefreshJams();
      return;
    case kMarkerTimerId:
      HideMarker();
      Redraw();
      return;
    case ortavia_view::kClockTimerId: {
      const platform::LocalDateTime now = platform::LocalNow();
      // Redraws only when the minute differs from the last paint's.
      if (GetLocalTimeT() / 60 != m_lastPaintS / 60) Redraw();
      // Clamping stops a leap second of 60 from giving a negative delay. At second 42 the next
      // tick is 18000 ms away.
      const uint32_t second = static_cast<uint32_t>(std::clamp(now.second, 0, 59));
      context->SetViewTimer(ortavia_view::kClockTimerId,
                            ortavia_view::kMsPerMinute - second * 1000);
      return;
    }
    case kPortSearchTimerId:
      context->SearchGpsPort(1);
      return;
    case kZoomAnimationTimerId:
      // The animation's timer stops when a step reports 0.
      if (context->AnimationStep() == 0) KillTimer(id);
      return;
    case kCrosshairTimerId:
      SetCrosshair(nullptr);
      return;
    case kHitZoomIn:
    case kHitZoomOut:
      // A zoom timer that is not the current repeat's is a leftover and is killed.
      if (id != m_zoom.TimerId()) {
        KillTimer(id);
        return;
      }
      switch (m_zoom.OnTick(m_moved)) {
        case ZoomRepeat::Tick::Stop:
          KillTimer(id);
          return;
        case ZoomRepeat::Tick::Rearm:
          SetTimer(id, kZoomRepeatMs);
          break;
        case ZoomRepeat::Tick::Keep:
          break;
      }
      // No preview while the tilted view shows its tilt panel.
      if (context->CameraOn() && context->tiltPanel != 0) return;
      // A failed preview makes the repeat take its last step back.
      if (context->ZoomPreview(nullptr, m_zoom.PreviewFactor()) == 0) m_zoom.TakeBack();
      return;
    default:
      // Unknown ids go to the framework's handler.
      View::OnTimer(id);
      return;
  }
}

}  // namespace shell
