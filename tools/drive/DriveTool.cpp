#include "tools/drive/DriveTool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jAngle.h"
#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jMapSwitching.h"
#include "engine/draw/panel/jStatusBlock.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRouteGeometry.h"
#include "engine/route/jManeuverList.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "engine/route/jRouteSearch.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/FolderScan.h"
#include "platform/files/SameFile.h"
#include "platform/files/Path.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/SerialPortTable.h"
#include "platform/Text.h"
#include "tools/nmea-feed/NmeaTrackGenerator.h"
#include "tools/common/JsonText.h"
#include "tools/common/ArgReader.h"

namespace drivetool {

namespace {

// The serial port number the pseudo-terminal stands behind.
constexpr int kDrivePort = 77;
// How long one fix may take to reach the guidance step (a loaded machine under a sanitizer).
constexpr auto kFixWait = std::chrono::seconds(30);
constexpr uint32_t kWriteWaitMs = 10000;
constexpr uint32_t kFixIntervalMs = 1000;
// How many times the car drives on along the route planned last when the track it followed
// ended short of the finish (a route beyond the first map ends on the larger map's roads).
constexpr int kMaxTrackExtensions = 2;
// The generated fixes' UTC start: 2026-03-14 09:00:00.
constexpr int64_t kStartUtcS = 1773478800;

constexpr char kUsage[] =
    "usage: drive --folder DIR --map NAME [--map NAME ...] [--all-maps]\n"
    "             --from LAT,LON --to LAT,LON [--via LAT,LON]...\n"
    "             [--detour K] [--speed-kmh V] [--add-finish]\n"
    "Drives from LAT,LON to LAT,LON (decimal degrees) on the map NAME of the program folder DIR\n"
    "through the navigator's guidance: NMEA a second through a pseudo-terminal, on a fake clock.\n"
    "Further --map options (or --all-maps: every .dcm file of DIR) put more maps in the map\n"
    "table: a larger one serves a finish beyond the first map, and the drive switches to the map\n"
    "the car drives onto, as the navigator does (a \"map\" line each, then the re-route); a\n"
    "track that ends short of the finish (on the larger map's roads) goes on along the route\n"
    "planned last.\n"
    "--via adds an intermediate point (repeatable); --detour K leaves the route at the K-th of "
    "its\n"
    "junctions that have a branch road leading back into the roads, drives the branch to its end\n"
    "and then the route planned from there; --speed-kmh sets the speed (default 36);\n"
    "--add-finish leaves a \"Finish\" mark on arrival.\n"
    "Prints one JSON line for the route and for each prompt, manoeuvre, re-route (with the\n"
    "start and heading it was planned from), \"NewRoute\", each map switch, the panel turning\n"
    "to off-route and back (with its status line and the car's position) and the arrival the\n"
    "driver is told (with the car's position). Exit status: 0 driven, 1 no map, no route or\n"
    "no drive (the reason on standard error), 2 a wrong command line.\n";

// The tool's clock: it moves only when the drive sends the next fix.
class DriveClock final : public platform::Clock {
 public:
  DriveClock() { platform::SetClock(this); }
  ~DriveClock() override { platform::SetClock(nullptr); }
  DriveClock(const DriveClock&) = delete;
  DriveClock& operator=(const DriveClock&) = delete;
  uint32_t TickCountMs() override { return m_ticksMs.load(); }
  platform::LocalDateTime LocalTime() override { return {2026, 3, 14, 9, 0, 0, 0, 6}; }
  uint32_t Advance(uint32_t ms) { return m_ticksMs.fetch_add(ms) + ms; }

 private:
  std::atomic<uint32_t> m_ticksMs{100000};
};

struct NamedEvent {
  std::u16string name;
  int moreFollow = 0;
};

// A GPS context without a window that records what guidance says and plans.
class DriveContext final : public jGPSContext {
 public:
  DriveContext() : jGPSContext(nullptr) {}
  ~DriveContext() override {
    StopGps();
    StopPowerThread();
  }

  void OnNamedEvent(const char16_t* name, int flag) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back({name != nullptr ? name : u"", flag});
  }
  void OnArrival() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_arrivals;
  }
  int TakeArrivals() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_arrivals, 0);
  }
  int CalcRoute(int useHeading) override {
    const jRerouteRequest request = rerouteRequest.load();
    const int found = jGPSContext::CalcRoute(useHeading);
    jGeoPoint start;
    GetStart(&start);
    const double headingDeg = startHeadingDeg;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plans.push_back({found, request, start, headingDeg});
    return found;
  }
  int GuidanceStep() override {
    const int result = jGPSContext::GuidanceStep();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // The step took the receiver's fix stored at the awaited tick (a step on no usable fix
      // also stamps the accepted-fix time, with the clock's time, and takes no fix).
      if (fixTickMs == m_awaitedTick) m_taken = true;
    }
    m_cv.notify_all();
    return result;
  }

  void Await(uint32_t tick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_awaitedTick = tick;
    m_taken = false;
  }
  bool WaitTaken() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, kFixWait, [&] { return m_taken; });
  }
  std::vector<NamedEvent> TakeEvents() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_events, {});
  }
  struct Plan {
    int found = 0;
    jRerouteRequest request = jRerouteRequest::kNone;
    jGeoPoint start;  // where it was planned from, and the heading there
    double headingDeg = kNoHeadingDeg;
  };
  std::vector<Plan> TakePlans() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_plans, {});
  }

 protected:
  void OpeningPause(uint32_t /*ms*/) override {}

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<NamedEvent> m_events;
  std::vector<Plan> m_plans;
  uint32_t m_awaitedTick = 0;
  bool m_taken = false;
  int m_arrivals = 0;
};

bool ParseLatLon(std::string_view text, GeoDeg& out) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  auto number = [](std::string_view part, double& value) {
    const char* end = part.data() + part.size();
    const auto [ptr, ec] = std::from_chars(part.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
  };
  return number(text.substr(0, comma), out.latitude) &&
         number(text.substr(comma + 1), out.longitude) && std::fabs(out.latitude) <= 90.0 &&
         std::fabs(out.longitude) <= 180.0;
}

jGeoPoint Radians(const GeoDeg& p) {
  return {p.latitude * kRadiansPerDegree, p.longitude * kRadiansPerDegree};
}

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.7f", value);
  return text;
}

std::string JsonPoint(const jGeoPoint& p) {
  std::string json("[");
  json.append(Number(p.latitude / kRadiansPerDegree)).append(",");
  json.append(Number(p.longitude / kRadiansPerDegree)).append("]");
  return json;
}

std::u16string MapPathOf(const DriveOptions& options, const std::string& map) {
  std::string name = map;
  if (name.find('.') == std::string::npos) name += ".dcm";
  return platform::PathJoin(platform::Utf8ToUtf16(options.folder), platform::Utf8ToUtf16(name));
}

// The maps of the map table: the current one first, then the further ones and, with --all-maps,
// the folder's other maps, each once. False with a reason when one is missing.
bool MapPaths(const DriveOptions& options, std::vector<std::u16string>& paths, std::string& error) {
  paths = {MapPathOf(options, options.map)};
  for (const std::string& map : options.otherMaps) paths.push_back(MapPathOf(options, map));
  for (const std::u16string& path : paths) {
    if (!platform::FileExists(path)) {
      error = "no map file " + platform::Utf16ToUtf8(path);
      return false;
    }
  }
  if (options.allMaps) {
    for (std::u16string& path :
         platform::FindFilesLike(platform::Utf8ToUtf16(options.folder), u"", u".dcm")) {
      paths.push_back(std::move(path));
    }
  }
  std::vector<std::u16string> once;
  for (std::u16string& path : paths) {
    const bool seen = std::any_of(once.begin(), once.end(), [&](const std::u16string& other) {
      return platform::SameFile(other, path);
    });
    if (!seen) once.push_back(std::move(path));
  }
  paths = std::move(once);
  return true;
}

// The current map's base chart with its road graph; null when it has none.
jUpdatableChart* CurrentRoadChart(DriveContext& context) {
  jContextLock maps(context, &jContext::LockMapData);
  if (!maps.Held()) return nullptr;
  jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
  jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  if (chart == nullptr || router == nullptr) return nullptr;
  if (!router->HasGraph()) LoadRoutingIndex(context, *chart, u"*");
  return router->HasGraph() ? chart : nullptr;
}

// The maps in the map table, the first made current, its base chart and road graph loaded.
jUpdatableChart* OpenDriveMap(DriveContext& context, const DriveOptions& options,
                              std::string& error) {
  platform::SetProgramFolder(platform::Utf8ToUtf16(options.folder));
  std::vector<std::u16string> paths;
  if (!MapPaths(options, paths, error)) return nullptr;
  for (const std::u16string& path : paths) {
    jContextLock maps(context, &jContext::LockMapData);
    jMapTableEntry* entry = context.MapTable().AddEntry();
    if (entry == nullptr || !entry->SetPath(path.c_str())) {
      error = "no memory for the map table";
      return nullptr;
    }
    entry->SetMapSet(new (std::nothrow) jChartSet(&context));
    // The coverage ring comes with the catalog; the charts stay closed until used.
    if (path != paths.front()) {
      if (const int opened = context.OpenMapFile(entry, u""); opened != 0) {
        error = "cannot open the map " + platform::Utf16ToUtf8(path) + " (result " +
                std::to_string(opened) + ")";
        return nullptr;
      }
    }
  }
  if (const int selected = context.SelectMapByName(paths.front()); selected != 0) {
    error = "cannot open the map (result " + std::to_string(selected) + ")";
    return nullptr;
  }
  jUpdatableChart* chart = CurrentRoadChart(context);
  if (chart == nullptr) error = "the map has no road graph";
  return chart;
}

// The map the guidance step chose for the car's position made current, as the navigator's
// frame does before it draws: the map changed with the route planned again. Its file name, or
// empty when no switch was due; chart becomes the new map's road chart.
std::string SwitchMapIfDue(DriveContext& context, jUpdatableChart*& chart) {
  std::u16string path;
  {
    jContextLock maps(context, &jContext::LockMapData);
    if (!maps.Held()) return {};
    jMapTable& table = context.MapTable();
    const int32_t further = std::exchange(table.further, -1);
    if (further < 0 || further == table.current) return {};
    const jMapTableEntry* entry = table.Entry(further);
    if (entry == nullptr || entry->Path() == nullptr) return {};
    path = entry->Path();
  }
  if (ChangeMap(context, path, true) != 0) return {};
  if (jUpdatableChart* now = CurrentRoadChart(context)) chart = now;
  return platform::Utf16ToUtf8(platform::FileNamePart(path));
}

// The planned route's polyline in chart units, start first, then the later legs' points.
struct PlannedRoute {
  std::vector<jPoint> chartPoints;    // the first leg, start first
  std::vector<jGeoPoint> geo;         // all of it, start first
  std::vector<int32_t> path;          // finish end first
};

bool ReadPlannedRoute(DriveContext& context, const jChart& chart, PlannedRoute& route) {
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock lock(context, &jContext::LockRoute);
  jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  if (router == nullptr || !router->HasRoute()) return false;
  route = PlannedRoute{};
  route.path.assign(router->path, router->path + router->pathCount);
  int32_t count = 0;
  jPoint* line = jRouteGeometry(*router, &context).Build(count);
  if (line == nullptr || count < 1) {
    jFree(line, __FILE__, __LINE__);
    return false;
  }
  route.chartPoints.assign(line, line + count);
  jFree(line, __FILE__, __LINE__);
  std::reverse(route.chartPoints.begin(), route.chartPoints.end());
  for (const jPoint& p : route.chartPoints) {
    jGeoPoint g;
    if (chart.Projection()->Inverse(jPointD{static_cast<double>(p.x), static_cast<double>(p.y)},
                                    g.latitude, g.longitude)) {
      route.geo.push_back(g);
    }
  }
  if (router->multiMapPoints != nullptr) {
    for (int32_t i = router->multiMapPointCount - 1; i >= 0; --i) {
      route.geo.push_back({router->multiMapPoints[i].x * kRadiansPerTenth,
                           router->multiMapPoints[i].y * kRadiansPerTenth});
    }
  }
  return !route.geo.empty();
}

// The points of the road direction t (graph numbering), in travel order.
std::vector<jPoint> DirectionPoints(const jChart& chart, uint32_t t, uint32_t roadCount) {
  const uint32_t road = t < roadCount ? t : t - roadCount;
  std::vector<jPoint> points;
  const jObjectRecord* object = chart.Object(road);
  if (object == nullptr) return points;
  for (uint32_t i = 0; i < object->PointCount(); ++i) points.push_back(object->PointAt(i, chart));
  if (t >= roadCount) std::reverse(points.begin(), points.end());
  return points;
}

// The road directions leaving the junction at the end of direction from other than next: not
// the way back, not banned, not closed.
std::vector<uint32_t> BranchesAt(const jRouter& router, uint32_t from, uint32_t next) {
  const uint32_t n = router.roadCount;
  std::vector<uint32_t> branches;
  for (uint32_t i = 1; i < router.LinkCountOf(from); ++i) {
    const jRouterLink link = router.links[router.FirstLinkOf(from) + i];
    const uint32_t t = link.Target();
    if (t == 0 || t == n || t >= 2 * n || t == next || link.IsBanned() ||
        router.edges[t].IsClosed() || t % n == from % n) {
      continue;
    }
    branches.push_back(t);
  }
  return branches;
}

// A junction of the route with its branch roads, each as its road and its points in travel
// order.
struct DetourJunction {
  jPoint junction{};
  std::vector<std::pair<uint32_t, std::vector<jPoint>>> branches;
};

// The detour: the route to its K-th junction with a branch road that leads back into the
// network, that branch road to its far end and the route planned from there; false with a
// reason when the route has no such junction (saying how many it has).
bool DetourPoints(DriveContext& context, const jChart& chart, const PlannedRoute& route,
                  const DriveOptions& options, std::vector<jGeoPoint>& points,
                  std::string& error) {
  std::vector<DetourJunction> junctions;
  {
    jContextLock maps(context, &jContext::LockMapData);
    jContextLock lock(context, &jContext::LockRoute);
    const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
    const auto count = static_cast<int32_t>(route.path.size());
    if (router == nullptr) {
      error = "no road graph";
      return false;
    }
    const uint32_t n = router->roadCount;
    for (int32_t p = count - 1; p >= 1; --p) {
      const uint32_t from = PathEntryDirection(route.path[p], n);
      const uint32_t next = PathEntryDirection(route.path[p - 1], n);
      const std::vector<jPoint> arriving = DirectionPoints(chart, from, n);
      if (arriving.empty()) continue;
      DetourJunction junction;
      junction.junction = arriving.back();
      for (uint32_t branch : BranchesAt(*router, from, next)) {
        std::vector<jPoint> side = DirectionPoints(chart, branch, n);
        if (side.size() >= 2) junction.branches.emplace_back(branch % n, std::move(side));
      }
      if (!junction.branches.empty()) junctions.push_back(std::move(junction));
    }
  }
  // The junctions whose branch leads back count; the K-th is left there.
  int found = 0;
  for (const DetourJunction& junction : junctions) {
    const auto at = std::find_if(route.chartPoints.begin(), route.chartPoints.end(),
                                 [&](const jPoint& q) {
                                   return q.x == junction.junction.x && q.y == junction.junction.y;
                                 });
    if (at == route.chartPoints.end()) continue;
    for (const auto& [road, side] : junction.branches) {
      const jPoint a = side[side.size() - 2], b = side.back();
      const double headingDeg =
          CompassBearingDeg(-(static_cast<double>(b.y) - a.y), static_cast<double>(b.x) - a.x);
      jGeoPoint branchEnd;
      chart.Projection()->Inverse(jPointD{static_cast<double>(b.x), static_cast<double>(b.y)},
                                  branchEnd.latitude, branchEnd.longitude);
      // Back to the route from the branch's end: a branch that leads nowhere, or only back
      // along itself (a dead end), is no detour.
      context.SetStart(branchEnd, headingDeg);
      PlannedRoute back;
      if (context.CalcRoute(1) == 0 || !ReadPlannedRoute(context, chart, back) ||
          back.path.empty() || static_cast<uint32_t>(std::abs(back.path.back())) == road) {
        continue;
      }
      if (++found < options.detour) break;
      std::vector<jPoint> drive(route.chartPoints.begin(), at + 1);
      drive.insert(drive.end(), side.begin() + 1, side.end());
      for (const jPoint& p : drive) {
        jGeoPoint g;
        if (chart.Projection()->Inverse(jPointD{static_cast<double>(p.x), static_cast<double>(p.y)},
                                        g.latitude, g.longitude)) {
          points.push_back(g);
        }
      }
      points.insert(points.end(), back.geo.begin() + 1, back.geo.end());
      // Then the drive's own plan again.
      context.SetStart(Radians(options.from), kNoHeadingDeg);
      if (context.CalcRoute(0) == 0) {
        error = "the route cannot be planned again";
        return false;
      }
      return true;
    }
  }
  context.SetStart(Radians(options.from), kNoHeadingDeg);
  context.CalcRoute(0);
  error = "the route has " + std::to_string(found) +
          " junctions with a branch road that leads back (--detour 1 to " + std::to_string(found) +
          "), not " + std::to_string(options.detour);
  if (found == 0) error = "the route has no junction with a branch road that leads back";
  return false;
}

// Words of one prompt: events up to one without "more follow".
std::vector<std::vector<std::u16string>> Prompts(const std::vector<NamedEvent>& events,
                                                 std::vector<std::u16string>& others) {
  std::vector<std::vector<std::u16string>> prompts;
  std::vector<std::u16string> words;
  for (const NamedEvent& e : events) {
    if (e.name == u"NewRoute" || e.name == u"overspeed" || e.name.rfind(u"appr", 0) == 0) {
      others.push_back(e.name);
      continue;
    }
    words.push_back(e.name);
    if (e.moreFollow == 0) prompts.push_back(std::exchange(words, {}));
  }
  if (!words.empty()) prompts.push_back(words);
  return prompts;
}

// The manoeuvre's word, "None" for a kind without one.
std::string ManeuverName(int16_t kind) {
  const char16_t* word = ManeuverWord(kind);
  return platform::Utf16ToUtf8(word != nullptr ? word : u"None");
}

// What guidance holds after a fix, read under its locks.
struct GuidanceView {
  bool hasRoute = false;
  bool onRoute = false;
  int16_t kind = 0;
  int32_t firstStep = -1;
  jGeoPoint junction;
  bool haveJunction = false;
};

GuidanceView ReadGuidance(DriveContext& context, const jChart& chart) {
  GuidanceView view;
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock lock(context, &jContext::LockRoute);
  const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  if (router == nullptr || !router->HasRoute()) return view;
  view.hasRoute = true;
  view.onRoute = router->currentStep >= 0;
  view.kind = router->maneuverKind;
  view.firstStep = router->firstStep;
  // The manoeuvre's junction: the end of path road firstStep.
  const int32_t p = router->firstStep;
  if (p >= 1 && p < router->pathCount) {
    const std::vector<jPoint> road =
        DirectionPoints(chart, PathEntryDirection(router->path[p], router->roadCount),
                        router->roadCount);
    if (!road.empty()) {
      view.haveJunction = chart.Projection()->Inverse(
          jPointD{static_cast<double>(road.back().x), static_cast<double>(road.back().y)},
          view.junction.latitude, view.junction.longitude);
    }
  }
  return view;
}

// What the navigation panel shows after a fix: its status line and whether its sketch is the
// off-route "?".
struct PanelView {
  std::string status;
  bool offRoute = false;
};

PanelView ReadPanel(DriveContext& context) {
  PanelView view;
  const jGuidanceSnapshot s = TakeGuidanceSnapshot(context);
  if (!NavigationPanelShown(s) || s.routeLineActive != 0) return view;
  const jPanelInputs in = RouterPanelInputs(s, FixStateOf(s.fixState), context.GetCodePage());
  view.status = in.statusText != nullptr ? platform::Utf16ToUtf8(in.statusText) : "";
  view.offRoute = in.maneuverKind == kPanelOffRoute;
  return view;
}

// The last fix the guidance took, as "car":[lat,lon].
std::string CarField(DriveContext& context) {
  jContextLock trail(context, &jContext::LockTrail);
  if (!trail.Held()) return {};
  return ",\"car\":" + JsonPoint(context.lastPosition);
}

std::string RouteLine(const std::vector<jGeoPoint>& points) {
  std::string line = "{\"type\":\"route\",\"points\":[";
  for (size_t i = 0; i < points.size(); ++i) {
    line.append(i > 0 ? "," : "").append(JsonPoint(points[i]));
  }
  return line + "]}\n";
}

// The track on from where the car is, along the route the guidance planned last: its point
// nearest the car's last one and those after it. False when that route leads nowhere further.
bool DriveOnTrack(DriveContext& context, const jChart& chart, std::vector<TrackPoint>& track) {
  PlannedRoute rest;
  if (track.empty() || !ReadPlannedRoute(context, chart, rest) || rest.geo.size() < 2) return false;
  const TrackPoint car = track.back();
  const double lonScale = std::cos(car.latitudeDeg * kRadiansPerDegree);
  size_t nearest = 0;
  double best = HUGE_VAL;
  for (size_t i = 0; i < rest.geo.size(); ++i) {
    const double dLat = rest.geo[i].latitude / kRadiansPerDegree - car.latitudeDeg;
    const double dLon = (rest.geo[i].longitude / kRadiansPerDegree - car.longitudeDeg) * lonScale;
    if (dLat * dLat + dLon * dLon < best) {
      best = dLat * dLat + dLon * dLon;
      nearest = i;
    }
  }
  if (nearest + 1 >= rest.geo.size()) return false;
  track.assign(1, car);
  for (size_t i = nearest + 1; i < rest.geo.size(); ++i) {
    track.push_back(
        {rest.geo[i].latitude / kRadiansPerDegree, rest.geo[i].longitude / kRadiansPerDegree});
  }
  return true;
}

int Drive(const DriveOptions& options, std::string& output, std::string& error) {
  DriveClock clock;
  DriveContext context;
  jUpdatableChart* chart = OpenDriveMap(context, options, error);
  if (chart == nullptr) return 1;

  context.addFinishMark = options.addFinishMark ? 1 : 0;
  context.SetStart(Radians(options.from), kNoHeadingDeg);
  for (const GeoDeg& via : options.via) context.AddRoutePoint(Radians(via));
  context.SetFinish(Radians(options.to));
  PlannedRoute route;
  if (context.CalcRoute(0) == 0 || !ReadPlannedRoute(context, *chart, route)) {
    error = "no route";
    return 1;
  }
  std::vector<jGeoPoint> points = route.geo;
  if (options.detour > 0) {
    points.clear();
    if (!DetourPoints(context, *chart, route, options, points, error)) return 1;
  }
  context.TakePlans();
  output += RouteLine(route.geo);

  std::vector<TrackPoint> track;
  for (const jGeoPoint& p : points) {
    track.push_back({p.latitude / kRadiansPerDegree, p.longitude / kRadiansPerDegree});
  }

  platform::PseudoTerminal pty;
  if (!pty.Open() || !pty.HoldSlaveOpen() ||
      !platform::SetSerialPortDevice(kDrivePort, pty.SlavePath())) {
    error = "no pseudo-terminal";
    return 1;
  }
  context.SetPort(kDrivePort, 0);
  if (context.StartGps() != 1) {
    platform::ResetSerialPortTable();
    error = "the GPS port does not open";
    return 1;
  }

  GuidanceView before = ReadGuidance(context, *chart);
  bool offRoute = false;
  bool arrived = false;
  NmeaFeedItem item;
  int fixes = 0;
  for (int extension = 0;; ++extension) {
    NmeaTrackGenerator generator(track, options.speedKmh, kStartUtcS + fixes);
    while (generator.Next(item)) {
      const uint32_t tick = clock.Advance(kFixIntervalMs);
      const int seconds = ++fixes;
      context.Await(tick);
      if (pty.Write(item.bytes.data(), item.bytes.size(), kWriteWaitMs) !=
              static_cast<long>(item.bytes.size()) ||
          !context.WaitTaken()) {
        context.StopGps();
        platform::ResetSerialPortTable();
        error = "fix " + std::to_string(seconds) + " did not reach the guidance step";
        return 1;
      }
      const std::string t = "\"t\":" + std::to_string(seconds);
      if (const std::string map = SwitchMapIfDue(context, chart); !map.empty()) {
        output += "{\"type\":\"map\"," + t + ",\"map\":" + toolcommon::JsonString(map) + "}\n";
      }
      const GuidanceView now = ReadGuidance(context, *chart);
      const std::vector<DriveContext::Plan> plans = context.TakePlans();
      // Off the route as the panel tells it (its "?" and status line), and back on a route.
      const PanelView panel = ReadPanel(context);
      if (panel.offRoute != offRoute) {
        offRoute = panel.offRoute;
        output += std::string("{\"type\":\"") + (offRoute ? "off-route" : "on-route") + "\"," + t +
                  ",\"status\":" + toolcommon::JsonString(panel.status) + CarField(context) + "}\n";
      }
      for (const DriveContext::Plan& plan : plans) {
        output += "{\"type\":\"reroute\"," + t + ",\"found\":" + std::to_string(plan.found) +
                  ",\"requested\":" + std::to_string(static_cast<int>(plan.request)) +
                  ",\"start\":" + JsonPoint(plan.start) +
                  ",\"heading\":" + Number(plan.headingDeg) + "}\n";
      }
      if (now.onRoute && (now.firstStep != before.firstStep || now.kind != before.kind)) {
        output += "{\"type\":\"maneuver\"," + t + ",\"kind\":\"" + ManeuverName(now.kind) + "\"}\n";
      }
      std::vector<std::u16string> others;
      for (const auto& words : Prompts(context.TakeEvents(), others)) {
        std::string line("{\"type\":\"prompt\",");
        line.append(t).append(",\"words\":[");
        for (size_t i = 0; i < words.size(); ++i) {
          line.append(i > 0 ? "," : "").append(toolcommon::JsonString(words[i]));
        }
        line += "],\"distance_m\":" + std::to_string(context.maneuverDistanceM.load());
        line += ",\"cursor\":" + JsonPoint(context.predictedPosition);
        if (now.haveJunction) line += ",\"junction\":" + JsonPoint(now.junction);
        output += line + "}\n";
      }
      for (const std::u16string& name : others) {
        output +=
            "{\"type\":" + toolcommon::JsonString(name == u"NewRoute" ? u"NewRoute" : u"event") +
            "," + t + ",\"name\":" + toolcommon::JsonString(name) + "}\n";
      }
      // The arrival the driver is told, each time it is told.
      for (int told = context.TakeArrivals(); told > 0; --told) {
        std::string line = "{\"type\":\"arrival\"," + t + CarField(context);
        const jPointNode* mark = context.Marks().Head();
        if (mark != nullptr && mark->name != nullptr)
          line += ",\"mark\":" + toolcommon::JsonString(mark->name);
        output += line + "}\n";
        arrived = true;
      }
      before = now;
    }
    // The route beyond the first map ends where the larger map's roads come nearest the finish;
    // the map the car reached has planned the rest of the way to it.
    if (arrived || extension == kMaxTrackExtensions || !DriveOnTrack(context, *chart, track)) break;
  }
  context.StopGps();
  platform::ResetSerialPortTable();
  return 0;
}

}  // namespace

bool ParseDriveOptions(const std::vector<std::string>& args, DriveOptions& options,
                       std::string& error) {
  bool haveFrom = false, haveTo = false;
  toolcommon::ArgReader reader(args);
  while (reader.Next()) {
    const std::string& arg = reader.Option();
    auto value = [&](std::string& out) {
      if (reader.Value(out)) return true;
      error = reader.Error();
      return false;
    };
    std::string text;
    if (arg == "--folder") {
      if (!value(options.folder)) return false;
    } else if (arg == "--map") {
      if (!value(options.map.empty() ? options.map : options.otherMaps.emplace_back())) {
        return false;
      }
    } else if (arg == "--all-maps") {
      options.allMaps = true;
    } else if (arg == "--from" || arg == "--to" || arg == "--via") {
      GeoDeg point;
      if (!value(text)) return false;
      if (!ParseLatLon(text, point)) {
        error = "bad point for " + arg + ": " + text;
        return false;
      }
      if (arg == "--from") {
        options.from = point;
        haveFrom = true;
      } else if (arg == "--to") {
        options.to = point;
        haveTo = true;
      } else {
        options.via.push_back(point);
      }
    } else if (arg == "--detour") {
      if (!value(text)) return false;
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), options.detour);
      if (ec != std::errc() || ptr != text.data() + text.size() || options.detour < 1) {
        error = "bad junction number: " + text;
        return false;
      }
    } else if (arg == "--speed-kmh") {
      if (!value(text)) return false;
      const auto [ptr, ec] =
          std::from_chars(text.data(), text.data() + text.size(), options.speedKmh);
      if (ec != std::errc() || ptr != text.data() + text.size() ||
          !(options.speedKmh >= kMinTrackSpeedKmh && options.speedKmh <= kMaxTrackSpeedKmh)) {
        error = "bad speed: " + text;
        return false;
      }
    } else if (arg == "--add-finish") {
      options.addFinishMark = true;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (options.folder.empty() || options.map.empty() || !haveFrom || !haveTo) {
    error = "--folder, --map, --from and --to are needed";
    return false;
  }
  return true;
}

int RunDrive(const std::vector<std::string>& args, std::string& output, std::string& error) {
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    output = kUsage;
    return 0;
  }
  DriveOptions options;
  if (!ParseDriveOptions(args, options, error)) {
    error += "\n";
    error += kUsage;
    return 2;
  }
  // The context's notes (a missing font file) are not the drive's output.
  platform::SetDebugOutputSink([](std::string_view) {});
  const int result = Drive(options, output, error);
  platform::SetDebugOutputSink({});
  return result;
}

}  // namespace drivetool
