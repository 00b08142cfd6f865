// The single-document arrangement: one document, one frame window filling the screen and one
// view inside it, made by factories that the program registers. Commands go view -> document
// -> frame -> application; the first with an entry for the id takes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fw/CommandTarget.h"
#include "platform/fw/Window.h"

namespace platform::fw {

class View;
class FrameWindow;

class Document : public CommandTarget {
 public:
  ~Document() override;
  // A fresh document; false refuses.
  virtual bool OnNewDocument();
  // Opens the file the user named (the command line's file argument); false refuses.
  virtual bool OnOpenDocument(const std::u16string& path);
  virtual void OnCloseDocument();

  const std::vector<View*>& Views() const { return m_views; }
  void AddView(View* view);
  void RemoveView(View* view);
  // Invalidates every view.
  void UpdateAllViews();
  const std::u16string& PathName() const { return m_pathName; }
  void SetPathName(std::u16string path) { m_pathName = std::move(path); }

 private:
  std::vector<View*> m_views;
  std::u16string m_pathName;
};

class View : public Window {
 public:
  ~View() override;
  Document* GetDocument() const { return m_document; }
  void SetDocument(Document* document);
  bool RouteCommand(uint32_t id, CmdUI* ui) override;
  // The view has its document, before the document opens: what the document's opening does
  // (a modal start menu, threads that post to the frame) may already need the view.
  virtual void OnDocumentAttached() {}

 private:
  Document* m_document = nullptr;
};

class FrameWindow : public Window {
 public:
  View* ActiveView() const { return m_activeView; }
  void SetActiveView(View* view) { m_activeView = view; }
  Document* ActiveDocument() const;
  // Active view, its document, the frame, the application.
  bool RouteCommand(uint32_t id, CmdUI* ui) override;
  // The frame and the application only (the view's route continues here).
  bool RouteFromFrame(uint32_t id, CmdUI* ui);
  void OnSize(int32_t widthPx, int32_t heightPx) override;
  void OnDestroy() override;
  // Keys that reach the frame go to its active view, which has the focus inside the frame.
  void OnKeyDown(uint32_t key, uint32_t repeatCount) override;
  void OnKeyUp(uint32_t key) override;

 private:
  View* m_activeView = nullptr;
};

class SingleDocTemplate {
 public:
  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  using FrameFactory = std::function<std::unique_ptr<FrameWindow>()>;
  using ViewFactory = std::function<std::unique_ptr<View>()>;

  SingleDocTemplate(DocumentFactory document, FrameFactory frame, ViewFactory view);
  ~SingleDocTemplate();

  // Makes the document, the frame over the whole screen (the application's main window) and
  // the view filling the frame, then opens path or starts a new document. False (and nothing
  // kept) when a factory or the document refuses.
  bool OpenDocumentFile(const std::u16string* path);
  // The command line after the program's own options: the first argument not starting with
  // '-' is a file to open; without one a new document.
  bool ProcessShellCommand(const std::vector<std::u16string>& arguments);

  Document* GetDocument() const { return m_document.get(); }
  FrameWindow* Frame() const { return m_frame.get(); }
  View* GetView() const { return m_view.get(); }

 private:
  DocumentFactory m_makeDocument;
  FrameFactory m_makeFrame;
  ViewFactory m_makeView;
  std::unique_ptr<Document> m_document;
  std::unique_ptr<FrameWindow> m_frame;
  std::unique_ptr<View> m_view;
};

}  // namespace platform::fw
