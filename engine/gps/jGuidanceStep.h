// The guidance step's limits, the small computations its stages share, and what one step
// carries from stage to stage (jGPSContextGuidance.cpp, jGPSContextView.cpp).
#pragma once

#include <cstdint>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jRouterTypes.h"
#include "engine/gps/jFollowedPosition.h"

class jChart;
class jChartSetBase;
class jRouter;

// The search for a better map runs on every this many real fixes.
inline constexpr uint16_t kMapCheckEveryFixes = 10;
// At or below this speed the car stands; while it stays this close to where it stopped, the
// route is tracked from there.
inline constexpr double kStandingSpeedMps = 0.5;
inline constexpr double kStandingRadiusM = 30.0;
// The remaining time of a route line never assumes a slower speed than this.
inline constexpr double kMinEtaSpeedMps = 1.5;
// Never two re-routes within this long.
inline constexpr uint32_t kRerouteIntervalMs = 15000;
// Roads tried as the start of a new route, and how far a course may differ from one.
inline constexpr int kRerouteCandidates = 16;
inline constexpr double kRoadDirectionToleranceDeg = 30.0;
inline constexpr double kRoadOppositeDeg = 150.0;
// A held route gives way to a new one only when it is slower by more than this margin (short
// routes the first, longer ones the second); the new route's remaining time decides which.
inline constexpr int32_t kShortRouteS = 601;
inline constexpr int32_t kShortRouteMarginS = 60;
inline constexpr int32_t kLongRouteMarginS = 180;
// A changed start of the route is not taken this close before the next manoeuvre.
inline constexpr int32_t kKeepRouteNearManeuverM = 100;
// Overspeed is reported after this long over the limit.
inline constexpr uint32_t kOverspeedAfterMs = 5000;
// The view is re-centred at least this often.
inline constexpr uint32_t kRecentreIntervalMs = 3000;
// Auto-zoom's speed range.
inline constexpr double kAutoZoomMinSpeedMps = 0.5;
inline constexpr double kAutoZoomMaxSpeedMps = 70.0;
// Characters of the street texts (without the terminating zero).
inline constexpr size_t kStreetChars = 127;
// Flat-earth distance in metres: the longitude difference scaled by the cosine of a's latitude.
double FlatDistanceM(const jGeoPoint& a, const jGeoPoint& b);

// A tolerance of angleRad (an arc north of position) in the chart's units; 0 when the
// projection fails.
double ToleranceUnits(const jChart& chart, const jGeoPoint& position, double angleRad);

// Whether a course fits a road whose point order runs at bearingDeg: within 30 degrees of it
// with the road open that way, or more than 150 degrees off with the road open the other way.
bool CourseFitsRoad(double courseDeg, double bearingDeg, uint8_t directionState);

// How far a course is from a re-route candidate: the difference to the road's bearing, turned
// round for a road open only against its points, and for a two-way road seen from behind.
double CandidateDifferenceDeg(double courseDeg, double bearingDeg, uint8_t directionState);

// The margin a new route's remaining time must beat a held one by.
int32_t RerouteMarginS(int32_t newRemainingS);
// A held route of oldRemainingS stays against a new one of newRemainingS: it is not slower by
// the margin.
bool HeldRouteStays(int32_t oldRemainingS, int32_t newRemainingS);

// The approach warning's named event for a point class.
const char16_t* ApproachEventName(uint16_t pointClass);

// A point name that never warns: the arrival marks ("Finish\n", "Финиш\n") and the names that
// begin with three line feeds.
bool SilentPointName(const char16_t* name);

struct jGuidanceStepState {
  uint32_t nowMs = 0;
  bool real = false;             // a receiver fix, not a predicted position
  jFollowedPosition followed;
  jGeoPoint working;             // the fix
  jGeoPoint predicted;           // 1.5 s ahead
  jGeoPoint display;             // where the cursor goes
  double courseDeg = kNoHeading;  // the fix's course, real fixes only
  double directionDeg = kNoHeading;  // what the view turns by
  double routeDirectionDeg = kNoHeading;
  double speedMps = 0.0;
  double previousSpeedMps = 0.0;
  uint32_t previousFixMs = 0;
  // The road route.
  jChartSetBase* mapSet = nullptr;
  jRouter* router = nullptr;
  jChart* chart = nullptr;
  double toleranceUnits = 0.0;
  bool hasFinish = false;
  bool onRoute = false;
  bool rerouted = false;  // a re-route of this step produced the route now held
  // The trail, after the locks.
  bool trailDue = false;
  int32_t trailChart = -1;
  uint32_t acceptedMs = 0;
};

// The step 8 tolerance: half the distance moved to the predicted position plus the off-route
// distance, as an angle.
double RerouteToleranceRad(const jGuidanceStepState& step, int32_t rerouteDistanceM);
