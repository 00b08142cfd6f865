// The view operations of the drawing context: jContext's flat view made aware of the
// perspective camera, following the GPS position with auto-zoom, the rotate-with-course mode,
// the drawing rectangle and horizon of one drawing pass, the link to the 3D library's scene,
// and the key input of the map view (arrow keys that pan or zoom, key scrolling).
//
// With the camera on, the screen shows a tilted image of the plane view that jContext computes.
// Every operation here does its geometry on the plane (a screen pixel goes through
// jPerspective::ScreenToMap first) and then calls SetView(scale, geographic point, plane anchor).
// The tilted view keeps the middle of its bottom edge nearly in place, so the camera-aware
// operations scale and move about that point.
//
// While a drawing pass runs (SetDrawingRect .. EndDrawingRect) the drawing rectangle holds the
// screen rectangle being drawn and the horizon row its first map row; in the tilted view the
// projection's pixel box is meanwhile the plane area that the screen shows, so that the pass
// fetches every cell in sight, and EndDrawingRect puts the view's own box back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jRouterTypes.h"
#include "engine/core/geometry/jZoomSteps.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/scene3d/jScene3DSwitch.h"
#include "engine/draw/tilt/jTiltedView.h"
#include "engine/map/chart/jChartSet.h"

namespace {

// Auto-zoom widens the scale by this share per level and metre per second of speed.
constexpr double kAutoZoomPerLevel = 0.0144;
// Below this speed (metres per second) the car counts as standing for auto-zoom.
constexpr double kAutoZoomMinSpeedMps = 0.5;
// While the map turns with the course, the followed position sits this share of the view
// height above the bottom edge, so that more of the road ahead is in sight.
constexpr double kOrienterBottomShare = 0.225;
// The iterative fit of a geographic box in the tilted view.
constexpr int kMaxFitRounds = 10;
constexpr double kFitTolerance = 0.01;
// A tap near the horizon is centred from at least this many rows below it: the plane point of
// a row right at the horizon lies absurdly far away.
constexpr int32_t kHorizonTapMarginRows = 20;
// Key scrolling: the zoom frame may pass half the view by this, the pan offset stays this far
// inside the view (pixels).
constexpr int32_t kZoomFrameMargin = 2;
constexpr int32_t kPanScrollMargin = 3;
// The 3D library's projection for the view: scale divisor, vertical field of view of the scene
// (degrees), camera depth factor, up-axis flag, and the camera's field of view, which grows
// with the tilt from kSceneBaseFovDeg at jPerspective::kMinTilt by kSceneFovPerTiltDeg.
constexpr double kSceneScaleDivisor = 6.0;
constexpr float kSceneViewAngleDeg = 60.0f;
constexpr float kSceneDepthFactor = 4.0f;
constexpr int32_t kSceneUpAxis = 1;
constexpr double kSceneBaseFovDeg = 25.0;
constexpr double kSceneFovPerTiltDeg = 6.0;
constexpr double kMetresPerMm = 0.001;

constexpr jBox kNoDrawingRect{-1, -1, -1, -1};

Scene3DLibrary& Library() { return Scene3DLibrary::Instance(); }
jPerspective& Camera() { return jPerspective::Instance(); }

int32_t MiddleX(const jBox& rect) { return (rect.left + rect.right + 1) / 2; }
int32_t MiddleY(const jBox& rect) { return (rect.top + rect.bottom + 1) / 2; }

bool HasDrawingRect(const jBox& rect) {
  return rect.left != -1 || rect.top != -1 || rect.right != -1 || rect.bottom != -1;
}

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Clears the view history flag for the intermediate moves of one operation.
class HistoryPause {
 public:
  explicit HistoryPause(jContext& context)
      : m_context(context), m_wasOn(context.HistoryEnabled()) {
    context.SetHistoryEnabled(false);
  }
  ~HistoryPause() { m_context.SetHistoryEnabled(m_wasOn); }
  HistoryPause(const HistoryPause&) = delete;
  HistoryPause& operator=(const HistoryPause&) = delete;

 private:
  jContext& m_context;
  bool m_wasOn;
};

// The 3D library draws the scene: its view is wanted, it is loaded and the camera is on.
bool LibraryDraws(const jDrawContext& context) {
  return context.scene3DView != 0 && context.CameraOn() && Library().IsLoaded();
}

// The plane pixel of a screen pixel (the same pixel in the plan view).
bool PlaneOf(const jDrawContext& context, int32_t x, int32_t y, jPoint& plane) {
  if (!context.CameraOn()) {
    plane = jPoint{x, y};
    return true;
  }
  return context.ScreenToMap3DInt(x, y, plane.x, plane.y) != 0;
}

// The geographic point shown at a screen pixel.
bool GeoOfScreen(const jDrawContext& context, int32_t x, int32_t y, jGeoPoint& point) {
  jPoint plane;
  if (!PlaneOf(context, x, y, plane)) return false;
  return context.ScreenToGeo(plane.x, plane.y, point.latitude, point.longitude);
}

// Moves the map point shown at screen pixel from to screen pixel to, at the same scale; follow
// goes off when the view changed.
bool MoveScreenPoint(jDrawContext& context, jPoint from, jPoint to) {
  jGeoPoint point;
  jPoint anchor;
  if (!GeoOfScreen(context, from.x, from.y, point) || !PlaneOf(context, to.x, to.y, anchor)) {
    return false;
  }
  const bool changed = context.SetView(context.Scale(), &point, &anchor);
  if (changed) context.SetFollowPosition(0, 0);
  return changed;
}

// One step of the zoom ladder taken on the follow mode's base scale, so that the speed's share
// of the scale survives the step.
bool StepAutoZoom(jDrawContext& context, bool (*step)(double&)) {
  jContextLock lock(context, &jContext::LockView);
  if (!lock.Held()) return false;
  const double speed = context.AutoZoomSpeed();
  double base = context.AutoZoomScale(0.0, speed, context.Scale());
  if (!step(base)) return false;
  return context.SetScale(context.AutoZoomScale(speed, 0.0, base));
}

}  // namespace

// ---- Camera ----

void jDrawContext::SetCamera3D(double value) {
  if (!(value > 0.0)) {
    tilt = 0.0;
    return;
  }
  const jBox rect = GetViewRect();
  Camera().Setup(rect.right - rect.left + 1, rect.bottom - rect.top + 1,
                 GetRotation() * kDegreesPerRadian);
  tilt = value;
}

int jDrawContext::ScreenToMap3D(double x, double y, double& outX, double& outY) const {
  return Camera().ScreenToMap(x, y, outX, outY);
}

int jDrawContext::ScreenToMap3DInt(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
  return Camera().ScreenToMapInt(x, y, outX, outY);
}

int jDrawContext::MapToScreen3D(double x, double y, double& outX, double& outY) const {
  return Camera().MapToScreen(x, y, outX, outY);
}

int jDrawContext::MapToScreen3DInt(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
  return Camera().MapToScreenInt(x, y, outX, outY);
}

void jDrawContext::SetViewMode(int mode) {
  if (mode < kViewPlan || mode > kViewPerspectiveFollowing || mode == viewMode) return;
  const bool wantCamera =
      mode == kViewPerspective || (mode == kViewPerspectiveFollowing && follow.load() != 0);
  if (wantCamera != CameraOn()) ToggleScene3DScale();
  viewMode = static_cast<uint8_t>(mode);
}

void jDrawContext::ToggleScene3DScale() { scene3d::ToggleScene3DScale(*this); }

void jDrawContext::SetScene3DMode(bool on) { scene3d::SetScene3DMode(*this, Library(), on); }

bool jDrawContext::RotationKeptFor3D() const {
  return ViewProjection().RotationDegrees() == 0 && sceneRotation != 0.0;
}

void jDrawContext::ApplyRotation3D() {
  if (LibraryDraws(*this) || !RotationKeptFor3D()) return;
  const jBox rect = GetViewRect();
  HistoryPause pause(*this);
  jContext::SetRotation(MiddleX(rect), rect.bottom + 1, sceneRotation);
}

// ---- Overrides of jContext's view operations ----

bool jDrawContext::ViewBack() {
  const bool changed = jContext::ViewBack();
  if (changed) SetFollowPosition(0, 0);
  return changed;
}

bool jDrawContext::ZoomToRect(double lat1, double lon1, double lat2, double lon2,
                              double factor) {
  if (!CameraOn()) {
    const bool changed = jContext::ZoomToRect(lat1, lon1, lat2, lon2, factor);
    if (changed) SetFollowPosition(0, 0);
    return changed;
  }
  const jBox view = GetViewRect();
  const double viewWidth = static_cast<double>(view.right) - view.left;
  const double viewHeight = static_cast<double>(view.bottom) - view.top;
  if (!(viewWidth > 0.0) || !(viewHeight > 0.0)) return false;

  // A first fit on the plane, then rounds that measure the box on the tilted screen, keep its
  // bottom edge on the view's bottom edge and scale until it just fits.
  jContext::ZoomToRect(lat1, lon1, lat2, lon2, 1.0);
  {
    HistoryPause pause(*this);
    const jGeoPoint corners[4] = {{lat1, lon1}, {lat1, lon2}, {lat2, lon2}, {lat2, lon1}};
    for (int round = 0; round < kMaxFitRounds; ++round) {
      int64_t minX = std::numeric_limits<int32_t>::max();
      int64_t minY = minX;
      int64_t maxX = std::numeric_limits<int32_t>::min();
      int64_t maxY = maxX;
      bool measured = true;
      for (const jGeoPoint& corner : corners) {
        jPoint plane;
        jPoint screen;
        if (!GeoToScreen(corner.latitude, corner.longitude, plane) ||
            MapToScreen3DInt(plane.x, plane.y, screen.x, screen.y) == 0) {
          measured = false;  // a corner behind the camera: the box cannot be measured
          break;
        }
        minX = std::min<int64_t>(minX, screen.x);
        maxX = std::max<int64_t>(maxX, screen.x);
        minY = std::min<int64_t>(minY, screen.y);
        maxY = std::max<int64_t>(maxY, screen.y);
      }
      if (!measured) break;
      const double boxWidth = static_cast<double>(maxX - minX);
      const double boxHeight = static_cast<double>(maxY - minY);
      if (boxWidth <= 0.0 && boxHeight <= 0.0) break;
      // Both sides must fit, whatever the shapes of the box and of the view.
      double ratio = std::numeric_limits<double>::infinity();
      if (boxWidth > 0.0) ratio = viewWidth / boxWidth;
      if (boxHeight > 0.0) ratio = std::min(ratio, viewHeight / boxHeight);
      jGeoPoint target;
      if (!GeoOfScreen(*this, Saturate((minX + maxX) / 2), Saturate(maxY), target)) break;
      if (std::fabs(ratio - 1.0) < kFitTolerance) break;
      jPoint anchor;
      if (!PlaneOf(*this, MiddleX(view), view.bottom, anchor)) break;
      if (!SetView(Scale() / ratio, &target, &anchor)) break;
    }
    SetScale(Scale() * factor);
  }
  SetFollowPosition(0, 0);
  return true;
}

bool jDrawContext::ZoomToScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    double factor) {
  if (!CameraOn()) {
    const bool changed = jContext::ZoomToScreenRect(x1, y1, x2, y2, factor);
    if (changed) SetFollowPosition(0, 0);
    return changed;
  }
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const jBox view = GetViewRect();
  const double viewWidth = static_cast<double>(view.right) - view.left + 1.0;
  const double viewHeight = static_cast<double>(view.bottom) - view.top + 1.0;
  if (!(viewWidth > 0.0) || !(viewHeight > 0.0)) return false;
  const double ratio = std::max((static_cast<double>(x2) - x1) / viewWidth,
                                (static_cast<double>(y2) - y1) / viewHeight);
  const double scale = ratio * Scale() * factor;
  if (!(scale >= MinScale() && scale <= MaxScale())) return false;
  jGeoPoint target;
  const int32_t centreX = Saturate((int64_t{x1} + x2) / 2);
  const int32_t centreY = Saturate((int64_t{y1} + y2) / 2);
  if (!GeoOfScreen(*this, centreX, centreY, target)) return false;

  bool changed = SetScale(scale);
  jPoint anchor;
  if (PlaneOf(*this, MiddleX(view), MiddleY(view), anchor)) {
    HistoryPause pause(*this);
    changed = SetView(Scale(), &target, &anchor) || changed;
  }
  if (changed) SetFollowPosition(0, 0);
  return changed;
}

bool jDrawContext::PanLeft() {
  if (!CameraOn()) return jContext::PanLeft();
  const jBox rect = GetViewRect();
  return MoveScreenPoint(*this, {rect.left, rect.bottom}, {MiddleX(rect), rect.bottom});
}

bool jDrawContext::PanUp() {
  if (!CameraOn()) return jContext::PanUp();
  const jBox rect = GetViewRect();
  return MoveScreenPoint(*this, {MiddleX(rect), (rect.top + rect.bottom) / 2},
                         {MiddleX(rect), rect.bottom});
}

bool jDrawContext::PanRight() {
  if (!CameraOn()) return jContext::PanRight();
  const jBox rect = GetViewRect();
  return MoveScreenPoint(*this, {rect.right, rect.bottom}, {MiddleX(rect), rect.bottom});
}

bool jDrawContext::PanDown() {
  if (!CameraOn()) return jContext::PanDown();
  const jBox rect = GetViewRect();
  return MoveScreenPoint(*this, {MiddleX(rect), rect.bottom}, {MiddleX(rect), MiddleY(rect)});
}

bool jDrawContext::ZoomIn() {
  if (autoZoom == 0) return jContext::ZoomIn();
  return StepAutoZoom(*this, &NextScaleDown);
}

bool jDrawContext::ZoomOut() {
  if (autoZoom == 0) return jContext::ZoomOut();
  return StepAutoZoom(*this, &NextScaleUp);
}

bool jDrawContext::CenterOnMapPoint(double latitude, double longitude) {
  if (!CameraOn()) {
    const bool changed = jContext::CenterOnMapPoint(latitude, longitude);
    if (changed) SetFollowPosition(0, 0);
    return changed;
  }
  const jBox rect = GetViewRect();
  const jGeoPoint point{latitude, longitude};
  jPoint anchor;
  bool changed = false;
  if (PlaneOf(*this, MiddleX(rect), MiddleY(rect), anchor)) {
    changed = SetView(Scale(), &point, &anchor);
  }
  SetFollowPosition(0, 0);
  return changed;
}

bool jDrawContext::CenterOnScreenPoint(int32_t x, int32_t y) {
  if (!CameraOn()) return jContext::CenterOnScreenPoint(x, y);
  if (horizonFlag != 0) y = std::max(y, Saturate(int64_t{horizonRow} + kHorizonTapMarginRows));
  jGeoPoint point;
  if (!GeoOfScreen(*this, x, y, point)) return false;
  return CenterOnMapPoint(point.latitude, point.longitude);
}

const char16_t* jDrawContext::GetMapName(const jChartSet* mapSet) const {
  if (mapSet == nullptr) return nullptr;
  const jChartSetBase* wanted = mapSet;
  const jMapTable& table = MapTable();
  if (const jMapTableEntry* entry = table.Entry(table.current);
      entry != nullptr && entry->MapSet() == wanted) {
    return entry->Path();
  }
  for (int32_t i = table.count - 1; i >= 0; --i) {
    const jMapTableEntry* entry = table.Entry(i);
    if (entry != nullptr && entry->MapSet() == wanted) return entry->Path();
  }
  return nullptr;
}

bool jDrawContext::SetScale(double scale) {
  if (!CameraOn()) return jContext::SetScale(scale);
  const jBox rect = GetViewRect();
  jPoint anchor;
  if (!PlaneOf(*this, MiddleX(rect), rect.bottom, anchor)) return false;
  jGeoPoint point;
  if (!ScreenToGeo(anchor.x, anchor.y, point.latitude, point.longitude)) return false;
  return SetView(scale, &point, &anchor);
}

jBox jDrawContext::GetViewRect() const {
  if (!HasDrawingRect(drawingRect)) return jContext::GetViewRect();
  return jBox{drawingRect.left, horizonRow, drawingRect.right, drawingRect.bottom};
}

double jDrawContext::GetRotation() const { return sceneRotation; }

bool jDrawContext::SetRotation(int32_t x, int32_t y, double radians) {
  if (LibraryDraws(*this) && ViewProjection().RotationDegrees() == 0 && sceneRotation != 0.0) {
    // The library turns its scene; the plane stays north-up.
    if (radians == sceneRotation) return false;
    sceneRotation = radians;
    return true;
  }
  jPoint plane;
  double latitude = 0.0;
  double longitude = 0.0;
  if (!PlaneOf(*this, x, y, plane) || !ScreenToGeo(plane.x, plane.y, latitude, longitude)) {
    return false;
  }
  sceneRotation = radians;
  return jContext::SetRotation(plane.x, plane.y, radians);
}

int32_t jDrawContext::ScaledUnit() const {
  const int32_t unit = jContext::ScaledUnit();
  if (!CameraOn()) return unit;
  return std::min(unit, RoundToInt(Camera().GetDepthLimit()));
}

// ---- Follow, auto-zoom, rotate-with-course ----

bool jDrawContext::FollowPosition(double latitude, double longitude) {
  const jBox rect = GetViewRect();
  jPoint at{MiddleX(rect), MiddleY(rect)};
  if (orienter != 0) {
    const double height = static_cast<double>(rect.bottom) - rect.top + 1.0;
    at.y = Saturate(int64_t{rect.bottom} - RoundToInt(height * kOrienterBottomShare) + 1);
  }
  if (CameraOn()) {
    jPoint plane;
    if (PlaneOf(*this, at.x, at.y, plane)) at = plane;
  }
  const jGeoPoint point{latitude, longitude};
  HistoryPause pause(*this);
  return SetView(Scale(), &point, &at);
}

double jDrawContext::AutoZoomScale(double newSpeedMps, double oldSpeedMps, double scale) const {
  const double perMps = autoZoomLevel * kAutoZoomPerLevel;
  const double from = 1.0 + perMps * oldSpeedMps;
  const double to = 1.0 + perMps * newSpeedMps;
  if (!(from > 0.0) || !(to > 0.0)) return scale;
  return scale * to / from;
}

void jDrawContext::ApplyAutoZoom(int on) {
  if (GetPortState() == 0) return;
  jContextLock lock(*this, &jContext::LockView);
  if (!lock.Held()) return;
  // The tilted view shows the flat view's scale, so one base serves both.
  if (on != 0) {
    if (!(autoZoomBase > 0.0)) return;
    SetScale(AutoZoomScale(autoZoomSpeedMps, 0.0, autoZoomBase));
  } else {
    autoZoomBase = AutoZoomScale(0.0, autoZoomSpeedMps, Scale());
  }
}

void jDrawContext::SetFollowPosition(int on, int /*argument*/) {
  const uint8_t wanted = on != 0 ? 1 : 0;
  if (wanted != follow.load()) ApplyAutoZoom(wanted);
  follow.store(wanted);

  if (wanted == 0) {
    if (viewMode == kViewPerspectiveFollowing && CameraOn()) ToggleScene3DScale();
    if (drawingMode == kDrawCurrentChartOnly) {
      drawingMode = kDrawCurrentChartRequested;
      MarkMapDirty();
    }
    return;
  }
  if (GetPortState() != 0) {
    if (viewMode == kViewPerspectiveFollowing && !CameraOn()) ToggleScene3DScale();
    if (drawingMode == kDrawCurrentChartRequested) {
      drawingMode = kDrawCurrentChartOnly;
      MarkMapDirty();
    }
  }
  jGeoPoint position;
  if (GetGpsPosition(&position, nullptr, nullptr) == 0) return;
  {
    jContextLock lock(*this, &jContext::LockView);
    if (lock.Held()) FollowPosition(position.latitude, position.longitude);
  }
  if (redrawSuppressed == 0) Invalidate(1);
}

void jDrawContext::SetRotateMode(int on) {
  const uint8_t wanted = on != 0 ? 1 : 0;
  if (wanted == orienter) return;
  orienter = wanted;
  MarkMapDirty();
  if (wanted == 0 && GetRotation() != 0.0) {
    const jBox rect = GetViewRect();
    SetRotation(MiddleX(rect), MiddleY(rect), 0.0);
  }
}

void jDrawContext::SetAutoZoom(int on) {
  autoZoom = on != 0 ? 1 : 0;
  if (GetPortState() == 0) return;
  jContextLock lock(*this, &jContext::LockView);
  if (!lock.Held()) return;
  double speed = 0.0;
  if (autoZoom != 0 && GetGpsPosition(nullptr, nullptr, &speed) != 0 &&
      speed > kAutoZoomMinSpeedMps) {
    autoZoomSpeedMps = speed;
  } else {
    autoZoomSpeedMps = 0.0;
  }
}

void jDrawContext::SetCurrentChartOnly(int on) {
  const uint8_t old = drawingMode;
  uint8_t mode = kDrawAllCharts;
  if (on != 0) {
    const jRouter* router = RouterOf(CurrentChartSet());
    const bool routeFollowed =
        router != nullptr && router->HasRoute() && router->stepCount > 1 && follow.load() != 0;
    mode = routeFollowed ? kDrawCurrentChartOnly : kDrawCurrentChartRequested;
  }
  drawingMode = mode;
  if ((old == kDrawCurrentChartOnly) != (mode == kDrawCurrentChartOnly)) MarkMapDirty();
}

void jDrawContext::RefreshView() {
  jContextLock lock(*this, &jContext::LockView);
  if (lock.Held()) SetFollowPosition(0, 0);
}

void jDrawContext::RequestRedraw(uint32_t graphOverlay) {
  MarkMapDirty();
  graphOverlayFlags = graphOverlay;
  Invalidate(1);
}

// ---- GPS ----

int jDrawContext::GetGpsPosition(jGeoPoint* position, double* courseOut, double* speedOut) {
  jContextLock lock(*this, &jContext::LockTrail);
  if (!lock.Held()) return 0;
  if (gpsRunning.load() == 0 || gpsValid.load() == 0 || !(fixState >= 0.0)) return 0;
  if (position != nullptr) *position = lastPosition;
  if (courseOut != nullptr) *courseOut = courseDeg;
  if (speedOut != nullptr) *speedOut = speedMps;
  return 1;
}

int jDrawContext::CanFollowGps() {
  return GetPortState() != 0 && busy.load() == 0 && GetFixState() == 0 ? 1 : 0;
}

int jDrawContext::GetFixState() const {
  if (fixState >= 0.0) return 0;
  if (fixState >= -1.0) return 1;
  return 2;  // no signal, GPS off, or no value at all
}

void jDrawContext::ResetGpsState() {
  fixState = kFixStateNotStarted;
  guidanceFixState = kFixStateNotStarted;
  courseDeg = kUnsetCourse;
  guidanceCourseDeg = kUnsetCourse;
  cursorHeadingDeg = kUnsetCourse;
  speedMps = 0.0;
  autoZoomSpeedMps = 0.0;
  guidancePosition = jGeoPoint{};
  predictedPosition = jGeoPoint{};
  newFixData = 0;
  overviewFlag = 0;
  gpsValid.store(0);
  followedViews.store(0);
  SetFollowPosition(0, 0);

  routeLine.maneuverCode = kManeuverOffRoute;
  routeLine.distanceToManeuverM = -1;
  routeLine.lastMatchedSegment = -1;
  routeLine.maneuverPoint = -1;
  routeLine.selectedSegment = -1;
  routeLine.remainingM = 0;
  remainingDistanceM = 0;
  remainingTimeS = 0;
  {
    jContextLock mapLock(*this, &jContext::LockMapData);
    jContextLock routeLock(*this, &jContext::LockRoute);
    if (mapLock.Held() && routeLock.Held()) {
      if (jRouter* router = RouterOf(CurrentChartSet())) router->ResetSearch();
    }
  }
  // The voice prompts start again from the line's first point.
  jContextLock routeLock(*this, &jContext::LockRoute);
  if (routeLock.Held()) routeLine.RestartPrompts();
}

int32_t jDrawContext::FindMapAt(double latitude, double longitude) const {
  const jPoint point{RadiansToTenths(latitude), RadiansToTenths(longitude)};
  const jMapTable& table = MapTable();
  int32_t best = -1;
  int32_t bestScale = 0;
  for (int32_t i = 0; i < table.count; ++i) {
    const jMapTableEntry* entry = table.Entry(i);
    if (entry == nullptr || entry->MapSet() == nullptr || !jCoverage::Contains(*entry, point)) {
      continue;
    }
    // Among equal scales the later entry wins.
    if (best < 0 || entry->Scale() <= bestScale) {
      best = i;
      bestScale = entry->Scale();
    }
  }
  return best;
}

int jDrawContext::FindMapForPosition(double latitude, double longitude) {
  jMapTable& table = MapTable();
  return jCoverage::SelectFor(table.Coverage(), table.current, table.further, latitude,
                              longitude);
}

// ---- Drawing rectangle and the 3D library's view ----

void jDrawContext::SetDrawingRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  drawingRect = jBox{left, top, right, bottom};
  horizonFlag = 0;
  horizonRow = top;
  skyRow = top;
  ApplyRotation3D();
  if (!CameraOn()) return;

  if (LibraryDraws(*this) &&
      UpdateScreenScale(Saturate(int64_t{right} - left + 1), Saturate(int64_t{bottom} - top + 1)) !=
          0) {
    const jBox clip = SyncSceneClip();
    ViewProjection().SetPixelBox(clip.left, clip.top, clip.right, clip.bottom);
    const double row = Library().GetClipHeight();
    const double clamped = std::clamp(std::isnan(row) ? 0.0 : std::trunc(row),
                                      static_cast<double>(top), static_cast<double>(bottom));
    horizonRow = static_cast<int32_t>(clamped);
    horizonFlag = row > 0.0 ? 1 : 0;
    skyRow = horizonRow;
    return;
  }
  double flatLeft = left;
  double flatTop = top;
  double flatRight = right;
  double flatBottom = bottom;
  uint8_t clipped = 0;
  double skyLine = 0.0;
  if (Camera().FlatAreaOfScreenRect(flatLeft, flatTop, flatRight, flatBottom, &clipped,
                                    &skyLine) == 0) {
    return;
  }
  ViewProjection().SetPixelBox(flatLeft, flatTop, flatRight, flatBottom);
  // The first whole row of ground under the lowered top.
  const double row = std::ceil(skyLine + jPerspective::kSkyLineRows);
  horizonRow = static_cast<int32_t>(
      std::clamp(row, static_cast<double>(top), static_cast<double>(bottom)));
  horizonFlag = clipped;
  // The sky shows only where the horizon itself is in view; the rows under it down to the
  // lowered top are distant ground.
  const double horizon = std::floor(Camera().HorizonRow());
  skyRow = static_cast<int32_t>(
      std::clamp(horizon, static_cast<double>(top), static_cast<double>(horizonRow)));
}

void jDrawContext::EndDrawingRect(jBox* out) {
  // The pass drew the whole view: its screen rectangle is the view's own pixel box.
  if (CameraOn() && HasDrawingRect(drawingRect)) {
    ViewProjection().SetPixelBox(drawingRect.left, drawingRect.top, drawingRect.right,
                                 drawingRect.bottom);
  }
  if (out != nullptr) *out = drawingRect;
  drawingRect = kNoDrawingRect;
}

int jDrawContext::UpdateScreenScale(int32_t width, int32_t height) {
  Scene3DLibrary& library = Library();
  if (!library.IsLoaded() || width <= 0 || height <= 0) return 0;
  if (!(mmPerPixelX > 0.0) || !(mmPerPixelY > 0.0)) {
    const double pixelsPerMm = PixelsPerMm();
    mmPerPixelX = mmPerPixelY = pixelsPerMm > 0.0 ? 1.0 / pixelsPerMm : 0.0;
  }
  const jBox rect = GetViewRect();
  const double w = (static_cast<double>(rect.right) - rect.left + 1.0) * mmPerPixelX;
  const double h = (static_cast<double>(rect.bottom) - rect.top + 1.0) * mmPerPixelY;
  const double diagonalM = std::sqrt(w * w + h * h) * kMetresPerMm;

  const double bottomX = width * 0.5;
  const double bottomY = height;
  jGeoPoint target;
  if (!ScreenToGeo(bottomX, bottomY, target.latitude, target.longitude)) return 0;
  const double fieldOfViewDeg =
      (Camera().GetTilt() - jPerspective::kMinTilt) * kSceneFovPerTiltDeg + kSceneBaseFovDeg;
  auto project = [&](const jGeoPoint& point) {
    return library.SetProjection(
        point.longitude * kDegreesPerRadian, point.latitude * kDegreesPerRadian,
        Scale() / kSceneScaleDivisor, kSceneViewAngleDeg, static_cast<float>(diagonalM),
        static_cast<uint32_t>(width), static_cast<uint32_t>(height),
        static_cast<float>(GetRotation() * kDegreesPerRadian), static_cast<float>(fieldOfViewDeg),
        kSceneDepthFactor, kSceneUpAxis);
  };
  if (project(target) == 0) return 0;

  if (scene3DView != 0 && ViewProjection().RotationDegrees() != 0) {
    // The library turns the scene from here on; the plane goes north-up about the same point.
    HistoryPause pause(*this);
    jContext::SetRotation(width / 2, height, 0.0);
  }
  SyncSceneClip();
  // Where the library puts the bottom middle tells how far its camera is off ours.
  const double bottom[2] = {bottomX, bottomY};
  double libraryLongitude = 0.0;
  double libraryLatitude = 0.0;
  if (library.UnitToGeo(bottom, &libraryLongitude, &libraryLatitude) == 0) return 1;
  const jGeoPoint corrected{2.0 * target.latitude - libraryLatitude * kRadiansPerDegree,
                            2.0 * target.longitude - libraryLongitude * kRadiansPerDegree};
  return project(corrected) != 0 ? 1 : 0;
}

jBox jDrawContext::SyncSceneClip() {
  Scene3DLibrary& library = Library();
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
  jPointD a;
  jPointD b;
  // The corners are longitude (x) and latitude (y) in degrees.
  if (library.GetClipGeoArea(&x1, &y1, &x2, &y2) == 0 ||
      !ProjectForward(y1 * kRadiansPerDegree, x1 * kRadiansPerDegree, a) ||
      !ProjectForward(y2 * kRadiansPerDegree, x2 * kRadiansPerDegree, b)) {
    return GetViewRect();
  }
  const double low[2] = {std::min(a.x, b.x), std::min(a.y, b.y)};
  const double high[2] = {std::max(a.x, b.x), std::max(a.y, b.y)};
  library.SetClipUnits(low, high);
  uint32_t width = 0;
  uint32_t height = 0;
  if (library.GetViewPortSize(&width, &height) != 0) {
    Camera().NoteLibraryView(Saturate(int64_t{width}), Saturate(int64_t{height}));
  }
  return jBox{RoundToInt(low[0]), RoundToInt(low[1]), RoundToInt(high[0]), RoundToInt(high[1])};
}

// ---- Key input ----

int jDrawContext::OnKeyLeft(int32_t /*x*/, int32_t /*y*/) {
  return (keyMode == 0 ? PanLeft() : ViewBack()) ? 1 : 0;
}

int jDrawContext::OnKeyUp(int32_t /*x*/, int32_t /*y*/) {
  return (keyMode == 0 ? PanUp() : ZoomIn()) ? 1 : 0;
}

int jDrawContext::OnKeyRight(int32_t /*x*/, int32_t /*y*/) {
  if (keyMode != 0) return 0;
  return PanRight() ? 1 : 0;
}

int jDrawContext::OnKeyDown(int32_t /*x*/, int32_t /*y*/) {
  return (keyMode == 0 ? PanDown() : ZoomOut()) ? 1 : 0;
}

int jDrawContext::OnKeyAction(int32_t x, int32_t y) {
  if (x == kKeyShortPress || x == kKeyHeld) {
    if (keyMode == 0) {
      EnterZoomKeys();
    } else {
      LeaveZoomKeys();
    }
    return 1;
  }
  if (keyMode != 0) return 0;
  return CenterOnScreenPoint(x, y) ? 1 : 0;
}

int jDrawContext::ScrollStep(DeviceContext dc, int32_t dx, int32_t dy) {
  if (keyRepeatCount < std::numeric_limits<uint16_t>::max()) ++keyRepeatCount;
  const bool zoomKeys = keyMode != 0;
  if (scrolling != 0) {
    if (zoomKeys) DrawFrame(dc);  // takes the frame off at its old place
  } else if (scrollOffsetX != 0 || scrollOffsetY != 0) {
    scrolling = 1;
  }
  // The step grows with the time the key is held.
  const int64_t stepX = int64_t{(dx > 0) - (dx < 0)} * keyRepeatCount;
  const int64_t stepY = int64_t{(dy > 0) - (dy < 0)} * keyRepeatCount;
  const jBox rect = GetViewRect();
  const int64_t width = int64_t{rect.right} - rect.left + 1;
  const int64_t height = int64_t{rect.bottom} - rect.top + 1;
  const int64_t limitX =
      std::max<int64_t>(0, zoomKeys ? width / 2 + kZoomFrameMargin : width - kPanScrollMargin);
  const int64_t limitY =
      std::max<int64_t>(0, zoomKeys ? height / 2 + kZoomFrameMargin : height - kPanScrollMargin);
  scrollOffsetX = Saturate(std::clamp<int64_t>(scrollOffsetX + stepX, -limitX, limitX));
  scrollOffsetY = Saturate(std::clamp<int64_t>(scrollOffsetY + stepY, -limitY, limitY));

  if (scrolling != 0) {
    if (zoomKeys) {
      DrawFrame(dc);
    } else {
      ScrollBy(dc, -scrollOffsetX, -scrollOffsetY);
    }
  }
  return 0;
}

int jDrawContext::ScrollEnd(DeviceContext dc, int32_t dx, int32_t dy) {
  const int32_t press = keyRepeatCount <= 1 ? kKeyShortPress : kKeyHeld;
  keyRepeatCount = 0;
  if (scrolling != 0) {
    const jBox rect = GetViewRect();
    const int32_t x = Saturate(int64_t{MiddleX(rect)} + scrollOffsetX);
    const int32_t y = Saturate(int64_t{MiddleY(rect)} + scrollOffsetY);
    if (keyMode != 0) {
      if (dx != 0 || dy != 0) {
        // The zoom frame went off the view: the view follows it, the frame stays.
        if (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) {
          CenterOnScreenPoint(x, y);
          Invalidate(1);
        }
        return 0;
      }
      DrawFrame(dc);
    }
    ResetScroll();
    return OnKeyAction(x, y);
  }
  ResetScroll();
  if (dx < 0) return OnKeyLeft(press, press);
  if (dy < 0) return OnKeyUp(press, press);
  if (dy > 0) return OnKeyDown(press, press);
  if (dx > 0) return OnKeyRight(press, press);
  return OnKeyAction(press, press);
}

void jDrawContext::ResetScroll() {
  scrolling = 0;
  keyRepeatCount = 0;
  scrollOffsetX = 0;
  scrollOffsetY = 0;
}

int jDrawContext::GetScrollOffset(int32_t& x, int32_t& y) const {
  x = scrollOffsetX;
  y = scrollOffsetY;
  return scrolling;
}
