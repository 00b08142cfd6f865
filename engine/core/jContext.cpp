/*
 * Holds the view's Mercator projection, the view history, the map table and the chain of open
 * charts. Every change of the view ends in SetView: it clamps the scale, keeps the projection
 * anchored at pixel (0, 0), wraps the longitude, rebuilds the charts' transforms, raises the
 * view-changed flag and records the previous view. Zooming, panning, fitting, rotating and
 * resizing each work out a geographic point and the pixel it should land on, then hand both to
 * SetView. ResizeView and ViewBack switch history off around that call so they record nothing.
 * Open charts form a doubly linked chain headed by m_firstChart.
 */
#include "engine/core/jContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jOpenChart.h"
#include "engine/core/geometry/jZoomSteps.h"

namespace {

// The view projection a context starts with.
constexpr double kInitialScale = 100000.0;
constexpr char kInitialDatum[] = "W84";

// Enough whole turns to bring any west edge a projection can report back into range.
constexpr int kMaxLongitudeWraps = 25;

// A pixel rectangle's extent along one axis, as the fitting operations measure it.
double Span(int32_t low, int32_t high) {
  // Taken in double so the difference of two int32 values cannot overflow: low -2147483648 and
  // high 2147483647 give 4294967295.
  return static_cast<double>(high) - static_cast<double>(low);
}

}  // namespace

jContext::jContext(double pixelsPerMm)
    : m_projection(
          std::make_unique<jMercatorProjection>(0.0, kInitialScale, pixelsPerMm, kInitialDatum)) {
  // Scale 0 keeps the scale already set; with history off, this first placement is not recorded.
  const jGeoPoint origin{0.0, 0.0};
  m_historyEnabled = false;
  jContext::SetView(0.0, &origin, nullptr);
  m_historyEnabled = true;
  m_history.Clear();
  // Raised even when SetView saw no change, so the first frame is still drawn.
  m_viewChanged.store(true);
}

jContext::~jContext() {
  // Map sets go first, through their table entries; deleting one never calls back into this
  // context.
  ClearMapTable();
  // A chart leaves the chain in its destructor, so the head moves on each time.
  while (m_firstChart != nullptr) delete m_firstChart;
}

// ---- Hooks ----

int jContext::LinkRouteEdges(int32_t, int32_t) { return 0; }

// Default hook bodies: no route edges are linked, no map name is known, and the shell hook and
// pattern fill both answer 1.
void jContext::OnMapChanged() {}

int jContext::ShellHook() { return 1; }

void jContext::OnFileNotSaved(std::u16string_view) {}

void jContext::OnNamedEvent(const char16_t*, int) {}

const char16_t* jContext::GetMapName(const jChartSet*) const { return nullptr; }

int jContext::AllowPatternFill() const { return 1; }

// ---- Setting the view ----

bool jContext::SetView(double scale, const jGeoPoint* point, const jPoint* anchor) {
  jMercatorProjection& projection = *m_projection;
  // The old scale and the old top-left point are kept to judge the change and to record it in the
  // history.
  const double oldScale = projection.Scale();
  double oldLatitude = 0.0;
  double oldLongitude = 0.0;
  ScreenToGeo(0.0, 0.0, oldLatitude, oldLongitude);

  bool scaleChanged = false;
  // Scale 0 means keep the current scale. Otherwise a NaN is refused, and a request within 1 of
  // the current scale leaves it alone: at 100000, a request of 100000.4 changes nothing.
  if (scale != 0.0) {
    if (std::isnan(scale)) return false;
    scale = std::clamp(scale, m_minScale, m_maxScale);
    if (std::fabs(scale - projection.Scale()) >= 1.0) scaleChanged = projection.SetScale(scale);
  }
  jGeoPoint target;
  if (point != nullptr) {
    target = *point;
  } else if (scale == 0.0) {
    return false;
  } else {
    // Without a point, the current anchor point stays put and only the scale changes.
    projection.GetAnchorPoint(target.latitude, target.longitude);
  }

  // The projection stays anchored at pixel (0, 0): an anchor pixel only decides where the
  // point lands, and is then exchanged for the point that ends up under (0, 0).
  bool moved = false;
  // The target is first anchored at the rotated anchor pixel; the point that ends up under (0, 0)
  // is then made the anchor, so the projection is always anchored at the origin.
  if (anchor != nullptr) {
    double x = anchor->x;
    double y = anchor->y;
    Rotate(x, y, projection.RotationDegrees());  // undo the view's rotation
    moved = projection.SetParameters(x, y, target.latitude, target.longitude);
    double topLeftLatitude = 0.0;
    double topLeftLongitude = 0.0;
    projection.Inverse(jPointD{}, topLeftLatitude, topLeftLongitude);
    moved = projection.SetParameters(0.0, 0.0, topLeftLatitude, topLeftLongitude) || moved;
  } else {
    moved = projection.SetParameters(0.0, 0.0, target.latitude, target.longitude);
  }
  // Nothing moved, so the pixel box, the transforms and the history stay as they were.
  if (!moved && !scaleChanged) return false;
  // The same pixel box is set again now that the parameters changed; WrapLongitude then reads the
  // geographic box.
  ResetPixelBox();

  WrapLongitude();
  if (m_trueScale) {
    projection.Recenter();
    ResetPixelBox();
  }
  // The chart transforms depend on the projection, so each one is rebuilt after it moves.
  RebuildChartTransforms();
  m_viewChanged.store(true);

  jPoint oldTopLeft;
  // The view counts as changed when the scale differs or the old top-left point no longer lies at
  // pixel (0, 0); an old point that can no longer be projected counts as a change.
  const bool changed = projection.Scale() != oldScale ||
                       !GeoToScreen(oldLatitude, oldLongitude, oldTopLeft) || oldTopLeft.x != 0 ||
                       oldTopLeft.y != 0;
  if (changed && m_historyEnabled) m_history.Push({oldScale, oldLatitude, oldLongitude});
  return changed;
}

// Whole turns are added or taken away until the west edge lies within [-pi, pi]; a west edge of
// -3.5 becomes about 2.78 after one turn.
void jContext::WrapLongitude() {
  jMercatorProjection& projection = *m_projection;
  auto shift = [&projection, this](double turn) {
    const jPointD pixel = projection.GetAnchorPixel();
    double latitude = 0.0;
    double longitude = 0.0;
    projection.GetAnchorPoint(latitude, longitude);
    projection.SetParameters(pixel.x, pixel.y, latitude, longitude + turn);
    ResetPixelBox();
  };
  // Capped at 25 turns each way, so a west edge that never comes into range cannot loop forever.
  for (int i = 0; i < kMaxLongitudeWraps && projection.GetGeoBox().west < -kPi; ++i) {
    shift(2.0 * kPi);
  }
  for (int i = 0; i < kMaxLongitudeWraps && projection.GetGeoBox().west > kPi; ++i) {
    shift(-2.0 * kPi);
  }
}

void jContext::ResetPixelBox() {
  const jPixelBox box = m_projection->GetPixelBox();
  m_projection->SetPixelBox(box.x0, box.y0, box.x1, box.y1);
}

void jContext::RebuildChartTransforms() {
  for (jOpenChart* chart = m_firstChart; chart != nullptr; chart = chart->NextOpen()) {
    if (jAffineTransform* transform = chart->Transform()) transform->Rebuild();
  }
}

bool jContext::ViewBack() {
  if (m_history.IsEmpty()) return false;
  // Entry 0 is the newest view. It is restored with history off so the restore is not pushed, and
  // it is removed whether or not the view moved.
  const jViewHistoryEntry entry = m_history.Entry(0);
  const jGeoPoint point{entry.latitude, entry.longitude};
  const bool historyWasOn = m_historyEnabled;
  m_historyEnabled = false;
  const bool changed = SetView(entry.scale, &point, nullptr);
  m_historyEnabled = historyWasOn;
  m_history.RemoveFirst();
  return changed;
}

// ---- Fitting, zooming, moving ----

bool jContext::ZoomToRect(double lat1, double lon1, double lat2, double lon2, double factor) {
  const jGeoPoint centre{(lat1 + lat2) / 2.0, (lon1 + lon2) / 2.0};
  const jBox rect = GetViewRect();
  // A view of zero width or height cannot be scaled to.
  if (rect.right == rect.left || rect.bottom == rect.top) return false;

  // Rounded pixels as GeoToScreen gives them; a corner beyond the 32-bit range (a box far
  // larger than the view) keeps its exact value instead of failing the fit.
  auto pixelOf = [this](double latitude, double longitude) {
    jPointD pixel;
    if (ProjectForward(latitude, longitude, pixel)) {
      pixel.x = RoundToInt(pixel.x);
      pixel.y = RoundToInt(pixel.y);
    }
    return pixel;
  };
  const jPointD p1 = pixelOf(lat1, lon1);
  const jPointD p2 = pixelOf(lat2, lon2);
  // The larger of the two ratios is used so the whole box fits. A box of 500 by 200 pixels in a
  // view spanning 999 by 799 gives fx 0.5 and fy 0.25, so the scale halves.
  const double fx = std::fabs(p2.x - p1.x) / Span(rect.left, rect.right);
  const double fy = std::fabs(p2.y - p1.y) / Span(rect.top, rect.bottom);
  const double f = fx > fy ? fx : fy;
  // Rounds up: a view spanning 0..999 gives 500.
  const jPoint anchor{(rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2};
  return SetView(Scale() * f * factor, &centre, &anchor);
}

bool jContext::ZoomToScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double factor) {
  // The corners are put in order, so x1, y1 is the top-left corner.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const jBox rect = GetViewRect();
  const double width = Span(rect.left, rect.right);
  const double height = Span(rect.top, rect.bottom);
  if (width <= 0.0 || height <= 0.0) return false;
  jGeoPoint corner;
  // The top-left corner's point is placed at pixel (0, 0), because SetView is called without an
  // anchor.
  if (!ScreenToGeo(x1, y1, corner.latitude, corner.longitude)) return false;
  const double fx = Span(x1, x2) / width;
  const double fy = Span(y1, y2) / height;
  const double scale = Scale() * std::max(fx, fy) * factor;
  // Unlike in SetView, an out-of-range scale is refused rather than clamped; the negated test also
  // refuses NaN.
  if (!(scale >= m_minScale && scale <= m_maxScale)) return false;
  return SetView(scale, &corner, nullptr);
}

jPoint jContext::ViewCentrePixel() const {
  const jBox rect = GetViewRect();
  // A view spanning 0..1023 gives 512.
  return jPoint{(rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2};
}

// The point on the chosen edge becomes the centre, so each pan moves the view by half its width or
// height.
bool jContext::PanLeft() {
  const jBox rect = GetViewRect();
  return CenterOnScreenPoint(0, (rect.top + rect.bottom + 1) / 2);
}

bool jContext::PanUp() {
  const jBox rect = GetViewRect();
  return CenterOnScreenPoint((rect.left + rect.right + 1) / 2, 0);
}

bool jContext::PanRight() {
  const jBox rect = GetViewRect();
  return CenterOnScreenPoint(rect.right, (rect.top + rect.bottom + 1) / 2);
}

bool jContext::PanDown() {
  const jBox rect = GetViewRect();
  return CenterOnScreenPoint((rect.left + rect.right + 1) / 2, rect.bottom);
}

bool jContext::ZoomIn() {
  double scale = Scale();
  // One rung of the zoom ladder; SetScale keeps the point under the centre in place.
  if (!NextScaleDown(scale)) return false;
  return SetScale(scale);
}

bool jContext::ZoomOut() {
  double scale = Scale();
  if (!NextScaleUp(scale)) return false;
  return SetScale(scale);
}

bool jContext::CenterOnMapPoint(double latitude, double longitude) {
  const jGeoPoint point{latitude, longitude};
  const jPoint centre = ViewCentrePixel();
  return SetView(Scale(), &point, &centre);
}

// Fails when the pixel has no geographic point.
bool jContext::CenterOnScreenPoint(int32_t x, int32_t y) {
  double latitude = 0.0;
  double longitude = 0.0;
  if (!ScreenToGeo(x, y, latitude, longitude)) return false;
  return CenterOnMapPoint(latitude, longitude);
}

bool jContext::ShowWholeMap() {
  // The current map set's catalog extent comes first. When the table is empty, the first open
  // chart's box is used instead.
  if (const jChartSetBase* mapSet = CurrentChartSet();
      mapSet != nullptr && mapSet->HasHomeBox()) {
    return ZoomToRect(mapSet->extentNorth, mapSet->extentWest, mapSet->extentSouth,
                      mapSet->extentEast, 1.0);
  }
  if (m_mapTable.count == 0 && m_firstChart != nullptr) {
    jGeoBox box;
    if (m_firstChart->GetGeoBox(box)) {
      return ZoomToRect(box.north, box.west, box.south, box.east, 1.0);
    }
  }
  return false;
}

bool jContext::SetScale(double scale) {
  // The point under the centre pixel, not the middle of the geographic box: in Mercator the
  // middle latitude lies nearer the equator than the centre, and every zoom would drift.
  const jPoint centre = ViewCentrePixel();
  jGeoPoint point;
  // Fails when the centre pixel has no geographic point.
  if (!ScreenToGeo(centre.x, centre.y, point.latitude, point.longitude)) return false;
  return SetView(scale, &point, &centre);
}

jBox jContext::GetViewRect() const {
  const jPixelBox box = m_projection->GetPixelBox();
  return jBox{RoundToInt(box.x0), RoundToInt(box.y0), RoundToInt(box.x1), RoundToInt(box.y1)};
}

double jContext::GetRotation() const { return m_projection->Rotation(); }

bool jContext::SetRotation(int32_t x, int32_t y, double radians) {
  jGeoPoint point;
  // The point under (x, y) is taken before the rotation changes, then put back at (x, y).
  if (!ScreenToGeo(x, y, point.latitude, point.longitude)) return false;
  const int32_t oldDegrees = m_projection->RotationDegrees();
  m_projection->SetRotation(radians);
  const jPoint anchor{x, y};
  const bool changed = SetView(Scale(), &point, &anchor);
  // Also true when only the whole-degree rotation changed and SetView saw nothing move.
  return changed || m_projection->RotationDegrees() != oldDegrees;
}

// 1.5 mm in pixels: at 4 pixels per mm this is 6.
int32_t jContext::ScaledUnit() const { return RoundToInt(1.5 * m_projection->PixelsPerMm()); }

// ---- Conversions and size ----

bool jContext::ScreenToGeo(double x, double y, double& latitude, double& longitude) const {
  return m_projection->Inverse(jPointD{x, y}, latitude, longitude);
}

bool jContext::GeoToScreen(double latitude, double longitude, jPoint& pixel) const {
  jPointD exact;
  if (!ProjectForward(latitude, longitude, exact)) return false;
  // Both coordinates are rounded to whole pixels.
  pixel = jPoint{RoundToInt(exact.x), RoundToInt(exact.y)};
  return true;
}

bool jContext::ProjectForward(double latitude, double longitude, jPointD& pixel) const {
  return m_projection->Forward(latitude, longitude, pixel);
}

double jContext::Scale() const { return m_projection->Scale(); }

double jContext::PixelsPerMm() const { return m_projection->PixelsPerMm(); }

bool jContext::SetViewSize(int32_t width, int32_t height) {
  const jPixelBox old = m_projection->GetPixelBox();
  // Inclusive bounds: 800 by 600 gives 0..799 and 0..599. The change is judged from the box read
  // back afterwards, not from the values passed in.
  m_projection->SetPixelBox(0.0, 0.0, static_cast<double>(width) - 1.0,
                            static_cast<double>(height) - 1.0);
  const jPixelBox now = m_projection->GetPixelBox();
  const bool changed = now.x0 != old.x0 || now.y0 != old.y0 || now.x1 != old.x1 || now.y1 != old.y1;
  if (changed) m_viewChanged.store(true);
  return changed;
}

bool jContext::ResizeView(int32_t width, int32_t height) {
  const jPoint oldCentre = ViewCentrePixel();
  jGeoPoint point;
  const bool haveCentre = ScreenToGeo(oldCentre.x, oldCentre.y, point.latitude, point.longitude);
  // Returns true once the size changed, even when re-centring fails. When the old centre had no
  // point, the view is only resized.
  if (!SetViewSize(width, height)) return false;
  if (haveCentre) {
    const jPoint newCentre = ViewCentrePixel();
    const bool historyWasOn = m_historyEnabled;
    m_historyEnabled = false;
    // Scale 0 keeps the scale; the point from the old centre is placed at the new centre.
    SetView(0.0, &point, &newCentre);
    m_historyEnabled = historyWasOn;
  }
  return true;
}

jGeoBox jContext::GetViewExtent() const { return m_projection->GetGeoBox(); }

// ---- Maps and charts ----

void jContext::ClearMapTable() {
  if (m_mapTable.entries != nullptr) {
    // Entries are freed from last to first, then the array itself; every index is set back to -1.
    for (int32_t i = m_mapTable.count - 1; i >= 0; --i) {
      jMapTableEntry::Free(m_mapTable.entries[i]);
    }
  }
  jFree(m_mapTable.entries, __FILE__, __LINE__);
  m_mapTable.entries = nullptr;
  m_mapTable.count = 0;
  m_mapTable.current = -1;
  m_mapTable.chosen = -1;
  m_mapTable.further = -1;
  m_mapTable.atlasUpToDate = 0;
}

jChartSetBase* jContext::CurrentChartSet() const {
  const jMapTableEntry* entry = m_mapTable.Entry(m_mapTable.current);
  return entry != nullptr ? entry->MapSet() : nullptr;
}

jRouter* jContext::RouterOf(jChartSetBase* mapSet) {
  return mapSet != nullptr ? &mapSet->router : nullptr;
}

bool jContext::HasMapData() const {
  if (const jChartSetBase* mapSet = CurrentChartSet(); mapSet != nullptr && mapSet->HasArchive()) {
    return true;
  }
  return m_firstChart != nullptr;
}

int jContext::UnloadCharts(int flags) {
  // The view-changed flag is put back as it was afterwards, so unloading alone does not ask for a
  // redraw.
  const bool viewChanged = m_viewChanged.load();
  int released = 0;
  for (int32_t i = m_mapTable.count - 1; i >= 0; --i) {
    const jMapTableEntry* entry = m_mapTable.Entry(i);
    if (entry == nullptr) continue;
    if (jChartSetBase* mapSet = entry->MapSet()) released += mapSet->UnloadCharts(flags);
    // Unloading flagged charts clears the further entry and notifies OnMapChanged.
    if ((flags & kUnloadFlaggedCharts) != 0 && i == m_mapTable.further) {
      m_mapTable.further = -1;
      OnMapChanged();
    }
  }
  m_viewChanged.store(viewChanged);
  return released;
}

int jContext::AddMapInfoText(jChartSetBase* mapSet, std::u16string_view path) {
  jChartSetBase* target = CurrentChartSet();
  // The current map set is used when it has an archive, otherwise the one passed in; 0 when
  // neither exists.
  if (target == nullptr || !target->HasArchive()) target = mapSet;
  return target != nullptr ? target->AddMapInfoText(path) : 0;
}

bool jContext::AddOpenChart(jOpenChart* chart) {
  // A chart already open in a context is refused. Each append walks the whole chain to reach its
  // tail.
  if (chart == nullptr || chart->m_openContext != nullptr) return false;
  jOpenChart* last = m_firstChart;
  while (last != nullptr && last->m_nextOpen != nullptr) last = last->m_nextOpen;
  chart->m_prevOpen = last;
  chart->m_nextOpen = nullptr;
  chart->m_openContext = this;
  if (last != nullptr) {
    last->m_nextOpen = chart;
  } else {
    m_firstChart = chart;
  }
  m_viewChanged.store(true);
  return true;
}

bool jContext::RemoveOpenChart(jOpenChart* chart) {
  // Only a chart open in this context can be removed.
  if (chart == nullptr || chart->m_openContext != this) return false;
  if (chart->m_prevOpen != nullptr) {
    chart->m_prevOpen->m_nextOpen = chart->m_nextOpen;
  } else {
    m_firstChart = chart->m_nextOpen;
  }
  if (chart->m_nextOpen != nullptr) chart->m_nextOpen->m_prevOpen = chart->m_prevOpen;
  chart->m_prevOpen = nullptr;
  chart->m_nextOpen = nullptr;
  chart->m_openContext = nullptr;
  m_viewChanged.store(true);
  return true;
}

// ---- Defaults ----

void jContext::InitGuidanceDefaults(int16_t warnTimeS, uint8_t flag) {
  // The cross2 turn settings are left untouched here.
  m_defaults.turnThreshold = 30;
  m_defaults.secondThreshold = 50;
  m_defaults.warnTimeS = warnTimeS;
  m_defaults.routeEndKind = 1;
  m_defaults.guidanceFlag = flag;
}

void jContext::SetTurnSettings(int16_t left, int16_t right, int16_t forward, int16_t uTurn) {
  // A negative value, such as -1, leaves that setting as it is.
  if (left >= 0) m_defaults.cross2Left = left;
  if (right >= 0) m_defaults.cross2Right = right;
  if (forward >= 0) m_defaults.cross2Forward = forward;
  if (uTurn >= 0) m_defaults.cross2UTurn = uTurn;
}
