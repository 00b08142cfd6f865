#include "engine/draw/labels/jMapSymbols.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jErasableGlyphs.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/jNightPalette.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/draw/panel/jStatusBlock.h"
#include "platform/DebugOutput.h"

namespace map_symbols {

constexpr char kAllocName[] = "jDrawContext";
// Distance the symbols may stand outside the visible area and still be drawn (their glyphs
// reach into it).
constexpr int64_t kSymbolMargin = 50;

struct Area {
  int64_t left, top, right, bottom;
};

Area Grown(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {left - kSymbolMargin, top - kSymbolMargin, right + kSymbolMargin, bottom + kSymbolMargin};
}

}  // namespace map_symbols

namespace {

// Sizes in typographic points.
constexpr double kCompassPoints = 120.0;
constexpr double kCompassOffsetPoints = 11.0;
constexpr double kCursorPoints = 190.0;
constexpr double kCursorShadowDrop = 5.0;
constexpr double kFlagPolePoints = 90.0;
constexpr double kFlagClothPoints = 60.0;
// Length of the course stick projected in the tilted view to find the cursor's screen angle.
constexpr double kCourseStickPixels = 10.0;

// Alignment bits of the glyphs: left, right and centre on the baseline.

// Whole degrees into 0..359.
int32_t WrapDegrees(int32_t degrees) {
  int32_t d = degrees % 360;
  if (d < 0) d += 360;
  return d;
}

bool StrictlyInside(const map_symbols::Area& a, double x, double y) {
  return x > static_cast<double>(a.left) && x < static_cast<double>(a.right) &&
         y > static_cast<double>(a.top) && y < static_cast<double>(a.bottom);
}

// A flag at (x, y): the pole and its cloth from "S52-4", the label centred below.
void DrawFlag(jDrawContext& context, GraphicsCanvas* canvas, int32_t x, int32_t y,
              const char16_t* label, double labelPoints, double labelDropPoints) {
  const double p = PointScaleMm(context);
  const bool night = context.IsNight();
  if (CanvasSelectFont(canvas, u"S52-4", 0, 0, 0, 0, kFlagPolePoints * p, 0.0,
                       night ? context.MakeColor(128, 128, 0)
                             : context.MakeColor(255, 255, 0)) == 0) {
    return;
  }
  CanvasSetTextAlign(canvas, kAlignLeftBaseline);
  TracedDrawText(canvas, x, y, u",", 1);
  if (CanvasSetFontSize(canvas, kFlagClothPoints * p) == 0) return;
  CanvasSetTextColor(canvas, night ? context.MakeColor(0, 0, 128) : context.MakeColor(0, 0, 255));
  TracedDrawText(canvas, x, y, u">", 1);
  CanvasSetFontFace(canvas, u"Tahoma", 1, 0, 0, 0);
  if (CanvasSetFontSize(canvas, labelPoints * p) == 0) return;
  CanvasSetTextAlign(canvas, kAlignCentreBaseline);
  TracedDrawTextF(canvas, x, y + labelDropPoints * p, label, -1);
}

// The box of a glyph's outline (ink, from CanvasMeasureGlyphInk, in pixels along and across the
// text from its anchor) drawn at (x, y) along (tx, ty), the text's own direction on the screen.
// The box reaches a pixel further each way, where a name's halo lies around its letters.
jLabelBox GlyphBox(const CanvasGlyphInk& ink, int32_t x, int32_t y, double tx, double ty) {
  constexpr double kHaloPx = 1.0;
  // Down across the text is (-ty, tx) on the screen (y down).
  const auto at = [&](double along, double across) {
    return jPoint{RoundToInt(x + tx * along - ty * across),
                  RoundToInt(y + ty * along + tx * across)};
  };
  const double left = ink.left - kHaloPx, right = ink.right + kHaloPx;
  const double top = ink.top - kHaloPx, bottom = ink.bottom + kHaloPx;
  return {at(left, bottom), at(right, bottom), at(left, top), at(right, top)};
}

// Lays the run's glyphs along the polyline from current (on the segment that ends at
// points[next]), advances[i] pixels after character i, until the text or the line ends.
// With erasable set, each glyph is drawn through it with its ink's box, and its box noted in
// inputs (a glyph under a name is taken out by the label pass that reads them).
void WalkGlyphs(GraphicsCanvas* canvas, const jGlyphRun& run, jErasableGlyphs* erasable,
                jLabelInputs* inputs, bool reversed, const double* advances, int32_t count,
                const jPoint* points, int32_t next, jPointD current) {
  const int32_t n = run.count;
  CanvasSetTextAlign(canvas, reversed ? kAlignRightBaseline : kAlignLeftBaseline);
  int32_t index = reversed ? n - 1 : 0;
  const double s = SinDeg(run.angleOffset);
  const double c = CosDeg(run.angleOffset);
  double t = 0.0;  // pixels along the current segment where the next glyph goes
  for (int32_t j = next; j < count; ++j) {
    const double dx = points[j].x - current.x;
    const double dy = points[j].y - current.y;
    if (std::fabs(dx) > kGlyphRunMaxSegment || std::fabs(dy) > kGlyphRunMaxSegment) return;
    const int32_t length = static_cast<int32_t>(ISqrt(static_cast<uint32_t>(dx * dx + dy * dy)));
    if (length == 0) continue;
    CanvasSetTextDirection(canvas, static_cast<int32_t>((c * dx - s * dy) * 256.0 / length),
                           static_cast<int32_t>((c * dy + s * dx) * 256.0 / length));
    while (t <= length) {
      const int32_t x = static_cast<int32_t>(dx * t / length + current.x);
      const int32_t y = static_cast<int32_t>(dy * t / length + current.y);
      CanvasGlyphInk ink{};
      if (erasable != nullptr && CanvasMeasureGlyphInk(canvas, run.text[index], &ink) != 0) {
        const jLabelBox box =
            GlyphBox(ink, x, y, (c * dx - s * dy) / length, (c * dy + s * dx) / length);
        inputs->Add(box.baseStart).Add(box.baseEnd).Add(box.oppositeStart).Add(box.oppositeEnd);
        erasable->Draw(canvas, box, [&]() { TracedDrawText(canvas, x, y, &run.text[index], 1); });
      } else {
        TracedDrawText(canvas, x, y, &run.text[index], 1);
      }
      t += advances[index];
      if (reversed) {
        if (--index < 0) return;
      } else if (++index >= n) {
        if (run.repeat == 0) return;
        index = 0;
      }
    }
    t -= length;
    current = {static_cast<double>(points[j].x), static_cast<double>(points[j].y)};
  }
}

}  // namespace

GraphicsCanvas* FindDrawCanvas(jDrawContext& context, DeviceContext dc) {
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr) platform::DebugOutput("No viewport\n");
  return canvas;
}

int PositionArrow(int32_t x, int32_t y, double size, double heading, jPoint out[4]) {
  const int32_t h = WrapDegrees(RoundToInt(heading));
  const auto corner = [&](int32_t angle) {
    const int32_t a = WrapDegrees(angle);
    return jPoint{SaturateToInt32(int64_t{x} - RoundToInt(SinDeg(a) * size)),
                  SaturateToInt32(int64_t{y} - RoundToInt(CosDeg(a) * size))};
  };
  out[0] = jPoint{x, y};
  out[1] = corner(h - 120);
  out[2] = corner(h);
  out[3] = corner(h + 120);
  return 4;
}

jBox jDrawContext::CompassBox(int32_t top) const {
  // The needle turns about (c + 1, top + c + 1) and reaches c from it.
  const int32_t c = RoundToInt(kCompassOffsetPoints * PointScaleMm(*this));
  return jBox{0, top, 2 * c + 2, top + 2 * c + 2};
}

jBox jDrawContext::CompassBox() const {
  // Finding the panel takes the context's locks, which change nothing that is shown.
  return CompassBox(CompassTopPx(const_cast<jDrawContext&>(*this)));
}

void jDrawContext::DrawCompass(DeviceContext dc) {
  GraphicsCanvas* canvas = FindDrawCanvas(*this, dc);
  if (canvas == nullptr) return;
  const double p = PointScaleMm(*this);
  const int32_t c = RoundToInt(kCompassOffsetPoints * p);
  const int32_t top = CompassTopPx(*this);
  const int32_t r = WrapDegrees(RoundToInt(GetRotation() * kDegreesPerRadian));
  const bool night = IsNight();
  const ColorRef north = MakeColor(night ? 128 : 255, 0, 0);
  const ColorRef south = MakeColor(0, 0, night ? 128 : 255);
  const ColorRef body = MakeGrey(night ? 128 : 255);
  if (CanvasSelectFont(canvas, u"S52-C", 0, 0, 0, 0, kCompassPoints * p, r, MakeColor(0, 0, 0)) ==
      0) {
    return;
  }
  CanvasSetTextAlign(canvas, kAlignLeftBaseline);
  const int32_t at = SaturateToInt32(int64_t{c} + 1);
  const int32_t atY = SaturateToInt32(int64_t{top} + c + 1);
  TracedDrawHaloTextPlain(canvas, at, atY, u",", 1, south, body);
  CanvasSetTextColor(canvas, south);
  TracedDrawText(canvas, at, atY, u"2", 1);
  CanvasSetTextColor(canvas, north);
  TracedDrawText(canvas, at, atY, u"3", 1);
}

void DrawGpsCursor(jDrawContext& context, DeviceContext dc, int32_t left, int32_t top,
                   int32_t right, int32_t bottom) {
  if (context.gpsRunning.load() == 0 || context.gpsValid.load() == 0) return;
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr) return;

  jPoint predicted;
  if (context.GeoToScreen(context.predictedPosition.latitude,
                          context.predictedPosition.longitude, predicted)) {
    context.screenWords[0] = predicted.x;
    context.screenWords[1] = predicted.y;
  }
  jPoint guidance;
  const bool haveCursor = context.GeoToScreen(context.guidancePosition.latitude,
                                              context.guidancePosition.longitude, guidance);
  if (haveCursor) {
    context.screenWords[2] = guidance.x;
    context.screenWords[3] = guidance.y;
  }
  jPoint dot;
  bool haveDot = context.GeoToScreen(context.lastPosition.latitude,
                                     context.lastPosition.longitude, dot);

  const double rotationDeg = context.GetRotation() * kDegreesPerRadian;
  // The course while the car moves; standing, the heading it kept (kCursorTurnSpeedMps).
  const double headingDeg =
      context.speedMps > kCursorTurnSpeedMps && context.courseDeg != kUnsetCourse
          ? context.courseDeg
          : context.cursorHeadingDeg;
  const bool courseSet = headingDeg != kUnsetCourse;
  jPoint cursor = guidance;
  bool cursorOk = haveCursor;
  double v = 0.0;
  if (context.CameraOn()) {
    // The plane points unrounded, as the route's are: with the 3D library a plane pixel spans
    // metres of road and several screen pixels, and a rounded one sets the car beside its route.
    jPointD dotPlane;
    jPointD dotScreen;
    haveDot = haveDot &&
              context.ProjectForward(context.lastPosition.latitude, context.lastPosition.longitude,
                                     dotPlane) &&
              context.MapToScreen3D(dotPlane.x, dotPlane.y, dotScreen.x, dotScreen.y) != 0;
    if (haveDot) dot = jPoint{RoundToInt(dotScreen.x), RoundToInt(dotScreen.y)};
    jPointD carPlane;
    jPointD carScreen;
    cursorOk = cursorOk &&
               context.ProjectForward(context.guidancePosition.latitude,
                                      context.guidancePosition.longitude, carPlane) &&
               context.MapToScreen3D(carPlane.x, carPlane.y, carScreen.x, carScreen.y) != 0;
    if (cursorOk) cursor = jPoint{RoundToInt(carScreen.x), RoundToInt(carScreen.y)};
    if (cursorOk && courseSet) {
      // The stick lies on the plane, so it turns with the plane's own rotation: while the 3D
      // library draws, the plane stays north-up and the library turns the scene (the kept
      // rotation), and its transform turns the stick with it.
      const int32_t a = WrapDegrees(RoundToInt(
          (context.jContext::GetRotation() - headingDeg * kRadiansPerDegree) * kDegreesPerRadian));
      jPointD stick;
      if (context.MapToScreen3D(SinDeg(a) * kCourseStickPixels + carPlane.x,
                                CosDeg(a) * kCourseStickPixels + carPlane.y, stick.x,
                                stick.y) != 0) {
        v = Atan2(stick.x - carScreen.x, stick.y - carScreen.y) * kDegreesPerRadian;
      }
    }
  } else {
    v = rotationDeg - headingDeg;
  }

  const double p = PointScaleMm(context);
  const double t = RoundToInt(kCursorPoints * p);
  // The angle is only meaningful modulo a turn; bringing it near 0 keeps the cast defined.
  const double turned = std::isfinite(v) ? std::fmod(v, 360.0) : 0.0;
  const double m = courseSet ? static_cast<int32_t>(turned) : 0;
  const map_symbols::Area area = map_symbols::Grown(left, top, right, bottom);
  const bool night = context.IsNight();
  const ColorRef haloColour = context.MakeGrey(night ? 128 : 255);
  const ColorRef red = context.MakeColor(night ? 128 : 192, 0, 0);
  const ColorRef black = context.MakeColor(0, 0, 0);

  const bool dotVisible = haveDot && StrictlyInside(area, dot.x, dot.y);
  const bool cursorVisible = cursorOk && StrictlyInside(area, cursor.x, cursor.y);
  const bool dotApart = !cursorOk || dot.x != cursor.x || dot.y != cursor.y;
  if (dotVisible && dotApart &&
      CanvasSelectFont(canvas, u"S52-C", 0, 0, 0, 0, t, 0.0, black) != 0) {
    CanvasSetTextAlign(canvas, kAlignLeftBaseline);
    TracedDrawHaloTextPlain(canvas, dot.x, dot.y, u".", 1, haloColour, red);
  }

  if (cursorVisible) {
    if (context.GetFixState() != 0) {
      CanvasSetTextAlign(canvas, kAlignLeftBaseline);
      DrawNoFixMarker(context, dc, cursor.x, cursor.y);
    } else {
      if (context.CameraOn() &&
          CanvasSelectFont(canvas, u"S52-C", 0, 0, 0, 0, t, m,
                           context.MakeGrey(night ? 32 : 96)) != 0) {
        CanvasSetTextAlign(canvas, kAlignLeftBaseline);
        TracedDrawTextF(canvas, cursor.x, cursor.y + kCursorShadowDrop * p, u"\"", 1);
      }
      if (CanvasSelectFont(canvas, u"S52-C", 0, 0, 0, 0, t, m, black) != 0) {
        CanvasSetTextAlign(canvas, kAlignLeftBaseline);
        TracedDrawHaloTextPlain(canvas, cursor.x, cursor.y, u"\"", 1, haloColour, red);
      }
    }
  }
  context.gpsValid.store(2);
}

void DrawStartFlag(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas != nullptr) DrawFlag(context, canvas, x, y, u"S", 13.0, 4.0);
}

bool RouteFlagPoint(jDrawContext& context, const jGeoPoint& point, jPoint& out, int32_t firstRow) {
  constexpr int32_t kMargin = 50;
  jPoint pixel;
  if (!context.GeoToScreen(point.latitude, point.longitude, pixel)) return false;
  // The flat view's own box: while a pass draws, the context may answer with the screen's.
  const jBox view = context.jContext::GetViewRect();
  auto inside = [&view](const jPoint& p, int32_t top) {
    return p.x > view.left - kMargin && p.x < view.right + kMargin && p.y > top &&
           p.y < view.bottom + kMargin;
  };
  if (!inside(pixel, view.top - kMargin)) return false;
  if (context.CameraOn()) {
    jPoint screen;
    if (context.MapToScreen3DInt(pixel.x, pixel.y, screen.x, screen.y) == 0) return false;
    const int32_t top = context.horizonFlag != 0 ? context.horizonRow : view.top - kMargin;
    if (!inside(screen, top)) return false;
    pixel = screen;
  }
  if (pixel.y < firstRow) return false;
  out = pixel;
  return true;
}

void DrawFinishFlag(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas != nullptr) DrawFlag(context, canvas, x, y, u"F", 13.0, 4.0);
}

void DrawViaPointFlags(jDrawContext& context, DeviceContext dc, int32_t count,
                       const jGeoPoint* points, int32_t firstNumber) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr || points == nullptr || count <= 0) return;
  const jBox view = context.GetViewRect();
  const map_symbols::Area area = map_symbols::Grown(view.left, view.top, view.right, view.bottom);
  for (int32_t i = count - 1; i >= 0; --i) {
    jPointD at;
    if (!context.ProjectForward(points[i].latitude, points[i].longitude, at)) continue;
    if (!StrictlyInside(area, at.x, at.y)) continue;
    if (context.CameraOn()) {
      jPointD screen;
      if (context.MapToScreen3D(at.x, at.y, screen.x, screen.y) == 0) continue;
      map_symbols::Area below = area;
      if (context.horizonFlag != 0) below.top = context.horizonRow;
      if (!StrictlyInside(below, screen.x, screen.y)) continue;
      at = screen;
    }
    char number[24];
    std::snprintf(number, sizeof number, "%lld",
                  static_cast<long long>(int64_t{firstNumber} + i));
    char16_t label[24] = {};
    for (int k = 0; number[k] != 0; ++k) label[k] = static_cast<char16_t>(number[k]);
    DrawFlag(context, canvas, RoundToInt(at.x), RoundToInt(at.y), label, 10.0, 3.0);
  }
}

void DrawLayeredGlyph(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y, double size,
                      int32_t angleDeg, const char16_t glyphs[3]) {
  GraphicsCanvas* canvas = FindDrawCanvas(context, dc);
  if (canvas == nullptr || glyphs == nullptr) return;
  const double s = size < 0.0 ? -size : size + 1.5;
  const bool night = context.IsNight();
  if (CanvasSelectFont(canvas, u"S52-C", 0, 0, 0, 0, s, angleDeg,
                       night ? context.MakeColor(160, 160, 0)
                             : context.MakeColor(255, 255, 0)) == 0) {
    return;
  }
  CanvasSetTextAlign(canvas, kAlignLeftBaseline);
  TracedDrawText(canvas, x, y, &glyphs[2], 1);
  CanvasSetTextColor(canvas, context.MakeColor(0, 0, 0));
  TracedDrawText(canvas, x, y, &glyphs[0], 1);
  CanvasSetTextColor(canvas, context.MakeColor(night ? 160 : 255, 0, 0));
  TracedDrawText(canvas, x, y, &glyphs[1], 1);
}

void DrawHaloGlyph(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y,
                   const char16_t* face, double size, uint32_t colour, int32_t angleTenths,
                   char16_t glyph) {
  context.SetDCTextColor(dc, colour);
  // At night the dimmed symbol keeps a lighter halo than text, so its shape stays clear on the
  // dark ground.
  const bool night = context.IsNight();
  DrawText(context, dc, x, y, face, size, angleTenths, kAlignLeftBaseline, kTextFlagHalo, night,
           &glyph, 1, night ? kNightSymbolHaloGrey : -1);
}

void DrawGlyphsAlongLine(jDrawContext& context, const jGlyphRun& run, int32_t count,
                         const jPoint* points) {
  // A single point has no direction to lay glyphs along.
  if (count < 2 || points == nullptr || run.count <= 0 || run.text == nullptr) return;
  const int32_t n = run.count;

  // The start: the point startOffset pixels along the line, and the segment the walk goes on
  // with. An offset beyond the line's end leaves nothing to draw.
  jPointD current{static_cast<double>(points[0].x), static_cast<double>(points[0].y)};
  int32_t next = 1;
  if (run.startOffset != 0.0) {
    double d = run.startOffset;
    bool found = false;
    for (int32_t j = 1; j < count; ++j) {
      const double dx = static_cast<double>(points[j].x) - points[j - 1].x;
      const double dy = static_cast<double>(points[j].y) - points[j - 1].y;
      const double squared = dx * dx + dy * dy;
      const double length = std::sqrt(squared);
      if (d * d <= squared) {
        const double share = length > 0.0 ? d / length : 0.0;
        current = {points[j - 1].x + dx * share, points[j - 1].y + dy * share};
        next = j;
        found = true;
        break;
      }
      d -= length;
    }
    if (!found) return;
  }

  // Advances: the run's own, else measured below.
  if (static_cast<uint64_t>(n) * sizeof(double) > UINT32_MAX) return;
  double local[kGlyphRunStackChars];
  double* allocated = nullptr;
  double* advances = local;
  if (n > kGlyphRunStackChars) {
    allocated = static_cast<double*>(
        jAlloc(static_cast<uint32_t>(n * sizeof(double)), map_symbols::kAllocName, __LINE__));
    if (allocated == nullptr) return;
    advances = allocated;
  }
  for (int32_t i = 0; i < n; ++i) advances[i] = run.advances != nullptr ? run.advances[i] : 0.0;

  // Text that would read upside down along the first stretch is walked backwards.
  const double firstDx = points[next].x - current.x;
  const double firstDy = points[next].y - current.y;
  int32_t a = 0;
  if (firstDx != 0.0 || firstDy != 0.0) {
    a = -RoundToInt((Atan2(firstDy, firstDx) * kDegreesPerRadian - run.angleOffset) * 10.0);
  }
  const bool reversed = run.repeat == 0 && (a > 900 || a < -900);

  GraphicsCanvas* canvas = FindDrawCanvas(context, run.dc);
  const double size = std::fabs(run.size) * 1.1 + 1.5;
  if (canvas == nullptr ||
      CanvasSelectFont(canvas, run.face, (run.style & 1) != 0 ? 1 : 0,
                       (run.style & 2) != 0 ? 1 : 0, 0, 0, size, 0.0,
                       context.GetDCTextColor(run.dc)) == 0) {
    jFree(allocated, map_symbols::kAllocName, __LINE__);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (advances[i] >= 1.0) continue;
    int32_t width = 0;
    CanvasMeasureText(canvas, &width, nullptr, &run.text[i], 1);
    // A glyph of no width (or a face without it) must still move the pen, or the walk would
    // never reach the end of a segment.
    advances[i] = width >= 1 ? static_cast<double>(width) : 1.0;
  }

  // While the labels wait, a glyph may yet be taken out from under a name.
  jErasableGlyphs* erasable = nullptr;
  jLabelInputs* inputs = nullptr;
  if (run.erasable && context.labelList.Deferring()) {
    erasable = &context.labelList.ErasableGlyphs();
    inputs = &context.labelList.NoteInputs(run.dc);
  }
  WalkGlyphs(canvas, run, erasable, inputs, reversed, advances, count, points, next, current);
  jFree(allocated, map_symbols::kAllocName, __LINE__);
}
