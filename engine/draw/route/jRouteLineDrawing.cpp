// DrawRouteLine (declared with the map pass, jMapPass.h): the route line over the map in the
// route style, with a mark at every point and the length of every segment beside its middle.
// The line is drawn from its last point to its first so that the direction arrows point along
// the way it is driven.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/drawText.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jMapPass.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/route/jRoutePolyline.h"

namespace {

// Point marks and segment labels, typographic points.
constexpr double kPointMarkPoints = 14.0;
constexpr double kSegmentLabelPoints = 7.0;
constexpr char16_t kPointMarkFace[] = u"S52-C";
constexpr char16_t kPointMarkGlyph = u',';
// Segments shorter on screen than this many label sizes carry no label.
constexpr double kLabelRoomFactor = 4.0;
// Metres below which a length is written in metres.
constexpr double kKilometreM = 1000.0;

// The screen point of a plane point (through the camera in the tilted view).
bool ToScreen(const jDrawContext& context, const jPointD& plane, jPointD& screen) {
  if (!context.CameraOn()) {
    screen = plane;
    return std::isfinite(plane.x) && std::isfinite(plane.y);
  }
  return context.MapToScreen3D(plane.x, plane.y, screen.x, screen.y) != 0;
}

bool Within(const jBox& box, const jPointD& p, double margin) {
  return p.x >= box.left - margin && p.x <= box.right + margin && p.y >= box.top - margin &&
         p.y <= box.bottom + margin;
}

std::u16string SegmentLengthText(double metres) {
  char text[32];
  if (metres < kKilometreM) {
    std::snprintf(text, sizeof text, "%d m", RoundToInt(metres));
  } else {
    std::snprintf(text, sizeof text, "%.1f km", metres / kKilometreM);
  }
  std::u16string wide;
  for (const char* c = text; *c != 0; ++c) wide += static_cast<char16_t>(*c);
  return wide;
}

double GroundLengthM(const jGeoPoint& a, const jGeoPoint& b) {
  const double k = std::cos((a.latitude + b.latitude) * 0.5);
  const double north = b.latitude - a.latitude;
  const double east = (b.longitude - a.longitude) * k;
  return std::sqrt(north * north + east * east) * kEarthMetresPerRadian;
}

}  // namespace

void DrawRouteLine(jDrawContext& context, DeviceContext dc) {
  std::vector<jGeoPoint> points;
  {
    jContextLock lock(context, &jContext::LockRoute);
    if (!lock.Held() || !context.routeLine.HasPoints()) return;
    const jRouteLine& line = context.routeLine;
    points.assign(line.points, line.points + line.pointCount);
  }
  const int32_t n = static_cast<int32_t>(points.size());
  std::vector<jPointD> plane(points.size());
  for (int32_t i = 0; i < n; ++i) {
    if (!context.ProjectForward(points[i].latitude, points[i].longitude, plane[i])) return;
  }
  std::vector<jPointD> reversed(plane.rbegin(), plane.rend());
  DrawRoutePolyline(context, dc, n, reversed.data(), false);

  const double s = PointScaleMm(context);
  const jBox view = context.GetViewRect();
  const double markSize = kPointMarkPoints * s;
  const double labelSize = kSegmentLabelPoints * s;
  const uint32_t colour = RouteBandColor(context);
  std::vector<jPointD> screen(points.size());
  std::vector<bool> shown(points.size());
  for (int32_t i = 0; i < n; ++i) shown[i] = ToScreen(context, plane[i], screen[i]);

  for (int32_t i = 1; i < n; ++i) {
    if (!shown[i - 1] || !shown[i]) continue;
    const jPointD middle{(screen[i - 1].x + screen[i].x) * 0.5,
                         (screen[i - 1].y + screen[i].y) * 0.5};
    const double dx = screen[i].x - screen[i - 1].x;
    const double dy = screen[i].y - screen[i - 1].y;
    if (!Within(view, middle, 0.0) || std::sqrt(dx * dx + dy * dy) < kLabelRoomFactor * labelSize) {
      continue;
    }
    const std::u16string text = SegmentLengthText(GroundLengthM(points[i - 1], points[i]));
    context.SetDCTextColor(dc, colour);
    DrawText(context, dc, RoundToInt(middle.x + labelSize), RoundToInt(middle.y), nullptr,
             labelSize, 0, kTextAlignBaseline, kTextFlagHalo, context.IsNight(),
             text.c_str(), static_cast<int32_t>(text.size()));
  }
  for (int32_t i = 0; i < n; ++i) {
    if (!shown[i] || !Within(view, screen[i], markSize)) continue;
    DrawHaloGlyph(context, dc, RoundToInt(screen[i].x), RoundToInt(screen[i].y), kPointMarkFace,
                  markSize, colour, 0, kPointMarkGlyph);
  }
}
