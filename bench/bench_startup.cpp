// Start to close of the navigator on a headless screen: the settings, the context, the map
// opened at its view, the first frame drawn and presented, the close settings written. Aim:
// under 200 ms on the demo city and on Monaco.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/fw/HeadlessDisplay.h"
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
  const std::filesystem::path profile =
      std::filesystem::temp_directory_path() / "ortnav-bench-startup.reg";
  shell::OrtnavOptions options;
  options.folder = ORTNAV_PROGRAM_FOLDER_DIR;
  options.map = map;
  options.profile = profile.string();
  options.headless = true;
  options.script = "close";
  platform::fw::ParseDisplayConfig("480x640", options.screen);
  std::vector<shell::ScriptLine> script;
  std::string error;
  shell::ParseOrtnavScript("close\n", script, error);
  for (auto _ : state) {
    // Every start is a first one: the map's own centre and scale.
    std::filesystem::remove(profile);
    platform::fw::HeadlessDisplay display(options.screen);
    if (shell::RunOrtnav(options, display, &display, script) != shell::kExitOk ||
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
