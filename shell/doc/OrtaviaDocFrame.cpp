// The document's way to the main frame: full screen around dialogs, at the start-up load and at
// the close work.
#include "platform/fw/Application.h"
#include "shell/frame/CMainFrame.h"
#include "shell/doc/OrtaviaDoc.h"
#include "host/DeviceDependent.h"

namespace shell {

CMainFrame* OrtaviaDoc::MainFrame() {
  platform::fw::Application* app = platform::fw::Application::Current();
  return app != nullptr ? dynamic_cast<CMainFrame*>(app->MainWindow()) : nullptr;
}

bool OrtaviaDoc::LeaveFullScreenForDialog() {
  CMainFrame* frame = MainFrame();
  m_fullScreenLeft = frame != nullptr && frame->LeaveFullScreenForDialog();
  return m_fullScreenLeft;
}

void OrtaviaDoc::RestoreFullScreen(bool previous) {
  if (CMainFrame* frame = MainFrame()) frame->RestoreFullScreen(previous);
}

void OrtaviaDoc::SetFrameFullScreen(bool on) {
  if (CMainFrame* frame = MainFrame()) {
    frame->SetFullScreen(on, true);
    return;
  }
  platform::fw::Application* app = platform::fw::Application::Current();
  platform::fw::Window* main = app != nullptr ? app->MainWindow() : nullptr;
  shellbase::SetFullScreen(main != nullptr ? main->Handle() : 0, on);
}

}  // namespace shell
