/*
 * Draws the context's point lists on the map: each mark, each flagged bookmark and each point of
 * every saved-route group goes through DrawListPoint. A mark that refers to a chart object becomes
 * that object's outline in magenta; any other point is projected (through the camera when the
 * tilted view is on), skipped when outside the view widened by a margin, and drawn as a haloed
 * magenta glyph with an optional label below and to the right. The text before a '|' in a point's
 * name is its glyph style, read by ParseGlyphStyle; a style that does not parse draws nothing.
 */
#include "engine/draw/jPointListDrawing.h"

#include <string>
#include <string_view>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/route/jRouteList.h"
#include "engine/draw/polylines/jRunDrawing.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace {

constexpr char16_t kDefaultFace[] = u"S52-C";
// Glyph faces are named in at most this many characters.
constexpr size_t kMaxFaceChars = 31;

uint32_t Magenta(const jDrawContext& context) { return context.MakeColor(255, 0, 255); }

void DrawObjectMark(jDrawContext& context, DeviceContext dc, const jPointNode& node) {
  // Only an updatable chart with a transform can draw the object's polyline; any other chart, or
  // no canvas, draws nothing.
  auto* chart = dynamic_cast<jUpdatableChart*>(node.chart);
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (chart == nullptr || chart->Transform() == nullptr || canvas == nullptr) return;
  CanvasSetColor(canvas, Magenta(context));
  CanvasSetPenWidth(canvas, kObjectMarkPenPx);
  DrawObjectPolyline(context, dc, *chart->Transform(), *chart, node.objectRef);
}

// The screen point of a geographic point, through the camera in the tilted view.
bool ScreenPoint(const jDrawContext& context, double latitude, double longitude, jPointD& at) {
  if (!context.ProjectForward(latitude, longitude, at)) return false;
  // With the camera off the projected point is already the screen point; with it on, a point
  // MapToScreen3D rejects is not drawn.
  if (!context.CameraOn()) return true;
  return context.MapToScreen3D(at.x, at.y, at.x, at.y) != 0;
}

// A styled name "face:size:code|label": face, size and glyph; false when the name is not one.
struct GlyphStyle {
  std::u16string face;
  double sizePoints = 0.0;
  char16_t glyph = 0;
};
// The face is the text before the first colon (1 to 31 characters), the size is the digits up to
// the second colon, and the glyph is the decimal code after it, 1 to 0xFFFF. For example "F:12:65"
// gives face F, 12 points, glyph 65. The style is written only on success.
bool ParseGlyphStyle(std::u16string_view head, GlyphStyle& style) {
  const size_t colon = head.find(u':');
  if (colon == std::u16string_view::npos || colon == 0 || colon > kMaxFaceChars) return false;
  const size_t second = head.find(u':', colon + 1);
  if (second == std::u16string_view::npos) return false;
  double size = 0.0;
  bool digits = false;
  for (size_t i = colon + 1; i < second; ++i) {
    const char16_t c = head[i];
    if (c < u'0' || c > u'9') return false;
    size = size * 10.0 + (c - u'0');
    digits = true;
  }
  long code = 0;
  bool codeDigits = false;
  for (size_t i = second + 1; i < head.size(); ++i) {
    const char16_t c = head[i];
    // The test comes before each multiply, so code stays at most 0xFFFF x 10 + 9 and an overlong
    // number fails without overflowing.
    if (c < u'0' || c > u'9' || code > 0xFFFF) return false;
    code = code * 10 + (c - u'0');
    codeDigits = true;
  }
  if (!digits || !codeDigits || code <= 0 || code > 0xFFFF) return false;
  style.face = std::u16string(head.substr(0, colon));
  style.sizePoints = size;
  style.glyph = static_cast<char16_t>(code);
  return true;
}

}  // namespace

void DrawListPoint(jDrawContext& context, DeviceContext dc, const jPointNode& node) {
  if (node.IsObjectMark()) {
    DrawObjectMark(context, dc, node);
    return;
  }
  jPointD at;
  if (!ScreenPoint(context, node.latitude, node.longitude, at)) return;
  const double s = PointScaleMm(context);
  const jBox view = context.GetViewRect();
  // The margin is rounded to whole pixels; a glyph centred just outside the view still shows the
  // part that reaches in.
  const double margin = RoundToInt(kListPointMarginPoints * s);
  if (at.x < view.left - margin || at.x > view.right + margin || at.y < view.top - margin ||
      at.y > view.bottom + margin) {
    return;
  }
  const std::u16string_view name = node.Name();
  const size_t bar = name.find(u'|');
  // These defaults stand when the name has no '|', and the whole name is then the label.
  GlyphStyle style{kDefaultFace, kListPointGlyphPoints, kListPointGlyph};
  std::u16string_view label = name;
  if (bar != std::u16string_view::npos) {
    // A bad style drops the whole point, its label too.
    if (!ParseGlyphStyle(name.substr(0, bar), style)) return;
    label = name.substr(bar + 1);
  }
  const uint32_t magenta = Magenta(context);
  const int32_t x = RoundToInt(at.x);
  const int32_t y = RoundToInt(at.y);
  DrawHaloGlyph(context, dc, x, y, style.face.c_str(), style.sizePoints * s, magenta, 0,
                style.glyph);
  if (label.empty()) return;
  const std::u16string text(label);
  const int32_t offset = RoundToInt(kListPointLabelOffsetPoints * s);
  context.SetDCTextColor(dc, magenta);
  // The sums are taken in 64 bits and saturated, so a point near the int32 limits cannot wrap
  // across the screen.
  DrawText(context, dc, SaturateToInt32(int64_t{x} + offset), SaturateToInt32(int64_t{y} + offset),
           nullptr, kListPointLabelPoints * s, 0, 0, kTextFlagHalo, context.IsNight(),
           text.c_str(), static_cast<int32_t>(text.size()));
}

// Marks are drawn first, then bookmarks whose flag is nonzero, so bookmarks lie over marks.
void DrawPointLists(jDrawContext& context, DeviceContext dc) {
  for (const jPointNode* node = context.Marks().Head(); node != nullptr; node = node->next) {
    DrawListPoint(context, dc, *node);
  }
  for (const jPointNode* node = context.Bookmarks().Head(); node != nullptr; node = node->next) {
    if (node->flag != 0) DrawListPoint(context, dc, *node);
  }
}

void jDrawContext::DrawSavedRoutes(DeviceContext dc) {
  // The saved groups are drawn before the flagged ones; each list is a chain of groups linked by
  // next.
  for (jRouteList* list : {savedRoutes, flaggedRoutes}) {
    for (jRouteList* group = list; group != nullptr; group = group->next) {
      DrawRouteGroup(dc, group);
    }
  }
}

void jDrawContext::DrawRouteGroup(DeviceContext dc, jRouteList* group) {
  if (group == nullptr) return;
  for (const jPointNode* node = group->points.Head(); node != nullptr; node = node->next) {
    DrawListPoint(*this, dc, *node);
  }
}
