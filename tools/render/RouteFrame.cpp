/*
 * Handles the route options of the command line. ParseRouteOption fills RouteFrameOptions one
 * argument at a time, CheckRouteOptions refuses combinations that do not go together, and
 * PlanFrameRoute gives the points to a draw context and plans the route. Coordinates are read as
 * degrees and kept as radians.
 */
#include "tools/render/RouteFrame.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/jDrawContext.h"
#include "engine/route/jRouteComputation.h"
#include "tools/render/RenderContext.h"

namespace render {

namespace {

// The whole text must be consumed and finite, so "", "12abc" and "inf" all fail.
bool ParseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

bool ParseLatLonDeg(const std::string& text, double& latDeg, double& lonDeg) {
  // The split is at the first comma, so "1,2,3" fails because "2,3" does not parse in full.
  // Latitude must lie strictly inside ±90, while longitude may reach ±180.
  const size_t comma = text.find(',');
  return comma != std::string::npos && ParseDouble(text.substr(0, comma), latDeg) &&
         ParseDouble(text.substr(comma + 1), lonDeg) && std::fabs(latDeg) < 90.0 &&
         std::fabs(lonDeg) <= 180.0;
}

bool ParseLatLon(const std::string& text, jGeoPoint& point) {
  double lat = 0.0;
  double lon = 0.0;
  if (!ParseLatLonDeg(text, lat, lon)) return false;
  point = {lat * kRadiansPerDegree, lon * kRadiansPerDegree};
  return true;
}

bool ParseRouteOption(const std::string& arg, const std::string& value, RouteFrameOptions& options,
                      bool& ok, std::string& error) {
  // The result says whether arg is a route option at all, and ok says whether its value was good.
  // For example, "--heading x" gives true with ok false.
  ok = true;
  if (arg == "--from" || arg == "--to" || arg == "--via") {
    jGeoPoint point;
    if (!ParseLatLon(value, point)) {
      error = "bad " + arg + " " + value + " (LAT,LON in degrees)";
      ok = false;
    } else if (arg == "--from") {
      options.from = point;
      options.haveFrom = true;
    } else if (arg == "--to") {
      options.to = point;
      options.haveTo = true;
    } else {
      // Via points gather in command-line order, while a repeated --from or --to overwrites the
      // earlier one.
      options.via.push_back(point);
    }
    return true;
  }
  if (arg == "--heading") {
    double deg = 0.0;
    // 0 is accepted and 360 is refused.
    if (!ParseDouble(value, deg) || deg < 0.0 || deg >= 360.0) {
      error = "bad --heading " + value + " (degrees clockwise from north, 0 to 360)";
      ok = false;
    } else {
      options.headingDeg = deg;
      options.haveHeading = true;
    }
    return true;
  }
  return false;
}

bool CheckRouteOptions(const RouteFrameOptions& options, std::string& error) {
  // --to alone passes only when the route is to start at the GPS position.
  if (options.haveFrom != options.haveTo && !(options.startAtGps && options.haveTo)) {
    error = "--from and --to go together";
    return false;
  }
  if (!options.Wanted() && (!options.via.empty() || options.haveHeading || options.fit)) {
    error = "--via, --heading and --fit need --from and --to";
    return false;
  }
  return true;
}

bool PlanFrameRoute(jDrawContext& context, const RouteFrameOptions& options, std::string& error) {
  if (!options.Wanted()) return true;
  if (options.haveFrom) {
    // Without --heading, the start carries kNoHeadingDeg.
    context.SetStart(options.from, options.haveHeading ? options.headingDeg : kNoHeadingDeg);
  }
  context.SetFinishPoint(options.to);
  for (const jGeoPoint& point : options.via) {
    if (context.AddRoutePoint(point) == 0) {
      error = "cannot add the intermediate point";
      return false;
    }
  }
  // With no --from, the finish and via points are set but no route is computed here.
  if (!options.haveFrom) return true;
  if (context.CalcRoute(options.haveHeading ? 1 : 0) == 0) {
    error = "no route between the points on this map";
    return false;
  }
  // The view is fitted only after a route has been found.
  if (options.fit) context.FitViewToRoute();
  return true;
}

}  // namespace render
