// The route tool on Monaco (imported from OpenStreetMap into the build's program folder), as a
// user runs it, on a route of about 16 km through intermediate points across the town:
//  - BM_RouteToolProcess: one `route` process a call, started through the shell with its JSON
//    thrown away: the program's start and end, the map opened, the road graph loaded from its
//    cache beside the map, the legs planned, the manoeuvres listed. Aim: under 30 ms.
//  - BM_RoutePipeline: the same work inside this process (routetool::FindRoute): a fresh
//    context, the map opened, the graph loaded, the legs planned, the manoeuvres listed. Aim:
//    under 20 ms.
// The program folder holds the font as the program's does. Wall time per call (manual time).
// Counters: length_m of the route, maneuvers listed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tools/route/RouteTool.h"

namespace {

// Across the town from east to west and back twice through six intermediate points, ending
// near the station: about 16 km of its streets and some 80 manoeuvres.
const std::vector<std::string> kRouteArgs = {
    "--folder", ORTNAV_PROGRAM_FOLDER_DIR, "--map", "monaco",
    "--from",   "43.74602,7.43620",       "--via", "43.73550,7.42080",
    "--via",    "43.73150,7.42380",       "--via", "43.72850,7.41650",
    "--via",    "43.73130,7.41690",       "--via", "43.74400,7.43300",
    "--via",    "43.72750,7.41400",       "--to",  "43.73860,7.42130"};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool MonacoPresent(benchmark::State& state) {
  const std::u16string map = platform::PathJoin(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR),
                                                u"monaco.dcm");
  if (platform::FileExists(map)) return true;
  state.SkipWithError("no monaco.dcm in the build's program folder");
  return false;
}

void SetRouteCounters(benchmark::State& state) {
  routetool::RouteOptions options;
  routetool::RouteResult result;
  std::string error;
  if (!routetool::ParseRouteOptions(kRouteArgs, options, error) ||
      !routetool::FindRoute(options, result, error)) {
    state.SkipWithError(("no route: " + error).c_str());
    return;
  }
  state.counters["length_m"] = result.lengthM;
  state.counters["maneuvers"] = static_cast<double>(result.maneuvers.size());
}

void BM_RouteToolProcess(benchmark::State& state) {
  if (!MonacoPresent(state)) return;
  std::string command = "exec " + Quoted(ROUTE_PROGRAM);
  for (const std::string& arg : kRouteArgs) command += " " + Quoted(arg);
  command += " > /dev/null";
  // The first run may build the graph's cache beside the map.
  if (std::system(command.c_str()) != 0) {
    state.SkipWithError("route failed");
    return;
  }
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    if (status != 0) {
      state.SkipWithError("route failed");
      return;
    }
    state.SetIterationTime(elapsed.count());
  }
  SetRouteCounters(state);
}

void BM_RoutePipeline(benchmark::State& state) {
  if (!MonacoPresent(state)) return;
  platform::SetDebugOutputSink([](std::string_view) {});
  routetool::RouteOptions options;
  std::string error;
  if (!routetool::ParseRouteOptions(kRouteArgs, options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    routetool::RouteResult result;
    const bool found = routetool::FindRoute(options, result, error);
    benchmark::DoNotOptimize(result);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    if (!found) {
      state.SkipWithError(("no route: " + error).c_str());
      break;
    }
    state.SetIterationTime(elapsed.count());
  }
  SetRouteCounters(state);
  platform::SetDebugOutputSink({});
}

BENCHMARK(BM_RouteToolProcess)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoutePipeline)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
