/*
 * Builds and draws the top-of-screen status block and the GPS signal indicator each frame.
 * DrawStatusBlock takes one jGuidanceSnapshot under the map and route locks and classifies the fix
 * with FixStateOf. It then picks one branch: the route-line panel, the router panel plus the next
 * street, or the plain speed and street view, with the clock drawn in every case except the
 * route-line panel. The panel branches hand a jPanelInputs to DrawNavigationPanel. CompassTopPx
 * repeats the snapshot test to keep the compass below the panel, and DrawGpsSignal reads only the
 * fix state.
 */
#include "engine/draw/panel/jStatusBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jRouterTypes.h"
#include "platform/Text.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/draw/panel/jPanelFormat.h"
#include "engine/draw/panel/jPanelGeometry.h"
#include "engine/draw/route/jRouteLine.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/draw/labels/jTransliterate.h"
#include "engine/map/chart/jChartSet.h"

namespace {

// Closer than this to the guidance position, the heading-back line gives only the bearing.
constexpr int32_t kHeadingBackNearM = 6;

// Manoeuvre kinds of the router's guidance the panel tells apart.
constexpr int16_t kRouterFinish = 1;
constexpr int16_t kRouterUturn = 7;
constexpr int16_t kRouterCircle = 8;
constexpr int16_t kRouterStopOver = 10;
// A u-turn from the router is always sent to the panel as this angle, whatever its step's own
// angle.
constexpr int16_t kUturnAngleDeg = 180;

// Fix-state bounds.
constexpr double kGpsOffBelow = -2.0;
// FixStateOf uses this bound: states from -1.0 up to 0 count as no fix, and lower ones as no
// signal.
constexpr double kNoSignalBelow = -1.0;

// Alignments.

// Text sizes in panel units (plus pixels), as the panel's.
constexpr double kSpeedTextUnits = 12.5;
constexpr double kSpeedTextExtra = 10.0;
constexpr double kSpeedUnitExtra = 2.0;
constexpr double kPlateTextUnits = 12.24;
constexpr double kPlateTextExtra = 2.0;
constexpr double kStreetTextUnits = 12.5;
constexpr double kStreetTextExtra = 2.0;
constexpr double kSystemTextUnits = 12.0;

// Signal indicator sizes in typographic points.
constexpr double kReceiverPoints = 128.0;
constexpr double kAntennaPoints = 48.0;
constexpr double kSignalMarkPoints = 50.0;
constexpr double kBarWidthPoints = 4.0;
constexpr int kBarCount = 5;

// ---- Route line branch ----

// The panel's inputs from one snapshot; null status text when the heading-back line cannot be
// made (no GPS position, no target point).
void DrawRoutePanel(jDrawContext& context, DeviceContext dc, const jGuidanceSnapshot& s,
                    int fix) {
  jPanelInputs in;
  in.fixState = fix;
  // Whenever the fix is not valid, the panel gets -1 instead of the stored speed.
  in.speedMps = fix != 0 ? -1.0 : s.speedMps;
  in.remainingDistanceM = s.remainingDistanceM;
  // Off the route there is no manoeuvre to count down, so its distance and the remaining time are
  // zeroed while the remaining distance is kept.
  if (s.maneuverCode == kManeuverOffRoute) {
    in.maneuverKind = kPanelOffRoute;
    in.maneuverDistanceM = 0;
    in.remainingTimeS = 0;
  } else {
    in.maneuverKind = s.maneuverCode == kManeuverFinish ? kPanelFinish : kPanelTurn;
    in.maneuverDistanceM = s.maneuverDistanceM;
    in.remainingTimeS = s.remainingTimeS;
    // For route-line guidance the manoeuvre code itself is handed over as the turn angle.
    in.turnAngleDeg = s.maneuverCode;
  }

  const int codePage = context.GetCodePage();
  // The string is declared outside the branches because in.statusText keeps a pointer into it
  // until DrawNavigationPanel returns.
  std::u16string headingBack;
  if (fix == 1) {
    in.statusText = GuidanceStatusText(jGuidanceStatus::NoFix, codePage);
  } else if (fix == 2) {
    in.statusText = GuidanceStatusText(jGuidanceStatus::NoSignal, codePage);
  } else if (s.maneuverCode == kManeuverOffRoute) {
    in.statusText = GuidanceStatusText(jGuidanceStatus::OffRoute, codePage);
  } else if (s.targetIndex < 0) {
    in.statusText = GuidanceStatusText(jGuidanceStatus::OnRoute, codePage);
  } else {
    jGeoPoint position;
    // Without a valid target point or a GPS position, no status text is set for this case.
    if (s.targetValid && context.GetGpsPosition(&position, nullptr, nullptr) != 0) {
      headingBack = FormatHeadingBackText(position, s.guidancePosition, s.target, codePage);
      in.statusText = headingBack.c_str();
    }
  }
  DrawNavigationPanel(context, dc, in);
}

// ---- Plain branch: speed and street without a route ----

struct PlainColours {
  ColorRef text;
  ColorRef ground;
  ColorRef plateLine;
  ColorRef black;
};

PlainColours PlainColoursOf(jDrawContext& context) {
  const bool night = context.IsNight();
  PlainColours c;
  // At night the text is grey and the ground darker, giving a dimmer palette; black stays the
  // outline colour in both modes.
  c.text = night ? context.MakeGrey(160) : context.MakeColor(0, 0, 255);
  c.ground = night ? context.MakeGrey(210) : context.MakeGrey(255);
  c.plateLine = night ? context.NightColorPale(context.MakeGrey(64)) : context.MakeGrey(64);
  c.black = context.MakeColor(0, 0, 0);
  return c;
}

void DrawPlainSpeed(jDrawContext& context, GraphicsCanvas* canvas, const jPanelGeometry& g,
                    const PlainColours& c, double speedMps) {
  // The sum is halved after adding, so x is the left edge plus half of U(34): with left 10 and u
  // 2, x = (20 + 68) / 2 = 44.
  const int32_t x = (2 * g.left + g.U(34.0)) / 2;
  const int32_t y = g.top + g.U(38.0);
  const std::u16string speed = FormatPanelSpeed(speedMps);
  // The number's font is 12.5 units plus 10 px. The unit label below uses the same units plus only
  // 2 px and sits 16 units lower.
  if (CanvasSelectFont(canvas, GetUIFontFace(), 1, 0, 0, 0,
                       kSpeedTextUnits * g.u + kSpeedTextExtra, 0.0, c.black) != 0) {
    CanvasSetTextAlign(canvas, kAlignCentreBaseline);
    TracedDrawHaloText(canvas, x, y, speed.c_str(), -1, 1, 0, 0, c.ground, c.black);
  }
  if (CanvasSelectFont(canvas, GetUIFontFace(), 1, 0, 0, 0,
                       kSpeedTextUnits * g.u + kSpeedUnitExtra, 0.0, c.black) != 0) {
    CanvasSetTextAlign(canvas, kAlignCentreBaseline);
    TracedDrawHaloText(canvas, x, y + g.U(16.0), PanelUnitsFor(context.GetCodePage()).speed, -1,
                       1, 0, 0, c.ground, c.black);
  }
}

// One street name on the bottom line: a plate in the column layout, halo text otherwise.
void DrawStreetLine(jDrawContext& context, DeviceContext dc, GraphicsCanvas* canvas,
                    const jPanelGeometry& g, const PlainColours& c, const char16_t* name) {
  // An empty street name draws nothing. The conversion below can also produce an empty text, which
  // is checked separately.
  if (name[0] == 0) return;
  const bool night = context.IsNight();
  const std::u16string street = ConvertTextForDrawing(context, name, -1);
  if (street.empty()) return;
  // When an alternative UI font is set but the canvas lacks the UI face, the text is drawn through
  // DrawSystemFontText on the device context instead of on the canvas.
  const bool systemFont = GetAltUIFont() && CanvasFindFontFace(canvas, GetUIFontFace()) < 0;

  if (context.navPanStyle == kNavPanelColumnStyle) {
    // A plate at the bottom centre.
    if (CanvasSelectFont(canvas, GetUIFontFace(), 1, 0, 0, 0,
                         kPlateTextUnits * g.u + kPlateTextExtra, 0.0, c.text) == 0) {
      return;
    }
    CanvasSetTextAlign(canvas, kAlignLeftTop);
    int32_t w = 0;
    int32_t h = 0;
    CanvasMeasureText(canvas, &w, &h, street.c_str(), static_cast<int32_t>(street.size()));
    // The plate is the text width plus 2 units on each side, centred in the view. With left 0,
    // right 481, w 100 and u 2: left = 190 - 4 = 186 and right = 186 + 100 + 8 = 294.
    const int32_t left = (g.left + g.right - w) / 2 - g.U(2.0);
    const int32_t right = left + w + g.U(4.0);
    // The plate's top is 25 units above the bottom edge, and it is 16 units tall.
    const int32_t top = g.bottom - g.U(25.0);
    const int32_t bottom = top + g.U(16.0);
    CanvasFillRect(canvas, left, top, right, bottom, c.ground);
    CanvasFrameRect(canvas, left, top, right, bottom, c.plateLine);
    // The clip path is the plate less its right 2 units, so a long name is cut off inside the
    // frame rather than running past it.
    CanvasResetClipMask(canvas, 0);
    CanvasBeginPath(canvas);
    CanvasPathPointF(canvas, left, top, kPathKindMove);
    CanvasPathPointF(canvas, right - 2.0 * g.u, top, kPathKindLine);
    CanvasPathPointF(canvas, right - 2.0 * g.u, bottom, kPathKindLine);
    CanvasPathPointF(canvas, left, bottom, kPathKindLine);
    CanvasPathPointF(canvas, left, top, kPathKindLine);
    CanvasClipToPath(canvas, 1);
    CanvasEnableClipMask(canvas, 1);
    if (systemFont) {
      DrawSystemFontText(context, dc, left + g.U(2.0), top + g.U(1.0), kSystemTextUnits * g.u, 0,
                         kAlignLeftTop, kTextFlagBold, night, street.c_str(), -1);
    } else {
      TracedDrawText(canvas, left + g.U(2.0), top + g.U(1.0), street.c_str(), -1);
    }
    // The clip mask is turned off again so that later drawing on the shared canvas is not confined
    // to the plate.
    CanvasEnableClipMask(canvas, 0);
    return;
  }

  // Halo text centred above the bottom edge.
  const int32_t x = (g.right + g.left) / 2;
  const int32_t y = g.bottom - g.U(15.0);
  if (systemFont) {
    DrawSystemFontText(context, dc, x, y, kSystemTextUnits * g.u, 0, kAlignCentreBaseline,
                       kTextFlagBold | kTextFlagHalo, night, street.c_str(), -1);
    return;
  }
  if (CanvasSelectFont(canvas, GetUIFontFace(), 1, 0, 0, 0,
                       kStreetTextUnits * g.u + kStreetTextExtra, 0.0, c.black) == 0) {
    return;
  }
  CanvasSetTextAlign(canvas, kAlignCentreBaseline);
  // The halo ground here is grey 196 at night rather than the plain palette's 210.
  TracedDrawHaloText(canvas, x, y, street.c_str(), -1, 1, 0, 0, context.MakeGrey(night ? 196 : 255),
                     c.black);
}

void DrawPlainStatus(jDrawContext& context, DeviceContext dc, GraphicsCanvas* canvas,
                     const jPanelGeometry& g, const jGuidanceSnapshot& s) {
  const PlainColours c = PlainColoursOf(context);
  // Both the device context and the canvas take the text colour, because the street line may be
  // drawn through either one.
  context.SetDCTextColor(dc, c.text);
  CanvasSetTextColor(canvas, c.text);
  // The speed is drawn only when its setting is on and the snapshot holds a non-negative speed.
  if (context.showSpeed != 0 && s.speedMps >= 0.0) {
    DrawPlainSpeed(context, canvas, g, c, s.speedMps);
  }
  DrawStreetLine(context, dc, canvas, g, c, s.currentStreet);
}

// ---- Router branch: the panel of a road route ----

// The metres to the chosen manoeuvre, as the turn announcer measures them: the remaining
// distance less the manoeuvre's own distance to the finish (1 on the junction itself); the
// whole remaining distance on the last road or for the route's end.
int32_t RouterManeuverDistanceM(const jRouter& r, int16_t endKind) {
  // There is no current road, or the path has fewer than two entries, so the distance is 0.
  if (r.currentStep < 0 || r.pathCount < 2) return 0;
  int32_t distance = r.remainingM;
  const int32_t index = r.currentStep - r.firstStep;
  if (r.currentStep != 0) {
    if (r.firstStep >= 0 && index >= 0 && index < r.stepCount) {
      const int32_t toFinish = r.steps[index].distanceToFinishM;
      // When the step exists, the distance is the remaining distance less the step's distance to
      // the finish, e.g. 5000 - 3200 = 1800. If the two are equal, the result is 1, so a car on
      // the junction never reads 0.
      distance = r.remainingM == toFinish ? 1 : r.remainingM - toFinish;
    } else if (r.maneuverKind != endKind && r.stepCount > 0 && r.stepCount <= kMaxRouteSteps) {
      // If the current step is outside the loaded steps and the manoeuvre is not the route's end,
      // the last loaded step stands in. A current step of 0 keeps the whole remaining distance.
      distance = r.remainingM - r.steps[r.stepCount - 1].distanceToFinishM;
    }
  }
  return std::max(0, distance);
}

jRouterGuidance GuidanceOf(const jDrawContext& context, const jRouter& r) {
  jRouterGuidance g;
  g.currentStep = r.currentStep;
  // The off-route flag and target kind are atomics, loaded once each.
  g.offRoute = context.offRoute.load() != 0;
  g.maneuverKind = r.maneuverKind;
  // A via-point target makes the stop-over the kind that ends this route; otherwise the configured
  // route end kind is used.
  g.endKind = context.routeTargetKind.load() == kRouteTargetViaPoint
                  ? kRouterStopOver
                  : static_cast<int16_t>(context.Defaults().routeEndKind);
  g.exitCount = r.exitCount;
  const int32_t index = r.currentStep - r.firstStep;
  // The turn angle is read only when the step lies inside both the loaded steps and the fixed step
  // array; otherwise it stays 0.
  if (r.currentStep >= 0 && r.firstStep >= 0 && index >= 0 && index < r.stepCount &&
      index < kMaxRouteSteps) {
    g.turnAngleDeg = r.steps[index].turnAngleDeg;
  }
  g.maneuverDistanceM = RouterManeuverDistanceM(r, g.endKind);
  // Distance and time left on the maps beyond the current one are added, so the panel shows totals
  // to the finish.
  g.remainingM = r.remainingM + r.multiMapRemainingM;
  g.remainingS = r.remainingS + r.multiMapRemainingS;
  return g;
}

void DrawRouterPanel(jDrawContext& context, DeviceContext dc, const jGuidanceSnapshot& s,
                     int fix, bool haveGeometry, const jPanelGeometry& g) {
  jPanelInputs in = RouterPanelInputs(s, fix, context.GetCodePage());
  DrawNavigationPanel(context, dc, in);
  // The panel is drawn even without geometry. The next-street line needs both the geometry and a
  // canvas.
  if (!haveGeometry) return;
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr) return;
  DrawStreetLine(context, dc, canvas, g, PlainColoursOf(context), s.nextStreet);
}

bool CurrentMapHasBaseChart(jDrawContext& context) {
  // Choosing the base chart moves the map set's active entry: the map table's lock keeps the
  // map pass from seeing it half done.
  jContextLock lock(context, &jContext::LockMapData);
  // If the map lock is not obtained, the answer is false, and the frame falls back to the clock
  // alone.
  if (!lock.Held()) return false;
  jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  return mapSet != nullptr && mapSet->BaseChart() != nullptr;
}

// ---- Signal indicator ----

int BarLevel(double dilution) {
  // The fix state is used as a dilution. Each 2.0 step adds one outlined bar, e.g. 5.0 gives 2,
  // and 10 or more outlines all five.
  if (dilution < 2.0) return 0;
  if (dilution < 4.0) return 1;
  if (dilution < 6.0) return 2;
  if (dilution < 8.0) return 3;
  if (dilution < 10.0) return 4;
  return 5;
}

void DrawNoSignalSymbol(jDrawContext& context, DeviceContext dc, int64_t x, int64_t y,
                        double p) {
  const bool night = context.IsNight();
  // The anchor is kept in 64 bits and saturated after the offsets are subtracted. The first and
  // third glyphs share this origin.
  const int32_t x1 = SaturateToInt32(x - RoundToInt(9.0 * p));
  const int32_t y1 = SaturateToInt32(y - RoundToInt(10.0 * p));
  context.SetDCTextColor(dc, context.MakeGrey(night ? 160 : 255));
  // Three single glyphs from three symbol faces are overlaid: a grey or white one, a black one
  // offset by 8 points, and a red one.
  DrawText(context, dc, x1, y1, u"S52-4", kReceiverPoints * p, 0, kAlignLeftBaseline, 0, night,
           u",", 1);
  context.SetDCTextColor(dc, context.MakeColor(0, 0, 0));
  DrawText(context, dc, SaturateToInt32(x - RoundToInt(8.0 * p)),
           SaturateToInt32(y - RoundToInt(8.0 * p)), u"S52-C", kAntennaPoints * p, 0,
           kAlignLeftBaseline, 0, night, u"4", 1);
  context.SetDCTextColor(dc, context.MakeColor(255, 0, 0));
  DrawText(context, dc, x1, y1, u"S52-1", kSignalMarkPoints * p, 0, kAlignLeftBaseline, 0, night,
           u"!", 1);
}

}  // namespace

// The copy loops below are bounded by kStreetTextChars, which holds only because the context's
// street array has exactly that size.
static_assert(sizeof(jDrawContext::currentStreet) == kStreetTextChars * sizeof(char16_t));

jGuidanceSnapshot TakeGuidanceSnapshot(jDrawContext& context) {
  jGuidanceSnapshot s;
  // The map table's lock keeps the current map set (and its router) alive while it is read.
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held()) return s;
  s.taken = true;
  s.fixState = context.fixState;
  s.speedMps = context.speedMps;
  s.overview = context.overviewFlag;
  s.routeLineActive = context.routeLineActive;
  const jRouteLine& line = context.routeLine;
  s.routeHasPoints = line.HasPoints();
  s.maneuverCode = line.maneuverCode;
  s.maneuverDistanceM = line.distanceToManeuverM;
  s.targetIndex = line.targetIndex;
  // The index comes from the guidance step; a stale one must not read past the points.
  if (s.routeHasPoints && s.targetIndex >= 0 && s.targetIndex < line.pointCount) {
    s.targetValid = true;
    s.target = line.points[s.targetIndex];
  }
  s.remainingDistanceM = context.remainingDistanceM;
  s.remainingTimeS = context.remainingTimeS;
  s.guidancePosition = context.guidancePosition;
  for (int i = 0; i + 1 < kStreetTextChars && context.currentStreet[i] != 0; ++i) {
    s.currentStreet[i] = context.currentStreet[i];
  }
  // The router is read only with the map lock held, no route line active and a finish set, so the
  // two panel sources never mix in one snapshot.
  if (maps.Held() && s.routeLineActive == 0 && context.GetFinish(nullptr) != 0) {
    const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
    if (router != nullptr && router->RouteShown()) {
      s.routerRoute = true;
      s.router = GuidanceOf(context, *router);
      for (int i = 0; i + 1 < kStreetTextChars && context.nextStreet[i] != 0; ++i) {
        s.nextStreet[i] = context.nextStreet[i];
      }
    }
  }
  return s;
}

jPanelInputs RouterPanelInputs(const jGuidanceSnapshot& s, int fix, int codePage) {
  const jRouterGuidance& r = s.router;
  jPanelInputs in;
  in.fixState = fix;
  in.speedMps = fix != 0 ? -1.0 : s.speedMps;
  // A negative current step or the off-route flag both mean off the route. The panel then shows
  // the route line's remaining distance, with no manoeuvre distance or time.
  const bool onRoute = r.currentStep >= 0 && !r.offRoute;
  if (!onRoute) {
    // The last remaining distance known on the route stays shown while heading back.
    in.maneuverKind = kPanelOffRoute;
    in.remainingDistanceM = s.remainingDistanceM;
  } else {
    in.maneuverDistanceM = r.maneuverDistanceM;
    in.remainingDistanceM = r.remainingM;
    in.remainingTimeS = r.remainingS;
    // The finish flag is shown for the finish, a stop-over, or whatever kind ends this route.
    if (r.maneuverKind == kRouterFinish || r.maneuverKind == kRouterStopOver ||
        r.maneuverKind == r.endKind) {
      in.maneuverKind = kPanelFinish;
    } else if (r.maneuverKind == kRouterCircle) {
      in.maneuverKind = kPanelRoundabout;
      // An exit count outside 1 to kMaxPanelExitNumber is passed as 0.
      in.exitNumber = r.exitCount >= 1 && r.exitCount <= kMaxPanelExitNumber ? r.exitCount : 0;
      in.turnAngleDeg = r.turnAngleDeg;
    } else {
      // Turns, keeps, the roundabout's exit, and straight on before a manoeuvre is chosen.
      in.maneuverKind = kPanelTurn;
      in.turnAngleDeg = r.maneuverKind == kRouterUturn ? kUturnAngleDeg : r.turnAngleDeg;
    }
  }
  if (fix == 1) {
    in.statusText = GuidanceStatusText(jGuidanceStatus::NoFix, codePage);
  } else if (fix == 2) {
    in.statusText = GuidanceStatusText(jGuidanceStatus::NoSignal, codePage);
  } else {
    in.statusText = GuidanceStatusText(onRoute ? jGuidanceStatus::OnRoute
                                               : jGuidanceStatus::OffRoute, codePage);
  }
  return in;
}

bool NavigationPanelShown(const jGuidanceSnapshot& s) {
  // A failed snapshot or the overview never shows the panel. A route line shows it only when it
  // has points. A router route shows it unless the fix state is below -2.0 (GPS off).
  if (!s.taken || s.overview != 0) return false;
  if (s.routeLineActive != 0) return s.routeHasPoints;
  return s.routerRoute && !(s.fixState < kGpsOffBelow);
}

int FixStateOf(double fixState) {
  // NaN fails both comparisons and lands in class 2.
  if (fixState >= 0.0) return 0;
  if (fixState >= kNoSignalBelow) return 1;
  return 2;
}

const char16_t* GuidanceStatusText(jGuidanceStatus status, int codePage) {
  const bool russian = codePage == kPanelRussianCodePage;
  switch (status) {
    case jGuidanceStatus::NoFix:
      return russian ? u"<Нет позиции GPS>" : u"<No fix>";
    case jGuidanceStatus::NoSignal:
      return russian ? u"<Нет сигнала GPS>" : u"<No GPS signal>";
    case jGuidanceStatus::OffRoute:
      return russian ? u"<Вне маршрута>" : u"<Off route>";
    case jGuidanceStatus::OnRoute:
      return russian ? u"<На маршруте>" : u"<On Route>";
  }
  // This is reached only for a value outside the four enumerators.
  return u"";
}

std::u16string FormatHeadingBackText(const jGeoPoint& position, const jGeoPoint& guidance,
                                     const jGeoPoint& target, int codePage) {
  // A local plane: x north (latitude), y east (longitude shrunk by the latitude's cosine).
  const double k = CosRad(position.latitude);
  const jPointD p{position.latitude, position.longitude * k};
  const jPointD g{guidance.latitude, guidance.longitude * k};
  const jPointD q{target.latitude, target.longitude * k};

  // Atan2 of east over north gives a clockwise bearing from north. A negative one wraps: -90°
  // becomes 270, printed with %03d, so 45 shows as "045".
  int32_t bearing = RoundToInt(Atan2(q.y - p.y, q.x - p.x) * kDegreesPerRadian);
  if (bearing < 0) bearing += 360;
  // The distance is measured to the guidance position, not to the target, and is scaled from
  // radians to metres on the local plane.
  const int32_t metres = RoundToInt(
      std::sqrt((g.y - p.y) * (g.y - p.y) + (g.x - p.x) * (g.x - p.x)) * kEarthMetresPerRadian);

  char number[32];
  std::snprintf(number, sizeof number, "%03d", bearing);
  std::u16string text = codePage == kPanelRussianCodePage ? u"Азм" : u"Azm";
  text += u": ";
  text += platform::WidenAscii(number);
  text += u"°";
  // Closer than 6 m, the side and distance are left off and only the bearing is shown.
  if (metres < kHeadingBackNearM) return text;
  std::snprintf(number, sizeof number, "%d", metres);
  // The sign of the turn from position over guidance position to target picks the arrow: a
  // positive angle gives the left-pointing one.
  text += TurnAngleD(p, g, q) > 0.0 ? u"  <- " : u"  -> ";
  text += platform::WidenAscii(number);
  text += u" ";
  text += PanelUnitsFor(codePage).Metres();
  return text;
}

int32_t CompassTopPx(jDrawContext& context) {
  const jBox view = context.GetViewRect();
  if (context.navPanStyle == kNavPanelColumnStyle) return view.top;
  // This takes a snapshot of its own, with the same locks as DrawStatusBlock.
  if (!NavigationPanelShown(TakeGuidanceSnapshot(context))) return view.top;
  const jBox compass = context.CompassBox(view.top);
  int32_t top = view.top;
  for (const jBox& box : NavigationPanelBoxes(context)) {
    // Each panel box that overlaps the compass horizontally pushes its top to one pixel below that
    // box.
    if (box.left <= compass.right && box.right >= compass.left) top = std::max(top, box.bottom + 1);
  }
  return top;
}

void DrawStatusBlock(jDrawContext& context, DeviceContext dc) {
  jPanelGeometry g;
  const bool haveGeometry = GetPanelGeometry(context, g);
  const jGuidanceSnapshot s = TakeGuidanceSnapshot(context);
  if (s.taken && s.overview == 0) {
    const int fix = FixStateOf(s.fixState);
    if (s.routeLineActive != 0) {
      if (s.routeHasPoints) {
        DrawRoutePanel(context, dc, s, fix);
        return;  // the panel draws its own clock
      }
    } else if (NavigationPanelShown(s)) {
      DrawRouterPanel(context, dc, s, fix, haveGeometry, g);
      return;
    } else if (CurrentMapHasBaseChart(context) && fix == 0 && haveGeometry) {
      // The plain view needs a base chart, a valid fix and the panel geometry. Without a canvas,
      // only the clock is drawn.
      if (GraphicsCanvas* canvas = FindDrawCanvas(context, dc)) {
        DrawPlainStatus(context, dc, canvas, g, s);
      }
    }
  }
  // The clock draws nothing while its setting is off.
  if (haveGeometry) DrawClock(context, dc, g.right - g.U(52.0), g.top, g.u);
}

void DrawGpsSignal(jDrawContext& context, DeviceContext dc, int32_t dx, int32_t dy) {
  double state;
  {
    // The fix state is read inside its own scope so LockRoute is released before any drawing.
    jContextLock lock(context, &jContext::LockRoute);
    if (!lock.Held()) return;
    state = context.fixState;
  }
  if (state < kGpsOffBelow) return;
  const jBox view = context.GetViewRect();
  const double p = PointScaleMm(context);
  const int fix = FixStateOf(state);
  if (fix == 2) {
    // Without a signal, the symbol is anchored at the full offset, while the bars below use half
    // of dx and dy.
    DrawNoSignalSymbol(context, dc, int64_t{view.right} + dx, int64_t{view.bottom} + dy, p);
    return;
  }

  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr) return;
  const bool night = context.IsNight();
  // g is the bar width in pixels, and each bar sits one pixel left of the next.
  const int64_t g = RoundToInt(kBarWidthPoints * p);
  const int64_t xr = int64_t{view.right} + dx / 2;
  const int64_t yb = int64_t{view.bottom} + dy / 2;
  // Narrow bars are lifted a little, so the shortest one still shows.
  const int64_t o = g / 2 > 2 ? 0 : 3 - g / 2;
  ColorRef colour;
  int level;
  if (fix == 1) {
    colour = night ? context.MakeColor(128, 0, 0) : context.MakeColor(255, 0, 0);
    // With no fix, all five bars are outlined in red.
    level = kBarCount;
  } else {
    colour = night ? context.MakeColor(0, 128, 0) : context.MakeColor(0, 200, 0);
    level = BarLevel(state);
  }

  // Bars run from right to left and get shorter: with g = 4 and o = 1, bar 0's top is yb - 11 and
  // bar 4's is yb - 3.
  const auto top = [&](int i) { return yb - ((kBarCount - i) * g) / 2 - o; };
  // A first pass paints each bar's area, one pixel larger, with the background so that no earlier
  // bars show through.
  for (int i = 0; i < kBarCount; ++i) {
    const int64_t right = xr - i * (g + 1);
    CanvasFillRect(canvas, SaturateToInt32(right - g - 1), SaturateToInt32(top(i) - 1),
                   SaturateToInt32(right), SaturateToInt32(yb + 1), context.backgroundColor);
  }
  for (int i = 0; i < kBarCount; ++i) {
    const int64_t left = xr - g - i * (g + 1);
    const int32_t l = SaturateToInt32(left);
    const int32_t t = SaturateToInt32(top(i));
    const int32_t r = SaturateToInt32(left + g - 1);
    const int32_t b = SaturateToInt32(yb);
    // The first level bars from the right are only outlined and the rest are filled, so a state
    // below 2.0 fills all five.
    if (i < level) {
      CanvasFrameRect(canvas, l, t, r, b, colour);
    } else {
      CanvasFillRect(canvas, l, t, r, b, colour);
    }
  }
}
