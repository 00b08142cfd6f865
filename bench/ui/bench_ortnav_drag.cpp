// A drag in the navigator's own map view, as a user makes it: Monaco on a 480 x 640 headless
// screen at 192 dots per inch, the start menu closed, then a press in the middle, 40 moves of
// 3 pixels to the left (one script line each, so every move is taken on its own and drawn) and
// the release, which draws the full frame once. Each iteration runs the program twice in this
// process, with the drag and without it (the same start, the same close), and the counters give
// the difference: the CPU time of the process a move (all its threads, the release's full
// frame shared out over the moves) and the frames presented by the drag, whose aim is at most
// one a move and one for the release. The benchmark's own time is that of both runs.
#include <benchmark/benchmark.h>

#include <time.h>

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

constexpr int kMoves = 40;
constexpr int32_t kStepPx = 3;
constexpr int32_t kPressX = 240;
constexpr int32_t kPressY = 320;

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string DragScript(bool drag) {
  std::string text = "await idle 10000\nanswer menu StartUp1\nawait idle 10000\n";
  if (drag) {
    text += "press " + std::to_string(kPressX) + " " + std::to_string(kPressY) + "\n";
    for (int i = 1; i <= kMoves; ++i) {
      text +=
          "move " + std::to_string(kPressX - kStepPx * i) + " " + std::to_string(kPressY) + "\n";
    }
    text += "release " + std::to_string(kPressX - kStepPx * kMoves) + " " +
            std::to_string(kPressY) + "\n";
  }
  return text + "await idle 10000\nclose\n";
}

struct RunFigures {
  bool ok = false;
  double cpuMs = 0.0;
  uint32_t frames = 0;
};

RunFigures RunOnce(const shell::OrtnavOptions& options,
                   const std::vector<shell::ScriptLine>& script,
                   const std::filesystem::path& profile) {
  // Every run starts at the map's own centre and scale.
  std::filesystem::remove(profile);
  const shell::VersionCheck noCheck = [](std::u16string&, std::u16string&) { return 3; };
  platform::fw::HeadlessDisplay display(options.screen);
  RunFigures figures;
  const double start = ProcessCpuMs();
  figures.ok = shell::RunOrtnav(options, display, &display, script, noCheck) == shell::kExitOk;
  figures.cpuMs = ProcessCpuMs() - start;
  figures.frames = display.PresentCount();
  return figures;
}

void BM_OrtnavDrag(benchmark::State& state) {
  const std::string map = std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/monaco.dcm";
  if (!platform::FileExists(platform::Utf8ToUtf16(map))) {
    state.SkipWithError("no monaco.dcm in the build's program folder");
    return;
  }
  shell::OrtnavOptions options = HeadlessOrtnavOptions(map, "ortnav-bench-drag.reg", "480x640@192");
  const std::filesystem::path profile = options.profile;
  std::vector<shell::ScriptLine> withDrag;
  std::vector<shell::ScriptLine> without;
  std::string error;
  if (!shell::ParseOrtnavScript(DragScript(true), withDrag, error) ||
      !shell::ParseOrtnavScript(DragScript(false), without, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double dragMs = 0.0;
  double dragFrames = 0.0;
  for (auto _ : state) {
    const RunFigures plain = RunOnce(options, without, profile);
    const RunFigures dragged = RunOnce(options, withDrag, profile);
    if (!plain.ok || !dragged.ok) {
      state.SkipWithError("a run did not end as its script asked");
      break;
    }
    dragMs += dragged.cpuMs - plain.cpuMs;
    dragFrames += static_cast<double>(dragged.frames) - static_cast<double>(plain.frames);
  }
  const double runs = static_cast<double>(state.iterations());
  if (runs > 0) {
    state.counters["cpu_ms_a_move"] = dragMs / runs / kMoves;
    state.counters["drag_frames"] = dragFrames / runs;
    state.counters["moves"] = kMoves;
  }
  std::filesystem::remove(profile);
  platform::SetProgramFolder(u"");
}
BENCHMARK(BM_OrtnavDrag)->Unit(benchmark::kMillisecond);

}  // namespace
