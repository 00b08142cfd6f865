#include "engine/draw/jMapPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jMapFileWatch.h"
#include "engine/graphics/gradients.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jHelpers.h"
#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jMapTable.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/jPointListDrawing.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/tilt/jTiltedView.h"
#include "engine/draw/route/jRouteOutline.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/jMappedFile.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/MemoryStatus.h"

namespace map_pass {

constexpr char kAllocName[] = "jDrawContext";

}  // namespace map_pass

namespace {

constexpr uint64_t kMiB = 1048576;
constexpr int32_t kMaxAgeLimit = 6;
// Sets narrower than this share of the view's longitude span are too small to see.
constexpr double kMinSpanShare = 0.1;
// Scale factors for choosing cells in the tilted view: with and without the 3D library.
constexpr double kTiltedScaleLibrary = 0.5;
constexpr double kTiltedScale = 0.75;
// The sky band under the horizon: solid rows, then rows fading out.
constexpr int32_t kGroundSolidRows = 5;
constexpr int32_t kGroundFadeRows = 65;
constexpr uint32_t k3DKeyColour = 0xFF00FF;
constexpr double kStatusTextPoints = 7.0;
constexpr int kStatusTextStyle = 16;

jCellPainter* PainterOf(const jUpdatableChart* chart) {
  return chart != nullptr ? dynamic_cast<jCellPainter*>(chart->DrawList()) : nullptr;
}

void DrawChartCell(jUpdatableChart* chart, DeviceContext dc, const jBox& rect) {
  if (jCellPainter* painter = PainterOf(chart)) {
    painter->DrawCell(dc, rect.left, rect.top, rect.right, rect.bottom);
  }
}

// Releases an entry's chart the way the map set does: the context's marks on it go first.
void ReleaseEntry(jDrawContext& context, jChartEntry& entry) {
  if (entry.chart == nullptr) return;
  context.RemoveObjectMarks(entry.chart);
  entry.Release();
}

jChartSet* SetOf(const jMapTableEntry* entry) {
  return entry != nullptr ? jChartSet::Of(entry->MapSet()) : nullptr;
}

// One pass unseen: the counter rises up to the age limit; at or past it the ordinary charts go.
// The limit shrinks when free memory drops, so a set already past it must unload too.
void AgeMapSet(jChartSet& mapSet, int32_t ageLimit) {
  int32_t& age = MapAge(mapSet);
  if (age < ageLimit) ++age;
  if (age >= ageLimit) mapSet.UnloadCharts(kUnloadOrdinaryCharts);
}

// The view rectangle's corners as tenths of an arc-second (latitude as x), without those that do
// not convert, closed by repeating the first.
struct ViewPolygon {
  jPoint points[5];
  int32_t corners = 0;  // converted corners, without the closing point
  jPoint centroid;
};

ViewPolygon MakeViewPolygon(const jDrawContext& context, const jBox& rect) {
  ViewPolygon polygon;
  const int32_t xs[4] = {rect.left, rect.left, rect.right, rect.right};
  const int32_t ys[4] = {rect.top, rect.bottom, rect.bottom, rect.top};
  int64_t sumX = 0;
  int64_t sumY = 0;
  for (int i = 0; i < 4; ++i) {
    jGeoPoint corner;
    if (!ViewScreenToGeo(context, xs[i], ys[i], corner)) continue;
    jPoint& p = polygon.points[polygon.corners++];
    p.x = RadiansToTenths(corner.latitude);
    p.y = RadiansToTenths(corner.longitude);
    sumX += p.x;
    sumY += p.y;
  }
  if (polygon.corners > 0) {
    polygon.points[polygon.corners] = polygon.points[0];
    polygon.centroid.x = static_cast<int32_t>(sumX / polygon.corners);
    polygon.centroid.y = static_cast<int32_t>(sumY / polygon.corners);
  }
  return polygon;
}

// Some point of the coverage lies inside the view polygon or on its edge.
bool CoverageReachesInto(const jCoverage& coverage, const ViewPolygon& polygon) {
  if (polygon.corners < 3 || coverage.points == nullptr) return false;
  for (int32_t i = 0; i < coverage.pointCount; ++i) {
    if (PolygonContains(polygon.corners + 1, polygon.points, coverage.points[i]) != 0) {
      return true;
    }
  }
  return false;
}

// Some edge of the coverage ring crosses or touches an edge of the view polygon.
bool CoverageCrossesView(const jCoverage& coverage, const ViewPolygon& polygon) {
  if (polygon.corners < 3 || coverage.points == nullptr) return false;
  for (int32_t i = 0; i + 1 < coverage.pointCount; ++i) {
    for (int32_t k = 0; k < polygon.corners; ++k) {
      if (SegmentsIntersect(coverage.points[i], coverage.points[i + 1], polygon.points[k],
                            polygon.points[k + 1]) != 0) {
        return true;
      }
    }
  }
  return false;
}

// The entry's coverage meets the view polygon. Every corner of the entry's box goes to the
// screen: with the view turned, two opposite corners do not bound its image.
bool EntryVisible(const jDrawContext& context, const jMapTableEntry& entry,
                  const ViewPolygon& polygon, const jBox& rect) {
  if (polygon.corners == 0) return false;
  if (jCoverage::Contains(entry, polygon.centroid)) return true;
  for (int32_t i = 0; i < polygon.corners; ++i) {
    if (jCoverage::Contains(entry, polygon.points[i])) return true;
  }
  if (polygon.corners < 3 || entry.minLat > entry.maxLat) return false;
  const int32_t lats[4] = {entry.maxLat, entry.maxLat, entry.minLat, entry.minLat};
  const int32_t lons[4] = {entry.minLon, entry.maxLon, entry.maxLon, entry.minLon};
  jBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < 4; ++i) {
    jPoint p;
    if (!context.GeoToScreen(lats[i] * kRadiansPerTenth, lons[i] * kRadiansPerTenth, p)) {
      return false;
    }
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  const bool overlaps = box.left < rect.right && box.right > rect.left &&
                        box.top < rect.bottom && box.bottom > rect.top;
  return overlaps &&
         (CoverageReachesInto(entry, polygon) || CoverageCrossesView(entry, polygon));
}

// The entry's coverage holds the whole view: every corner inside, no coverage point within.
bool CoversView(const jMapTableEntry& entry, const ViewPolygon& polygon) {
  if (polygon.corners == 0) return false;
  for (int32_t i = 0; i < polygon.corners; ++i) {
    if (!jCoverage::Contains(entry, polygon.points[i])) return false;
  }
  return !CoverageReachesInto(entry, polygon);
}

// The sky ramp above the horizon (where it is in view), distant ground in haze from there to
// the top of the drawn map, and the haze fading out over the map's far edge, so no cut shows.
void DrawSky(jDrawContext& context, DeviceContext dc, const jBox& rect, ColorRef ground) {
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr) return;
  const bool night = context.IsNight();
  const ColorRef sky = night ? context.MakeColor(0, 0, 80) : context.MakeColor(176, 176, 255);
  const int32_t horizon = context.horizonRow;
  const int32_t skyRow = std::clamp(context.skyRow, rect.top, horizon);
  const int32_t right = rect.right + 1;
  if (skyRow > rect.top) {
    CanvasGradientRectV(canvas, rect.left, rect.top, right, skyRow, sky, ground);
  }
  CanvasFillRect(canvas, rect.left, skyRow, right, horizon + kGroundSolidRows, ground);
  CanvasGradientRectAlphaV(canvas, rect.left, horizon + kGroundSolidRows, right,
                           horizon + kGroundFadeRows, ground, ground, 256, 0);
}

// The 3D library's image over the canvas, its key colour left out.
void Draw3DImage(jDrawContext& context, DeviceContext dc, ColorRef ground) {
  Scene3DLibrary& library = Scene3DLibrary::Instance();
  uint32_t width = 0;
  uint32_t height = 0;
  if (library.GetViewPortSize(&width, &height) == 0 || width == 0 || height == 0) return;
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr || context.MapTable().count <= 0) return;
  const uint64_t bytes = uint64_t{width} * height * 2;
  if (bytes > 0xFFFFFFFFu) return;
  auto* pixels =
      static_cast<uint16_t*>(jAlloc(static_cast<uint32_t>(bytes), map_pass::kAllocName, __LINE__));
  if (pixels == nullptr) return;
  // The library takes colours as 0x00RRGGBB; the engine's are 0x00BBGGRR.
  int red = 0;
  int green = 0;
  int blue = 0;
  context.SplitColor(ground, red, green, blue);
  const uint32_t fade = static_cast<uint32_t>((red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
  if (library.Get3DImage565(k3DKeyColour, context.IsNight() ? 0.5 : 1.0, fade,
                            static_cast<uint32_t>(bytes), pixels) != 0) {
    const uint16_t key = ColorToPixel(canvas, k3DKeyColour);
    const int32_t rows = std::min<int32_t>(static_cast<int32_t>(height), CanvasGetHeight(canvas));
    const int32_t cols = std::min<int32_t>(static_cast<int32_t>(width), CanvasGetWidth(canvas));
    for (int32_t y = 0; y < rows; ++y) {
      uint16_t* row = CanvasRow(canvas, y);
      const uint16_t* source = pixels + static_cast<size_t>(y) * width;
      for (int32_t x = 0; x < cols; ++x) {
        if (source[x] != key) row[x] = source[x];
      }
    }
  }
  jFree(pixels, map_pass::kAllocName, __LINE__);
}


// The part of view inside part; the whole view when part covers it or misses it.
jBox PartOfView(const jBox& view, const jBox& part) {
  const jBox inside{std::max(view.left, part.left), std::max(view.top, part.top),
                    std::min(view.right, part.right), std::min(view.bottom, part.bottom)};
  if (inside.right < inside.left || inside.bottom < inside.top) return view;
  return inside;
}

// The view's longitude span as if it were not turned. The box around a turned view is up to
// 1.65 times wider (at 45 degrees), which would drop cells and whole sets as the view turns.
double UnturnedLongitudeSpan(const jDrawContext& context) {
  const jMercatorProjection& projection = context.ViewProjection();
  const double pixelsPerRadian = projection.K() * projection.PixelsPerMm();
  if (!(pixelsPerRadian > 0.0)) {
    const jGeoBox view = context.GetViewExtent();
    return view.east - view.west;
  }
  const jPixelBox box = projection.GetPixelBox();
  return (box.x1 - box.x0) / pixelsPerRadian;
}

// The part of the flat view a drawing is asked for, widened by what the extraction keeps around
// it (line caps, symbol edges); `part` is false when it is the whole view.
struct PartReach {
  bool part = false;
  jBox box;
};

PartReach MakePartReach(const jDrawContext& context, const jBox& paint) {
  const jBox view = context.GetViewRect();
  PartReach reach;
  reach.part = paint.left > view.left || paint.top > view.top || paint.right < view.right ||
               paint.bottom < view.bottom;
  if (!reach.part) return reach;
  const int32_t margin =
      std::max(RoundToInt(1.5 * context.ViewProjection().PixelsPerMm()), context.ScaledUnit()) + 1;
  const auto widen = [](int32_t value, int32_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + by, INT32_MIN, INT32_MAX));
  };
  reach.box = {widen(paint.left, -margin), widen(paint.top, -margin), widen(paint.right, margin),
               widen(paint.bottom, margin)};
  return reach;
}

// The image of the cell's extent meets the widened part. Every corner goes to the screen, as
// for a map set: with the view turned, two opposite corners do not bound the image. A corner
// that does not convert keeps the cell.
bool CellReachesPart(const jDrawContext& context, const jChartEntry& entry,
                     const PartReach& reach) {
  const jChartEntryView extent = entry.View();
  const double lats[4] = {extent.north, extent.north, extent.south, extent.south};
  const double lons[4] = {extent.west, extent.east, extent.east, extent.west};
  jBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < 4; ++i) {
    jPoint p;
    if (!context.GeoToScreen(lats[i], lons[i], p)) return true;
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box.left <= reach.box.right && box.right >= reach.box.left &&
         box.top <= reach.box.bottom && box.bottom >= reach.box.top;
}

// Loads an entry's chart of a set into a fresh chart object (load bits from its flags); 0 when
// it could not be made, else the result of OpenChartCached.
int LoadEntryChart(jDrawContext& context, jChartSet& mapSet, int32_t index) {
  jChartEntry& entry = mapSet.entries[index];
  entry.chart = new (std::nothrow) jUpdatableChart();
  if (entry.chart == nullptr) return -1;
  entry.chart->SetFlags(static_cast<uint16_t>((entry.HasStarFlag() ? kChartFlagStar : 0) |
                                              (entry.IsBase() ? kChartFlagBase : 0)));
  return OpenChartCached(context.MapHost(), *entry.chart, index, mapSet);
}

// Unloads charts of every map set to make room: ordinary charts only for the maps in use
// (current, pending switch, search), all charts for the others.
void MakeRoom(jDrawContext& context) {
  context.drawListCache.ReleaseAll();
  jMappedFile::ReleaseKeptRanges();
  const jMapTable& table = context.MapTable();
  for (int32_t i = table.count - 1; i >= 0; --i) {
    jChartSet* mapSet = SetOf(table.Entry(i));
    if (mapSet == nullptr) continue;
    const bool inUse = i == table.current || i == table.further || i == table.chosen;
    mapSet->UnloadCharts(inUse ? kUnloadOrdinaryCharts : kUnloadAllCharts);
  }
}

}  // namespace

int32_t MapAgeLimit() {
  const platform::MemoryStatus status = platform::QueryMemoryStatus();
  const uint64_t mib = status.availPhysBytes / kMiB;
  return static_cast<int32_t>(std::min<uint64_t>(1 + mib, kMaxAgeLimit));
}

int32_t& MapAge(jChartSet& mapSet) { return mapSet.reservedValues[kAgeCounterSlot]; }

int jDrawContext::DrawView(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
  if (CameraOn()) {
    jPerspective::Instance().Setup(right - left + 1, bottom - top + 1,
                                   GetRotation() * kDegreesPerRadian);
    drawingState = kDrawingPerspective;
  }
  if (workBuffer.IsOn()) AllocWorkBuffer();
  // Labels are placed after each map's areas, lines and symbols, so nothing covers them.
  const jDeferredLabels deferredLabels(*this);
  int result = 0;
  if (MapTable().count > 0) {
    result = DrawMaps(dc, jBox{left, top, right, bottom});
  } else if (auto* chart = dynamic_cast<jUpdatableChart*>(FirstOpenChart())) {
    DrawChartCell(chart, dc, jBox{left, top, right, bottom});
    result = 1;
  }
  drawingState = kDrawingIdle;
  return result;
}

int jDrawContext::DrawMaps(DeviceContext dc, const jBox& part) {
  double scale = Scale();
  const jBox rect = GetViewRect();
  Scene3DLibrary& library = Scene3DLibrary::Instance();

  // The 3D library draws its models from the map files themselves.
  if (scene3DView != 0 && CameraOn() && library.IsLoaded()) {
    const jMapTable& table = MapTable();
    std::vector<const char16_t*> names;
    for (int32_t i = 0; i < table.count; ++i) {
      const char16_t* path = table.Entry(i)->Path();
      names.push_back(path != nullptr ? path : u"");
    }
    library.SetMapNames(static_cast<int>(names.size()), names.data());
  }

  SetDrawingRect(rect.left, rect.top, rect.right, rect.bottom);
  if (CameraOn()) scale *= library.IsProjectionSet() ? kTiltedScaleLibrary : kTiltedScale;
  // The library's models are laid over the map: the labels of the map drawn last, the saved
  // routes and the point lists wait for them, placed as they were measured (through the
  // library's transforms), so no model hides them.
  const bool modelsOver =
      scene3DView != 0 && drawingMode == kDrawAllCharts && CameraOn() && library.IsProjectionSet();
  // Asked for a part of the flat view (a strip a scroll uncovered), the pass chooses the cells
  // for the whole view, as a frame of it does, and extracts and paints them over the part only.
  // The tilted screen shows a flat area much wider and deeper than the screen rectangle (the
  // drawing rectangle's pixel box, set just above): the cells are cut to that, or the ground
  // would stop short of the top and the sides.
  const jBox paint = CameraOn() ? jContext::GetViewRect() : PartOfView(rect, part);

  jChartSet* current = jChartSet::Of(CurrentChartSet());
  if (drawingMode == kDrawCurrentChartOnly) {
    if (routeLineActive == 0 && current != nullptr && current->router.HasRoute()) {
      // This drawing runs outside the map-data lock and keeps nothing, while other threads
      // release kept lists or unload their charts under that lock: what the last map pass kept
      // goes first, under the lock, so the drawing neither reuses nor releases a kept list.
      if (drawListCache.KeptCount() != 0) {
        const jContextLock maps(*this, &jContext::LockMapData);
        if (maps.Held()) drawListCache.ReleaseAll();
      }
      DrawChartCell(current->BaseChart(), dc, paint);
      EndDrawingRect(nullptr);
      return 1;
    }
    if (routeLineActive != 0 && routeLine.HasPoints()) {
      DrawRouteLine(*this, dc);
      EndDrawingRect(nullptr);
      return 1;
    }
  }

  if (LockMapData(1) == 0) {
    EndDrawingRect(nullptr);
    return 0;
  }
  // Nothing is read from a map file that changed since its map was opened.
  CloseChangedMapFiles(*this);

  // Kept extractions serve the next frame, and mappings of closed charts the next reading of
  // them, only while memory is plentiful.
  const int32_t ageLimit = MapAgeLimit();
  const bool plentiful = ageLimit >= kMaxAgeLimit && GetOutOfMemoryFlag() == 0;
  drawListCache.BeginFrame(plentiful);
  if (!plentiful) jMappedFile::ReleaseKeptRanges();

  jMapTable& table = MapTable();
  if (table.count <= 0) {
    if (current != nullptr) AttachAndDrawCell(*this, dc, *current, paint, scale, true);
  } else {
    const ViewPolygon polygon = MakeViewPolygon(*this, rect);

    // Visible map sets, smallest scale first.
    int32_t visible[kMaxVisibleMaps];
    int32_t visibleCount = 0;
    for (int32_t i = table.count - 1; i >= 0 && visibleCount < kMaxVisibleMaps; --i) {
      jMapTableEntry* entry = table.Entry(i);
      jChartSet* mapSet = SetOf(entry);
      if (mapSet == nullptr) continue;
      const bool tooFar = table.count > 1 && mapSet->maxScale != 0 && Scale() > mapSet->maxScale;
      if (tooFar || !EntryVisible(*this, *entry, polygon, rect)) {
        AgeMapSet(*mapSet, ageLimit);
        continue;
      }
      int32_t at = 0;
      while (at < visibleCount && table.Entry(visible[at])->Scale() < entry->Scale()) ++at;
      std::copy_backward(visible + at, visible + visibleCount, visible + visibleCount + 1);
      visible[at] = i;
      ++visibleCount;
    }

    // A map set that covers the whole view hides those after it.
    for (int32_t k = 0; k < visibleCount; ++k) {
      if (!CoversView(*table.Entry(visible[k]), polygon)) continue;
      for (int32_t m = k + 1; m < visibleCount; ++m) {
        AgeMapSet(*SetOf(table.Entry(visible[m])), ageLimit);
      }
      visibleCount = k + 1;
      break;
    }

    const bool currentFirst = visibleCount > 0 && visible[0] == table.current;
    PrepareRoutePolyline(*this, rect);

    for (int32_t k = visibleCount - 1; k >= 0; --k) {
      if (k == 0) {
        jFree(drawBuffer, map_pass::kAllocName, __LINE__);
        drawBuffer = nullptr;
        drawBufferBytes = 0;
      }
      jMapTableEntry* entry = table.Entry(visible[k]);
      if (OpenMapFile(entry, {}) == 0) {
        if (jChartSet* mapSet = SetOf(entry)) {
          AttachAndDrawCell(*this, dc, *mapSet, paint, scale, currentFirst);
        }
      }
      if (k == 0 && modelsOver) break;
      PlaceDeferredLabels(*this);
      if (workBuffer.IsOn()) AllocWorkBuffer();
    }

    // Opening a map file may have replaced the current set.
    current = jChartSet::Of(CurrentChartSet());
    if (!currentFirst && current != nullptr) DrawChartCell(current->BaseChart(), dc, paint);
  }

  drawListCache.EndFrame();
  if (!modelsOver) {
    PlaceDeferredLabels(*this);
    DrawSavedRoutes(dc);
    DrawPointLists(*this, dc);
  }
  EndDrawingRect(nullptr);

  const bool night = IsNight();
  const ColorRef ground = night ? MakeColor(32, 32, 32) : MakeColor(240, 240, 240);
  if (horizonFlag != 0) DrawSky(*this, dc, rect, ground);
  if (modelsOver) {
    Draw3DImage(*this, dc, ground);
    SetDrawingRect(rect.left, rect.top, rect.right, rect.bottom);
    // The models stand on the ground the cells drew; the route and its flags, drawn with the
    // base chart's cell, are drawn once more over them, so that no model hides the way ahead.
    if (current != nullptr && routeOverlay != 0 && routeLineActive == 0 &&
        current->router.RouteShown()) {
      DrawChartCell(current->BaseChart(), dc, paint);
    }
    PlaceDeferredLabels(*this);
    DrawSavedRoutes(dc);
    DrawPointLists(*this, dc);
    EndDrawingRect(nullptr);
  }

  LockMapData(0);
  return 1;
}

void AttachAndDrawCell(jDrawContext& context, DeviceContext dc, jChartSet& mapSet,
                       const jBox& rect, double scale, bool drawBase) {
  uint32_t timeMs = 0;
  if (mapSet.chartCount <= 0 || mapSet.entries == nullptr) {
    MapAge(mapSet) = 0;
    return;
  }
  const uint32_t listBytes = static_cast<uint32_t>(mapSet.chartCount) * sizeof(jChartEntry*);
  auto** cells = static_cast<jChartEntry**>(jAlloc(listBytes, map_pass::kAllocName, __LINE__));
  if (cells == nullptr) return;
  MapAge(mapSet) = 0;

  const jGeoBox view = context.GetViewExtent();
  const double viewSpan = UnturnedLongitudeSpan(context);
  const bool isCurrent = jChartSet::Of(context.CurrentChartSet()) == &mapSet;
  if (!isCurrent && mapSet.extentEast - mapSet.extentWest < kMinSpanShare * viewSpan) {
    jFree(cells, map_pass::kAllocName, __LINE__);
    return;
  }

  // The base chart of a map in use holds its road graph and route: it stays loaded.
  const jMapTable& table = context.MapTable();
  bool inUse = isCurrent;
  for (int32_t i : {table.further, table.chosen}) {
    if (const jMapTableEntry* entry = table.Entry(i)) inUse = inUse || entry->MapSet() == &mapSet;
  }

  int32_t count = 0;
  for (int32_t i = mapSet.chartCount - 1; i >= 0; --i) {
    jChartEntry& entry = mapSet.entries[i];
    // Most entries of a country's overview are unloaded charts of other scales: neither listed
    // (whatever their box or flags) nor released, so their names are not read.
    if (entry.chart == nullptr && !(scale > entry.scaleLower && scale <= entry.scaleUpper)) {
      continue;
    }
    bool listed = false;
    if (entry.IsBase()) {
      listed = drawBase && entry.chart != nullptr;
      if (!listed && inUse) continue;
    } else if (entry.HasStarFlag()) {
      continue;
    } else {
      listed = entry.layer >= 0 &&
               RectOverlapsBox(entry.View(), scale, view.north, view.west, view.south,
                               view.east) &&
               entry.east - entry.west > kMinSpanShare * viewSpan;
    }
    if (listed) {
      cells[count++] = &entry;
    } else if (entry.chart != nullptr && !entry.HasAmpFlag()) {
      ReleaseEntry(context, entry);
    }
  }

  std::sort(cells, cells + count, [](const jChartEntry* a, const jChartEntry* b) {
    return a->drawOrder < b->drawOrder;
  });

  bool has3D = false;
  for (int32_t k = 0; k < count; ++k) {
    jChartEntry& entry = *cells[k];
    if (entry.chart == nullptr) {
      const int32_t index = static_cast<int32_t>(&entry - mapSet.entries);
      if (LoadEntryChart(context, mapSet, index) <= 0) {
        ReleaseEntry(context, entry);
      } else if (entry.chart->Attach(&context, &mapSet) == 0) {
        ReleaseEntry(context, entry);
        context.SetMessage(kCannotAttachText);
      } else if (!context.CreateCellPainter(*entry.chart, &mapSet)) {
        ReleaseEntry(context, entry);
      } else if (entry.IsBase()) {
        context.ApplyChartUpdates(&mapSet, index);
      }
    }
    if (entry.areaHeight != 0 || (entry.flags & jChartEntry::kFlagJunction) != 0) has3D = true;
  }

  // A strip a scroll uncovered takes only the cells that reach into it; the others stay loaded
  // and listed for the next frame of the whole view.
  if (!context.CameraOn()) {
    const PartReach reach = MakePartReach(context, rect);
    if (reach.part) {
      count = static_cast<int32_t>(std::remove_if(cells, cells + count,
                                                  [&](const jChartEntry* entry) {
                                                    return !entry->IsBase() &&
                                                           !CellReachesPart(context, *entry, reach);
                                                  }) -
                                   cells);
    }
  }

  DrawBuildings3D(context, dc, mapSet, rect, has3D, timeMs, count, cells);
  context.cellCounter = 0;
  jFree(cells, map_pass::kAllocName, __LINE__);
}

jUpdatableChart* jDrawContext::ChooseCell(jChartSet* mapSet) {
  if (mapSet == nullptr || !mapSet->HasArchive()) return nullptr;
  if (jChartEntry* remembered = mapSet->Entry(mapSet->activeEntry)) {
    if (remembered->IsBase() && remembered->chart != nullptr) return remembered->chart;
  }
  const int32_t index = mapSet->LastBaseEntry();
  jChartEntry* entry = mapSet->Entry(index);
  if (entry == nullptr) return nullptr;

  if (entry->chart == nullptr) {
    jContextLock lock(*this, &jContext::LockMapData);
    if (!lock.Held()) return nullptr;
    UndoJamSpeeds();
    SetOutOfMemoryFlag(0);
    int loaded = LoadEntryChart(*this, *mapSet, index);
    if (loaded < 0) {
      SetMessage(kNoMemoryText);
      return nullptr;
    }
    if (loaded == 0) {
      ReleaseEntry(*this, *entry);
      if (GetOutOfMemoryFlag() == 0) return nullptr;
      MakeRoom(*this);
      SetOutOfMemoryFlag(0);
      loaded = LoadEntryChart(*this, *mapSet, index);
      if (loaded <= 0) {
        ReleaseEntry(*this, *entry);
        if (loaded < 0 || GetOutOfMemoryFlag() != 0) SetMessage(kNoMemoryText);
        return nullptr;
      }
    }
    if (entry->chart->Attach(this, mapSet) == 0) {
      ReleaseEntry(*this, *entry);
      return nullptr;
    }
    SetOutOfMemoryFlag(0);
    if (!CreateCellPainter(*entry->chart, mapSet)) {
      if (GetOutOfMemoryFlag() == 0) {
        ReleaseEntry(*this, *entry);
        return nullptr;
      }
      MakeRoom(*this);
      SetOutOfMemoryFlag(0);
      // Making room may have taken this chart too when it was not in use.
      if (entry->chart == nullptr || !CreateCellPainter(*entry->chart, mapSet)) {
        ReleaseEntry(*this, *entry);
        SetMessage(kNoMemoryText);
        return nullptr;
      }
    }
    ApplyChartUpdates(mapSet, index);
  }
  mapSet->activeEntry = index;
  return entry->chart;
}

bool SelectMap(jDrawContext& context, int32_t index, bool showStatus) {
  jMapTable& table = context.MapTable();
  if (index == table.chosen) return false;
  jContextLock lock(context, &jContext::LockMapData);
  if (!lock.Held()) return false;

  auto unloadSearchMap = [&]() {
    const int32_t old = table.chosen;
    if (old != table.current && old != table.further) {
      if (jChartSet* oldSet = SetOf(table.Entry(old))) oldSet->UnloadCharts(kUnloadAllCharts);
    }
  };

  bool result = false;
  if (index == -1) {
    unloadSearchMap();
    table.chosen = -1;
    result = true;
  } else {
    jMapTableEntry* tableEntry = table.Entry(index);
    if (context.OpenMapFile(tableEntry, {}) != 0) return false;
    jChartSet* mapSet = SetOf(tableEntry);
    if (mapSet == nullptr) return false;
    int32_t star = -1;
    for (int32_t i = mapSet->chartCount - 1; i >= 0; --i) {
      if (mapSet->entries[i].HasStarFlag()) {
        star = i;
        break;
      }
    }
    if (star < 0) {
      if (mapSet->chartCount > 0) table.chosen = index;
    } else {
      jChartEntry& entry = mapSet->entries[star];
      if (entry.chart == nullptr) {
        if (showStatus) {
          const std::u16string text =
              context.GetLoadingText(tableEntry->Path(), 0);
          context.ShowStatusText(nullptr, text.c_str());
        }
        unloadSearchMap();
        if (LoadEntryChart(context, *mapSet, star) <= 0 ||
            entry.chart->Attach(&context, mapSet) == 0 ||
            !context.CreateCellPainter(*entry.chart, mapSet)) {
          ReleaseEntry(context, entry);
        } else if (entry.IsBase()) {
          context.ApplyChartUpdates(mapSet, star);
        }
      }
      if (entry.chart != nullptr) {
        if (showStatus) {
          const std::u16string text = context.GetIndexingText();
          context.ShowStatusText(nullptr, text.c_str());
        }
        table.chosen = index;
        result = true;
      } else if (mapSet->chartCount > 0) {
        table.chosen = index;
      }
    }
  }
  context.OnMapChanged();
  return result;
}

void DrawOverlays(jDrawContext& context, DeviceContext dc) {
  if (context.routeLineActive != 0) {
    DrawRouteLine(context, dc);
    return;
  }
  const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  // The cell painter draws the route's flags with the route.
  if (router != nullptr && router->RouteShown()) return;
  DrawViaPoints(context, dc);
  jPoint at;
  jGeoPoint point;
  if (context.GetFinish(&point) != 0 && RouteFlagPoint(context, point, at)) {
    DrawFinishFlag(context, dc, at.x, at.y);
  }
  if (context.GetStart(&point) != 0 && RouteFlagPoint(context, point, at)) {
    DrawStartFlag(context, dc, at.x, at.y);
  }
}

void DrawViaPoints(jDrawContext& context, DeviceContext dc) {
  if (context.routeLineActive != 0 || context.viaPointCount <= 0 || context.viaPoints == nullptr) {
    return;
  }
  DrawViaPointFlags(context, dc, context.viaPointCount, context.viaPoints, 1);
}

void DrawStatusMessage(jDrawContext& context, DeviceContext dc) {
  const char16_t* text = context.Message();
  if (text == nullptr || text[0] == 0) return;
  context.SetDCTextColor(dc, context.MakeColor(0, 0, 0));
  const std::u16string copy(text);
  DrawText(context, dc, 3, 3, nullptr, kStatusTextPoints * PointScaleMm(context), 0, 0,
           kStatusTextStyle, context.IsNight(), copy.c_str(), static_cast<int32_t>(copy.size()));
  context.ClearMessage();
}
