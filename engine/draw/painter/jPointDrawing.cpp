#include "engine/draw/painter/jPointDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace {

constexpr int64_t kFullTurnTenths = 3600;
// Symbol glyphs are centred on their anchor and reach about 100/256 of the text size each way,
// their halo a pixel further: the box labels keep clear of, as a share of the drawn size.
constexpr double kSymbolHalfShare = 0.41;
// The size multiplier of attribute 1674: 1.0 unless it is a usable positive-or-negative number.
double SizeMultiplier(const jAttribute& attribute) {
  const double value = attribute.FloatValue();
  return std::isfinite(value) ? value : 1.0;
}

}  // namespace

int32_t ReduceTenths(int64_t tenths) {
  if (tenths >= 0 && tenths <= kFullTurnTenths) return static_cast<int32_t>(tenths);
  // One turn added or taken off brings every angle of a map into range; a value from a damaged
  // file is reduced the whole way, so no angle leaves 0..3600.
  int64_t reduced = tenths % kFullTurnTenths;
  if (reduced < 0) reduced += kFullTurnTenths;
  return static_cast<int32_t>(reduced);
}

double TenthsToTheta(int32_t tenths) { return (360.0 - tenths / 10.0) * kRadiansPerDegree; }

jPointD DirectionLineEnd(const jPointD& start, int32_t orientationTenths, int32_t rotationTenths,
                         double length) {
  const int32_t a = ReduceTenths(int64_t{orientationTenths} + rotationTenths);
  const double theta = TenthsToTheta(a);
  return {start.x + std::cos(theta) * length, start.y - std::sin(theta) * length};
}

int32_t BuildArcPoints(const jPointD& centre, double radius, int32_t startTenths,
                       int32_t endTenths, int32_t rotationTenths, jPointD* out,
                       int32_t capacity) {
  if (out == nullptr || capacity < 2) return 0;
  const double theta0 = TenthsToTheta(ReduceTenths(int64_t{startTenths} + rotationTenths));
  double theta1 = TenthsToTheta(ReduceTenths(int64_t{endTenths} + rotationTenths));
  if (theta0 > theta1) theta1 += 2.0 * kPi;
  int32_t n = 0;
  auto add = [&](double t) {
    const jPointD p{centre.x + std::cos(t) * radius, centre.y - std::sin(t) * radius};
    if (n > 0 && p.x == out[n - 1].x && p.y == out[n - 1].y) return;
    out[n++] = p;
  };
  // theta1 - theta0 is at most a full turn, so the steps fit; the bound keeps the last slot for
  // the end angle all the same.
  int32_t step = 0;
  for (double t = theta0; t < theta1 && n < capacity - 1;
       t = theta0 + ++step * jCellPainter::kArcStepRadians) {
    add(t);
  }
  add(theta1);
  return n;
}

int DrawPointSymbol(jCellPainter& painter, DeviceContext dc, int32_t x, int32_t y,
                    int32_t rotationTenths, const jAttrList& list) {
  jDrawContext* context = painter.DrawContext();
  jDrawStyle* styles = painter.StyleSlots();
  const jChart* chart = painter.Chart();
  if (context == nullptr || styles == nullptr || chart == nullptr) return 0;

  int32_t orientation = 0;
  int count = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  double multiplier = 1.0;
  bool haveColour = false;
  uint32_t objectColour = 0;
  const bool visible = painter.VisitAttributes(list, [&](const jAttribute& attribute) {
    switch (attribute.Key()) {
      case jAttrKey::kOrientation:
        orientation = attribute.IntValue();
        break;
      case jAttrKey::kStyleText:
        count = painter.ParseObjectStyles(attribute, jStylePList::Drop, count);
        break;
      case jAttrKey::kOffsetX:
        offsetX = RoundToInt(AttributeLength(attribute, *chart, painter.UnitScale()));
        break;
      case jAttrKey::kOffsetY:
        offsetY = RoundToInt(AttributeLength(attribute, *chart, painter.UnitScale()));
        break;
      case jAttrKey::kSizeFactor:
        multiplier = SizeMultiplier(attribute);
        break;
      case jAttrKey::kColour:
        haveColour = true;
        objectColour = attribute.RawValue();
        break;
      default:
        break;
    }
  });
  if (!visible) return 0;

  int64_t dx = offsetX;
  int64_t dy = offsetY;
  int64_t angle = ReduceTenths(int64_t{orientation} + rotationTenths);
  // The glyphs of one symbol (a sign and its frame) lie over one another by design: they are
  // placed as one, in the box round all of them, and drawn together.
  struct Glyph {
    int32_t x;
    int32_t y;
    std::u16string face;
    double size;
    uint32_t colour;
    int32_t angle;
    char16_t glyph;
  };
  std::vector<Glyph> glyphs;
  int drawn = 0;
  jLabelBox box{};
  double largest = 0.0;
  for (int s = 0; s < count; ++s) {
    const jDrawStyle& style = styles[s];
    if (style.GlyphCount() == 0) continue;
    double sx = style.x * painter.UnitScale();
    double sy = style.y * painter.UnitScale();
    if (style.offset != 0.0) {
      const int32_t a = static_cast<int32_t>(((RoundToInt(style.offset) % 360) + 360) % 360);
      const double c = CosDeg(a);
      const double n = SinDeg(a);
      const double rx = sx * c - sy * n;
      const double ry = sx * n + sy * c;
      sx = rx;
      sy = ry;
      angle = (RoundToInt(3600.0 - 10.0 * style.offset) + angle) % kFullTurnTenths;
    }
    if (angle < 0) {
      angle += kFullTurnTenths;
    } else if (angle > kFullTurnTenths) {
      angle -= kFullTurnTenths;
    }
    dx += RoundToInt(sx);
    dy += RoundToInt(sy);
    const uint32_t colour = painter.StyleColour(style, haveColour, objectColour,
                                                jColourUse::Symbol);
    const double size = style.size * painter.PointScale() * multiplier;
    const int64_t px = x + dx;
    const int64_t py = y + dy;
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) continue;
    const int32_t half = RoundToInt(MapTextPixels(size) * kSymbolHalfShare);
    const int32_t sx0 = SaturateToInt32(px - half);
    const int32_t sx1 = SaturateToInt32(px + half);
    const int32_t sy0 = SaturateToInt32(py - half);
    const int32_t sy1 = SaturateToInt32(py + half);
    if (glyphs.empty()) {
      box = {{sx0, sy0}, {sx1, sy0}, {sx0, sy1}, {sx1, sy1}};
    } else {
      box = {{std::min(box.baseStart.x, sx0), std::min(box.baseStart.y, sy0)},
             {std::max(box.baseEnd.x, sx1), std::min(box.baseEnd.y, sy0)},
             {std::min(box.oppositeStart.x, sx0), std::max(box.oppositeStart.y, sy1)},
             {std::max(box.oppositeEnd.x, sx1), std::max(box.oppositeEnd.y, sy1)}};
    }
    largest = std::max(largest, std::fabs(size));
    glyphs.push_back({static_cast<int32_t>(px), static_cast<int32_t>(py),
                      std::u16string(style.face), size, colour, static_cast<int32_t>(angle),
                      static_cast<char16_t>(style.glyphs[1])});
    ++drawn;
  }
  if (glyphs.empty()) return drawn;
  // What the symbol is drawn from, for the label pass kept between frames.
  const bool deferring = context->labelList.Deferring();
  if (deferring) {
    jLabelInputs& inputs = context->labelList.NoteInputs(dc);
    inputs.Add(box.baseStart).Add(box.baseEnd).Add(box.oppositeStart).Add(box.oppositeEnd);
    for (const Glyph& g : glyphs) {
      inputs.Add(g.x).Add(g.y).Add(std::u16string_view(g.face)).Add(g.size).Add(g.colour);
      inputs.Add(g.angle).Add(g.glyph);
    }
  }
  const auto place = [context, dc, glyphs = std::move(glyphs), box]() {
    // A place's name outranks the symbol: one under a name, or over a symbol placed before it,
    // is left out. A street name may still move it aside later (jLabelBoxes.h).
    PlaceSymbol(*context, box, [context, dc, glyphs](int32_t moveX, int32_t moveY) {
      for (const Glyph& g : glyphs) {
        DrawHaloGlyph(*context, dc, g.x + moveX, g.y + moveY, g.face.c_str(), g.size, g.colour,
                      g.angle, g.glyph);
      }
    });
  };
  if (deferring) {
    context->labelList.DeferKept(jLabelRank::kSymbol, largest, place);
  } else {
    place();
  }
  return drawn;
}
