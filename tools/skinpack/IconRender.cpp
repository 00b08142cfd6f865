// Drawing an icon's commands through the raster layer (shapes, anti-aliased) and platform/gdi
// (text), twice: once in colour over the matte, once in white over black to learn which pixels
// any command touched. Untouched pixels become the key colour.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "platform/Text.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Font.h"
#include "tools/skinpack/IconFile.h"

namespace skinpack {

namespace icon_render {

using Kind = IconCommand::Kind;

// Circles and rings are drawn as polygons of this many sides, whatever their radius.
constexpr int kCircleSegments = 96;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;

// A ColorRef keeps red in the low byte and blue in the high byte, so 0x123456 becomes 0x563412.
platform::gdi::ColorRef ToColorRef(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// Widens 5- and 6-bit channels by repeating their top bits in the low bits, so full scale stays
// full: r5 31 gives 255, g6 63 gives 255, and 0 stays 0.
uint32_t Rgb565ToRgb(uint16_t p) {
  const uint32_t r5 = (p >> 11) & 31, g6 = (p >> 5) & 63, b5 = p & 31;
  const uint32_t r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
  return (r << 16) | (g << 8) | b;
}

// Lets unique_ptr free canvases with DestroyCanvas, so both renders in RenderIcon are released on
// every return.
struct CanvasDeleter {
  void operator()(GraphicsCanvas* canvas) const { DestroyCanvas(canvas); }
};
using CanvasPtr = std::unique_ptr<GraphicsCanvas, CanvasDeleter>;

// The outline starts at angle 0, the rightmost point, and closes back onto it.
void AddEllipse(GraphicsCanvas* canvas, double cx, double cy, double r) {
  for (int i = 0; i < kCircleSegments; ++i) {
    const double a = 2.0 * kPi * i / kCircleSegments;
    CanvasPathPointF(canvas, cx + r * std::cos(a), cy + r * std::sin(a),
                     i == 0 ? kPathKindMove : kPathKindLine);
  }
  CanvasCloseFigure(canvas);
}

// The radius is clamped to between 0 and half the shorter side. With r 0, each corner's 13 arc
// points coincide, giving a plain rectangle. The corners are visited clockwise on screen (y down),
// from top-right.
void AddRoundRect(GraphicsCanvas* canvas, double x, double y, double w, double h, double r) {
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  constexpr int kArcSteps = 12;
  const double corners[4][3] = {{x + w - r, y + r, -kPi / 2},
                                {x + w - r, y + h - r, 0},
                                {x + r, y + h - r, kPi / 2},
                                {x + r, y + r, kPi}};
  bool first = true;
  for (const auto& c : corners) {
    for (int i = 0; i <= kArcSteps; ++i) {
      const double a = c[2] + (kPi / 2) * i / kArcSteps;
      CanvasPathPointF(canvas, c[0] + r * std::cos(a), c[1] + r * std::sin(a),
                       first ? kPathKindMove : kPathKindLine);
      first = false;
    }
  }
  CanvasCloseFigure(canvas);
}

// Draws one command; mask: every colour is white.
void Draw(GraphicsCanvas* canvas, const IconCommand& c, int scale, bool mask) {
  // In the mask pass every command draws white over black, so any pixel a command reached ends up
  // non-zero.
  const platform::gdi::ColorRef colour = ToColorRef(mask ? kWhiteRgb : c.rgb);
  std::vector<double> n(c.numbers);
  // Scaling applies to every number, so radii, line widths and text sizes double at scale 2 along
  // with the positions.
  for (double& v : n) v *= scale;
  const int32_t w = CanvasGetWidth(canvas), h = CanvasGetHeight(canvas);
  CanvasBeginPath(canvas);
  switch (c.kind) {
    // Fill paints the whole canvas directly and returns, skipping the path fill at the end.
    case Kind::Fill: CanvasFillRect(canvas, 0, 0, w - 1, h - 1, colour); return;
    case Kind::Rect: AddRoundRect(canvas, n[0], n[1], n[2], n[3], 0); break;
    case Kind::RoundRect: AddRoundRect(canvas, n[0], n[1], n[2], n[3], n[4]); break;
    case Kind::Circle: AddEllipse(canvas, n[0], n[1], n[2]); break;
    case Kind::Ring:
      // The outer and inner circles go into one path, centred on R so the band of WIDTH straddles
      // it: R 10 with WIDTH 4 gives radii 12 and 8. The inner radius is held at 0 or above.
      AddEllipse(canvas, n[0], n[1], n[2] + n[3] / 2);
      AddEllipse(canvas, n[0], n[1], std::max(0.0, n[2] - n[3] / 2));
      break;
    case Kind::Polygon:
      // The numbers are read as x, y pairs; the parser guarantees an even count.
      for (size_t i = 0; i + 1 < n.size(); i += 2) {
        CanvasPathPointF(canvas, n[i], n[i + 1], i == 0 ? kPathKindMove : kPathKindLine);
      }
      CanvasCloseFigure(canvas);
      break;
    case Kind::Line:
      // Drawn directly with round ends and a width of at least one pixel after scaling, so it
      // skips the path fill.
      CanvasDrawLineRoundF(canvas, n[0], n[1], n[2], n[3], std::max(1.0, n[4]), colour);
      return;
    case Kind::Text: {
      platform::gdi::Dc dc(CanvasGetDC(canvas));
      platform::gdi::FontSpec spec;
      spec.face = u"Tahoma";
      // The size is rounded, kept at least 1 and passed negated: SIZE 8 at scale 2 gives −16.
      spec.height = -std::max(1, static_cast<int32_t>(std::lround(n[4])));
      spec.weight = c.bold ? platform::gdi::kFontWeightBold : platform::gdi::kFontWeightNormal;
      dc.SelectFont(platform::gdi::Font::Create(spec));
      dc.SetTextColor(colour);
      dc.SetBkMode(platform::gdi::BkMode::Transparent);
      // The box is X, Y, X+W, Y+H rounded to whole pixels. The text is one line centred both ways,
      // and '&' is drawn literally because of kDtNoPrefix.
      platform::gdi::Rect box{static_cast<int32_t>(std::lround(n[0])), static_cast<int32_t>(std::lround(n[1])),
                              static_cast<int32_t>(std::lround(n[0] + n[2])),
                              static_cast<int32_t>(std::lround(n[1] + n[3]))};
      platform::gdi::DrawText(dc, platform::Utf8ToUtf16(c.text), box,
                              platform::gdi::kDtCenter | platform::gdi::kDtVCenter |
                                  platform::gdi::kDtSingleLine | platform::gdi::kDtNoPrefix);
      return;
    }
  }
  // Every shape that built a path is filled here in the command's colour.
  FillPath(canvas, colour, 0);
}

// Returns an empty pointer when the canvas cannot be created; RenderIcon checks for it. The mask
// canvas starts black and the colour canvas starts as the matte.
CanvasPtr DrawAll(const IconDescription& icon, int scale, bool mask) {
  CanvasPtr canvas(CreateDibCanvas(nullptr, icon.widthPx * scale, icon.heightPx * scale));
  if (!canvas) return canvas;
  // Anti-aliasing is on in both passes, so partly covered edge pixels come out as non-zero grey in
  // the mask and count as drawn.
  CanvasSetAntiAlias(canvas.get(), 1);
  CanvasClear(canvas.get(), mask ? 0 : ToColorRef(icon.matteRgb));
  for (const IconCommand& c : icon.commands) Draw(canvas.get(), c, scale, mask);
  return canvas;
}

}  // namespace icon_render

bool RenderIcon(const IconDescription& icon, int scale, IconPixels& out) {
  // The scale must be at least 1 and the description must have a size.
  if (scale < 1 || icon.widthPx < 1 || icon.heightPx < 1) return false;
  icon_render::CanvasPtr colour = icon_render::DrawAll(icon, scale, false);
  icon_render::CanvasPtr mask = icon_render::DrawAll(icon, scale, true);
  // The pixels are read back as RGB565, the layout the raster layer uses without a display.
  if (!colour || !mask || ColorToPixel(colour.get(), 0x0000FF) != 0xF800) return false;
  out.widthPx = icon.widthPx * scale;
  out.heightPx = icon.heightPx * scale;
  // Every pixel starts as the key colour, and only pixels the mask marks are overwritten.
  out.rgb.assign(static_cast<size_t>(out.widthPx) * out.heightPx, kKeyColourRgb);
  for (int32_t y = 0; y < out.heightPx; ++y) {
    const uint16_t* c = CanvasRow(colour.get(), y);
    const uint16_t* m = CanvasRow(mask.get(), y);
    for (int32_t x = 0; x < out.widthPx; ++x) {
      if (m[x] == 0) continue;
      uint32_t rgb = icon_render::Rgb565ToRgb(c[x]);
      // A drawn pixel that decodes to magenta would disappear under a keyed blit, so it is nudged
      // to the nearest other colour.
      if (rgb == kKeyColourRgb) rgb = kNearKeyRgb;
      out.rgb[static_cast<size_t>(y) * out.widthPx + x] = rgb;
    }
  }
  return true;
}

}  // namespace skinpack
