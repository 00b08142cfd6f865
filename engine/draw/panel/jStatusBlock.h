// The status block and the GPS signal indicator, drawn straight into the window's device context
// after the map, the route and the position have been shown.
//
// The status block decides what the top of the screen shows: while the route line is followed it
// builds the status line ("<On Route>", "<Off route>", the bearing back to the route ...) and the
// manoeuvre values and draws the navigation panel (jNavigationPanel.h); while the GPS runs and
// the router of the current map set holds a route to the finish, it builds the same panel from
// the router's guidance (the next manoeuvre with its distance, the roundabout's exit, the
// remaining distance and time) and names the street after the manoeuvre on the bottom line;
// without a route, on a map with a base chart, it shows the speed and the current street name;
// in every other case only the clock. The signal indicator shows five bars in the bottom-right
// corner, filled by the precision of the fix, or a receiver symbol with a red mark when there is
// no signal.
//
// Threads. The GPS reader writes the fix record and the GPS processing thread runs the guidance
// step while the user-interface thread paints. Everything the block shows is read once per
// frame, under LockRoute, into a jGuidanceSnapshot, so one frame never mixes two guidance steps:
// the pairs and texts that must not be seen half written (the guidance position, the current
// street, the route point headed back to), which the guidance step and the route line write
// under the same lock, and the single values (fix state, speed, overview flag, remaining
// distance and time, manoeuvre code and distance, target index). Those single values are
// atomics that their writers store without a lock; they are copied with the rest so the whole
// frame shows one moment. The GPS position itself is read through
// jDrawContext::GetGpsPosition, under the trail lock, after LockRoute has been left.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jGeoPoint.h"
#include "engine/draw/panel/jNavigationPanel.h"

class jDrawContext;

// Characters of the current street text, terminator included.
inline constexpr int kStreetTextChars = 128;

// What the router's guidance holds for the panel, read in one piece.
struct jRouterGuidance {
  int32_t currentStep = -1;    // path index of the road driven; negative off the route
  bool offRoute = false;       // the guidance found the car off the route, not yet back on one
  int16_t maneuverKind = 0;    // the chosen manoeuvre's kind (1 finish, 3-10), 0 none yet
  int16_t endKind = 1;         // the kind that ends this route (the finish, or a stop-over)
  int16_t exitCount = 0;       // of a roundabout: its exit, 1-9; anything else: none
  int16_t turnAngleDeg = 0;    // the route's turn at the manoeuvre, negative left
  int32_t maneuverDistanceM = 0;
  int32_t remainingM = 0;      // to the finish, across maps
  int32_t remainingS = 0;
};

// One frame's copy of the guidance outputs and the fix record.
struct jGuidanceSnapshot {
  bool taken = false;  // false: LockRoute could not be taken, nothing below was read
  double fixState = -3.0;  // not started
  double speedMps = 0.0;
  uint8_t overview = 0;
  uint8_t routeLineActive = 0;
  bool routeHasPoints = false;
  int16_t maneuverCode = 0;
  int32_t maneuverDistanceM = 0;
  int32_t targetIndex = -1;  // negative: on the route
  bool targetValid = false;  // the target index names a point of the route line
  jGeoPoint target;          // that point
  int32_t remainingDistanceM = 0;
  int32_t remainingTimeS = 0;
  jGeoPoint guidancePosition;
  char16_t currentStreet[kStreetTextChars] = {};  // always terminated
  // The router of the current map set, while it holds a route to a set finish and no route line
  // is active: its guidance state of the same moment.
  bool routerRoute = false;
  jRouterGuidance router;
  char16_t nextStreet[kStreetTextChars] = {};  // the street after the manoeuvre; terminated
};

// Copies what the status block and the signal indicator read, under LockRoute.
jGuidanceSnapshot TakeGuidanceSnapshot(jDrawContext& context);

// The fix state in three classes: 0 valid fix (state 0 or more), 1 no fix (below 0), 2 no GPS
// signal (below -1.0, which includes the GPS-off values below -2.0 and a state that is not a
// number).
int FixStateOf(double fixState);

// The status lines of the panel.
enum class jGuidanceStatus { NoFix, NoSignal, OffRoute, OnRoute };
// "<No fix>", "<No GPS signal>", "<Off route>", "<On Route>"; Russian with code page 1251.
const char16_t* GuidanceStatusText(jGuidanceStatus status, int codePage);

// The line shown while heading back to the route: the bearing from position to target ("Azm:
// 045°"), and when the guidance position is 6 m or more away, the side it lies on and its
// distance ("Azm: 045°  <- 40 м"). Positions in radians; the distance unit is the Cyrillic "м"
// in both languages, as the interface's own texts have it.
std::u16string FormatHeadingBackText(const jGeoPoint& position, const jGeoPoint& guidance,
                                     const jGeoPoint& target, int codePage);

// The panel's values for a route the router holds: the manoeuvre's kind and sketch (a turn
// arrow at the step's angle, the finish flag, the roundabout with its exit, the blinking "?"
// off the route), its distance, the remaining distance and time, and the status line. The
// status text points into static storage.
jPanelInputs RouterPanelInputs(const jGuidanceSnapshot& s, int fix, int codePage);

// Whether the frame's status block draws the navigation panel: a route line followed, or a
// route of the router followed by the running GPS; never in the overview.
bool NavigationPanelShown(const jGuidanceSnapshot& s);

// Where the compass's top edge goes: under the banded panel's left end while the panel is
// shown, so the panel never covers it; else the view's top (the column layout leaves the
// corner free).
int32_t CompassTopPx(jDrawContext& context);

// The status block of one frame.
void DrawStatusBlock(jDrawContext& context, DeviceContext dc);

// The signal indicator, anchored at the view's bottom-right corner moved by (dx, dy); nothing
// while the GPS is off (fix state below -2.0).
void DrawGpsSignal(jDrawContext& context, DeviceContext dc, int32_t dx, int32_t dy);
