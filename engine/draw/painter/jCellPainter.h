// The cell painter: the draw list of one chart (one cell of a map set) together with the drawing
// of its features. Each attached chart owns one, made by the drawing context's painter factory
// (the screen level supplies the subclass that prepares and finishes a cell). For every drawing
// of the cell the painter extracts the visible features (jDrawList), walks them in the order the
// chart stores them, picks a drawing routine by each feature's class code and geometry kind, and
// releases the extraction again.
//
// The look of every feature comes from the chart itself: its attribute list carries a style text
// of up to 16 style strings (jStyleString.h), parsed per feature into the painter's style slots
// (one scratch block for the whole cell, so styles cost no allocation), plus a few attributes
// (colour, width, offsets, scale limits). Only the night palette is applied on top, by what a
// colour is used for (jColourUse).
//
// The base chart of a map set (chart flag kChartFlagBase) also feeds the road graph: the painter
// prepares the graph when it is made (LoadRoutingIndex), and while the map set has a found route
// it draws only the route and the jam overlay over that chart, not the chart's own objects.
//
// What one DrawCell keeps for its routines (the area, line and symbol drawing and the labels)
// lives in the painter for the duration of the call: the drawing context, the scales, the
// rectangle, the map rotation and the style slots. Outside DrawCell the style slots are null.
//
// Runs on the painting thread under the map-table lock the drawing pass holds; keeps no lock.
//
// Where the members live:
//   jCellPainter.cpp          construction, object list, LoadRoutingIndex, DrawCell and its
//                             dispatch, direction lines and arcs, route overlay, the style and
//                             attribute helpers (labels and street names: jLabels.h)
//   jJamOverlay.cpp           DrawJamOverlay and DrawJamSymbol (the jam layer)
//   jRoadGraphOverlay.cpp     DrawRoadGraphOverlay
//   jComputedRoute.cpp        DrawComputedRoute and the manoeuvre arrow (the found route)
//   jAreaDrawing.cpp, jLineDrawing.cpp, jPointDrawing.cpp   the routines of one feature
//   jExtrudedDrawing.cpp      DrawExtrudedAreas, DrawExtrudedLines (the tilted view's pass)
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"
#include "engine/draw/jDrawList.h"
#include "engine/draw/painter/jDrawStyle.h"
#include "engine/draw/labels/jLabels.h"
#include "engine/draw/painter/jStyleString.h"

class jDrawContext;
class jPerspectiveDrawing;
struct GraphicsCanvas;
struct jAttrList;
struct jAttribute;
struct jFeature;

// What a colour is used for; each use has its own night remap.
enum class jColourUse : uint8_t {
  Text,    // texts and glyphs along lines: black and white turn grey at night
  Symbol,  // point symbols: lightness and saturation halved at night
  Line,    // lines: light yellow made neutral, darkened at night
  Area,    // areas and pattern glyphs: pale lavender made neutral, darkened at night
};

// A line's geometry as the line routine takes it: a single run of `top` points when parts is
// null, else `top` parts whose point counts are the low 23 bits of each word, one after the other
// in points.
struct jLineGeometry {
  const jPointD* points = nullptr;
  const uint32_t* parts = nullptr;
  int32_t top = 0;

  int32_t PartCount() const { return parts != nullptr ? top : (top > 0 ? 1 : 0); }
  int32_t PointsOfPart(int32_t i) const {
    return parts != nullptr ? static_cast<int32_t>(parts[i] & jPartBuffer::kPartCountMask) : top;
  }
};

// A buffer of at least the asked number of points for one drawing step: a region of the
// painter's work block when it is large enough, else an engine block held for the step. Ok() is
// false when neither could be had (the step then draws nothing), and for a need of no points.
class jPointScratch {
 public:
  jPointScratch(void* region, int64_t regionPoints, int64_t needed);
  ~jPointScratch();
  jPointScratch(const jPointScratch&) = delete;
  jPointScratch& operator=(const jPointScratch&) = delete;

  bool Ok() const { return m_points != nullptr; }
  jPointD* Points() const { return m_points; }

 private:
  jPointD* m_points = nullptr;
  bool m_owned = false;
};

class jCellPainter : public jDrawList {
 public:
  // Label sizes of DrawCell, points.
  static constexpr double kStreetNamePoints = 10.0;
  static constexpr double kValueLabelPoints = 7.0;
  // Radians of the view's rotation to tenths of a degree.
  static constexpr double kRadiansToTenths = 572.9577951;
  // Points culled in the tilted view: farther than this outside the rectangle, or above the
  // band under the horizon (the rectangle's top sixth).
  static constexpr int32_t kTiltedCullMargin = 50;
  // Direction lines and arcs whose box misses the rectangle grown by this are not drawn.
  static constexpr int32_t kShapeCullMargin = 25;
  // The arc's step and its point buffer.
  static constexpr double kArcStepRadians = 2.0 * kRadiansPerDegree;
  static constexpr int32_t kArcMaxPoints = 363;

  explicit jCellPainter(jUpdatableChart* chart);
  ~jCellPainter() override;

  // ---- Virtual operations, in slot order ----

  // Non-base chart: no list (every feature from 1 in stored order). Base chart: the features
  // whose class code is not 1659, listed from the last to the first.
  void RebuildObjectList() override;
  // The feature index of the i-th drawable feature; ObjectAt(-1) is their number.
  int32_t ObjectAt(int32_t i) const override;
  // The painter's Rebuild prepares the chart's road graph: LoadRoutingIndex.
  int Rebuild() override { return LoadRoutingIndex(); }
  // Areas of sub-features (also raised by the 3D pass), lines (also raised junctions) and labels
  // along lines; nothing else is drawn from a feature's geometry.
  bool DrawsGeometry(uint16_t classCode, uint8_t kind) const override;
  // Some list of the chart is of a class DrawFeature draws and not hidden at the view's scale.
  bool DrawsAtScale() const override;
  void DrawCell(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                int32_t bottom) override;
  // Draws the map set's found route over its base chart; 1 only when a route was drawn. Without
  // a route the chart's own objects are drawn by their styles.
  virtual int DrawRouteOverlay(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                               int32_t bottom);
  // Called before and after the features of a cell are drawn.
  virtual void BeginCell(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) = 0;
  virtual void EndCell(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                       int32_t bottom) = 0;

  // ---- Road graph ----

  // Rebuilds the draw list; for a base chart then prepares the road graph.
  // 0 = failed (the caller releases the chart); non-zero = ready.
  int LoadRoutingIndex();

  // ---- The tilted view's pass (jExtrudedDrawing.cpp) ----

  // Hands the class-1653 areas of the rectangle to sink as buildings with the two heights.
  void DrawExtrudedAreas(DeviceContext dc, const jBox& rect, double lowerHeight,
                         double upperHeight, jPerspectiveDrawing& sink);
  // One building; false when its scale limits hide it.
  bool DrawExtrudedArea(DeviceContext dc, const jPartBuffer& geometry, const jAttrList& list,
                        double lowerHeight, double upperHeight, const jBox& rect,
                        jPerspectiveDrawing& sink);
  // Hands the single-run class-1652 lines of the rectangle to sink as raised strips, heights
  // times heightScale, and records their end points in the context's segment table.
  void DrawExtrudedLines(DeviceContext dc, const jBox& rect, double heightScale,
                         jPerspectiveDrawing& sink);

  // ---- What the routines of one feature use (valid during DrawCell) ----

  jDrawContext* DrawContext() const { return m_context; }
  // Pixels per 0.01 map millimetre and per typographic point.
  double UnitScale() const { return m_unitScale; }
  double PointScale() const { return m_pointScale; }
  // The rectangle of this drawing (the drawing context's view rectangle in the tilted view).
  const jBox& PaintRect() const { return m_paintRect; }
  int32_t MapRotationTenths() const { return m_rotationTenths; }
  bool Tilted() const { return m_tilted; }
  bool PlainMode() const { return m_plain; }
  bool PatternsOff() const { return m_patternsOff; }
  // The kMaxStyles style slots, or null outside DrawCell.
  jDrawStyle* StyleSlots() const { return m_styles; }
  // The canvas of dc through the drawing context, or null.
  GraphicsCanvas* CanvasOf(DeviceContext dc) const;

  // Sets the scales, the rotation and the tilted flag from the context's view (DrawCell does
  // this; the tilted-view pass and tests call it on their own). False without a context.
  bool PrepareScales();
  // The rectangle the routines clip to.
  void SetPaintRect(const jBox& rect) { m_paintRect = rect; }
  // Style slots the routines parse into outside DrawCell (tests, the tilted-view pass); null
  // switches them off again.
  void SetStyleSlots(jDrawStyle* slots) { m_styles = slots; }

  // Hands each attribute of list (a jAttrList) to visit in stored order; false, before the rest
  // are read, as soon as a scale limit hides the feature.
  template <class List, class Visit>
  bool VisitAttributes(const List& list, Visit&& visit) const;
  // Parses the style text of attribute 1655 into the style slots from slot first on (an object
  // with two style texts keeps both, up to kMaxStyles); the number of styles now held. Features
  // share attribute lists, so each parse is remembered with the extraction and copied again
  // for the next feature (or frame) that asks for the same text the same way.
  //
  // With view (the caller's, null before its first style text): a remembered parse of the first
  // style text is not copied; *view then points at it, and stays valid until the next parse or
  // the extraction's end. Any other parse lands in the slots (a viewed first text copied there
  // before it) and sets *view to the slots. The styles to draw are *view's, or the slots' when
  // no style was read.
  int ParseObjectStyles(const jAttribute& attribute, jStylePList pList, int first = 0,
                        const jDrawStyle** view = nullptr) const;
  // The number of styles to draw after parsing count: count, or for an object without a style
  // text 1, slot 0 cleared to take the object's own values.
  int StylesOrObjectDefault(int count) const;
  // Style parses remembered with the extraction (one per distinct text and way of asking).
  size_t RememberedParseCount() const { return m_parsed.size(); }
  // A style's colour: the object's colour for a style with '*' when the object has one, else the
  // style's; then the night remap of the use.
  uint32_t StyleColour(const jDrawStyle& style, bool haveObjectColour, uint32_t objectColour,
                       jColourUse use) const;
  // The night remap of a colour by its use.
  uint32_t RemapColour(uint32_t colour, jColourUse use) const;

  // Points of a flat-view run through the camera into out (out may be points); a point that
  // cannot be projected gets y = kBeyondHorizonY and keeps its x. The number projected.
  int32_t ProjectRun(int32_t n, const jPointD* points, jPointD* out) const;
  // The two scratch regions of the work block: the first holds 3 points per work unit, the
  // second 6 (WorkBlock2). Sizes in points.
  jPointD* ScratchA() const { return static_cast<jPointD*>(WorkBlock()); }
  int64_t ScratchAPoints() const { return WorkBlock() != nullptr ? 3 * WorkUnits() : 0; }
  jPointD* ScratchB() const { return static_cast<jPointD*>(WorkBlock2()); }
  int64_t ScratchBPoints() const { return WorkBlock2() != nullptr ? 6 * WorkUnits() : 0; }

  // What the label routines (jLabels.h) use of this painter: context, chart, scale limits,
  // scales and the clip box of the extraction.
  jLabelPainter LabelPainter() const;

  // ---- The jam overlay (jJamOverlay.cpp) ----

  // The jam overlay of a routing chart, mode = "ShowJams": 1 thin lines, 3 wide lines with
  // speed marks, 2 symbols (thin lines beyond five times the reference scale, flat view).
  void DrawJamOverlay(DeviceContext dc, const jBox& rect, int32_t mode);
  // The jam overlay over the paint rectangle when jams are applied and shown (outside plain
  // drawing; with the speed overlay on, only in the tilted view, where that overlay is not).
  void DrawJamsIfShown(DeviceContext dc);
  // One symbol at half the run's length (view pixels), nothing when that point lies outside
  // rect: the speed with a direction arrow (direction +1 / -1) or a disc (0), or for speed 0
  // without a direction the closed-road sign. fade: lightness divisor, 0 none.
  static void DrawJamSymbol(jDrawContext& context, DeviceContext dc, int32_t n,
                            const jPointD* points, int32_t speed, int32_t direction, double fade,
                            const jBox& rect);

  // The road-graph overlay of a base chart over the area (pixels): flags 1 one-way arrows,
  // 2 banned turns, 4 speeds (jRoadGraphOverlay.cpp).
  void DrawRoadGraphOverlay(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                            int32_t bottom, uint32_t flags);

  // ---- The found route (jComputedRoute.cpp) and the route line (jRoutePolyline.cpp) ----

  // The found route along the roads within the widened rectangle: bit 0 with start, bit 1 with
  // end set when the route's ends on the roads are known.
  int DrawComputedRoute(DeviceContext dc, const jBox& rect, jPoint& end, jPoint& start);
  // The planned route's polyline (view pixels; room behind the points for its clipping) as the
  // route line, dim core.
  void DrawPlannedRouteLine(DeviceContext dc, int32_t n, jPointD* points);

 protected:
  // The dispatch of one feature of DrawCell.
  // A feature of the walk; geometry is a line's or an area's (with points), null for others.
  void DrawFeature(DeviceContext dc, GraphicsCanvas* canvas, const jFeature& feature,
                   const jPartBuffer* geometry);
  void DrawPointFeature(DeviceContext dc, const jFeature& feature, uint16_t classCode,
                        const jAttrList& list);
  // A line feature's geometry (points present) by its class.
  void DrawLineFeature(DeviceContext dc, const jPartBuffer& geometry, uint16_t classCode,
                       const jAttrList& list);
  // Class 1656 and 1657 at a chart point.
  void DrawDirectionLine(DeviceContext dc, const jPoint& chartPoint, const jAttrList& list);
  void DrawArc(DeviceContext dc, const jPoint& chartPoint, const jAttrList& list);
  // A projected anchor of the tilted view inside the band the points are drawn in.
  bool TiltedAnchorVisible(double x, double y) const;
  // The attribute list of the feature of featureIndex, feature set to it; null when either is
  // missing.
  const jAttrList* FeatureAndList(int32_t featureIndex, const jFeature*& feature) const;

 private:
  int64_t WorkUnits() const { return WorkSlotCount() / kWorkSlotsPerUnit; }

  // One remembered parse: where its styles sit in m_parsedStyles.
  struct ParsedStyles {
    uint32_t at = 0;
    int32_t count = 0;
  };
  // Keyed by the text itself, not by where it lies: a chart stores one copy of the same style
  // text for each of thousands of objects (every house of a quarter), and keying by place
  // parsed and kept a kilobyte record for each. The key owns its text, so it never reads a
  // chart that is gone.
  struct ParseKey {
    std::u16string text;
    int32_t first = 0;
    jStylePList pList = jStylePList::Drop;
  };
  struct ParseProbe {
    std::u16string_view text;
    int32_t first = 0;
    jStylePList pList = jStylePList::Drop;
  };
  struct ParseKeyHash {
    using is_transparent = void;
    size_t operator()(const ParseProbe& k) const {
      return std::hash<std::u16string_view>()(k.text) ^ (static_cast<size_t>(k.first) << 1) ^
             (static_cast<size_t>(k.pList) << 8);
    }
    size_t operator()(const ParseKey& k) const {
      return (*this)(ParseProbe{k.text, k.first, k.pList});
    }
  };
  struct ParseKeyEqual {
    using is_transparent = void;
    static ParseProbe Probe(const ParseKey& k) { return {k.text, k.first, k.pList}; }
    static const ParseProbe& Probe(const ParseProbe& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const ParseProbe& x = Probe(a);
      const ParseProbe& y = Probe(b);
      return x.first == y.first && x.pList == y.pList && x.text == y.text;
    }
  };
  void Remember(std::u16string_view text, int32_t first, jStylePList pList,
                const ParsedStyles& parsed) const;
  void ForgetParsedStyles() const override;
  uint64_t ParsedStyleBytes() const override;

  mutable std::unordered_map<ParseKey, ParsedStyles, ParseKeyHash, ParseKeyEqual> m_parsed;
  // The last text found or parsed: the features of a cell come in draw order, runs of one
  // style, so most look-ups compare one text instead of hashing it.
  mutable ParseKey m_lastKey;
  mutable ParsedStyles m_lastParsed;
  mutable bool m_haveLast = false;
  mutable std::vector<jDrawStyle> m_parsedStyles;
  mutable uint64_t m_parsedTextBytes = 0;  // the keys' own copies of the texts

  jDrawContext* m_context = nullptr;
  bool m_useList = false;  // the object list was built (base chart); else every feature
  double m_unitScale = 0.0;
  double m_pointScale = 0.0;
  double m_streetNameSize = 0.0;
  double m_valueLabelSize = 0.0;
  int32_t m_rotationTenths = 0;
  jBox m_paintRect;
  jDrawStyle* m_styles = nullptr;
  bool m_tilted = false;
  bool m_plain = false;
  bool m_patternsOff = false;
  // Off when the label list leaves names out: the cells then skip the names' measuring and
  // placing, whose results the list would refuse.
  bool m_namesShown = true;
};

template <class List, class Visit>
bool jCellPainter::VisitAttributes(const List& list, Visit&& visit) const {
  const auto* entries = list.Entries(*Chart());
  for (uint32_t i = 0; entries != nullptr && i < list.Count(); ++i) {
    if (FailsScaleLimit(entries[i])) return false;
    visit(entries[i]);
  }
  return true;
}
