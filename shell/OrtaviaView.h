// The map view (stand-in until the full view with its buttons, keys and timers exists,
// docs/STANDINS.md): the one view of the document's frame. It waits for the start-up drawing
// before its first paint, paints through the context's paint entry, and drags the map with the
// stylus. ViewTarget is what the context presents to: the view once it exists.
#pragma once

#include <atomic>
#include <string>

#include "platform/fw/DocTemplate.h"
#include "platform/fw/PresentTarget.h"

namespace shell {

class OrtaviaContext;
class OrtaviaDoc;

// The context's window: forwards to the view while it exists; before that nothing is shown
// and the sizes are the display's.
class ViewTarget final : public platform::fw::PresentTarget {
 public:
  explicit ViewTarget(platform::fw::PresentTarget& display) : m_display(display) {}
  void SetWindow(platform::fw::Window* window) { m_window.store(window); }

  bool Present(const platform::fw::Canvas565& canvas, const platform::fw::PixelRect* rect) override;
  int32_t ScreenWidth() const override;
  int32_t ScreenHeight() const override;
  int32_t Dpi() const override { return m_display.Dpi(); }
  void RequestRedraw() override;
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override;

 private:
  platform::fw::PresentTarget& m_display;
  std::atomic<platform::fw::Window*> m_window{nullptr};
};

class OrtaviaView final : public platform::fw::View {
 public:
  explicit OrtaviaView(ViewTarget& target) : m_target(target) {}
  ~OrtaviaView() override;

  OrtaviaDoc* Document() const;
  OrtaviaContext* Context() const;

  void OnCreate() override;
  void OnDestroy() override;
  void OnPaint(platform::gdi::Dc& dc) override;
  void OnSize(int32_t widthPx, int32_t heightPx) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerMove(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;

 private:
  ViewTarget& m_target;
  bool m_pressed = false;
};

}  // namespace shell
