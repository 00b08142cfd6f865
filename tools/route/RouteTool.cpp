#include "tools/route/RouteTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

#include "engine/core/jContext.h"
#include "engine/core/jCoverage.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jProjection.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/jChartSet.h"
#include "engine/map/jMapHost.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/jUpdatableChart.h"
#include "engine/route/graph/jRoadSnapping.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "engine/route/graph/jUpdateTurns.h"
#include "engine/route/jRouteSearch.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace routetool {
namespace {

constexpr double kDegToRad = M_PI / 180.0;
// The route computation snaps to the nearest road whatever its distance.
constexpr double kSnapLimit = 1e10;
constexpr char kUsage[] =
    "usage: route --folder DIR --map NAME --from LAT,LON --to LAT,LON [--mode time|distance]";

// The engine context with the screen level's duties filled in the plainest way: real locks,
// since the map and routing layers take them, and the program folder for module paths.
class RouteContext final : public jContext {
 public:
  RouteContext() : jContext(96.0 / 25.4) {}
  // The map table is emptied here, while the locks still exist.
  ~RouteContext() override { ClearMapTable(); }
  RouteContext(const RouteContext&) = delete;
  RouteContext& operator=(const RouteContext&) = delete;

  std::u16string GetModulePath(std::u16string_view fileName) const override {
    return platform::PathJoin(platform::ProgramFolder(), fileName);
  }
  int LockMapData(int flag) override { return Lock(m_mapData, flag); }
  int LockView(int flag) override { return Lock(m_view, flag); }
  int LockTrail(int flag) override { return Lock(m_trail, flag); }
  int LockPositionLog(int flag) override { return Lock(m_positionLog, flag); }
  int LockRoute(int flag) override { return Lock(m_route, flag); }

 private:
  static int Lock(std::recursive_mutex& lock, int flag) {
    if (flag == 1) {
      lock.lock();
    } else {
      lock.unlock();
    }
    return 1;
  }

  std::recursive_mutex m_mapData;
  std::recursive_mutex m_view;
  std::recursive_mutex m_trail;
  std::recursive_mutex m_positionLog;
  std::recursive_mutex m_route;
};

class RouteHost final : public jMapHost {
 public:
  explicit RouteHost(jContext& context) : m_context(context) {}
  jContext& MapContext() override { return m_context; }
  void SetStatusText(std::u16string_view text) override {
    std::fprintf(stderr, "route: %s\n", platform::Utf16ToUtf8(text).c_str());
  }

 private:
  jContext& m_context;
};

// Holds a context lock for a scope.
class ScopedLock {
 public:
  using LockFn = int (jContext::*)(int);
  ScopedLock(jContext& context, LockFn lock) : m_context(context), m_lock(lock) {
    m_held = (m_context.*m_lock)(1) != 0;
  }
  ~ScopedLock() {
    if (m_held) (m_context.*m_lock)(0);
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  bool Held() const { return m_held; }

 private:
  jContext& m_context;
  LockFn m_lock;
  bool m_held = false;
};

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

bool ParsePoint(const std::string& text, double& latDeg, double& lonDeg) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  return ParseNumber(text.substr(0, comma), latDeg) &&
         ParseNumber(text.substr(comma + 1), lonDeg) && std::fabs(latDeg) < 90.0 &&
         std::fabs(lonDeg) <= 180.0;
}

std::string MapPath(const RouteOptions& options) {
  std::string name = options.map;
  if (name.find('.') == std::string::npos) name += ".dcm";
  return platform::Utf16ToUtf8(
      platform::PathJoin(platform::Utf8ToUtf16(options.folder), platform::Utf8ToUtf16(name)));
}

// Projects a point onto the chart and snaps it to the nearest road; for a finish (finishRouter
// given) among equally near roads the one the route reaches it on. False with a reason when the
// point lies outside the map's coverage or the projection's range, or no road is found.
bool SnapPoint(const jMapTableEntry& entry, const jChart& chart, double latDeg, double lonDeg,
               const char* which, const jRouter* finishRouter, jRoadSnap& snap,
               std::string& error) {
  const double lat = latDeg * kDegToRad;
  const double lon = lonDeg * kDegToRad;
  // A map without a coverage ring covers whatever its roads reach.
  if (entry.pointCount > 0 &&
      !jCoverage::Contains(entry, jPoint{RadiansToTenths(lat), RadiansToTenths(lon)})) {
    error = std::string("the ") + which + " lies outside the map";
    return false;
  }
  const jMercatorProjection* projection = chart.Projection();
  jPointD pixel;
  if (projection == nullptr || !projection->Forward(lat, lon, pixel)) {
    error = std::string("the ") + which + " cannot be projected onto the map";
    return false;
  }
  jRoadSnap snaps[kMaxNearRoads];
  const int found = SnapToRoads(chart, pixel.x, pixel.y, kMaxNearRoads, snaps, kSnapLimit, false);
  if (finishRouter != nullptr) PreferReachableFinish(*finishRouter, snaps, found, false);
  if (found < 1 || snaps[0].road == 0) {
    error = std::string("no road near the ") + which;
    return false;
  }
  snap = snaps[0];
  return true;
}

// Chart units travelled on path entry i: whole roads in between, the part beyond the start
// point on the start road (the last entry), the part up to the finish point on the finish road
// (entry 0).
double TravelledUnits(const jRouter& router, const std::vector<int32_t>& path, int32_t startOffset,
                      int32_t finishOffset) {
  const size_t count = path.size();
  if (count == 2 && std::abs(path[0]) == std::abs(path[1])) {
    return std::fabs(static_cast<double>(finishOffset) - startOffset);
  }
  double units = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t road = static_cast<uint32_t>(std::abs(path[i]));
    const double length = router.RoadLength(road);
    const bool forward = path[i] < 0;
    double part = length;
    if (i + 1 == count) {
      part = forward ? length - startOffset : startOffset;
    } else if (i == 0) {
      part = forward ? finishOffset : length - finishOffset;
    }
    units += std::fmax(0.0, std::fmin(part, length));
  }
  return units;
}

}  // namespace

bool OneRoadRoute(jRouter& router, const jRouteSearchOptions& options, int32_t road,
                  int32_t startOffset, int32_t finishOffset, double metresPerChartUnit,
                  RouteResult& result) {
  const uint32_t n = router.roadCount;
  if (!router.HasGraph() || road < 1 || static_cast<uint32_t>(road) >= n) return false;
  const auto r = static_cast<uint32_t>(road);
  const double length = std::fmax(1.0, router.RoadLength(r));
  auto open = [&](uint32_t direction) {
    return options.ignoreOneWay || !router.edges[direction].IsClosed();
  };
  // The cost of a part of the road in one direction, in the search's own units for the mode.
  auto partCost = [&](uint32_t direction, double part) {
    return options.shortestDistance
               ? static_cast<uint64_t>(std::llround(part))
               : static_cast<uint64_t>(
                     std::llround(router.edges[direction].Cost() * part / length));
  };
  auto entryOf = [&](uint32_t direction) {
    return direction < n ? -static_cast<int32_t>(direction) : static_cast<int32_t>(direction - n);
  };
  const bool ahead = startOffset < finishOffset;
  uint32_t along = ahead || (startOffset == finishOffset && open(r)) ? r : r + n;
  if (open(along)) {
    // A two-entry path whose first entry is the direction travelled.
    result.path = {entryOf(along), -entryOf(along)};
    result.cost = partCost(along, std::fabs(static_cast<double>(finishOffset) - startOffset));
    return true;
  }
  // Against the road's one way: drive on to its end and come round to its beginning. Searched
  // to each road that leads into it, finishing where that road enters it.
  along = along == r ? r + n : r;
  if (!open(along)) return false;
  const uint32_t directionCount = 2 * n;
  const uint64_t linkEnd = static_cast<uint64_t>(std::max(router.linkCount, 0)) + kReservedLinks;
  const bool skipBanned = !options.ignoreTurnBans;
  std::vector<uint32_t> into;
  for (uint32_t d = 1; d < directionCount; ++d) {
    if (d == n || d == r || d == r + n) continue;
    const uint32_t head = router.linkHeads[d];
    const uint32_t first = head >> 8;
    const uint32_t count = head & 0xFFu;
    if (count <= 1 || first + count > linkEnd) continue;
    for (uint32_t l = first + 1; l < first + count; ++l) {
      const uint32_t link = router.links[l].word;
      if (skipBanned && (link & jRouterLink::kBannedBit) != 0) continue;
      if (((link >> 8) & jRouterLink::kTargetMask) == along) {
        into.push_back(d);
        break;
      }
    }
  }
  // The finish's part, from where the direction travelled enters the road.
  const double finishPart = along == r ? finishOffset : length - finishOffset;
  jRouteSearch search(router, options);
  bool found = false;
  uint32_t settled = 0;
  for (const uint32_t d : into) {
    const uint32_t q = d < n ? d : d - n;
    search.AttachStart(road, startOffset, along == r ? 1 : -1);
    // The finish where d ends, that is where it meets the road.
    search.AttachFinish(static_cast<int32_t>(q),
                        d < n ? static_cast<int32_t>(router.RoadLength(q)) : 0, 0,
                        metresPerChartUnit);
    const int count = search.Search();
    settled += search.Stats().settled;
    // Arriving by the other direction of q stands at the junction without having driven q into
    // the road; the search to that road covers it.
    if (count <= 0 || router.path[0] != entryOf(d)) continue;
    const uint64_t cost = search.Stats().finishCost + partCost(along, finishPart);
    if (found && cost >= result.cost) continue;
    found = true;
    result.cost = cost;
    result.path.assign(1, entryOf(along));
    result.path.insert(result.path.end(), router.path, router.path + count);
  }
  result.settled = settled;
  return found;
}

bool ParseRouteOptions(const std::vector<std::string>& args, RouteOptions& options,
                       std::string& error) {
  bool from = false;
  bool to = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& key = args[i];
    if (i + 1 >= args.size()) {
      error = "no value for " + key;
      return false;
    }
    const std::string& value = args[++i];
    if (key == "--folder") {
      options.folder = value;
    } else if (key == "--map") {
      options.map = value;
    } else if (key == "--from") {
      from = ParsePoint(value, options.fromLatDeg, options.fromLonDeg);
      if (!from) {
        error = "bad --from " + value + " (LAT,LON in degrees)";
        return false;
      }
    } else if (key == "--to") {
      to = ParsePoint(value, options.toLatDeg, options.toLonDeg);
      if (!to) {
        error = "bad --to " + value + " (LAT,LON in degrees)";
        return false;
      }
    } else if (key == "--mode") {
      if (value != "time" && value != "distance") {
        error = "bad --mode " + value + " (time or distance)";
        return false;
      }
      options.distance = value == "distance";
    } else {
      error = "unknown option " + key;
      return false;
    }
  }
  if (options.folder.empty() || options.map.empty() || !from || !to) {
    error = "--folder, --map, --from and --to are required";
    return false;
  }
  return true;
}

bool FindRoute(const RouteOptions& options, RouteResult& result, std::string& error) {
  platform::SetProgramFolder(platform::Utf8ToUtf16(options.folder));
  const std::u16string path = platform::Utf8ToUtf16(MapPath(options));
  if (!platform::FileExists(path)) {
    error = "no map file " + MapPath(options);
    return false;
  }
  RouteContext context;
  RouteHost host(context);
  jMapTableEntry* entry = context.MapTable().AddEntry();
  if (entry == nullptr || !entry->SetPath(path.c_str())) {
    error = "no memory for the map table";
    return false;
  }
  entry->SetMapSet(new (std::nothrow) jChartSet(&context));
  const int selected = SelectMapByName(host, path);
  if (selected != 0) {
    error = "cannot open the map (result " + std::to_string(selected) + ")";
    return false;
  }
  ScopedLock mapLock(context, &jContext::LockMapData);
  const int32_t index = context.MapTable().current;
  jUpdatableChart* chart = BaseChartOf(host, index);
  if (chart == nullptr) {
    error = "the map has no base chart";
    return false;
  }
  // The graph's arrays on the heap; a graph built from the roads is still cached beside the map.
  if (LoadRoutingIndex(context, *chart, u"*") != 1) {
    error = "the map has no road graph";
    return false;
  }
  jRouter* router = chart->Router();
  const jMapTableEntry* current = context.MapTable().Entry(index);
  if (router == nullptr || !router->HasGraph() || current == nullptr) {
    error = "the map has no road graph";
    return false;
  }
  // The overlays change the graph just loaded; the speed-limit one stays off, as its setting
  // starts.
  if (jChartSet* mapSet = jChartSet::Of(current->MapSet())) {
    ApplyGraphOverlays(context, *mapSet, path, false);
  }

  jRoadSnap start;
  jRoadSnap finish;
  if (!SnapPoint(*current, *chart, options.fromLatDeg, options.fromLonDeg, "start", nullptr,
                 start, error) ||
      !SnapPoint(*current, *chart, options.toLatDeg, options.toLonDeg, "finish", router, finish,
                 error)) {
    return false;
  }

  ScopedLock routeLock(context, &jContext::LockRoute);
  if (!routeLock.Held()) {
    error = "the route lock cannot be taken";
    return false;
  }
  jRouteSearchOptions searchOptions;
  searchOptions.shortestDistance = options.distance;
  jRouteSearch search(*router, searchOptions);
  const auto road = [](const jRoadSnap& snap) { return static_cast<int32_t>(snap.road); };
  const uint32_t began = platform::TickCountMs();
  search.AttachStart(road(start), start.offset, 0);
  search.AttachFinish(road(finish), finish.offset, 0, MetresPerChartUnit(*chart));
  result = RouteResult{};
  result.roadCount = router->roadCount;
  if (start.road == finish.road) {
    search.RestoreAttachments();
    if (!OneRoadRoute(*router, searchOptions, road(start), start.offset, finish.offset,
                      MetresPerChartUnit(*chart), result)) {
      error = "no route between the two points";
      return false;
    }
  } else {
    const int count = search.Search();
    if (count <= 0) {
      error = "no route between the two points";
      return false;
    }
    result.path.assign(router->path, router->path + count);
    result.cost = search.Stats().finishCost;
    result.settled = search.Stats().settled;
  }
  result.timeMs = platform::TickCountMs() - began;
  result.lengthM =
      TravelledUnits(*router, result.path, start.offset, finish.offset) * MetresPerChartUnit(*chart);
  return true;
}

std::string RouteJson(const RouteResult& result) {
  char number[64];
  std::snprintf(number, sizeof number, "%.1f", result.lengthM);
  std::string json = "{\"cost\":" + std::to_string(result.cost) + ",\"length_m\":" + number +
                     ",\"path\":[";
  for (size_t i = 0; i < result.path.size(); ++i) {
    if (i != 0) json += ',';
    json += std::to_string(result.path[i]);
  }
  json += "],\"settled\":" + std::to_string(result.settled) +
          ",\"time_ms\":" + std::to_string(result.timeMs) + "}";
  return json;
}

int RunRoute(const std::vector<std::string>& args, std::string& json) {
  RouteOptions options;
  std::string error;
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::printf("%s\n", kUsage);
    return 0;
  }
  if (!ParseRouteOptions(args, options, error)) {
    std::fprintf(stderr, "route: %s\n%s\n", error.c_str(), kUsage);
    return 2;
  }
  RouteResult result;
  if (!FindRoute(options, result, error)) {
    std::fprintf(stderr, "route: %s\n", error.c_str());
    return 1;
  }
  json = RouteJson(result);
  return 0;
}

}  // namespace routetool
