/*
 * Connects the map view to the engine context. ViewTarget passes presents, sizes and pointer
 * capture to whichever window is set in it. The view sets itself as that window on create and
 * clears it on destroy and in its destructor. It reaches its context through its document: on
 * paint it waits for the document's starter thread, and it paints, resizes and drags the map under
 * the context's view lock. Every handler returns early when there is no context.
 */
#include "shell/OrtaviaView.h"

#include "engine/core/jContextLock.h"
#include "platform/fw/Window.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"
#include "shell/base/DeviceDependent.h"

namespace shell {
namespace {
constexpr char16_t kWaitText[] = u"Wait, please...";
constexpr char16_t kWaitTextRussian[] = u"Подождите, пожалуйста...";
}  // namespace

bool ViewTarget::Present(const platform::fw::Canvas565& canvas,
                         const platform::fw::PixelRect* rect) {
  // The window is read once into a local, so the null test and the call use the same pointer even
  // if SetWindow runs in between. With no window the present reports success and nothing is drawn.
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

// Cleared here as well, so the target never keeps this view once it is gone, whether or not
// OnDestroy ran.
OrtaviaView::~OrtaviaView() { m_target.SetWindow(nullptr); }

OrtaviaDoc* OrtaviaView::Document() const { return dynamic_cast<OrtaviaDoc*>(GetDocument()); }

OrtaviaContext* OrtaviaView::Context() const {
  OrtaviaDoc* doc = Document();
  return doc != nullptr ? doc->Context() : nullptr;
}

void OrtaviaView::OnCreate() { m_target.SetWindow(this); }

void OrtaviaView::OnDestroy() { m_target.SetWindow(nullptr); }

void OrtaviaView::OnPaint(platform::gdi::Dc&) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  OrtaviaDoc* doc = Document();
  // While the starter thread runs, the wait text is shown only if the start-up drawing is not done
  // yet. The paint then blocks in JoinStarterThread until that thread ends.
  if (doc != nullptr && doc->StarterThreadRunning()) {
    if (context->firstDrawingDone.load() == 0) {
      context->ShowStatusText(nullptr, shellbase::UiText(kWaitTextRussian, kWaitText).c_str());
    }
    doc->JoinStarterThread();
  }
  const platform::gdi::Rect client = ClientRect();
  // The paint box is inclusive: a 240x320 client gives jBox{0, 0, 239, 319}.
  jContextLock view(*context, &jContext::LockView);
  context->Paint(nullptr, jBox{0, 0, client.Width() - 1, client.Height() - 1});
}

void OrtaviaView::OnSize(int32_t widthPx, int32_t heightPx) {
  if (OrtaviaContext* context = Context()) {
    jContextLock view(*context, &jContext::LockView);
    context->SetViewSize(widthPx, heightPx);
    context->Invalidate(1);
  }
}

void OrtaviaView::OnPointerDown(int32_t x, int32_t y) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  // m_pressed gates move and up, so neither does anything without a press in this view first.
  // Capture keeps the drag's events coming here while the pointer is outside.
  m_pressed = true;
  SetCapture();
  jContextLock view(*context, &jContext::LockView);
  context->BeginDrag(x, y);
}

void OrtaviaView::OnPointerMove(int32_t x, int32_t y) {
  OrtaviaContext* context = Context();
  if (context == nullptr || !m_pressed) return;
  jContextLock view(*context, &jContext::LockView);
  context->DragTo(x, y);
}

void OrtaviaView::OnPointerUp(int32_t x, int32_t y) {
  OrtaviaContext* context = Context();
  if (context == nullptr || !m_pressed) return;
  m_pressed = false;
  ReleaseCapture();
  jContextLock view(*context, &jContext::LockView);
  // Only a non-zero EndDrag result invalidates the map.
  if (context->EndDrag(x, y) != 0) context->Invalidate(1);
}

}  // namespace shell
