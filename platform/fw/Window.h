// A window of the application framework. Top-level windows lie on the display's one screen in
// z-order (the last raised on top); child windows (dialog controls) lie inside their parent and
// paint with it. A window is identified by a handle that is never reused, so a message posted
// to a window that has gone is dropped rather than reaching another.
//
// Painting: Invalidate (any thread) marks the window; the application's paint pass calls
// OnPaint with a device context over the window's own surface, then its children's, and
// presents the result. Only the part not covered by windows above reaches the screen, and a
// window with nothing visible is not painted at all. A window is also a PresentTarget: a
// picture presented to it (the engine's screen context) lands in its visible part only.
//
// Everything but Invalidate and PostMessage belongs to the user-interface thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/CommandTarget.h"
#include "platform/fw/display/Display.h"
#include "platform/fw/Messages.h"
#include "platform/gdi/Dc.h"

namespace platform::fw {

class Application;

class Window : public PresentTarget, public CommandTarget {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window in the current application: rect in screen pixels for a top-level
  // window, in the parent's client pixels for a child. A new top-level window goes on top.
  // False without an application or when already created.
  bool Create(Window* parent, const gdi::Rect& rect, std::u16string_view title = u"",
              bool visible = true);
  // Kills its timers, destroys its children, calls OnDestroy and forgets the handle.
  void Destroy();
  bool IsCreated() const { return Handle() != 0; }
  uint32_t Handle() const { return m_handle.load(std::memory_order_acquire); }
  Window* Parent() const { return m_parent; }
  const std::vector<Window*>& Children() const { return m_children; }
  Window* TopLevel();

  gdi::Rect WindowRect() const { return m_rect; }  // screen, or parent client, pixels
  gdi::Rect ClientRect() const { return gdi::Rect{0, 0, m_rect.Width(), m_rect.Height()}; }
  gdi::Rect ScreenRect() const;
  void Move(const gdi::Rect& rect);
  void Show(bool visible);
  bool IsVisible() const { return m_visible; }
  // Visible, not minimised, and so are its parents.
  bool IsShowing() const;
  void Minimise();
  bool IsMinimised() const { return m_minimised; }
  // To the top of the z-order (and out of minimised).
  void Raise();
  void SetTitle(std::u16string_view title) { m_title = title; }
  const std::u16string& Title() const { return m_title; }
  void SetFocus();
  bool HasFocus() const;

  // PresentTarget: client pixels of this window.
  bool Present(const Canvas565& canvas, const PixelRect* rect) override;
  int32_t ScreenWidth() const override { return m_rect.Width(); }
  int32_t ScreenHeight() const override { return m_rect.Height(); }
  int32_t Dpi() const override;
  void RequestRedraw() override { Invalidate(); }
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override;

  // Any thread.
  void Invalidate();
  bool PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Paints now when invalid (also before the message loop runs).
  void UpdateWindow();
  // Per-window timers: setting an id again replaces it; they die with the window.
  void SetTimer(uint32_t id, uint32_t periodMs);
  bool KillTimer(uint32_t id);
  // Handles a message at once, as if it had arrived.
  bool SendMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

  // Framework entry points; the application calls them.
  virtual void OnPaint(gdi::Dc& dc);
  virtual void OnSize(int32_t widthPx, int32_t heightPx);
  virtual void OnPointerDown(int32_t x, int32_t y);
  virtual void OnPointerMove(int32_t x, int32_t y);
  virtual void OnPointerUp(int32_t x, int32_t y);
  // The second press of a double click. A window that does not take double clicks sees it as a
  // plain press (the default).
  virtual void OnPointerDoubleClick(int32_t x, int32_t y);
  virtual void OnKeyDown(uint32_t key, uint32_t repeatCount);
  virtual void OnKeyUp(uint32_t key);
  // A wheel turn of delta (kWheelDelta a notch) with the pointer at (x, y); true when handled,
  // else the parent is asked.
  virtual bool OnWheel(int32_t delta, int32_t x, int32_t y);
  virtual void OnTimer(uint32_t id);
  // A command: routed (RouteCommand); true when someone handled it.
  virtual bool OnCommand(uint32_t id);
  virtual void OnActivate(bool active);
  // A top-level window hears that the screen is now widthPx x heightPx, after the windows that
  // filled the old screen were made to fill the new one. Nothing by default.
  virtual void OnScreenSize(int32_t widthPx, int32_t heightPx);
  // The user asked to close: destroys the window.
  virtual void OnClose();
  virtual void OnCreate();
  virtual void OnDestroy();
  // Posted and sent messages without a handler of their own; true when handled.
  virtual bool OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Input before it is dispatched, for this window and its descendants; true swallows it.
  virtual bool PreTranslateMessage(Message& message);

  // Routing: the window's own table, then its parent's route for a child, then the
  // application's.
  bool RouteCommand(uint32_t id, CmdUI* ui) override;

  // The window's paint surface (its client size).
  gdi::OwnedSurface* PaintSurface() { return m_surface.get(); }

  // Drawing outside a paint, for animations (user-interface thread). A device context over the
  // window's pixels (its top-level's surface, origin at this window's client corner; invalid
  // before the first paint): what is drawn shows with ShowPixels.
  gdi::Dc WindowDc();
  // Shows the window's pixels of rect (client pixels) on the screen now.
  void ShowPixels(const gdi::Rect& rect);
  // Moves the pixels of rect (client pixels) by (dx, dy), cut to rect (what moves out is lost,
  // what is uncovered keeps its old pixels), and shows rect.
  void ScrollPixels(const gdi::Rect& rect, int32_t dx, int32_t dy);

 private:
  friend class Application;
  void PaintInto(gdi::Dc& dc, gdi::Point origin);

  std::atomic<uint32_t> m_handle{0};  // read by other threads' Invalidate and PostMessage
  Window* m_parent = nullptr;
  std::vector<Window*> m_children;
  gdi::Rect m_rect;
  std::u16string m_title;
  bool m_visible = false;
  bool m_minimised = false;
  std::unique_ptr<gdi::OwnedSurface> m_surface;
};

}  // namespace platform::fw
