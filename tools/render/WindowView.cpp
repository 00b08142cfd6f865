/*
 * Shows the render options' map in a live window. RunWindow opens an SDL display sized by
 * WindowDisplayConfig, builds a WindowView over it, opens it and runs its event loop until the
 * view quits. Open sets the program folder, makes a jGPSContext over the display, opens the map at
 * the display's real screen size and only then starts the GPS source, so the simulated drive can
 * ask the context for a planned route. Handle turns each display event into context calls under
 * the view lock, and Run counts the frames presented. The destructor stops the context's GPS and
 * power threads before the context itself is freed.
 */
#include "tools/render/WindowView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContextLock.h"
#include "engine/draw/route/jRouteServices.h"
#include "engine/gps/context/jGPSContext.h"
#include "platform/files/Path.h"
#include "platform/serial/SerialPortTable.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/fw/sdl/SdlDisplay.h"
#include "platform/fw/VirtualKeys.h"
#include "tools/render/ReplayTrack.h"

namespace render {
namespace {

// How long the tool waits for the window system to show a new window before drawing anyway.
constexpr uint32_t kShowTimeoutMs = 10000;
// Turns the options' pixels per millimetre into the dots per inch the display text takes.
constexpr double kMmPerInch = 25.4;

}  // namespace

platform::fw::DisplayConfig WindowDisplayConfig(const RenderOptions& options) {
  platform::fw::DisplayConfig config;
  std::string text = std::to_string(options.width) + "x" + std::to_string(options.height);
  if (options.pixelsPerMm > 0.0) {
    const long dpi = std::lround(options.pixelsPerMm * kMmPerInch);
    // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in "@" + to_string().
    text += '@';
    // The clamp keeps a tiny or huge density inside 1..kMaxDpi.
    text += std::to_string(std::clamp<long>(dpi, 1, platform::fw::kMaxDpi));
  }
  // The sizes the options accept are all screen sizes, except beyond kMaxScreenSidePx, where
  // the default screen stays.
  platform::fw::ParseDisplayConfig(text, config);
  config.title = u"Ortnav render";
  return config;
}

WindowView::WindowView(platform::fw::Display& display) : m_display(display) {}

// The display outlives the view: the context stops its GPS threads and its power thread as it
// goes.
WindowView::~WindowView() {
  if (m_context == nullptr) return;
  m_context->StopGps();
  m_context->StopPowerThread();
}

bool WindowView::Open(const RenderOptions& options, std::string& error) {
  platform::SetProgramFolder(platform::Utf8ToUtf16(options.folder));
  BindSceneLibrary(options.models);
  // With nothrow a failed allocation gives null, which is reported like a context that is not
  // Valid.
  m_context.reset(new (std::nothrow) jGPSContext(&m_display));
  if (m_context == nullptr || !m_context->Valid()) {
    m_context.reset();
    error = "no memory for the screen context";
    return false;
  }
  // A missing font is only a warning: the window still opens and draws without text.
  if (m_context->GlyphFont() == nullptr) {
    std::fprintf(stderr, "render: no usable system.oaf in %s; drawing without text\n",
                 options.folder.c_str());
  }
  m_context->SetViewSize(m_display.ScreenWidth(), m_display.ScreenHeight());
  // The map opens at the display's actual size, which can differ from --size when the parser kept
  // the default screen.
  RenderOptions atScreen = options;
  atScreen.width = m_display.ScreenWidth();
  atScreen.height = m_display.ScreenHeight();
  // On failure the context is dropped, so Handle returns false at once and the destructor has no
  // threads to stop.
  if (!OpenMapInContext(*m_context, atScreen, error) || !StartGps(options, error)) {
    m_context.reset();
    return false;
  }
  m_context->Invalidate(1);
  return true;
}

bool WindowView::StartGps(const RenderOptions& options, std::string& error) {
  // Sources are tried in order: a device, then simulation, then a replay file; with none, nothing
  // starts and Open still succeeds.
  if (!options.HasGpsSource()) return true;
  if (!options.gpsDevice.empty()) {
    platform::SetSerialPortDevice(kWindowGpsPort, options.gpsDevice);
    m_context->SetPort(kWindowGpsPort, kDefaultBaudIndex);
  } else if (options.simulate) {
    std::vector<jGeoPoint> route;
    // Falls back to free wandering from the given point when no route was asked for or none was
    // planned.
    if (options.route.Wanted() && PlannedRoutePoints(*m_context, route)) {
      // The car drives the planned route.
      m_context->StartSimulationAlong(std::move(route), options.simulateSpeedMps);
    } else {
      const jGeoPoint start{options.simulateLatitudeDeg * kRadiansPerDegree,
                            options.simulateLongitudeDeg * kRadiansPerDegree};
      m_context->StartSimulation(start, options.simulateSpeedMps, options.simulateCourseDeg);
    }
  } else {
    std::vector<jGeoPoint> track;
    if (!ReadReplayTrack(options.replayFile, track, error)) return false;
    m_context->StartReplay(std::move(track));
  }
  // A zero result is failure; the message names the device only when one was given.
  if (m_context->StartGps() == 0) {
    error = options.gpsDevice.empty() ? "cannot start the GPS source"
                                      : "cannot open the GPS device " + options.gpsDevice;
    return false;
  }
  m_context->SetFollowPosition(1, 0);
  return true;
}

void WindowView::PresentFrame() {
  // The box's corners are inclusive: an 800x480 screen gives (0,0)-(799,479).
  const jBox screen{0, 0, m_display.ScreenWidth() - 1, m_display.ScreenHeight() - 1};
  PrepareScene3D(*m_context, m_display.ScreenWidth(), m_display.ScreenHeight());
  m_context->Present(nullptr, screen);
  ++m_frames;
}

void WindowView::Zoom(bool in) {
  const bool changed = in ? m_context->ZoomIn() : m_context->ZoomOut();
  if (changed) m_context->Invalidate(1);
}

bool WindowView::Handle(const platform::fw::DisplayEvent& event) {
  using platform::fw::DisplayEventType;
  // Returns false only without a context, on Escape or on Close; every other event keeps the loop
  // going.
  if (m_context == nullptr) return false;
  // The GPS processing thread moves the view too: every change of it here is made under the
  // view lock (a frame takes it for itself).
  jContextLock viewLock(*m_context, &jContext::LockView);
  switch (event.type) {
    case DisplayEventType::Redraw:
      PresentFrame();
      return true;
    case DisplayEventType::PointerDown:
    case DisplayEventType::PointerDoubleClick:  // a second press like any other
      m_pointerDown = true;
      m_context->BeginDrag(event.x, event.y);
      return true;
    case DisplayEventType::PointerMove:
      if (m_pointerDown) m_context->DragTo(event.x, event.y);
      return true;
    case DisplayEventType::PointerUp:
      // A release with no press seen first, e.g. one begun outside the window, is ignored.
      if (!m_pointerDown) return true;
      m_pointerDown = false;
      // The view is redrawn only when EndDrag reports that the map moved.
      if (m_context->EndDrag(event.x, event.y) != 0) m_context->Invalidate(1);
      return true;
    case DisplayEventType::KeyDown:
      switch (event.key) {
        case platform::fw::kVkEscape:
          return false;
        case platform::fw::kVkReturn:
          // Following resumes only while the GPS port reports a non-zero state.
          if (m_context->GetPortState() != 0) m_context->SetFollowPosition(1, 0);
          return true;
        case platform::fw::kVkUp:
        case platform::fw::kVkOemPlus:
        case platform::fw::kVkAdd:
          Zoom(true);
          return true;
        case platform::fw::kVkDown:
        case platform::fw::kVkOemMinus:
        case platform::fw::kVkSubtract:
          Zoom(false);
          return true;
        default:
          return true;
      }
    case DisplayEventType::SizeChanged:
      m_context->SetViewSize(event.width, event.height);
      m_context->Invalidate(1);
      return true;
    case DisplayEventType::Close:
      return false;
    default:
      return true;
  }
}

uint32_t WindowView::Run(uint32_t maxFrames, uint32_t timeoutMs) {
  platform::fw::DisplayEvent event;
  // The loop also ends when WaitEvent returns false, i.e. no event came within timeoutMs.
  while ((maxFrames == 0 || m_frames < maxFrames) && m_display.WaitEvent(event, timeoutMs)) {
    if (!Handle(event)) break;
    // With a limit each frame asks for the next, so that the limit is reached without input.
    if (maxFrames != 0 && event.type == platform::fw::DisplayEventType::Redraw &&
        m_frames < maxFrames) {
      m_display.RequestRedraw();
    }
  }
  return m_frames;
}

// Exit status 1 when there is no window system, no window or a failed Open; 0 after the loop ends.
int RunWindow(const RenderOptions& options) {
  if (!platform::fw::WindowSystemNamed()) {
    std::fprintf(stderr,
                 "render: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): "
                 "--window needs one; draw a frame with --out FILE instead\n");
    return 1;
  }
  std::unique_ptr<platform::fw::SdlDisplay> display =
      platform::fw::SdlDisplay::Create(WindowDisplayConfig(options));
  if (display == nullptr) {
    std::fprintf(stderr, "render: cannot open a window\n");
    return 1;
  }
  // A window not shown in time is only reported; drawing goes on.
  if (!display->WaitUntilShown(kShowTimeoutMs)) {
    std::fprintf(stderr, "render: the window was not shown in time; drawing anyway\n");
  }
  WindowView view(*display);
  std::string error;
  if (!view.Open(options, error)) {
    std::fprintf(stderr, "render: %s\n", error.c_str());
    return 1;
  }
  // The frame limit is --window-frames (0 for none); waiting never times out, so only the view or
  // the limit ends the loop.
  view.Run(options.windowFrames, platform::kWaitForever);
  return 0;
}

}  // namespace render
