/*
 * Plans a route on one or more maps without drawing and prints it as one JSON object. RunRoute
 * parses the arguments with ParseRouteOptions, then FindRoute checks the map files, builds the
 * points from --from/--via/--to or a way file, opens every map into a routes-only context, makes
 * the first one current and hands the points to PlanLegs. PlanLegs sets start, intermediate points
 * and finish on the context and calls CalcRoute once per leg, running a callback after each.
 * FindRoute's callback is AddLeg, which folds that leg's path, costs, distances, manoeuvres and
 * line into the shared RouteResult; its time and page faults are measured and subtracted, so the
 * reported usage covers planning only. RouteJson then writes the result.
 */
#include "tools/route/RouteTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jMapTable.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/route/jRouteLineFile.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/graph/jRoadSnapping.h"
#include "engine/route/graph/jRouteGeometry.h"
#include "engine/route/jManeuverList.h"
#include "platform/Clock.h"
#include "platform/ProcessUsage.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tools/render/RenderContext.h"
#include "tools/render/RouteFrame.h"
#include "tools/common/ArgReader.h"
#include "tools/common/JsonText.h"

namespace routetool {
namespace {

// The route computation snaps to the nearest road whatever its distance.
constexpr double kSnapLimit = 1e10;
// How far off the route a position still counts as on it while the manoeuvres are listed.
constexpr double kListToleranceM = 30.0;
// 96 pixels per inch expressed per millimetre, for a context that never draws.
constexpr double kPixelsPerMm = 96.0 / 25.4;
constexpr char kUsage[] =
    "usage: route --folder DIR --map NAME [--map NAME ...]\n"
    "             (--from LAT,LON [--via LAT,LON ...] --to LAT,LON | --way FILE.way)\n"
    "             [--heading DEG] [--mode time|distance] [--usage]\n"
    "  The first --map is the current map; the others serve routes whose finish lies beyond\n"
    "  it. --route-file is another name for --way. Prints the route as one JSON object;\n"
    "  --usage adds the CPU time and page faults of planning it on standard error.";

// Accepts only a whole, finite number: "12.5" passes, "12.5x" leaves text behind and fails, and
// "inf" parses but fails isfinite.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// ".dcm" is added only to a name without a dot: "city" becomes "city.dcm", "city.v2" stays as it
// is.
std::u16string MapPath(const std::string& folder, const std::string& map) {
  std::string name = map;
  if (name.find('.') == std::string::npos) name += ".dcm";
  return platform::PathJoin(platform::Utf8ToUtf16(folder), platform::Utf8ToUtf16(name));
}

jGeoPoint Radians(double latDeg, double lonDeg) {
  return {latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree};
}

// The points of a route file: false with a reason when it cannot be read or is no route.
bool ReadWayFile(const std::string& path, std::vector<jGeoPoint>& points, std::string& error) {
  const std::u16string wide = platform::Utf8ToUtf16(path);
  const int64_t size = platform::FileSize(wide);
  std::string text;
  // A negative size or one above kMaxRouteFileBytes counts as unreadable, so a huge file is never
  // read.
  if (size < 0 || size > kMaxRouteFileBytes || !platform::ReadWholeFile(wide, text)) {
    error = "cannot read the route file " + path;
    return false;
  }
  if (!ParseRouteFile(text, points)) {
    error = "not a route file: " + path;
    return false;
  }
  // A parsed file needs at least two points, a start and a finish.
  if (points.size() < 2) {
    error = "the route file " + path + " holds no start and finish";
    return false;
  }
  return true;
}

// With 4 points index 0 is "the start", 3 "the finish", 1 and 2 "intermediate point 1" and "2".
std::string PointName(size_t index, size_t count) {
  if (index == 0) return "the start";
  if (index + 1 == count) return "the finish";
  return "intermediate point " + std::to_string(index);
}

// Why the leg from points[leg] to points[leg + 1] found no route.
std::string FailureReason(jDrawContext& context, const std::vector<jGeoPoint>& points,
                          size_t leg) {
  const std::string from = PointName(leg, points.size());
  // The checks go from the broad to the narrow: start outside the map, no road graph,
  // unprojectable point, no road to snap to, and only then a plain "no route".
  if (context.startOutsideMap != 0) return from + " lies outside the map";
  jChartSetBase* mapSet = context.CurrentChartSet();
  const jChart* chart = mapSet != nullptr ? mapSet->router.chart : nullptr;
  if (chart == nullptr || chart->Projection() == nullptr) return "the map has no road graph";
  // Both ends of the failed leg are checked, the leg's start first.
  for (const size_t index : {leg, leg + 1}) {
    jPointD pixel;
    if (!chart->Projection()->Forward(points[index].latitude, points[index].longitude, pixel)) {
      return PointName(index, points.size()) + " cannot be projected onto the map";
    }
    jRoadSnap snap;
    // One snap is asked for with an unlimited distance, so this fails only when the graph yields
    // no road at all or road 0.
    if (SnapToRoads(*chart, pixel.x, pixel.y, 1, &snap, kSnapLimit, false) < 1 || snap.road == 0) {
      return "no road near " + PointName(index, points.size());
    }
  }
  return "no route from " + from + " to " + PointName(leg + 1, points.size());
}

// Chart units travelled on the path: whole roads in between, the part beyond the start point
// on the start road (the last entry), the part up to the finish point on the finish road
// (entry 0).
double TravelledUnits(const jRouter& router) {
  // The path lists signed road numbers finish first; the sign gives the direction travelled.
  const int32_t count = router.pathCount;
  const int32_t* path = router.path;
  // Start and finish on the same road: only the stretch between the offsets counts, e.g. offsets
  // 40 and 120 give 80 units.
  if (count == 2 && std::abs(path[0]) == std::abs(path[1])) {
    return std::fabs(static_cast<double>(router.finishOffset) - router.startOffset);
  }
  double units = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const auto road = static_cast<uint32_t>(std::abs(path[i]));
    const double length = router.RoadLength(road);
    const bool forward = path[i] < 0;
    double part = length;
    if (i + 1 == count) {
      // On the start road a forward pass travels from the offset to the road's end: length 100,
      // offset 30 gives 70 units.
      part = forward ? length - router.startOffset : router.startOffset;
    } else if (i == 0) {
      part = forward ? router.finishOffset : length - router.finishOffset;
    }
    // Each part is held within 0..length, so an offset beyond the road adds neither a negative nor
    // an extra stretch.
    units += std::fmax(0.0, std::fmin(part, length));
  }
  return units;
}

std::string Word(int16_t kind) {
  const char16_t* word = ManeuverWord(kind);
  // An unknown kind gives an empty word, which RouteJson then leaves out for "then".
  return word != nullptr ? platform::Utf16ToUtf8(word) : std::string();
}

// Appends the router's route line (finish first in chart units) to line, start first, in
// degrees; a leg's first point repeats the previous leg's last and is left out.
void AddLine(jDrawContext& context, jRouter& router, std::vector<jGeoPoint>& line) {
  const jProjection* projection = router.chart->Projection();
  int32_t count = 0;
  // The geometry comes finish first, so the loop walks it backwards to append start first.
  jPoint* points = jRouteGeometry(router, &context).Build(count);
  for (int32_t i = count - 1; projection != nullptr && points != nullptr && i >= 0; --i) {
    jGeoPoint point;
    if (!projection->Inverse(jPointD{static_cast<double>(points[i].x),
                                     static_cast<double>(points[i].y)},
                             point.latitude, point.longitude)) {
      // A point the projection cannot invert is skipped rather than ending the line.
      continue;
    }
    point = {point.latitude / kRadiansPerDegree, point.longitude / kRadiansPerDegree};
    if (i == count - 1 && !line.empty()) continue;
    line.push_back(point);
  }
  // The built points are freed here; the line keeps its own copies in degrees.
  jFree(points, __FILE__, __LINE__);
}

// Adds the route the current map's router holds (one leg) to the result.
void AddLeg(jDrawContext& context, RouteResult& result) {
  jChartSetBase* mapSet = context.CurrentChartSet();
  // Without a router chart the leg adds nothing to the result.
  if (mapSet == nullptr || mapSet->router.chart == nullptr) return;
  jRouter& router = mapSet->router;
  const double metresPerUnit = MetresPerChartUnit(*router.chart);
  std::vector<jManeuver> maneuvers;
  {
    // Everything read from the router, including the manoeuvre list and the line, is read under
    // the route lock.
    jContextLock lock(context, &jContext::LockRoute);
    // Each leg's path is finish first, so putting the later leg in front keeps the whole path
    // finish first: leg 0 [f0..s0], then leg 1 gives [f1..s1, f0..s0].
    result.path.insert(result.path.begin(), router.path, router.path + router.pathCount);
    result.cost += router.searchCost;
    result.settled += router.searchSettled;
    // Road count and end kind are overwritten, so they come from the last leg.
    result.roadCount = router.roadCount;
    result.lengthM += TravelledUnits(router) * metresPerUnit;
    result.endKind = context.Defaults().routeEndKind;
    // The distance already covered by earlier legs shifts this leg's manoeuvres: after a 1200 m
    // first leg, a turn 300 m into the second is listed at 1500 m.
    const int32_t offsetM = result.remainingM;
    result.remainingM += router.remainingM;
    result.remainingS += router.remainingS;
    // A route ending at the map edge adds the remaining distance and time beyond this map.
    if (result.endKind == kRouteTargetMapEdge) {
      result.remainingM += router.multiMapRemainingM;
      result.remainingS += router.multiMapRemainingS;
    }
    // The 30 m tolerance becomes chart units: at 2 m per unit it is 15 units; the max keeps a zero
    // scale from dividing by zero.
    maneuvers = ListManeuvers(context, router, kListToleranceM / std::max(1e-9, metresPerUnit));
    for (jManeuver& maneuver : maneuvers) maneuver.fromStartM += offsetM;
    AddLine(context, router, result.lineDeg);
  }
  for (const jManeuver& maneuver : maneuvers) {
    RouteManeuver out;
    out.kind = maneuver.kind;
    out.word = Word(maneuver.kind);
    out.angleDeg = maneuver.angleDeg;
    // The side-pass marker is not an exit count: it becomes 0 exits with sidePass set.
    out.exits = maneuver.exits == kSidePassExits ? 0 : maneuver.exits;
    out.sidePass = maneuver.exits == kSidePassExits;
    out.then = Word(maneuver.following);
    out.street = platform::Utf16ToUtf8(maneuver.street);
    out.fromStartM = maneuver.fromStartM;
    result.maneuvers.push_back(std::move(out));
  }
}

}  // namespace

bool ParseRouteOptions(const std::vector<std::string>& args, RouteOptions& options,
                       std::string& error) {
  bool from = false;
  bool to = false;
  toolcommon::ArgReader reader(args);
  while (reader.Next()) {
    const std::string& key = reader.Option();
    if (reader.IsHelp()) {
      options.help = true;
      return true;
    }
    if (key == "--usage") {
      options.usage = true;
      continue;
    }
    std::string value;
    if (!reader.Value(value)) {
      error = reader.Error();
      return false;
    }
    double lat = 0.0, lon = 0.0;
    if (key == "--folder") {
      options.folder = value;
    } else if (key == "--map") {
      (options.map.empty() ? options.map : options.otherMaps.emplace_back()) = value;
    } else if (key == "--from") {
      from = render::ParseLatLonDeg(value, options.fromLatDeg, options.fromLonDeg);
      if (!from) {
        error = "bad --from " + value + " (LAT,LON in degrees)";
        return false;
      }
    } else if (key == "--to") {
      to = render::ParseLatLonDeg(value, options.toLatDeg, options.toLonDeg);
      if (!to) {
        error = "bad --to " + value + " (LAT,LON in degrees)";
        return false;
      }
    } else if (key == "--via") {
      if (!render::ParseLatLonDeg(value, lat, lon)) {
        error = "bad --via " + value + " (LAT,LON in degrees)";
        return false;
      }
      options.viaDeg.push_back({lat, lon});
    } else if (key == "--way" || key == "--route-file") {
      options.wayFile = value;
    } else if (key == "--heading") {
      // A heading may lie anywhere from -360 to 360 degrees.
      if (!ParseNumber(value, options.headingDeg) || std::fabs(options.headingDeg) > 360.0) {
        error = "bad --heading " + value + " (degrees clockwise from north)";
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
  if (options.folder.empty() || options.map.empty()) {
    error = "--folder and --map are required";
    return false;
  }
  // A way file rules out --from, --via and --to, but --heading and --mode still apply to it.
  if (!options.wayFile.empty()) {
    if (from || to || !options.viaDeg.empty()) {
      error = "--way gives the points: no --from, --via or --to with it";
      return false;
    }
    return true;
  }
  if (!from || !to) {
    error = "--from and --to (or --way) are required";
    return false;
  }
  return true;
}

bool PlanLegs(jDrawContext& context, const std::vector<jGeoPoint>& points, double headingDeg,
              const std::function<void()>& onLeg, std::string& error) {
  if (points.size() < 2) {
    error = "a route needs a start and a finish";
    return false;
  }
  context.ClearRoute();
  context.SetStart(points.front(), headingDeg);
  // Every point between the first and the last becomes an intermediate point, in order.
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    if (context.AddRoutePoint(points[i]) == 0) {
      error = "no memory for the intermediate points";
      return false;
    }
  }
  context.SetFinish(points.back());
  for (size_t leg = 0; leg + 1 < points.size(); ++leg) {
    // The flag is cleared for each leg so that FailureReason sees only this leg's result.
    context.startOutsideMap = 0;
    // The heading applies only to the first leg, and not when it is kNoHeadingDeg; later legs
    // start at an intermediate point with no heading.
    const int useHeading = leg == 0 && headingDeg != kNoHeadingDeg ? 1 : 0;
    // Any CalcRoute result other than 1 ends planning with the reason for this leg.
    if (context.CalcRoute(useHeading) != 1) {
      error = FailureReason(context, points, leg);
      return false;
    }
    if (onLeg) onLeg();
    // On from the intermediate point just reached, as guidance goes on when the car reaches it.
    if (leg + 2 < points.size()) {
      context.DeleteRoutePoint(0);
      context.SetStart(points[leg + 1], kNoHeadingDeg);
    }
  }
  return true;
}

bool FindRoute(const RouteOptions& options, RouteResult& result, std::string& error) {
  platform::SetProgramFolder(platform::Utf8ToUtf16(options.folder));
  std::vector<std::u16string> paths{MapPath(options.folder, options.map)};
  for (const std::string& map : options.otherMaps) paths.push_back(MapPath(options.folder, map));
  // Every map file is checked before any is opened, so a missing later map fails before work
  // starts.
  for (const std::u16string& path : paths) {
    if (!platform::FileExists(path)) {
      error = "no map file " + platform::Utf16ToUtf8(path);
      return false;
    }
  }
  std::vector<jGeoPoint> points;
  if (options.wayFile.empty()) {
    points.push_back(Radians(options.fromLatDeg, options.fromLonDeg));
    for (const jGeoPoint& via : options.viaDeg) points.push_back(Radians(via.latitude, via.longitude));
    points.push_back(Radians(options.toLatDeg, options.toLonDeg));
  } else if (!ReadWayFile(options.wayFile, points, error)) {
    return false;
  }

  // The tool draws nothing: its context reads no font and its charts get no cell painters.
  render::RenderContext context(kPixelsPerMm, render::RenderContext::Use::kRoutesOnly);
  if (!context.Valid()) {
    error = "no memory for the context";
    return false;
  }
  // The graph's arrays in paging memory, as the navigator places them unless told otherwise; a
  // graph built from the roads is still cached beside the map.
  context.graphMemoryLocation.clear();
  // Route mode 1 plans for distance, 0 for time.
  context.Defaults().routeMode[0] = options.distance ? 1 : 0;
  for (const std::u16string& path : paths) {
    jMapTableEntry* entry = context.MapTable().AddEntry();
    if (entry == nullptr || !entry->SetPath(path.c_str())) {
      error = "no memory for the map table";
      return false;
    }
    entry->SetMapSet(new (std::nothrow) jChartSet(&context));
    const int opened = context.OpenMapFile(entry, u"");
    // A non-zero open result ends the run and is reported with its number.
    if (opened != 0) {
      error = "cannot open the map " + platform::Utf16ToUtf8(path) + " (result " +
              std::to_string(opened) + ")";
      return false;
    }
  }
  // The first map given becomes the current one for routing.
  const int selected = context.SelectMapByName(paths.front());
  if (selected != 0) {
    error = "cannot open the map (result " + std::to_string(selected) + ")";
    return false;
  }
  {
    // Chart and graph are checked under the map data lock.
    jContextLock maps(context, &jContext::LockMapData);
    const jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
    if (chart == nullptr) {
      error = "the map has no base chart";
      return false;
    }
    const jChartSetBase* mapSet = context.CurrentChartSet();
    if (mapSet == nullptr || !mapSet->router.HasGraph()) {
      error = "the map has no road graph";
      return false;
    }
  }

  // AddLeg only adds to the result, so it starts empty here.
  result = RouteResult{};
  uint32_t listingMs = 0;
  double listingUser = 0.0, listingSystem = 0.0;
  uint64_t listingFaults = 0;
  const platform::ProcessUsage usageBefore = platform::QueryProcessUsage();
  const uint32_t began = platform::TickCountMs();
  const bool planned = PlanLegs(
      context, points, options.headingDeg,
      [&]() {
        const uint32_t listBegan = platform::TickCountMs();
        const platform::ProcessUsage listBefore = platform::QueryProcessUsage();
        AddLeg(context, result);
        const platform::ProcessUsage listAfter = platform::QueryProcessUsage();
        listingMs += platform::TickCountMs() - listBegan;
        listingUser += listAfter.userSeconds - listBefore.userSeconds;
        listingSystem += listAfter.systemSeconds - listBefore.systemSeconds;
        listingFaults += (listAfter.minorFaults + listAfter.majorFaults) -
                         (listBefore.minorFaults + listBefore.majorFaults);
      },
      error);
  // The listing time is taken out of the totals: 500 ms in all with 120 ms of listing reports 380
  // ms. The figures are filled in even when planning failed.
  result.timeMs = platform::TickCountMs() - began - listingMs;
  const platform::ProcessUsage usageAfter = platform::QueryProcessUsage();
  result.userS = usageAfter.userSeconds - usageBefore.userSeconds - listingUser;
  result.systemS = usageAfter.systemSeconds - usageBefore.systemSeconds - listingSystem;
  result.pageFaults = (usageAfter.minorFaults + usageAfter.majorFaults) -
                      (usageBefore.minorFaults + usageBefore.majorFaults) - listingFaults;
  return planned;
}

std::string RouteJson(const RouteResult& result) {
  char number[64];
  // The length is written with one decimal: 1234.56 m gives "1234.6".
  std::snprintf(number, sizeof number, "%.1f", result.lengthM);
  std::string json = "{\"cost\":" + std::to_string(result.cost) +
                     ",\"end_kind\":" + std::to_string(result.endKind) + ",\"length_m\":" +
                     number + ",\"maneuvers\":[";
  for (size_t i = 0; i < result.maneuvers.size(); ++i) {
    const RouteManeuver& m = result.maneuvers[i];
    if (i != 0) json += ',';
    json += "{\"word\":" + toolcommon::JsonString(m.word) + ",\"kind\":" + std::to_string(m.kind) +
            ",\"angle\":" + std::to_string(m.angleDeg) + ",\"exits\":" + std::to_string(m.exits);
    // "side_pass" and "then" appear only when set; all other keys are always written.
    if (m.sidePass) json += ",\"side_pass\":true";
    if (!m.then.empty()) json += ",\"then\":" + toolcommon::JsonString(m.then);
    json += ",\"street\":" + toolcommon::JsonString(m.street) +
            ",\"from_start_m\":" + std::to_string(m.fromStartM) + "}";
  }
  json += "],\"path\":[";
  for (size_t i = 0; i < result.path.size(); ++i) {
    if (i != 0) json += ',';
    json += std::to_string(result.path[i]);
  }
  json += "],\"remaining_m\":" + std::to_string(result.remainingM) +
          ",\"remaining_s\":" + std::to_string(result.remainingS) +
          ",\"settled\":" + std::to_string(result.settled) +
          ",\"time_ms\":" + std::to_string(result.timeMs) + "}";
  return json;
}

// Exit status 2 for bad arguments, 0 for help, 1 when no route was found, 0 with json filled on
// success; --usage prints milliseconds on standard error.
int RunRoute(const std::vector<std::string>& args, std::string& json) {
  RouteOptions options;
  std::string error;
  if (!ParseRouteOptions(args, options, error)) {
    std::fprintf(stderr, "route: %s\n%s\n", error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::printf("%s\n", kUsage);
    return 0;
  }
  RouteResult result;
  if (!FindRoute(options, result, error)) {
    std::fprintf(stderr, "route: %s\n", error.c_str());
    return 1;
  }
  json = RouteJson(result);
  if (options.usage) {
    std::fprintf(stderr, "route: planned in %.1f ms user + %.1f ms system, %llu page faults\n",
                 result.userS * 1e3, result.systemS * 1e3,
                 static_cast<unsigned long long>(result.pageFaults));
  }
  return 0;
}

}  // namespace routetool
