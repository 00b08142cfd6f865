/*
 * Wires documents, views and frames together and routes commands through them. A view asks its own
 * table, then its document's, then the frame's own table, then the application's. A frame with a
 * created active view starts at that view, so both entry points end in the same order.
 * SingleDocTemplate makes one document, frame and view set sized to the screen. It keeps them, and
 * names the frame the main window, only when opening or creating the document succeeds.
 */
#include "platform/fw/DocTemplate.h"

#include <algorithm>

#include "platform/fw/Application.h"

namespace platform::fw {

Document::~Document() = default;
bool Document::OnNewDocument() { return true; }
bool Document::OnOpenDocument(const std::u16string& path) {
  m_pathName = path;
  return true;
}
void Document::OnCloseDocument() {}

void Document::AddView(View* view) {
  // Null and already-listed views are ignored, so each view appears at most once.
  if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) {
    m_views.push_back(view);
  }
}

void Document::RemoveView(View* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void Document::UpdateAllViews() {
  // Only marks each view for repaint; the drawing happens in the application's redraw step.
  for (View* v : m_views) v->Invalidate();
}

View::~View() {
  Destroy();
  // Detaches the view so the document's list no longer holds a pointer to it.
  SetDocument(nullptr);
}

void View::SetDocument(Document* document) {
  if (m_document != nullptr) m_document->RemoveView(this);
  m_document = document;
  if (m_document != nullptr) m_document->AddView(this);
}

bool View::RouteCommand(uint32_t id, CmdUI* ui) {
  if (HandleOwn(id, ui)) return true;
  if (m_document != nullptr && m_document->HandleOwn(id, ui)) return true;
  // Uses RouteFromFrame, not the frame's RouteCommand. That one would send the id back to this
  // active view and loop.
  if (auto* frame = dynamic_cast<FrameWindow*>(Parent())) return frame->RouteFromFrame(id, ui);
  Application* app = Application::Current();
  return app != nullptr && app->RouteCommand(id, ui);
}

Document* FrameWindow::ActiveDocument() const {
  return m_activeView != nullptr ? m_activeView->GetDocument() : nullptr;
}

bool FrameWindow::RouteCommand(uint32_t id, CmdUI* ui) {
  // Without a created active view, the frame's own table and then the application are asked.
  if (m_activeView != nullptr && m_activeView->IsCreated()) {
    return m_activeView->RouteCommand(id, ui);
  }
  return RouteFromFrame(id, ui);
}

bool FrameWindow::RouteFromFrame(uint32_t id, CmdUI* ui) {
  if (HandleOwn(id, ui)) return true;
  Application* app = Application::Current();
  return app != nullptr && app->RouteCommand(id, ui);
}

void FrameWindow::OnSize(int32_t widthPx, int32_t heightPx) {
  // The view fills the frame's client area.
  if (m_activeView != nullptr && m_activeView->IsCreated()) {
    m_activeView->Move(gdi::Rect{0, 0, widthPx, heightPx});
  }
}

// Clearing the view pointer stops routing and key forwarding from reaching the view once the frame
// is destroyed.
void FrameWindow::OnDestroy() { m_activeView = nullptr; }

void FrameWindow::OnKeyDown(uint32_t key, uint32_t repeatCount) {
  if (m_activeView != nullptr) m_activeView->OnKeyDown(key, repeatCount);
}

void FrameWindow::OnKeyUp(uint32_t key) {
  if (m_activeView != nullptr) m_activeView->OnKeyUp(key);
}

SingleDocTemplate::SingleDocTemplate(DocumentFactory document, FrameFactory frame,
                                     ViewFactory view)
    : m_makeDocument(std::move(document)),
      m_makeFrame(std::move(frame)),
      m_makeView(std::move(view)) {}

SingleDocTemplate::~SingleDocTemplate() {
  // Tears down in order: detach the view, destroy the view (a child of the frame) before the
  // frame, and close the document before releasing it.
  if (m_view) m_view->SetDocument(nullptr);
  m_view.reset();
  m_frame.reset();
  if (m_document) m_document->OnCloseDocument();
  m_document.reset();
}

bool SingleDocTemplate::OpenDocumentFile(const std::u16string* path) {
  Application* app = Application::Current();
  if (app == nullptr || !m_makeDocument || !m_makeFrame || !m_makeView) return false;
  auto document = m_makeDocument();
  auto frame = m_makeFrame();
  auto view = m_makeView();
  // If any factory yields null, nothing is created or kept.
  if (!document || !frame || !view) return false;
  const Display& display = app->GetDisplay();
  const gdi::Rect screen{0, 0, display.ScreenWidth(), display.ScreenHeight()};
  if (!frame->Create(nullptr, screen, app->AppName())) return false;
  // The screen rectangle starts at 0,0, so right and bottom are its width and height, and the view
  // fills the frame's client area.
  if (!view->Create(frame.get(), gdi::Rect{0, 0, screen.right, screen.bottom})) return false;
  view->SetDocument(document.get());
  view->OnDocumentAttached();
  frame->SetActiveView(view.get());
  view->SetFocus();
  // The document is opened or created only after the view is attached, so it can already reach its
  // views.
  const bool ok = path != nullptr ? document->OnOpenDocument(*path) : document->OnNewDocument();
  // On failure the members and the main window keep their previous values. The new objects are
  // released when their local owners leave scope.
  if (!ok) {
    view->SetDocument(nullptr);
    return false;
  }
  app->SetMainWindow(frame.get());
  m_document = std::move(document);
  m_frame = std::move(frame);
  m_view = std::move(view);
  return true;
}

bool SingleDocTemplate::ProcessShellCommand(const std::vector<std::u16string>& arguments) {
  for (const std::u16string& a : arguments) {
    // The first argument that does not start with '-' is opened, and later ones are ignored. For
    // {"-x", "a.txt", "b.txt"} this opens a.txt. With no such argument, a new document is created.
    if (!a.empty() && a[0] != u'-') return OpenDocumentFile(&a);
  }
  return OpenDocumentFile(nullptr);
}

}  // namespace platform::fw
