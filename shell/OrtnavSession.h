// One run of the program on a display: the application's start, its message loop and its exit,
// with what a run without a person adds: the input script played step by step whenever the
// loop is idle (in the start menu's loop as in the map's), the script's answers to menus and
// message boxes (headless, an unanswered box prints its text on stderr and takes its default
// button), the presented frames kept as pictures, and the close request of a signal.
#pragma once

#include <vector>

#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/OrtaviaApp.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"

namespace shell {

inline constexpr int kExitOk = 0;
inline constexpr int kExitStartFailed = 1;
inline constexpr int kExitBadScript = 2;
inline constexpr int kExitScriptTimeOut = 3;

// headless: the display itself when it is one (the script runs only there). versionCheck:
// the program-version check (empty: the traffic client's). The exit status.
int RunOrtnav(const OrtnavOptions& options, platform::fw::Display& display,
              platform::fw::HeadlessDisplay* headless, const std::vector<ScriptLine>& script,
              const VersionCheck& versionCheck = {});

}  // namespace shell
