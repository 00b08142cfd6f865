// The tilted view's pass over one cell: areas handed on as buildings and lines as raised strips
// (jPerspectiveDrawing), called by the buildings pass of the drawing context.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/jAlloc.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltDrawing.h"
#include "engine/draw/tilt/jRibbonPreparation.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace extruded_drawing {

// Feeds one chart cell to the tilted view's perspective sink. DrawExtrudedAreas extracts the
// visible objects, keeps areas that have sub-features, and passes each one's rings, area colour
// and the caller's two heights to DrawBuildingFace. DrawExtrudedLines keeps single-part lines of
// two or more points and reads their level, styles, width, heights and colour. For each style
// without glyphs it copies and prepares the points as a ribbon, hands them to ExtrudeLine, and
// records the object's end points under the level's value in the context's segment table. Both
// passes end with ReleaseVisible, which runs even when extraction finds nothing. The line pass
// first needs the style slots that PassStyles lends the painter.
constexpr char kAllocName[] = "jExtrudedDrawing";
// Ring counts of a building kept on the stack, the terminating 0 included.
constexpr int32_t kStackRings = 128;
// Line points copied on the stack for the ribbon preparation.
constexpr int32_t kStackLinePoints = 32;
// The level that is raised, and the factor of a strip's level value.
constexpr int32_t kRaisedLevel = 1;
// A strip's value is (style index + kLevelStep * level) times this factor: level 1 gives 50 for
// style 0 and 50.05 for style 1, so the styles of one level stay just apart.
constexpr double kStripLevelFactor = 0.05;
// Scales a line's level into the value under which its ends are recorded and into its strip value:
// level 2 gives 2000.
constexpr int32_t kLevelStep = 1000;

// The rectangle of the pass: in the tilted view the drawing context's view rectangle, its top
// lowered by a sixth unless the horizon is on screen.
jBox PassRect(const jCellPainter& painter, const jBox& rect) {
  // The flat view keeps the caller's rectangle unchanged.
  if (!painter.Tilted()) return rect;
  const jDrawContext& context = *painter.DrawContext();
  jBox view = context.GetViewRect();
  // A view running from row 0 to row 600 becomes 100 .. 600 when horizonFlag is 0.
  if (context.horizonFlag == 0) view.top += (view.bottom - view.top) / 6;
  return view;
}

// The style slots of a pass outside DrawCell, freed with the pass.
class PassStyles {
 public:
  // Allocates kMaxStyles default-constructed styles in one engine block and hands them to the
  // painter. When the block cannot be had, the painter's slots are left as they were and Ok is
  // false, so the line pass draws nothing.
  explicit PassStyles(jCellPainter& painter) : m_painter(painter) {
    m_block = jAlloc(static_cast<uint32_t>(kMaxStyles * sizeof(jDrawStyle)), kAllocName, __LINE__);
    if (m_block == nullptr) return;
    auto* slots = static_cast<jDrawStyle*>(m_block);
    // jAlloc returns raw memory, so each slot is constructed in place before the painter may read
    // it.
    for (int i = 0; i < kMaxStyles; ++i) new (&slots[i]) jDrawStyle();
    m_painter.SetStyleSlots(slots);
  }
  // Detaches the slots from the painter before freeing them, so the painter is never left pointing
  // into freed memory.
  ~PassStyles() {
    if (m_block == nullptr) return;
    m_painter.SetStyleSlots(nullptr);
    jFree(m_block, kAllocName, __LINE__);
  }
  PassStyles(const PassStyles&) = delete;
  PassStyles& operator=(const PassStyles&) = delete;
  bool Ok() const { return m_block != nullptr; }

 private:
  jCellPainter& m_painter;
  void* m_block = nullptr;
};

// Records the end points of an object (chart units) under value in the segment table.
void RecordObjectEnds(jDrawContext& context, const jChart& chart, uint32_t objectIndex,
                      int32_t value) {
  // A missing object or one without points records nothing. A single point is recorded as both
  // ends.
  const jObjectRecord* object = chart.Object(objectIndex);
  if (object == nullptr || object->PointCount() == 0) return;
  const jPoint ends[2] = {object->PointAt(0, chart), object->PointAt(object->PointCount() - 1, chart)};
  context.segmentValues.Put(2, ends, value);
}

}  // namespace extruded_drawing

// Runs the area half of the pass over the objects that ExtractVisible collects for rect. Shapes
// are clipped to PassRect, not to rect. When PrepareScales fails, nothing is extracted and nothing
// is released.
void jCellPainter::DrawExtrudedAreas(DeviceContext dc, const jBox& rect, double lowerHeight,
                                     double upperHeight, jPerspectiveDrawing& sink) {
  if (!PrepareScales()) return;
  m_plain = m_context->plainDrawing.load() != 0;
  if (ExtractVisible(rect.left, rect.top, rect.right, rect.bottom, m_plain ? kExtractPlain : 0)) {
    const jBox passRect = extruded_drawing::PassRect(*this, rect);
    // ObjectAt(-1) serves as the number of extracted objects; ObjectAt(i) gives the index of each
    // one in turn.
    const int32_t count = ObjectAt(-1);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t index = ObjectAt(i);
      const jFeature* feature = nullptr;
      const jAttrList* list = FeatureAndList(index, feature);
      // Only areas whose feature kind carries the sub-features bit are raised as buildings.
      if (list == nullptr || list->ClassCode() != jClassCode::kArea ||
          (feature->Kind() & kKindSubFeatures) == 0) {
        continue;
      }
      const jPartBuffer* geometry = FeatureGeometry(static_cast<uint32_t>(index));
      // A geometry with no points or a non-positive top has no ring to raise.
      if (geometry == nullptr || !geometry->HasPoints() || geometry->Top() <= 0) continue;
      DrawExtrudedArea(dc, *geometry, *list, lowerHeight, upperHeight, passRect, sink);
    }
  }
  ReleaseVisible();
}

// Takes the colour from the last kColour attribute, then builds the ring list that
// DrawBuildingFace expects: each ring's point count, ended by 0. Returns false only when
// VisitAttributes reports the area as invisible. A failed heap allocation still returns true, with
// nothing drawn.
bool jCellPainter::DrawExtrudedArea(DeviceContext /*dc*/, const jPartBuffer& geometry,
                                    const jAttrList& list, double lowerHeight,
                                    double upperHeight, const jBox& rect,
                                    jPerspectiveDrawing& sink) {
  uint32_t colour = 0;
  const bool visible = VisitAttributes(list, [&](const jAttribute& attribute) {
    if (attribute.Key() == jAttrKey::kColour) colour = attribute.RawValue();
  });
  if (!visible) return false;
  // With a part table, Top() counts the rings. Without one, the whole buffer is one ring of Top()
  // points.
  const int32_t parts = geometry.Parts() != nullptr ? geometry.Top() : 1;
  int32_t stack[extruded_drawing::kStackRings];
  int32_t* rings = stack;
  // An area with 200 rings needs 201 counts, more than the 128 on the stack, so those counts go to
  // the heap.
  if (parts + 1 > extruded_drawing::kStackRings) {
    rings = static_cast<int32_t*>(jAlloc(static_cast<uint32_t>(parts + 1) * sizeof(int32_t),
                                         extruded_drawing::kAllocName, __LINE__));
    if (rings == nullptr) return true;
  }
  for (int32_t p = 0; p < parts; ++p) {
    rings[p] = geometry.Parts() != nullptr ? static_cast<int32_t>(geometry.PartCount(p))
                                           : geometry.Top();
  }
  rings[parts] = 0;
  // Only the low 24 bits of the colour are kept before it is remapped for area use.
  sink.DrawBuildingFace(geometry.Points(), rings, RemapColour(colour & 0x00FFFFFFu, jColourUse::Area),
                        lowerHeight, upperHeight, rect, m_context->Scale());
  // Frees the counts only when they came from the heap.
  if (rings != stack) jFree(rings, extruded_drawing::kAllocName, __LINE__);
  return true;
}

// Runs the line half of the pass. Each kept line is drawn once per style without glyphs, and its
// object end points are recorded once per drawn style.
void jCellPainter::DrawExtrudedLines(DeviceContext /*dc*/, const jBox& rect, double heightScale,
                                     jPerspectiveDrawing& sink) {
  if (!PrepareScales()) return;
  m_plain = m_context->plainDrawing.load() != 0;
  // Lives until the function returns, so the slots stay with the painter through the attribute
  // parsing and the style loop, and are released after ReleaseVisible.
  extruded_drawing::PassStyles styles(*this);
  // The lines are extracted unclipped; the pass rectangle set in m_paintRect bounds the drawing
  // instead.
  const uint32_t flags = kExtractNoClip | (m_plain ? kExtractPlain : 0);
  if (styles.Ok() && ExtractVisible(rect.left, rect.top, rect.right, rect.bottom, flags)) {
    m_paintRect = extruded_drawing::PassRect(*this, rect);
    const jUpdatableChart* chart = Chart();
    const int32_t count = ObjectAt(-1);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t index = ObjectAt(i);
      const jFeature* feature = nullptr;
      const jAttrList* list = FeatureAndList(index, feature);
      // Keeps lines without sub-features whose kind marks them as an object or as parts.
      if (list == nullptr || list->ClassCode() != jClassCode::kLine ||
          (feature->Kind() & kKindSubFeatures) != 0 ||
          (feature->Kind() & (kKindObject | kKindParts)) == 0) {
        continue;
      }
      const jPartBuffer* geometry = FeatureGeometry(static_cast<uint32_t>(index));
      // Only single-part geometry of at least two points can become a strip.
      if (geometry == nullptr || !geometry->HasPoints() || geometry->Parts() != nullptr ||
          geometry->Top() < 2) {
        continue;
      }

      int32_t level = 0;
      int styleCount = 0;
      // -1 means the line has no width attribute, so each style's own width is used instead.
      double objectWidth = -1.0;
      double lower = 0.0;
      double upper = 0.0;
      bool haveColour = false;
      uint32_t objectColour = 0;
      // When an attribute repeats, later values replace earlier ones. Each style text adds its
      // styles after those already parsed.
      const bool visible = VisitAttributes(*list, [&](const jAttribute& attribute) {
        switch (attribute.Key()) {
          case jAttrKey::kExtrusionLevel:
            level = attribute.IntValue();
            break;
          case jAttrKey::kStyleText:
            styleCount = ParseObjectStyles(attribute, jStylePList::IntoDashes, styleCount);
            break;
          case jAttrKey::kLineWidth:
            objectWidth = AttributeLength(attribute, *chart, m_unitScale);
            break;
          case jAttrKey::kLowerHeight:
            lower = AttributeLength(attribute, *chart, heightScale);
            break;
          case jAttrKey::kUpperHeight:
            upper = AttributeLength(attribute, *chart, heightScale);
            break;
          case jAttrKey::kColour:
            haveColour = true;
            objectColour = attribute.RawValue();
            break;
          default:
            break;
        }
      });
      if (!visible) continue;
      // The parsed count goes through StylesOrObjectDefault before it bounds the loop over
      // m_styles.
      styleCount = StylesOrObjectDefault(styleCount);
      const int32_t n = geometry->Top();
      // Room for at least kRibbonMinPoints, so the preparation can widen a line of two or three
      // points to five. Three points get a capacity of 5.
      const int32_t capacity = std::max(n, kRibbonMinPoints);
      jPointD stack[extruded_drawing::kStackLinePoints];
      // The stack buffer is used only when n <= 32. In that case max(n, 5) never exceeds the 32
      // slots it holds.
      jPointScratch copy(
          n > extruded_drawing::kStackLinePoints ? nullptr : stack,
          n > extruded_drawing::kStackLinePoints ? 0 : extruded_drawing::kStackLinePoints,
          capacity);
      if (!copy.Ok()) continue;
      // The level's value is widened before the multiplication and clamped. Level 3 gives 3000;
      // level 3,000,000 would give 3e9 and is clamped to INT32_MAX.
      const int32_t value = static_cast<int32_t>(
          std::clamp<int64_t>(int64_t{extruded_drawing::kLevelStep} * level, INT32_MIN, INT32_MAX));
      for (int s = 0; s < styleCount; ++s) {
        const jDrawStyle& style = m_styles[s];
        // Styles that draw glyphs have no strip.
        if (style.GlyphCount() != 0) continue;
        const double width = style.useObjectValues != 0 && objectWidth >= 0.0
                                 ? objectWidth
                                 : style.width * m_unitScale;
        const uint32_t colour = StyleColour(style, haveColour, objectColour, jColourUse::Line);
        // The points are copied again for each style because the preparation rewrites them in
        // place.
        std::copy(geometry->Points(), geometry->Points() + n, copy.Points());
        const int32_t prepared = PrepareRibbonPolyline(n, copy.Points(), capacity);
        // The strip gets a quarter of the width and the heights lower, their midpoint and upper:
        // 10 and 30 give 20. Level 1 sets the first flag and clears the second; every other level
        // does the reverse.
        sink.ExtrudeLine(copy.Points(), prepared, colour,
                         (s + static_cast<double>(extruded_drawing::kLevelStep) * level) *
                             extruded_drawing::kStripLevelFactor,
                         width / 4.0, lower, (lower + upper) / 2.0, upper,
                         level == extruded_drawing::kRaisedLevel,
                         level != extruded_drawing::kRaisedLevel);
        // The feature's geometry word names either one object or an attribute block listing
        // several objects; the ends of each are recorded.
        const jRefWord word = feature->Geometry();
        if ((word.Kind() & kKindObject) != 0) {
          extruded_drawing::RecordObjectEnds(*m_context, *chart, word.Index(), value);
        } else if (const jAttrBlock* block = chart->AttrBlock(word.Index()); block != nullptr) {
          for (uint32_t w = 0; w < block->Count(); ++w) {
            extruded_drawing::RecordObjectEnds(*m_context, *chart, block->Word(w, *chart).Index(),
                                               value);
          }
        }
      }
    }
  }
  ReleaseVisible();
}
