/*
 * Draws an area feature. ReadAreaAttributes gathers the style texts, pattern offsets, size
 * multiplier and colour, then DrawArea walks the styles in order. A style without glyphs fills the
 * path from BuildAreaPath. A style with glyphs, unless patterns are off, takes its box from
 * AreaViewBox cut to the paint rectangle, rebuilds the path and lets TilePattern repeat one glyph
 * over the box through the clip mask. The glyphs go through TracedDrawTextF, so an active text
 * trace records them. The pathBuilt flag lets consecutive fills share one path and forces a
 * rebuild after each pattern.
 */
#include "engine/draw/painter/jAreaDrawing.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace {

// Pattern glyphs are drawn at full width (no condensing).
constexpr double kPatternWidthPercent = 100.0;
constexpr double kPatternSpacingPercent = 5.0;

// A pixel value of a step or an offset rounded, bounded so that sums of a few stay in range.
int32_t RoundPixels(double value) {
  // Non-finite values become 0 and the rest are clamped to ±1e9 before rounding, so RoundToInt
  // always gets a value an int32_t holds. TilePattern adds such values in int64_t, so its sums
  // cannot overflow.
  if (!std::isfinite(value)) return 0;
  return RoundToInt(std::clamp(value, -1.0e9, 1.0e9));
}

struct AreaAttributes {
  // Number of styles parsed so far. Each further style text appends after them, because the count
  // is passed to ParseObjectStyles as the first free slot.
  int count = 0;
  int32_t patternX = 0;
  int32_t patternY = 0;
  double multiplier = 1.0;
  bool haveColour = false;
  uint32_t colour = 0;
  const jDrawStyle* styles = nullptr;  // what the style texts gave (ParseObjectStyles)
};

// False when a scale limit hides the area.
bool ReadAreaAttributes(const jCellPainter& painter, const jAttrList& list, AreaAttributes& out) {
  const jChart& chart = *painter.Chart();
  return painter.VisitAttributes(list, [&](const jAttribute& attribute) {
    switch (attribute.Key()) {
      case jAttrKey::kStyleText:
        // The returned total replaces the count, so several style texts accumulate in the slots.
        out.count = painter.ParseObjectStyles(attribute, jStylePList::Drop, out.count,
                                              &out.styles);
        break;
      case jAttrKey::kPatternOffsetX:
        out.patternX = RoundPixels(AttributeLength(attribute, chart, painter.UnitScale()));
        break;
      case jAttrKey::kPatternOffsetY:
        out.patternY = RoundPixels(AttributeLength(attribute, chart, painter.UnitScale()));
        break;
      case jAttrKey::kSizeFactor: {
        const double value = attribute.FloatValue();
        // A non-finite factor falls back to 1.0, which leaves the glyph size unchanged.
        out.multiplier = std::isfinite(value) ? value : 1.0;
        break;
      }
      case jAttrKey::kColour:
        out.haveColour = true;
        // Kept raw. StyleColour masks it to 24 bits and uses it only for styles that take object
        // values.
        out.colour = attribute.RawValue();
        break;
      default:
        break;
    }
  });
}

// Tiles one glyph style over box, clipped to the area's path (already built). Returns with the
// clip mask switched off again.
void TilePattern(const jCellPainter& painter, GraphicsCanvas* canvas, const jDrawStyle& style,
                 const AreaAttributes& area, const jBox& box) {
  jDrawContext& context = *painter.DrawContext();
  const double unit = painter.UnitScale();
  // The grid step is the pattern offset plus the first entry of each dash list scaled by the unit
  // scale. For example, offset 0 and a first dash of 400 at unit scale 0.05 gives a 20-pixel step.
  int64_t stepX = area.patternX;
  int64_t stepY = area.patternY;
  if (style.DashCount() > 0) stepX += RoundPixels(style.Dashes()[0] * unit);
  if (style.Dash2Count() > 0) stepY += RoundPixels(style.Dashes2()[0] * unit);

  // The mask is reset, then filled from the current path (the area the caller built), then
  // enabled, so glyphs falling outside the area are masked out.
  CanvasResetClipMask(canvas, 0);
  CanvasClipToPath(canvas, 1);
  CanvasEnableClipMask(canvas, 1);

  double size = style.size * painter.PointScale() * area.multiplier + kPatternSizeBias;
  // A negative computed size is used by its magnitude.
  if (size < 0.0) size = -size;
  const ColorRef colour =
      painter.StyleColour(style, area.haveColour, area.colour, jColourUse::Area);
  const char16_t glyph = static_cast<char16_t>(style.glyphs[1]);
  // When the face cannot be selected no glyph is drawn, but the clip mask is still switched off at
  // the end.
  if (CanvasSelectFontEx(canvas, style.face, 0, 0, 0, 0, size, kPatternWidthPercent,
                         kPatternSpacingPercent, 0.0, colour) != 0) {
    CanvasSetTextAlign(canvas, kTextAlignBaseline);
    // A zero step falls back to the measured glyph width or height, so an area without offsets or
    // dashes tiles glyphs edge to edge.
    if (stepX == 0 || stepY == 0) {
      int32_t width = 0;
      int32_t height = 0;
      CanvasMeasureText(canvas, &width, &height, &glyph, 1);
      if (stepX == 0) stepX = width;
      if (stepY == 0) stepY = height;
    }
    const int64_t left = box.left;
    const int64_t top = box.top;
    const int64_t right = box.right;
    const int64_t bottom = box.bottom;
    // When a step is not positive after measuring, or these quotients reach the column or row
    // limits, nothing is tiled at all.
    if (stepX > 0 && right / stepX < kPatternMaxColumns && stepY > 0 &&
        (bottom + stepY) / stepY < kPatternMaxRows) {
      const double shiftX = style.x * unit;
      const double shiftY = style.y * unit;
      const uint32_t startMs = context.GetTicks();
      int32_t rows = 0;
      // Glyphs are baseline-aligned, so each sits above its anchor. Rows therefore run one step
      // past the bottom to cover the box's lower edge.
      for (int64_t y = top; y < bottom + stepY; y += stepY) {
        for (int64_t x = left; x < right; x += stepX) {
          TracedDrawTextF(canvas, static_cast<double>(x) + shiftX,
                          static_cast<double>(y) + shiftY, &glyph, 1);
        }
        // The clock is read only every kPatternRowsPerCheck rows. Once the cap is exceeded the
        // remaining rows stay unpatterned.
        if (++rows % kPatternRowsPerCheck == 0 &&
            context.GetTicks() - startMs > kPatternTimeCapMs) {
          break;
        }
      }
    }
  }
  // Reached on every path, whether or not the face was selected, so later drawing is never masked.
  CanvasEnableClipMask(canvas, 0);
}

}  // namespace

int BuildAreaPath(const jCellPainter& painter, GraphicsCanvas* canvas,
                  const jLineGeometry& geometry) {
  // In the flat view each part's points go in as one figure. When tilted, each point is projected
  // through the camera singleton and the figure is closed explicitly. offset advances by each
  // part's count, because the parts lie consecutively in geometry.points.
  CanvasBeginPath(canvas);
  const jDrawContext* context = painter.DrawContext();
  const bool tilted = painter.Tilted() && context != nullptr;
  int64_t offset = 0;
  const int32_t parts = geometry.PartCount();
  for (int32_t part = 0; part < parts; ++part) {
    const int32_t n = geometry.PointsOfPart(part);
    if (!tilted) {
      CanvasPathFigureF(canvas, geometry.points + offset, n);
      offset += n;
      continue;
    }
    for (int32_t i = 0; i < n; ++i) {
      const jPointD flat = geometry.points[offset + i];
      jPointD p;
      jPerspective::Instance().MapToScreenForPath(flat.x, flat.y, p.x, p.y);
      CanvasPathPointF(canvas, p.x, p.y, i == 0 ? kPathKindMove : kPathKindLine);
    }
    CanvasCloseFigure(canvas);
    offset += n;
  }
  // Always 1, which DrawArea takes as a built path.
  return 1;
}

bool AreaViewBox(const jCellPainter& painter, const jFeature& feature, jBox& box) {
  const jUpdatableChart* chart = painter.Chart();
  const jAffineTransform* transform = chart != nullptr ? chart->Transform() : nullptr;
  if (transform == nullptr) return false;
  jChartBounds bounds;
  jRefWord word = feature.Geometry();
  // For a feature of sub-features, the first sub-feature's reference decides the box: an object
  // when its kind has kKindObject, otherwise a parts block.
  if (word.Target() == jGeometryTarget::Block2) {
    const jAttrBlock* block = chart->AttrBlock2(word.Index());
    if (block == nullptr || block->Count() == 0) return false;
    const jRefWord first = block->Word(0, *chart);
    word = (first.Kind() & kKindObject) != 0 ? jRefWord::Make(kKindObject, first.Index())
                                             : jRefWord::Make(kKindParts, first.Index());
  }
  if (word.Target() == jGeometryTarget::Object) {
    const jObjectRecord* object = chart->Object(word.Index());
    if (object == nullptr) return false;
    bounds = object->Bounds(*chart);
  } else if (word.Target() == jGeometryTarget::Block) {
    const jAttrBlock* block = chart->AttrBlock(word.Index());
    if (block == nullptr || block->Count() == 0) return false;
    bounds = block->Bounds(*chart);
  } else {
    return false;
  }
  jPointD min;
  jPointD max;
  if (!transform->ForwardBox(bounds.min.x, bounds.min.y, bounds.max.x, bounds.max.y, min, max)) {
    return false;
  }
  // The four projected corners give the box: x from the left and right corner pairs, y from the
  // top and bottom pairs. Any corner that fails to project drops the pattern.
  if (painter.Tilted()) {
    const jDrawContext* context = painter.DrawContext();
    jPointD corner[4];  // top left, top right, bottom left, bottom right
    const jPointD flat[4] = {{min.x, min.y}, {max.x, min.y}, {min.x, max.y}, {max.x, max.y}};
    for (int i = 0; i < 4; ++i) {
      if (context == nullptr ||
          context->MapToScreen3D(flat[i].x, flat[i].y, corner[i].x, corner[i].y) == 0) {
        return false;
      }
    }
    min = {std::min(corner[0].x, corner[2].x), std::min(corner[0].y, corner[1].y)};
    max = {std::max(corner[1].x, corner[3].x), std::max(corner[2].y, corner[3].y)};
  }
  // Floored, then clamped to ±2e9, so the cast to int32_t stays in range even for boxes far off
  // screen.
  auto clampPixel = [](double v) {
    return static_cast<int32_t>(std::clamp(std::floor(v), -2.0e9, 2.0e9));
  };
  box = jBox{clampPixel(min.x), clampPixel(min.y), clampPixel(max.x), clampPixel(max.y)};
  return true;
}

void DrawArea(jCellPainter& painter, DeviceContext dc, bool patternOff,
              const jLineGeometry& geometry, const jFeature& feature, const jAttrList& list) {
  GraphicsCanvas* canvas = painter.CanvasOf(dc);
  const jDrawStyle* styles = painter.StyleSlots();
  if (canvas == nullptr || styles == nullptr || painter.Chart() == nullptr) return;
  AreaAttributes area;
  if (!ReadAreaAttributes(painter, list, area)) return;
  // A parsed style text replaces the painter's slots. StylesOrObjectDefault turns a count of 0
  // into one default style that takes object values, so an area without a style text is still
  // filled.
  if (area.count > 0 && area.styles != nullptr) styles = area.styles;
  area.count = painter.StylesOrObjectDefault(area.count);
  // Drawing a pattern's glyphs replaces the canvas's path; a fill after it builds it again.
  bool pathBuilt = false;
  for (int s = 0; s < area.count; ++s) {
    const jDrawStyle& style = styles[s];
    if (style.GlyphCount() == 0) {
      // Consecutive fills share one path, which is built only on the first fill after a pattern or
      // at the start.
      if (!pathBuilt) pathBuilt = BuildAreaPath(painter, canvas, geometry) != 0;
      FillPath(canvas, painter.StyleColour(style, area.haveColour, area.colour, jColourUse::Area),
               0);
      continue;
    }
    if (patternOff) continue;
    jBox box;
    if (!AreaViewBox(painter, feature, box)) continue;
    const jBox& view = painter.PaintRect();
    // When tilted, a box whose bottom lies in the top quarter of the paint rectangle gets no
    // pattern. For example, top 0 and bottom 799 give (0 + 799 + 1) / 4 = 200.
    if (painter.Tilted() && box.bottom < (int64_t{view.top} + view.bottom + 1) / 4) continue;
    box.left = std::max(box.left, view.left);
    box.top = std::max(box.top, view.top);
    // Right and bottom are cut to one past the view's edge. The sum is taken in int64_t, so
    // view.right + 1 cannot overflow.
    box.right = static_cast<int32_t>(std::min<int64_t>(box.right, int64_t{view.right} + 1));
    box.bottom = static_cast<int32_t>(std::min<int64_t>(box.bottom, int64_t{view.bottom} + 1));
    // An empty intersection with the view draws nothing for this style.
    if (box.left > box.right || box.top > box.bottom) continue;
    BuildAreaPath(painter, canvas, geometry);
    TilePattern(painter, canvas, style, area, box);
    // Tiling replaced the canvas path, so the next fill must build it again.
    pathBuilt = false;
  }
}
