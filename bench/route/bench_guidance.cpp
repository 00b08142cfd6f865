// The guidance step as the GPS processing thread runs it, called directly (no threads) on a fake
// clock:
//   BM_GuidanceStepOnRoute  one real fix along a planned route of the demo city: tracking,
//                           prompts, the current street (time per fix, microseconds);
//   BM_GuidanceRerouteMonaco one fix that re-plans a route across Monaco: the whole step holds
//                           the view lock, so its time is how long painting waits (milliseconds).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jRouterTypes.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRouteGeometry.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"

namespace {

// Feed advances the clock 1000 ms per fix, and FixesAlong spaces fixes kSpeedMps metres apart.
// Together they make one-second fixes at this speed.
constexpr double kSpeedMps = 10.0;

// Installs itself as the platform clock for its lifetime. Ticks start at 100000 ms and move only
// through Advance. Both benchmarks declare it before the context, so the context is destroyed
// while this clock is still installed.
class BenchClock final : public platform::Clock {
 public:
  BenchClock() { platform::SetClock(this); }
  ~BenchClock() override { platform::SetClock(nullptr); }
  // The atomic lets other threads read ticks while Advance runs on the benchmark thread.
  uint32_t TickCountMs() override { return m_ticksMs.load(); }
  // Local time is fixed, so nothing in the step depends on the wall clock.
  platform::LocalDateTime LocalTime() override { return {2026, 3, 14, 9, 0, 0, 0, 6}; }
  void Advance(uint32_t ms) { m_ticksMs.fetch_add(ms); }

 private:
  std::atomic<uint32_t> m_ticksMs{100000};
};

class BenchContext final : public jGPSContext {
 public:
  BenchContext() : jGPSContext(nullptr) {}
  // Stops the GPS and power threads while the derived object still exists.
  ~BenchContext() override {
    StopGps();
    StopPowerThread();
  }
};

// A context with the map of folder/name current and its road graph loaded; null on failure.
std::unique_ptr<BenchContext> OpenMap(const std::u16string& folder, const std::u16string& name) {
  platform::SetProgramFolder(folder);
  const std::u16string path = folder + u"/" + name;
  if (!platform::FileExists(path)) return nullptr;
  auto context = std::make_unique<BenchContext>();
  context->SetViewSize(240, 320);
  {
    jContextLock maps(*context, &jContext::LockMapData);
    jMapTableEntry* entry = context->MapTable().AddEntry();
    if (entry == nullptr || !entry->SetPath(path.c_str())) return nullptr;
    entry->SetMapSet(new (std::nothrow) jChartSet(context.get()));
  }
  if (context->SelectMapByName(path) != 0) return nullptr;
  jUpdatableChart* chart = BaseChartOf(context->MapHost(), context->MapTable().current);
  jRouter* router = jContext::RouterOf(context->CurrentChartSet());
  if (chart == nullptr || router == nullptr) return nullptr;
  // The routing index is loaded only when the router has no graph yet; anything other than 1 is a
  // failure.
  if (!router->HasGraph() && LoadRoutingIndex(*context, *chart, u"*") != 1) return nullptr;
  return context;
}

// jGeoPoint holds radians here; Plan and FixesAlong work on these values.
jGeoPoint Deg(double lat, double lon) { return {lat * kRadiansPerDegree, lon * kRadiansPerDegree}; }

// Plans from start to finish; the route's polyline (start first) in radians, empty on failure.
std::vector<jGeoPoint> Plan(BenchContext& context, const jGeoPoint& start, const jGeoPoint& finish) {
  context.SetStart(start, kNoHeadingDeg);
  context.SetFinish(finish);
  // A zero from CalcRoute means no route, reported as an empty vector.
  if (context.CalcRoute(0) == 0) return {};
  jContextLock maps(context, &jContext::LockMapData);
  jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  int32_t count = 0;
  jPoint* line = jRouteGeometry(*router, &context).Build(count);
  std::vector<jGeoPoint> points;
  // Walks Build's points from last to first, so the returned polyline starts at the route's start.
  for (int32_t i = count - 1; i >= 0; --i) {
    jGeoPoint g;
    router->chart->Projection()->Inverse(
        jPointD{static_cast<double>(line[i].x), static_cast<double>(line[i].y)}, g.latitude,
        g.longitude);
    points.push_back(g);
  }
  // The line buffer is released with jFree.
  jFree(line, __FILE__, __LINE__);
  return points;
}

// Fixes every kSpeedMps metres along the points, with their courses.
struct Fix {
  jGeoPoint at;
  double courseDeg = 0.0;
};
// Each segment is treated as flat. Degrees of latitude, and of longitude scaled by cos(latitude),
// are multiplied by 111120 m per degree. A 0.001° step north is 111.12 m, giving fixes at 0, 10,
// …, 110 m: 12 fixes with course 0. Each segment emits its own start but not its end, so the
// route's last point never becomes a fix.
std::vector<Fix> FixesAlong(const std::vector<jGeoPoint>& points) {
  std::vector<Fix> fixes;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const jGeoPoint a = points[i], b = points[i + 1];
    const double dLat = (b.latitude - a.latitude) / kRadiansPerDegree;
    const double dLon = (b.longitude - a.longitude) / kRadiansPerDegree * std::cos(a.latitude);
    const double metres = std::hypot(dLat, dLon) * 111120.0;
    // atan2(east, north) gives 0 for north and 90 for east; negative courses are moved into 0–360.
    const double course = std::atan2(dLon, dLat) / kRadiansPerDegree;
    for (double m = 0.0; m < metres; m += kSpeedMps) {
      const double t = m / metres;
      fixes.push_back({{a.latitude + t * (b.latitude - a.latitude),
                        a.longitude + t * (b.longitude - a.longitude)},
                       course < 0 ? course + 360.0 : course});
    }
  }
  return fixes;
}

void Feed(BenchContext& context, BenchClock& clock, const Fix& fix) {
  // The tick is advanced before it is written, so each fix is one second newer than the last.
  clock.Advance(1000);
  const uint32_t tick = clock.TickCountMs();
  context.FixRecord().Update([&](jGpsFix& record) {
    record.SetFix(fix.at.latitude, fix.at.longitude, kSpeedMps, fix.courseDeg, tick);
    record.SetFixState(1.0);
  });
}

void BM_GuidanceStepOnRoute(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::TempFolder folder;
  std::string error;
  if (!mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, folder.File(u"democity.dcm"), nullptr,
                             &error)) {
    state.SkipWithError(("demo city: " + error).c_str());
    return;
  }
  BenchClock clock;
  std::unique_ptr<BenchContext> context = OpenMap(folder.Path(), u"democity.dcm");
  const jGeoPoint start = Deg(55.748, 37.612), finish = Deg(55.752, 37.628);
  const std::vector<Fix> fixes =
      context != nullptr ? FixesAlong(Plan(*context, start, finish)) : std::vector<Fix>{};
  if (fixes.size() < 10) {
    state.SkipWithError("no route on the demo city");
    return;
  }
  // Clears any re-route request before timing, so the first timed step starts without one pending.
  context->rerouteRequest = jRerouteRequest::kNone;
  size_t next = 0;
  for (auto _ : state) {
    // After the last fix, the route is planned again with timing paused and the walk restarts.
    // Every timed step is therefore one fix on a planned route; the clock keeps advancing across
    // restarts.
    if (next == fixes.size()) {
      state.PauseTiming();
      Plan(*context, start, finish);
      context->rerouteRequest = jRerouteRequest::kNone;
      next = 0;
      state.ResumeTiming();
    }
    Feed(*context, clock, fixes[next++]);
    benchmark::DoNotOptimize(context->GuidanceStep());
  }
  // The number of timed steps between the untimed re-plans.
  state.counters["fixes_per_route"] = static_cast<double>(fixes.size());
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_GuidanceStepOnRoute)->Unit(benchmark::kMicrosecond);

void BM_GuidanceRerouteMonaco(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  BenchClock clock;
  std::unique_ptr<BenchContext> context =
      OpenMap(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR), u"monaco.dcm");
  if (context == nullptr) {
    state.SkipWithError("no Monaco map in the program folder");
    return;
  }
  const jGeoPoint start = Deg(43.7310, 7.4190), finish = Deg(43.7420, 7.4260);
  const std::vector<Fix> fixes = FixesAlong(Plan(*context, start, finish));
  if (fixes.size() < 10) {
    state.SkipWithError("no route across Monaco");
    return;
  }
  for (auto _ : state) {
    // A re-plan asked for at the start of the route: the step plans the whole way again.
    context->rerouteRequest = jRerouteRequest::kReplan;
    // Both fields are reset every iteration, so each timed step starts from the same request state
    // whatever the previous step left.
    context->lastRerouteMs = 0;
    // The second fix lies near the route's start, and the clock still advances one second per
    // iteration.
    Feed(*context, clock, fixes[1]);
    benchmark::DoNotOptimize(context->GuidanceStep());
  }
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_GuidanceRerouteMonaco)->Unit(benchmark::kMillisecond);

}  // namespace
