// The screens' scripts: the step files of tests/ui/screens/scripts that headless program runs
// play, read from the one folder of the source tree that holds them.
#pragma once

#include <string>

namespace testsupport {

// The scripts' folder, without a trailing '/'.
std::string ScreenScriptsFolder();

// The named script's text; empty when it cannot be read.
std::string ScreenScriptText(const std::string& name);

}  // namespace testsupport
