// The route of a frame: --from LAT,LON --to LAT,LON [--via LAT,LON]... [--heading DEG] [--fit].
// The start, the intermediate points and the finish are set on the context as the program sets
// them, and the route is planned through the context's CalcRoute (the routing layer's plan), so
// the frame shows what the map pass draws for a found route: the route along the roads, the next
// manoeuvre's arrow, the start and finish flags and the intermediate points. --fit fits the view
// to the route.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"

class jDrawContext;

namespace render {

struct RouteFrameOptions {
  bool haveFrom = false;
  bool haveTo = false;
  jGeoPoint from;  // radians
  jGeoPoint to;
  std::vector<jGeoPoint> via;
  bool haveHeading = false;
  double headingDeg = 0.0;  // compass bearing of the start
  bool fit = false;
  // No --from: the route starts where the window's GPS source puts the car, planned by the
  // guidance from its first position.
  bool startAtGps = false;

  bool Wanted() const { return haveFrom || haveTo; }
};

// "LAT,LON" in degrees (latitude within +-90, longitude within +-180), kept in degrees.
bool ParseLatLonDeg(const std::string& text, double& latDeg, double& lonDeg);
// The same, to radians.
bool ParseLatLon(const std::string& text, jGeoPoint& point);

// True when arg is one of the route options taking a value; then reads value into options,
// error set (and false returned through ok) when it is bad.
bool ParseRouteOption(const std::string& arg, const std::string& value, RouteFrameOptions& options,
                      bool& ok, std::string& error);

// Checks the options together: --from and --to go together (--to alone when the start is the
// GPS position), --via, --heading and --fit need them.
bool CheckRouteOptions(const RouteFrameOptions& options, std::string& error);

// Plans the route on the context's current map and, with fit, fits the view to it. False with
// a reason ("no route ...") when none was found. With the start at the GPS position only the
// finish and the intermediate points are set: the guidance plans from the first position.
bool PlanFrameRoute(jDrawContext& context, const RouteFrameOptions& options, std::string& error);

}  // namespace render
