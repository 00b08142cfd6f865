// The main frame (stand-in until the frame with its command bar, tray and messages exists,
// docs/STANDINS.md): the top-level window that holds the map view and closes the program
// through the document's close work.
#pragma once

#include "platform/fw/DocTemplate.h"

namespace shell {

class CMainFrame final : public platform::fw::FrameWindow {
 public:
  // The close request (the window's, a signal's, the script's): the document's close work,
  // then the window goes and with it the message loop.
  void OnClose() override;
};

}  // namespace shell
