/*
 * Runs an OrtaviaDoc's close save, then destroys the frame window.
 */
#include "shell/CMainFrame.h"

#include "shell/OrtaviaDoc.h"

namespace shell {

void CMainFrame::OnClose() {
  if (auto* doc = dynamic_cast<OrtaviaDoc*>(ActiveDocument())) doc->SaveOnClose();
  Destroy();
}

}  // namespace shell
