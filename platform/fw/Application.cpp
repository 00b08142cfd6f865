/*
 * Runs the user-interface event loop and composes top-level windows onto one screen surface.
 * Display events enter through PumpOne and Dispatch, which route posted messages, timers, redraws,
 * screen resizes and input to windows looked up by numeric handle in m_windows, so a destroyed
 * window is simply not found. Top-level windows are kept bottom to top in m_topLevel. Each paints
 * into its own surface, and only the parts not covered by windows above it are copied to the
 * screen and presented. Modal loops nest through m_modal, and one SettingsStore per lower-cased
 * profile section is flushed on exit.
 */
#include "platform/fw/Application.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/files/Path.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/fw/Window.h"

namespace platform::fw {
namespace {

// The most recently constructed application. The destructor clears it only while it still points
// there.
std::atomic<Application*> g_current{nullptr};

// a minus b as up to four rectangles.
void Subtract(const gdi::Rect& a, const gdi::Rect& b, std::vector<gdi::Rect>& out) {
  // Top and bottom strips span a's full width and side strips span only the intersection's rows,
  // so the pieces never overlap. For example, {0,0,10,10} minus {3,3,6,6} gives {0,0,10,3},
  // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
  const gdi::Rect i = gdi::Intersect(a, b);
  if (i.IsEmpty()) {
    out.push_back(a);
    return;
  }
  if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

// Only ASCII letters change, so section names differing in ASCII case share one profile key; UTF-8
// bytes pass unchanged.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

Application::Application(Display& display)
    : m_display(display),
      m_uiThread(std::this_thread::get_id()),
      m_screen(display.ScreenWidth(), display.ScreenHeight()) {
  g_current.store(this);
}

Application::~Application() {
  // Windows outliving the application forget it.
  while (!m_windows.empty()) m_windows.begin()->second->Destroy();
  Application* self = this;
  // The compare-and-exchange leaves the global alone when a newer application has replaced this
  // one.
  g_current.compare_exchange_strong(self, nullptr);
}

Application* Application::Current() { return g_current.load(); }

bool Application::InitInstance() { return true; }

int Application::ExitInstance() {
  // Every section opened during the run is written if it changed, before the exit code is
  // returned.
  for (auto& [section, store] : m_profiles) store->Flush();
  return m_exitCode;
}

int Application::Run() {
  // When InitInstance fails the loop is skipped, but ExitInstance still runs and its code is
  // returned.
  if (InitInstance()) {
    while (!m_quit) PumpOne(kWaitForever);
  }
  return ExitInstance();
}

bool Application::PreTranslateMessage(Message&) { return false; }

bool Application::OnIdle(int) { return false; }

void Application::PostQuitMessage(int exitCode) {
  // Counting ends lets PumpOne notice that an idle step asked a loop to stop, without waiting for
  // another event.
  ++m_loopEnds;
  m_quit = true;
  m_exitCode = exitCode;
}

bool Application::PumpOne(uint32_t waitMs) {
  DisplayEvent event;
  if (!m_display.PollEvent(event)) {
    // An idle step that ends a loop (EndModal, quit) lets that loop look before anyone waits.
    const uint64_t ends = m_loopEnds;
    bool got = false;
    // OnIdle is called with counts 0, 1, 2 and so on until it returns false. After each step an
    // ended loop returns at once, and an event that arrived is dispatched instead of waiting.
    for (int count = 0; OnIdle(count); ++count) {
      if (m_loopEnds != ends) return false;
      if (m_display.PollEvent(event)) {
        got = true;
        break;
      }
    }
    if (m_loopEnds != ends) return false;
    // False means the wait ran out with no event and nothing was dispatched.
    if (!got && !m_display.WaitEvent(event, waitMs)) return false;
  }
  Dispatch(event);
  return true;
}

void Application::PumpPending() {
  DisplayEvent event;
  while (m_display.PollEvent(event)) Dispatch(event);
}

int Application::RunModal(Window& window) {
  if (!window.IsCreated()) return -1;
  // The frame is reached by index depth - 1 rather than by reference, because nested RunModal
  // calls push onto m_modal and can move its elements.
  m_modal.push_back(ModalFrame{window.Handle()});
  const size_t depth = m_modal.size();
  // The focus moves into the modal window unless its initialisation put it there already.
  bool focusInside = false;
  // Walks from the focus window up through its parents, looking for the modal window.
  for (Window* w = FocusWindow(); w != nullptr; w = w->Parent()) focusInside |= w == &window;
  if (!focusInside && window.IsShowing()) SetFocus(&window);
  while (!m_modal[depth - 1].ended && !m_quit) {
    // A modal window destroyed while its loop runs ends the loop with result -1.
    if (FromHandle(m_modal[depth - 1].handle) == nullptr) {
      m_modal[depth - 1].ended = true;
      m_modal[depth - 1].result = -1;
      break;
    }
    PumpOne(kWaitForever);
  }
  // A loop left by a quit request returns 0 unless EndModal had already ended it.
  const int result = m_modal[depth - 1].ended ? m_modal[depth - 1].result : 0;
  m_modal.resize(depth - 1);
  return result;
}

void Application::EndModal(Window& window, int result) {
  // The innermost unended frame for the window is ended; a window with no running loop is ignored.
  for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it) {
    if (it->handle == window.Handle() && !it->ended) {
      ++m_loopEnds;
      it->ended = true;
      it->result = result;
      return;
    }
  }
}

Window* Application::TopModal() const {
  for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it) {
    if (!it->ended) {
      // Ended frames and frames whose window is gone are skipped, so an outer live modal window is
      // found.
      if (Window* w = FromHandle(it->handle)) return w;
    }
  }
  return nullptr;
}

uint32_t Application::NewTimerId() {
  // Ids already in use, zero and kNoTimer are skipped. If the counter is 5 and ids 5 and 6 are
  // taken, 7 is returned and the next search starts at 8.
  while (m_timers.count(m_nextTimerId) != 0 || m_nextTimerId == 0 ||
         m_nextTimerId == TimerSet::kNoTimer) {
    ++m_nextTimerId;
  }
  return m_nextTimerId++;
}

uint32_t Application::SetCallbackTimer(uint32_t periodMs, std::function<void()> callback) {
  const uint32_t id = NewTimerId();
  // Handle 0 marks a callback timer; window timers store their window's handle and the window's
  // own id.
  m_timers[id] = TimerOwner{0, id, std::move(callback)};
  m_display.SetTimer(id, periodMs);
  return id;
}

bool Application::KillCallbackTimer(uint32_t timerId) {
  const auto it = m_timers.find(timerId);
  // Ids owned by window timers are refused here, so they are only killed through KillWindowTimer.
  if (it == m_timers.end() || it->second.handle != 0) return false;
  m_timers.erase(it);
  return m_display.KillTimer(timerId);
}

void Application::SetWindowTimer(Window& window, uint32_t id, uint32_t periodMs) {
  // Window timer ids are scoped per window, and the pair maps to one application-wide display id.
  const auto key = std::make_pair(window.Handle(), id);
  auto it = m_windowTimers.find(key);
  uint32_t displayId;
  // Setting an existing window timer again reuses its display id and only changes the period.
  if (it != m_windowTimers.end()) {
    displayId = it->second;
  } else {
    displayId = NewTimerId();
    m_windowTimers[key] = displayId;
    m_timers[displayId] = TimerOwner{window.Handle(), id, nullptr};
  }
  m_display.SetTimer(displayId, periodMs);
}

bool Application::KillWindowTimer(Window& window, uint32_t id) {
  const auto it = m_windowTimers.find(std::make_pair(window.Handle(), id));
  if (it == m_windowTimers.end()) return false;
  m_display.KillTimer(it->second);
  m_timers.erase(it->second);
  m_windowTimers.erase(it);
  return true;
}

void Application::KillTimersOf(uint32_t handle) {
  // Erasing returns the next iterator, so every timer of the handle is removed in one pass.
  for (auto it = m_windowTimers.begin(); it != m_windowTimers.end();) {
    if (it->first.first == handle) {
      m_display.KillTimer(it->second);
      m_timers.erase(it->second);
      it = m_windowTimers.erase(it);
    } else {
      ++it;
    }
  }
}

bool Application::PostWindowMessage(uint32_t handle, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
  bool wasEmpty;
  {
    // m_postMutex guards m_posted and m_invalid, which may be filled from other threads.
    std::lock_guard lock(m_postMutex);
    // A full queue rejects the message and reports false.
    if (m_posted.size() >= kMaxPostedWindowMessages) return false;
    wasEmpty = m_posted.empty();
    m_posted.push_back(Posted{handle, message, wParam, lParam});
  }
  // The display's queue carries one note per batch; the messages stay in ours, in order.
  if (wasEmpty) m_display.PostMessage(kApplicationQueueNews);
  return true;
}

void Application::InvalidateHandle(uint32_t handle) {
  {
    std::lock_guard lock(m_postMutex);
    m_invalid.insert(handle);
  }
  // Marks the coming redraw as requested here, which lets PaintPass tell it from a redraw the
  // display asked for.
  m_invalidRedraw.store(true, std::memory_order_relaxed);
  m_display.RequestRedraw();
}

void Application::Dispatch(const DisplayEvent& event) {
  switch (event.type) {
    case DisplayEventType::Posted:
      if (event.posted.message == kApplicationQueueNews) {
        DispatchPosted();
      } else if (m_mainWindow != nullptr) {
        m_mainWindow->OnMessage(event.posted.message, event.posted.wParam, event.posted.lParam);
      }
      return;
    case DisplayEventType::Redraw:
      PaintPass();
      return;
    case DisplayEventType::Timer:
      DispatchTimer(event.timerId);
      return;
    case DisplayEventType::SizeChanged: {
      // The old screen rectangle is kept to recognise windows that covered the whole screen.
      const gdi::Rect old{0, 0, m_screen.Width(), m_screen.Height()};
      m_screen.Resize(event.width, event.height);
      const gdi::Rect now{0, 0, event.width, event.height};
      // Windows that filled the screen keep filling it.
      for (Window* w : std::vector<Window*>(m_topLevel)) {
        if (w->WindowRect() == old) w->Move(now);
      }
      // Windows that place themselves elsewhere (a bar along an edge) do so now.
      for (Window* w : std::vector<Window*>(m_topLevel)) {
        // A window destroyed by an earlier window's OnScreenSize is no longer listed and is
        // skipped.
        if (std::find(m_topLevel.begin(), m_topLevel.end(), w) != m_topLevel.end()) {
          w->OnScreenSize(event.width, event.height);
        }
      }
      {
        std::lock_guard lock(m_postMutex);
        // Every top-level window is marked for the next paint pass.
        for (Window* w : m_topLevel) m_invalid.insert(w->Handle());
      }
      return;
    }
    case DisplayEventType::Close:
      if (m_mainWindow != nullptr) {
        // Closing goes through the main window's OnClose; without a main window the application
        // quits with code 0.
        m_mainWindow->OnClose();
      } else {
        PostQuitMessage(0);
      }
      return;
    case DisplayEventType::Activate: {
      // Activation goes to the innermost live modal window, or otherwise to the main window.
      Window* target = TopModal();
      if (target == nullptr) target = m_mainWindow;
      if (target != nullptr) target->OnActivate(event.active);
      return;
    }
    default:
      DispatchInput(event);
      return;
  }
}

void Application::DispatchPosted() {
  for (;;) {
    Posted p;
    {
      // Each message is taken under the lock and handled outside it, so a handler may post more,
      // and this same loop drains those too.
      std::lock_guard lock(m_postMutex);
      if (m_posted.empty()) return;
      p = m_posted.front();
      m_posted.pop_front();
    }
    Window* w = FromHandle(p.handle);
    if (w == nullptr) continue;  // the window went away meanwhile
    w->SendMessage(p.message, p.wParam, p.lParam);
  }
}

void Application::DispatchTimer(uint32_t displayId) {
  const auto it = m_timers.find(displayId);
  if (it == m_timers.end()) return;
  if (it->second.handle == 0) {
    // A copy: the callback may kill its own timer.
    std::function<void()> callback = it->second.callback;
    if (callback) callback();
    return;
  }
  // The window receives its own timer id, not the display id.
  const uint32_t id = it->second.id;
  if (Window* w = FromHandle(it->second.handle)) w->OnTimer(id);
}

Window* Application::PointerTarget(int32_t x, int32_t y) const {
  // A capturing window receives every pointer event, wherever it lands.
  if (Window* c = CaptureWindow()) return c;
  // Descends into the last listed visible child that contains the point, at each level; child
  // rectangles are relative to the parent's screen origin.
  auto deepest = [](Window* w, int32_t px, int32_t py) {
    for (;;) {
      Window* next = nullptr;
      const gdi::Rect s = w->ScreenRect();
      for (auto it = w->Children().rbegin(); it != w->Children().rend(); ++it) {
        Window* child = *it;
        if (child->IsVisible() && child->WindowRect().Contains(px - s.left, py - s.top)) {
          next = child;
          break;
        }
      }
      if (next == nullptr) return w;
      w = next;
    }
  };
  if (Window* modal = TopModal()) {
    // While a modal window is up, pointer events outside it still go to it, so windows below
    // receive none.
    return modal->ScreenRect().Contains(x, y) ? deepest(modal, x, y) : modal;
  }
  // Searches from the top of the stack down.
  for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it) {
    if ((*it)->IsShowing() && (*it)->ScreenRect().Contains(x, y)) return deepest(*it, x, y);
  }
  return nullptr;
}

Window* Application::KeyTarget() const {
  Window* focus = FocusWindow();
  Window* modal = TopModal();
  if (modal != nullptr) {
    // Keys stay with the focus only while the focus is the modal window or inside it; otherwise
    // the modal window takes them.
    for (Window* w = focus; w != nullptr; w = w->Parent()) {
      if (w == modal) return focus;
    }
    return modal;
  }
  if (focus != nullptr) return focus;
  return m_mainWindow;
}

Window* Application::ActiveWindow() const {
  if (Window* modal = TopModal()) return modal;
  return m_mainWindow;
}

void Application::DispatchInput(const DisplayEvent& event) {
  Message m;
  Window* target = nullptr;
  switch (event.type) {
    case DisplayEventType::PointerDown:
    case DisplayEventType::PointerDoubleClick:
    case DisplayEventType::PointerMove:
    case DisplayEventType::PointerUp: {
      target = PointerTarget(event.x, event.y);
      if (target == nullptr) return;
      const gdi::Rect s = target->ScreenRect();
      // Pointer positions become relative to the target's screen rectangle.
      m.x = event.x - s.left;
      m.y = event.y - s.top;
      m.message = event.type == DisplayEventType::PointerDown          ? kWmPointerDown
                  : event.type == DisplayEventType::PointerDoubleClick ? kWmPointerDoubleClick
                  : event.type == DisplayEventType::PointerMove        ? kWmPointerMove
                                                                       : kWmPointerUp;
      break;
    }
    case DisplayEventType::Wheel: {
      target = PointerTarget(event.x, event.y);
      if (target == nullptr) return;
      const gdi::Rect s = target->ScreenRect();
      m.x = event.x - s.left;
      m.y = event.y - s.top;
      m.message = kWmMouseWheel;
      m.lParam = event.delta;
      break;
    }
    case DisplayEventType::KeyDown:
    case DisplayEventType::KeyUp:
      target = KeyTarget();
      if (target == nullptr) return;
      m.message = event.type == DisplayEventType::KeyDown ? kWmKeyDown : kWmKeyUp;
      m.wParam = event.key;
      // A key-down always reports a repeat count of at least 1.
      m.lParam = event.type == DisplayEventType::KeyDown ? std::max<uint32_t>(1, event.repeatCount)
                                                         : 1;
      break;
    default:
      return;
  }
  m.window = target->Handle();
  // The handle is kept so the event is dropped if a PreTranslateMessage destroys the target.
  const uint32_t handle = target->Handle();
  // The target and each ancestor, then the application, may consume the message before the
  // handlers run.
  for (Window* w = target; w != nullptr; w = w->Parent()) {
    if (w->PreTranslateMessage(m)) return;
  }
  if (PreTranslateMessage(m)) return;
  target = FromHandle(handle);
  if (target == nullptr) return;
  switch (m.message) {
    case kWmPointerDown: target->OnPointerDown(m.x, m.y); break;
    case kWmPointerDoubleClick: target->OnPointerDoubleClick(m.x, m.y); break;
    case kWmPointerMove: target->OnPointerMove(m.x, m.y); break;
    case kWmPointerUp: target->OnPointerUp(m.x, m.y); break;
    case kWmKeyDown:
      target->OnKeyDown(static_cast<uint32_t>(m.wParam), static_cast<uint32_t>(m.lParam));
      break;
    case kWmKeyUp: target->OnKeyUp(static_cast<uint32_t>(m.wParam)); break;
    case kWmMouseWheel:
      // Unhandled turns go up to the parent, as a list inside a dialog would pass them on.
      for (Window* w = target; w != nullptr; w = w->Parent()) {
        const gdi::Rect s = w->ScreenRect();
        // The position is recomputed relative to each window that is offered the turn.
        if (w->OnWheel(static_cast<int32_t>(m.lParam), event.x - s.left, event.y - s.top)) break;
      }
      break;
    default: break;
  }
}

// The window's on-screen part minus every showing window above it in m_topLevel. A 100 by 100
// window with a 50-wide window over its left half leaves its right half.
std::vector<gdi::Rect> Application::VisibleRegion(const Window& topLevel) const {
  std::vector<gdi::Rect> region;
  if (!topLevel.IsShowing()) return region;
  const gdi::Rect r =
      gdi::Intersect(topLevel.ScreenRect(), gdi::Rect{0, 0, m_screen.Width(), m_screen.Height()});
  if (r.IsEmpty()) return region;
  region.push_back(r);
  const auto self = std::find(m_topLevel.begin(), m_topLevel.end(), &topLevel);
  // A window missing from m_topLevel has no visible region.
  if (self == m_topLevel.end()) return {};
  // Stops as soon as the region is fully covered.
  for (auto it = self + 1; it != m_topLevel.end() && !region.empty(); ++it) {
    if (!(*it)->IsShowing()) continue;
    std::vector<gdi::Rect> next;
    for (const gdi::Rect& part : region) Subtract(part, (*it)->ScreenRect(), next);
    region = std::move(next);
  }
  return region;
}

void Application::PresentRegion(const std::vector<gdi::Rect>& region) {
  const SurfaceBitmap* b = m_screen.Bitmap();
  if (b == nullptr) return;
  const Canvas565 canvas{b->pixels, b->width, b->height, b->stride};
  for (const gdi::Rect& r : region) {
    const PixelRect part{r.left, r.top, r.Width(), r.Height()};
    // Each rectangle of the region is presented separately.
    m_display.Present(canvas, &part);
  }
}

void Application::Paint(Window& topLevel) {
  const std::vector<gdi::Rect> region = VisibleRegion(topLevel);
  if (region.empty()) return;  // covered or hidden: painted when uncovered
  const gdi::Rect rect = topLevel.WindowRect();
  // The surface is recreated whenever the window's size changes, so its earlier pixels are
  // dropped.
  if (!topLevel.m_surface || topLevel.m_surface->Width() != rect.Width() ||
      topLevel.m_surface->Height() != rect.Height()) {
    topLevel.m_surface = std::make_unique<gdi::OwnedSurface>(rect.Width(), rect.Height());
  }
  if (!topLevel.m_surface->IsValid()) return;
  gdi::Dc dc(topLevel.m_surface->Surface());
  // Saved and restored so nested paints work. While it is set, PresentFromWindow for this window
  // only fills the surface, and Paint presents once at the end.
  Window* const outer = m_paintingTop;
  m_paintingTop = &topLevel;
  topLevel.PaintInto(dc, gdi::Point{0, 0});
  m_paintingTop = outer;
  ++m_paintCount;
  // Compose the visible parts onto the screen and show them.
  for (const gdi::Rect& r : region) {
    // Surface offsets are screen coordinates minus the window's origin.
    BlitSurfaceBlock(m_screen.Surface(), r.left, r.top, r.Width(), r.Height(),
                     topLevel.m_surface->Surface(), r.left - rect.left, r.top - rect.top);
  }
  PresentRegion(region);
}

void Application::PaintPass() {
  std::set<uint32_t> invalid;
  {
    std::lock_guard lock(m_postMutex);
    invalid.swap(m_invalid);
  }
  // Reading the flag also clears it, so each request is counted once.
  const bool requestedHere = m_invalidRedraw.exchange(false, std::memory_order_relaxed);
  // Here PaintNow has already taken the handles that InvalidateHandle added.
  if (invalid.empty() && requestedHere) return;  // painted meanwhile by UpdateWindow
  if (invalid.empty()) {
    // The display asked (first show, exposure): everything again.
    for (Window* w : m_topLevel) invalid.insert(w->Handle());
  }
  std::set<Window*> tops;
  for (const uint32_t h : invalid) {
    // Invalid handles are reduced to their top-level windows, so each top-level window paints
    // once.
    if (Window* w = FromHandle(h)) tops.insert(w->TopLevel());
  }
  for (Window* w : std::vector<Window*>(m_topLevel)) {
    // Paints bottom to top and skips windows destroyed by an earlier paint in this pass.
    if (tops.count(w) != 0 && FromHandle(w->Handle()) == w) Paint(*w);
  }
}

void Application::PaintNow(Window& topLevel) {
  bool pending = false;
  {
    std::lock_guard lock(m_postMutex);
    // Only this window's pending handles are taken; others stay for PaintPass.
    for (auto it = m_invalid.begin(); it != m_invalid.end();) {
      Window* w = FromHandle(*it);
      if (w != nullptr && w->TopLevel() == &topLevel) {
        pending = true;
        it = m_invalid.erase(it);
      } else {
        ++it;
      }
    }
  }
  // With nothing pending for this window, nothing is painted.
  if (pending) Paint(topLevel);
}

void Application::ShowWindowPixels(Window& window, const gdi::Rect& clientRect) {
  // Off the user-interface thread the window is only invalidated and repainted later.
  if (!OnUiThread()) {
    window.Invalidate();
    return;
  }
  Window* top = window.TopLevel();
  // Only pixels already painted into the top-level surface are shown; with no surface there is
  // nothing to show yet.
  if (!top->m_surface || !top->m_surface->IsValid()) return;
  const gdi::Rect topRect = top->WindowRect();
  // The client rectangle is moved to screen coordinates and clipped to the window.
  const gdi::Rect shown = gdi::Intersect(gdi::Offset(clientRect, window.ScreenRect().left,
                                                     window.ScreenRect().top),
                                         window.ScreenRect());
  if (shown.IsEmpty()) return;
  std::vector<gdi::Rect> region;
  for (const gdi::Rect& r : VisibleRegion(*top)) {
    const gdi::Rect i = gdi::Intersect(r, shown);
    if (i.IsEmpty()) continue;
    BlitSurfaceBlock(m_screen.Surface(), i.left, i.top, i.Width(), i.Height(),
                     top->m_surface->Surface(), i.left - topRect.left, i.top - topRect.top);
    region.push_back(i);
  }
  PresentRegion(region);
}

bool Application::PresentFromWindow(Window& window, const Canvas565& canvas,
                                    const PixelRect* rect) {
  if (!IsValidCanvas(canvas)) return false;
  if (!OnUiThread()) {
    // Only the user-interface thread reaches the screen: the picture stays in the caller's
    // buffers and the window is painted again.
    window.Invalidate();
    return true;
  }
  Window* top = window.TopLevel();
  const gdi::Rect topRect = top->WindowRect();
  if (!top->m_surface || top->m_surface->Width() != topRect.Width() ||
      top->m_surface->Height() != topRect.Height()) {
    top->m_surface = std::make_unique<gdi::OwnedSurface>(topRect.Width(), topRect.Height());
  }
  if (!top->m_surface->IsValid()) return false;
  // The part of the canvas inside the window, in the window's client pixels.
  const PixelRect part = ClipPresentRect(canvas, rect, window.ScreenWidth(), window.ScreenHeight());
  // A part clipped to nothing is not an error, so true is returned.
  if (part.width <= 0 || part.height <= 0) return true;
  const gdi::Rect screenRect = window.ScreenRect();
  // The part's origin on the top-level surface; only left and top are used.
  const gdi::Rect inTop{screenRect.left - topRect.left + part.x,
                        screenRect.top - topRect.top + part.y, 0, 0};
  SurfaceBitmap* dst = top->m_surface->Bitmap();
  // The columns and rows of the part that land on the top window's surface, found once: a
  // frame is copied row by row.
  const int32_t colFirst = std::max(0, -inTop.left);
  // With inTop.left = -3, part.width = 10 and a surface 100 wide, colFirst is 3 and colEnd is 10,
  // so 7 columns are copied.
  const int32_t colEnd = std::min(part.width, dst->width - inTop.left);
  const int32_t rowFirst = std::max(0, -inTop.top);
  const int32_t rowEnd = std::min(part.height, dst->height - inTop.top);
  if (colFirst < colEnd) {
    const size_t rowBytes = static_cast<size_t>(colEnd - colFirst) * sizeof(uint16_t);
    for (int32_t row = rowFirst; row < rowEnd; ++row) {
      std::memcpy(
          dst->pixels + static_cast<ptrdiff_t>(inTop.top + row) * dst->stride + inTop.left +
              colFirst,
          canvas.pixels + static_cast<ptrdiff_t>(part.y + row) * canvas.stride + part.x + colFirst,
          rowBytes);
    }
  }
  // During that top-level window's own paint only the surface is updated, and Paint presents it
  // afterwards.
  if (top == m_paintingTop) return true;
  const gdi::Rect shown{screenRect.left + part.x, screenRect.top + part.y,
                        screenRect.left + part.x + part.width, screenRect.top + part.y + part.height};
  std::vector<gdi::Rect> region;
  for (const gdi::Rect& r : VisibleRegion(*top)) {
    const gdi::Rect i = gdi::Intersect(r, shown);
    if (!i.IsEmpty()) region.push_back(i);
  }
  for (const gdi::Rect& r : region) {
    BlitSurfaceBlock(m_screen.Surface(), r.left, r.top, r.Width(), r.Height(),
                     top->m_surface->Surface(), r.left - topRect.left, r.top - topRect.top);
  }
  PresentRegion(region);
  return true;
}

uint32_t Application::Register(Window& window) {
  // Each registration takes the next counter value as its handle.
  const uint32_t handle = m_nextHandle++;
  m_windows[handle] = &window;
  return handle;
}

void Application::Unregister(Window& window) {
  const uint32_t handle = window.Handle();
  // Everything keyed by the handle (timers, focus, capture) is cleared before the handle is
  // forgotten.
  KillTimersOf(handle);
  if (m_focus == handle) m_focus = 0;
  if (m_capture == handle) {
    m_capture = 0;
    m_display.ReleaseCapture();
  }
  if (m_mainWindow == &window) {
    m_mainWindow = nullptr;
    // Losing the main window ends the run with code 0.
    PostQuitMessage(0);
  }
  const auto it = std::find(m_topLevel.begin(), m_topLevel.end(), &window);
  if (it != m_topLevel.end()) {
    const gdi::Rect old = window.ScreenRect();
    const bool showing = window.IsShowing();
    m_topLevel.erase(it);
    // Windows that lay beneath a showing window are repainted where it was.
    if (showing) InvalidateBelow(old);
  }
  m_windows.erase(handle);
  if (window.Parent() == nullptr) {
    // The next window down takes the focus.
    if (m_focus == 0 && !m_topLevel.empty()) m_focus = m_topLevel.back()->Handle();
  }
}

void Application::InvalidateBelow(const gdi::Rect& screenRect) {
  bool any = false;
  {
    std::lock_guard lock(m_postMutex);
    for (Window* w : m_topLevel) {
      // Only showing windows that overlap the rectangle are marked, and a redraw is requested only
      // if any were.
      if (w->IsShowing() && !gdi::Intersect(w->ScreenRect(), screenRect).IsEmpty()) {
        m_invalid.insert(w->Handle());
        any = true;
      }
    }
  }
  if (any) m_display.RequestRedraw();
}

void Application::RaiseWindow(Window& window) {
  const auto it = std::find(m_topLevel.begin(), m_topLevel.end(), &window);
  // Moving the window to the end of m_topLevel puts it on top; it is then repainted.
  if (it != m_topLevel.end()) m_topLevel.erase(it);
  m_topLevel.push_back(&window);
  window.Invalidate();
}

void Application::WindowGeometryChanged(Window& window, const gdi::Rect& oldScreenRect) {
  Window* top = window.TopLevel();
  // A top-level window is added to the stack, on top, at its first geometry change.
  if (top == &window && std::find(m_topLevel.begin(), m_topLevel.end(), &window) ==
                            m_topLevel.end()) {
    m_topLevel.push_back(&window);
  }
  // Windows under the old area are repainted, then the whole top-level window.
  InvalidateBelow(oldScreenRect);
  top->Invalidate();
}

void Application::SetFocus(Window* window) { m_focus = window != nullptr ? window->Handle() : 0; }

void Application::RestoreFocus(uint32_t handle) {
  // Focus returns only to a window that still exists and is showing.
  if (Window* window = FromHandle(handle); window != nullptr && window->IsShowing()) {
    m_focus = handle;
  }
}

void Application::SetCapture(Window* window) {
  m_capture = window != nullptr ? window->Handle() : 0;
  if (m_capture != 0) m_display.SetCapture();
}

void Application::ReleaseCapture(Window& window) {
  // Only the capturing window can release the capture.
  if (m_capture != window.Handle()) return;
  m_capture = 0;
  m_display.ReleaseCapture();
}

Window* Application::FromHandle(uint32_t handle) const {
  const auto it = m_windows.find(handle);
  return it == m_windows.end() ? nullptr : it->second;
}

void Application::SetRegistryKey(std::u16string_view company) { m_company = company; }

void Application::SetProfilePath(std::string_view section, std::u16string path) {
  const std::string key = LowerAscii(section);
  m_profilePaths[key] = std::move(path);
  // The open store is dropped, so the next Profile call reads the new path.
  m_profiles.erase(key);
}

std::u16string Application::ProfilePath(std::string_view section) const {
  const std::string key = LowerAscii(section);
  const auto it = m_profilePaths.find(key);
  if (it != m_profilePaths.end()) return it->second;
  std::u16string base;
  // Only absolute paths from the environment are used.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = FromNativePath(xdg);
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = PathJoin(FromNativePath(home), u".config");
  } else {
    base = ProgramFolder();
  }
  std::u16string path = base;
  if (!m_company.empty()) path = PathJoin(path, m_company);
  path = PathJoin(path, m_appName);
  // With HOME set to /home/u, no XDG_CONFIG_HOME and no company, section "Window" maps to
  // /home/u/.config/<app name>/Window.reg. The file keeps the section's spelling even though
  // lookups use the lower-cased key.
  return PathJoin(path, Utf8ToUtf16(section) + u".reg");
}

SettingsStore* Application::Profile(std::string_view section) {
  const std::string key = LowerAscii(section);
  auto& slot = m_profiles[key];
  // The store is opened on first use, with the path of whichever spelling of the section came
  // first.
  if (!slot) slot = std::make_unique<SettingsStore>(ProfilePath(section));
  return slot.get();
}

int32_t Application::GetProfileInt(std::string_view section, std::string_view entry,
                                   int32_t fallback) {
  return Profile(section)->GetInt(entry, fallback);
}

std::u16string Application::GetProfileString(std::string_view section, std::string_view entry,
                                              std::u16string_view fallback) {
  return Profile(section)->GetString(entry, fallback);
}

bool Application::WriteProfileInt(std::string_view section, std::string_view entry,
                                  int32_t value) {
  SettingsStore* store = Profile(section);
  store->SetInt(entry, value);
  // Each write is flushed at once, and the result reports whether the file now holds the values.
  return store->Flush();
}

bool Application::WriteProfileString(std::string_view section, std::string_view entry,
                                     std::u16string_view value) {
  SettingsStore* store = Profile(section);
  store->SetString(entry, value);
  return store->Flush();
}

}  // namespace platform::fw
