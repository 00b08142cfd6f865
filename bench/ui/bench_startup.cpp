// Start to close of the navigator on a headless screen: the application's start (pack, font,
// intro, settings, the document and its view), the map opened at its view, the first frame
// drawn under the start menu, the close settings written. No version check goes out. Aim:
// under 200 ms on the demo city and on Monaco.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "bench/ui/HeadlessOrtnavOptions.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/OrtnavOptions.h"
#include "shell/OrtnavScript.h"
#include "shell/OrtnavSession.h"

namespace {

void StartToFirstFrame(benchmark::State& state, const char* mapName) {
  const std::string map = std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/" + mapName;
  if (!platform::FileExists(platform::Utf8ToUtf16(map))) {
    state.SkipWithError("the map is not in the program folder");
    return;
  }
  shell::OrtnavOptions options = HeadlessOrtnavOptions(map, "ortnav-bench-startup.reg", "480x640");
  const std::filesystem::path profile = options.profile;
  std::vector<shell::ScriptLine> script;
  std::string error;
  // Up to the first frame: the start menu shows over it, then the program closes.
  shell::ParseOrtnavScript("await idle 10000\nclose\n", script, error);
  const shell::VersionCheck noCheck = [](std::u16string&, std::u16string&) { return 3; };
  for (auto _ : state) {
    // Every start is a first one: the map's own centre and scale.
    std::filesystem::remove(profile);
    platform::fw::HeadlessDisplay display(options.screen);
    if (shell::RunOrtnav(options, display, &display, script, noCheck) != shell::kExitOk ||
        display.PresentCount() == 0) {
      state.SkipWithError("the run did not draw a frame");
      break;
    }
  }
  std::filesystem::remove(profile);
  platform::SetProgramFolder(u"");
}

BENCHMARK_CAPTURE(StartToFirstFrame, democity, "democity.dcm")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, monaco, "monaco.dcm")->Unit(benchmark::kMillisecond);

}  // namespace
