/*
 * Builds the window tree on raw parent and child pointers. Most operations forward to the current
 * Application and do nothing, or return false, when there is none or the window has no handle.
 * Create gets the handle from the application, links the window under its parent or raises and
 * focuses it as a top-level window, then runs OnCreate. Destroy undoes this, children first.
 * Geometry changes pass the old screen rectangle to the application. Painting walks down through
 * the children with one device context, shifting its origin and narrowing its clip for each
 * window.
 */
#include "platform/fw/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/fw/Application.h"

namespace platform::fw {

Window::Window() = default;

Window::~Window() { Destroy(); }

bool Window::Create(Window* parent, const gdi::Rect& rect, std::u16string_view title,
                    bool visible) {
  Application* app = Application::Current();
  // Creating twice, or under a parent that is not yet created, fails before any field is changed.
  if (app == nullptr || IsCreated()) return false;
  if (parent != nullptr && !parent->IsCreated()) return false;
  m_parent = parent;
  m_rect = rect;
  m_title = title;
  m_visible = visible;
  m_handle.store(app->Register(*this), std::memory_order_release);
  if (parent != nullptr) {
    parent->m_children.push_back(this);
  } else {
    app->RaiseWindow(*this);
    if (visible) app->SetFocus(this);
  }
  OnCreate();
  // OnCreate may destroy the window, so the handle is checked again. A window destroyed there is
  // neither invalidated nor reported as created.
  if (IsCreated()) Invalidate();
  return IsCreated();
}

void Window::Destroy() {
  // A second call, such as the destructor's after an explicit Destroy, returns at once.
  if (!IsCreated()) return;
  Application* app = Application::Current();
  while (!m_children.empty()) m_children.back()->Destroy();
  // By now each child's own Destroy has removed it from m_children, which is why the loop ends.
  // OnDestroy runs while the handle is still set, so IsCreated is still true inside it.
  OnDestroy();
  if (m_parent != nullptr) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (m_visible) m_parent->Invalidate();
  }
  if (app != nullptr) app->Unregister(*this);
  // The handle is cleared after Unregister. From then on, Invalidate and PostMessage on other
  // threads see 0 and do nothing.
  m_handle.store(0, std::memory_order_release);
  m_parent = nullptr;
  m_surface.reset();
}

Window* Window::TopLevel() {
  Window* w = this;
  while (w->m_parent != nullptr) w = w->m_parent;
  return w;
}

gdi::Rect Window::ScreenRect() const {
  gdi::Rect r = m_rect;
  // Adds each ancestor's offset. For example, a child at (5,5) in a top-level window at (10,20)
  // gives (15,25).
  for (const Window* p = m_parent; p != nullptr; p = p->m_parent) {
    r = gdi::Offset(r, p->m_rect.left, p->m_rect.top);
  }
  return r;
}

void Window::Move(const gdi::Rect& rect) {
  // The old screen rectangle is taken before m_rect changes. Before creation, only m_rect is
  // stored. OnSize runs only when the width or height differs, so a move at the same size skips
  // it.
  const gdi::Rect old = ScreenRect();
  const bool resized = rect.Width() != m_rect.Width() || rect.Height() != m_rect.Height();
  m_rect = rect;
  if (IsCreated()) {
    if (Application* app = Application::Current()) app->WindowGeometryChanged(*this, old);
    if (resized) OnSize(rect.Width(), rect.Height());
  }
}

void Window::Show(bool visible) {
  if (visible == m_visible) return;
  const gdi::Rect old = ScreenRect();
  m_visible = visible;
  if (IsCreated()) {
    if (Application* app = Application::Current()) app->WindowGeometryChanged(*this, old);
  }
}

bool Window::IsShowing() const {
  for (const Window* w = this; w != nullptr; w = w->m_parent) {
    if (!w->m_visible || w->m_minimised) return false;
  }
  return true;
}

void Window::Minimise() {
  if (m_minimised) return;
  const gdi::Rect old = ScreenRect();
  m_minimised = true;
  if (IsCreated()) {
    if (Application* app = Application::Current()) app->WindowGeometryChanged(*this, old);
  }
}

void Window::Raise() {
  m_minimised = false;
  // Leaving the minimised state happens even for children and uncreated windows. Only created
  // top-level windows are reordered.
  if (!IsCreated() || m_parent != nullptr) return;
  if (Application* app = Application::Current()) app->RaiseWindow(*this);
}

void Window::SetFocus() {
  if (Application* app = Application::Current(); app != nullptr && IsCreated()) {
    app->SetFocus(this);
  }
}

bool Window::HasFocus() const {
  const Application* app = Application::Current();
  return app != nullptr && IsCreated() && app->FocusWindow() == this;
}

bool Window::Present(const Canvas565& canvas, const PixelRect* rect) {
  Application* app = Application::Current();
  if (app == nullptr || !IsCreated()) return false;
  return app->PresentFromWindow(*this, canvas, rect);
}

int32_t Window::Dpi() const {
  const Application* app = Application::Current();
  // Without an application the result is kNormalDpi.
  return app != nullptr ? app->GetDisplay().Dpi() : kNormalDpi;
}

void Window::SetCapture() {
  if (Application* app = Application::Current(); app != nullptr && IsCreated()) {
    app->SetCapture(this);
  }
}

void Window::ReleaseCapture() {
  if (Application* app = Application::Current(); app != nullptr && IsCreated()) {
    app->ReleaseCapture(*this);
  }
}

bool Window::HasCapture() const {
  const Application* app = Application::Current();
  return app != nullptr && IsCreated() && app->CaptureWindow() == this;
}

void Window::Invalidate() {
  const uint32_t handle = Handle();
  if (handle == 0) return;
  if (Application* app = Application::Current()) app->InvalidateHandle(handle);
}

bool Window::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const uint32_t handle = Handle();
  Application* app = Application::Current();
  return handle != 0 && app != nullptr && app->PostWindowMessage(handle, message, wParam, lParam);
}

void Window::UpdateWindow() {
  if (Application* app = Application::Current(); app != nullptr && IsCreated()) {
    app->PaintNow(*TopLevel());
  }
}

void Window::SetTimer(uint32_t id, uint32_t periodMs) {
  if (Application* app = Application::Current(); app != nullptr && IsCreated()) {
    app->SetWindowTimer(*this, id, periodMs);
  }
}

bool Window::KillTimer(uint32_t id) {
  Application* app = Application::Current();
  return app != nullptr && IsCreated() && app->KillWindowTimer(*this, id);
}

bool Window::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    // The command id is the low 16 bits of wParam; higher bits are dropped.
    case kWmCommand: return OnCommand(static_cast<uint32_t>(wParam & 0xFFFF));
    case kWmTimer: OnTimer(static_cast<uint32_t>(wParam)); return true;
    case kWmClose: OnClose(); return true;
    case kWmKeyDown:
      // A repeat count below 1 is raised to 1, for example lParam 0 from PostMessage's default.
      OnKeyDown(static_cast<uint32_t>(wParam), static_cast<uint32_t>(std::max<intptr_t>(1, lParam)));
      return true;
    case kWmKeyUp: OnKeyUp(static_cast<uint32_t>(wParam)); return true;
    default: return OnMessage(message, wParam, lParam);
  }
}

void Window::PaintInto(gdi::Dc& dc, gdi::Point origin) {
  // The caller's clip is restored at the end, so a window's narrowed clip never reaches its
  // siblings or its parent.
  const gdi::Rect saved = dc.Clip();
  dc.SetOrigin(origin);
  dc.IntersectClip(gdi::Rect{origin.x, origin.y, origin.x + m_rect.Width(),
                             origin.y + m_rect.Height()});
  // A window lying wholly outside the clip paints nothing, and neither do its children.
  if (!dc.Clip().IsEmpty()) {
    OnPaint(dc);
    // Iterating a copy keeps the loop valid if a child is created or destroyed during the paint.
    for (Window* child : std::vector<Window*>(m_children)) {
      if (!child->IsVisible()) continue;
      child->PaintInto(dc, gdi::Point{origin.x + child->m_rect.left, origin.y + child->m_rect.top});
      // Each child moved the origin to its own corner, so it is set back before the next child.
      dc.SetOrigin(origin);
    }
  }
  dc.SetClip(saved);
}

gdi::Dc Window::WindowDc() {
  Window* top = TopLevel();
  gdi::Dc dc(top->m_surface ? top->m_surface->Surface() : nullptr);
  const gdi::Rect s = ScreenRect();
  const gdi::Rect t = top->WindowRect();
  // The origin and clip are this window's screen rectangle taken relative to the top-level window.
  // For example, a child at screen (15,25) in a top-level at (10,20) draws at (5,5) of the
  // surface.
  dc.SetOrigin(gdi::Point{s.left - t.left, s.top - t.top});
  dc.IntersectClip(gdi::Rect{s.left - t.left, s.top - t.top, s.right - t.left, s.bottom - t.top});
  return dc;
}

void Window::ShowPixels(const gdi::Rect& rect) {
  if (Application* app = Application::Current(); app != nullptr && IsCreated()) {
    app->ShowWindowPixels(*this, rect);
  }
}

void Window::ScrollPixels(const gdi::Rect& rect, int32_t dx, int32_t dy) {
  gdi::Dc dc = WindowDc();
  if (!dc.IsValid()) return;
  // Works in device pixels of the top-level surface, cut to this window's clip.
  const gdi::Rect area = gdi::Intersect(dc.ToDevice(rect), dc.Clip());
  if (area.IsEmpty()) return;
  // Only the part that stays inside the area is copied. For example, a 100-pixel-wide area moved
  // by dx = 30 copies 70 columns, from area.left to area.left + 30. A shift as large as the area
  // copies nothing but still shows rect.
  const int32_t w = area.Width() - std::abs(dx);
  const int32_t h = area.Height() - std::abs(dy);
  if (w > 0 && h > 0) {
    SurfaceBitmap* b = dc.Bitmap();
    const int32_t srcLeft = dx >= 0 ? area.left : area.left - dx;
    const int32_t dstLeft = dx >= 0 ? area.left + dx : area.left;
    // Rows in the order that never reads a row already overwritten.
    for (int32_t i = 0; i < h; ++i) {
      const int32_t row = dy > 0 ? h - 1 - i : i;
      const int32_t srcY = (dy >= 0 ? area.top : area.top - dy) + row;
      const int32_t dstY = srcY + dy;
      // memmove allows a row's source and destination to overlap when dx shifts within the same
      // row.
      std::memmove(b->pixels + static_cast<ptrdiff_t>(dstY) * b->stride + dstLeft,
                   b->pixels + static_cast<ptrdiff_t>(srcY) * b->stride + srcLeft,
                   static_cast<size_t>(w) * sizeof(uint16_t));
    }
  }
  ShowPixels(rect);
}

void Window::OnPaint(gdi::Dc&) {}
bool Window::OnWheel(int32_t, int32_t, int32_t) { return false; }
void Window::OnSize(int32_t, int32_t) {}
void Window::OnPointerDown(int32_t, int32_t) {}
void Window::OnPointerMove(int32_t, int32_t) {}
void Window::OnPointerUp(int32_t, int32_t) {}
void Window::OnPointerDoubleClick(int32_t x, int32_t y) { OnPointerDown(x, y); }
void Window::OnKeyDown(uint32_t, uint32_t) {}
void Window::OnKeyUp(uint32_t) {}
void Window::OnTimer(uint32_t) {}
bool Window::OnCommand(uint32_t id) { return RouteCommand(id, nullptr); }
void Window::OnActivate(bool) {}
void Window::OnScreenSize(int32_t, int32_t) {}
void Window::OnClose() { Destroy(); }
void Window::OnCreate() {}
void Window::OnDestroy() {}
bool Window::OnMessage(uint32_t, uintptr_t, intptr_t) { return false; }
bool Window::PreTranslateMessage(Message&) { return false; }

bool Window::RouteCommand(uint32_t id, CmdUI* ui) {
  // The chain climbs from child to parent to top-level window and ends at the application. It
  // returns false when nothing handles the command or there is no application.
  if (HandleOwn(id, ui)) return true;
  if (m_parent != nullptr) return m_parent->RouteCommand(id, ui);
  Application* app = Application::Current();
  return app != nullptr && app->RouteCommand(id, ui);
}

}  // namespace platform::fw
