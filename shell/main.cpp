// ortnav: the navigator. Options: OrtnavOptions.h; the run: OrtnavSession.h; the application:
// OrtaviaApp.h. The 3D library's binding is a global loaded before the application starts and
// unloaded after it has ended.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/StopSignals.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/sdl/SdlDisplay.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"
#include "shell/OrtnavSession.h"

namespace {

int Run(const shell::OrtnavOptions& options, const std::vector<shell::ScriptLine>& script) {
  // A script drives a headless display; without one, a window when a display can be opened.
  std::unique_ptr<platform::fw::SdlDisplay> window;
  if (!options.headless && options.script.empty()) {
    // Without a display nothing could show the window, and nothing would end the run.
    if (!platform::fw::WindowSystemNamed()) {
      std::fprintf(stderr,
                   "ortnav: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "run headless with --headless --script FILE [--frames DIR]\n");
      return shell::kExitStartFailed;
    }
    window = platform::fw::SdlDisplay::Create(options.screen);
  }
  if (window != nullptr) {
    window->WaitUntilShown(10000);
    return shell::RunOrtnav(options, *window, nullptr, script);
  }
  platform::fw::HeadlessDisplay headless(options.screen);
  return shell::RunOrtnav(options, headless, &headless, script);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  shell::OrtnavOptions options;
  std::string error;
  if (!shell::ParseOrtnavOptions(args, options, error)) {
    std::fprintf(stderr, "ortnav: %s\n%s", error.c_str(), shell::OrtnavUsage());
    return shell::kExitStartFailed;
  }
  if (options.help) {
    std::fputs(shell::OrtnavUsage(), stdout);
    return shell::kExitOk;
  }
  std::vector<shell::ScriptLine> script;
  if (!options.script.empty()) {
    std::string text;
    if (!platform::ReadWholeFile(platform::Utf8ToUtf16(options.script), text)) {
      std::fprintf(stderr, "Cannot find file %s\n", options.script.c_str());
      return shell::kExitStartFailed;
    }
    if (!shell::ParseOrtnavScript(text, script, error)) {
      std::fprintf(stderr, "ortnav: %s: %s\n", options.script.c_str(), error.c_str());
      return shell::kExitBadScript;
    }
  }
  platform::InstallStopSignals();
  if (!options.folder.empty()) {
    // The module's own folder is a full path; a relative --folder becomes one.
    platform::SetProgramFolder(platform::AbsolutePath(platform::Utf8ToUtf16(options.folder)));
  }
  Scene3DLibrary::Instance();
  const int status = Run(options, script);
  Scene3DLibrary::Instance().Unload();
  return status;
}
