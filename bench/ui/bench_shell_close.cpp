// The document's close work with every thread of the program running: the traffic worker, the
// map-update thread in the middle of a download that the server never answers, and the GPS
// threads on a simulated receiver. Aim: under 1 s (the close cancels the download instead of
// waiting out its network time-outs).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/DebugOutput.h"
#include "platform/files/Path.h"
#include "platform/files/SettingsStore.h"
#include "platform/ShellServices.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::TrafficStep;

void CloseWithThreadsRunning(benchmark::State& state) {
  testsupport::ScopedProgramFolder folder;
  // The context says once per start that the folder has no font; that is not what is measured.
  platform::SetDebugOutputSink([](std::string_view) {});
  for (auto _ : state) {
    state.PauseTiming();
    platform::ResetShellServices();
    auto server = std::make_unique<testsupport::FakeTrafficServer>(std::vector<testsupport::TrafficScript>{
        {TrafficStep::Expect({'D', 'K', '0', '3'}), TrafficStep::Stall()}});
    auto store = std::make_unique<platform::SettingsStore>(folder.File(u"Settings.reg"));
    auto context = std::make_unique<shell::OrtaviaContext>(nullptr, *store);
    auto doc = std::make_unique<shell::OrtaviaDoc>(*store, context.get());
    doc->updateServer = u"127.0.0.1";
    doc->updatePort = server->Port();
    doc->login = u"user";
    doc->password = u"secret";
    context->StartSimulation({0.97, 0.65}, 10.0, 90.0);
    if (context->StartGps() != 1) {
      state.SkipWithError("the simulated receiver did not start");
      break;
    }
    doc->StartMapUpdate();
    if (!server->WaitBytes(4)) {
      state.SkipWithError("the download did not start");
      break;
    }
    state.ResumeTiming();

    doc->SaveOnClose();

    state.PauseTiming();
    doc.reset();
    context.reset();
    server.reset();
    state.ResumeTiming();
  }
  platform::SetDebugOutputSink({});
  platform::SetProgramFolder(u"");
}

BENCHMARK(CloseWithThreadsRunning)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
