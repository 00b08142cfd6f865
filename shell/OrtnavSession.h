// One run of the program on a display: the settings, the context and the document, the map,
// the event loop (drawing, dragging the map, the input script on a headless display, the
// close request of the window or of a signal) and the close work, which keeps the view for the
// next start.
#pragma once

#include <vector>

#include "platform/fw/HeadlessDisplay.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"

namespace shell {

inline constexpr int kExitOk = 0;
inline constexpr int kExitStartFailed = 1;
inline constexpr int kExitBadScript = 2;
inline constexpr int kExitScriptTimeOut = 3;

// headless: the display itself when it is one (the script runs only there); exit status.
int RunOrtnav(const OrtnavOptions& options, platform::fw::Display& display,
              platform::fw::HeadlessDisplay* headless, const std::vector<ScriptLine>& script);

// The settings file without --profile: $XDG_CONFIG_HOME (else ~/.config) /Ortnav/Settings.reg.
std::u16string DefaultProfilePath();

}  // namespace shell
