/*
 * Draws one chart cell. DrawCell derives the pixel scales from the draw context, draws a base
 * chart's route overlay when one is shown, and otherwise extracts the visible features, allocates
 * the style slots and walks the features in draw order, sending areas, lines and points to their
 * routines. Jams are drawn over base charts afterwards. ParseObjectStyles fills the slots from
 * style texts and remembers each parse in a map keyed by text, first slot and p-list rule, with a
 * one-entry shortcut for the latest key. RebuildObjectList indexes a base chart's listed features,
 * and ObjectAt reads either that list or the plain feature numbering. DrawCell sets m_styles for
 * its walk and clears it afterwards.
 */
#include "engine/draw/painter/jCellPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/painter/jAreaDrawing.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/painter/jLineDrawing.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/painter/jPointDrawing.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoutingIndex.h"

namespace cell_painter {

constexpr char kAllocName[] = "jCellPainter";

// Flags of the route overlay are drawn when their point lies this far inside the view grown.
// Margin of the route drawing around the view, points.
constexpr double kRouteMarginPoints = 10.0;
// The speed bit of the graph-overlay flags: the jam overlay then gives way in the plan view.
constexpr uint32_t kGraphOverlaySpeed = 4;

// Raw memory from jAlloc, with each slot constructed in place. A null result makes DrawCell skip
// the cell's features.
jDrawStyle* AllocStyleSlots() {
  void* block =
      jAlloc(static_cast<uint32_t>(kMaxStyles * sizeof(jDrawStyle)), kAllocName, __LINE__);
  if (block == nullptr) return nullptr;
  auto* slots = static_cast<jDrawStyle*>(block);
  for (int i = 0; i < kMaxStyles; ++i) new (&slots[i]) jDrawStyle();
  return slots;
}

}  // namespace cell_painter

// ---- jPointScratch ----

jPointScratch::jPointScratch(void* region, int64_t regionPoints, int64_t needed) {
  // A needed count below 1 allocates nothing. A caller's region large enough is used without
  // taking ownership. Otherwise the points are allocated, provided needed * sizeof(jPointD) fits
  // the uint32_t size jAlloc takes.
  if (needed < 1) return;
  if (region != nullptr && regionPoints >= needed) {
    m_points = static_cast<jPointD*>(region);
    return;
  }
  if (needed > static_cast<int64_t>(UINT32_MAX / sizeof(jPointD))) return;
  m_points = static_cast<jPointD*>(
      jAlloc(static_cast<uint32_t>(needed * sizeof(jPointD)), cell_painter::kAllocName, __LINE__));
  // Only memory allocated here is owned, so the destructor never frees a caller's region.
  m_owned = m_points != nullptr;
}

jPointScratch::~jPointScratch() {
  if (m_owned) jFree(m_points, cell_painter::kAllocName, __LINE__);
}

// ---- Construction and the object list ----

jCellPainter::jCellPainter(jUpdatableChart* chart) : jDrawList(chart) {}

jCellPainter::~jCellPainter() = default;

void jCellPainter::RebuildObjectList() {
  if (m_objectList != nullptr) jFree(m_objectList, cell_painter::kAllocName, __LINE__);
  m_objectList = nullptr;
  m_objectListCount = 0;
  m_useList = false;
  const jUpdatableChart* chart = Chart();
  // Only a base chart uses the list. For other charts ObjectAt numbers the features directly.
  if (chart == nullptr || !chart->HasFlag(kChartFlagBase)) return;
  m_useList = true;
  const uint32_t featureCount = chart->FeatureCount();
  // Feature 0 is never listed, so the list needs at most featureCount - 1 entries. The guards keep
  // that byte size within uint32_t and the indices within int32_t. Fewer than two features leaves
  // m_useList set with an empty list.
  if (featureCount < 2 || featureCount - 1 > UINT32_MAX / sizeof(int32_t) ||
      featureCount - 1 > static_cast<uint32_t>(INT32_MAX)) {
    return;
  }
  auto* list =
      static_cast<int32_t*>(jAlloc(static_cast<uint32_t>((featureCount - 1) * sizeof(int32_t)),
                                   cell_painter::kAllocName, __LINE__));
  if (list == nullptr) return;
  int32_t count = 0;
  // Walks from the highest feature number down to 1, so the list holds features in descending
  // order. Because featureCount - 1 is at least 1 here, the unsigned counter stops at 1 without
  // wrapping.
  for (uint32_t n = featureCount - 1; n >= 1; --n) {
    const jFeature* feature = chart->Feature(n);
    const jAttrList* attributes = feature != nullptr ? chart->AttrListOf(*feature) : nullptr;
    if (attributes != nullptr && attributes->ClassCode() != jClassCode::kNotListed) {
      list[count++] = static_cast<int32_t>(n);
    }
  }
  // With no listed feature the block is freed, and ObjectAt reports 0 entries.
  if (count == 0) {
    jFree(list, cell_painter::kAllocName, __LINE__);
    return;
  }
  if (static_cast<uint32_t>(count) < featureCount - 1) {
    // A block that cannot shrink stays as it is: the list in it is whole.
    void* shrunk = jRealloc(list, static_cast<uint32_t>(count * sizeof(int32_t)),
                            cell_painter::kAllocName, __LINE__);
    if (shrunk != nullptr) list = static_cast<int32_t*>(shrunk);
  }
  m_objectList = list;
  m_objectListCount = count;
}

int32_t jCellPainter::ObjectAt(int32_t i) const {
  if (m_useList) {
    // -1 asks for the count. For other values the list's entry is returned, or 0 when i is out of
    // range or there is no list; DrawCell's walk ignores 0.
    if (i == -1) return m_objectListCount;
    if (i < 0 || i >= m_objectListCount || m_objectList == nullptr) return 0;
    return m_objectList[i];
  }
  const jUpdatableChart* chart = Chart();
  const int32_t count =
      chart != nullptr && chart->FeatureCount() > 1
          ? static_cast<int32_t>(std::min<uint32_t>(chart->FeatureCount() - 1, INT32_MAX))
          : 0;
  if (i == -1) return count;
  // Without the list, i maps to feature i + 1 so that feature 0 is skipped. For example, 5
  // features give a count of 4, and ObjectAt(0) = 1 while ObjectAt(3) = 4.
  return i >= 0 && i < count ? i + 1 : 0;
}

// ---- Road graph ----

int jCellPainter::LoadRoutingIndex() {
  if (jDrawList::Rebuild() == 0) return 0;
  jUpdatableChart* chart = Chart();
  if (chart == nullptr) return 0;
  // For a chart that is not a base chart no index is loaded. The result is 0 when its storage
  // state is 1, otherwise 1.
  if (!chart->HasFlag(kChartFlagBase)) return chart->StorageState() == 1 ? 0 : 1;
  jContext* context = chart->Context();
  if (context == nullptr) return 0;
  const auto* draw = dynamic_cast<const jDrawContext*>(context);
  // The graph memory location is passed only when the chart's context is a jDrawContext; otherwise
  // an empty view is passed.
  return ::LoadRoutingIndex(*context, *chart,
                            draw != nullptr ? std::u16string_view(draw->graphMemoryLocation)
                                            : std::u16string_view());
}

// ---- Scales, styles and colours ----

bool jCellPainter::PrepareScales() {
  const jUpdatableChart* chart = Chart();
  m_context = chart != nullptr ? dynamic_cast<jDrawContext*>(chart->Context()) : nullptr;
  if (m_context == nullptr) return false;
  const double pixelsPerMm = m_context->PixelsPerMm();
  // Both scales follow from pixels per millimetre: 10 px/mm gives a unit scale of 0.1, and through
  // kMmPerPoint the point scale used for text sizes.
  m_unitScale = pixelsPerMm * 0.01;
  m_pointScale = pixelsPerMm * kMmPerPoint;
  m_streetNameSize = kStreetNamePoints * m_pointScale;
  m_valueLabelSize = kValueLabelPoints * m_pointScale;
  const double rotation = m_context->GetRotation() * kRadiansToTenths;
  // The rotation in tenths is kept only when finite and below 1e9, so the rounded value fits an
  // int32_t; otherwise it is 0.
  m_rotationTenths = std::isfinite(rotation) && std::fabs(rotation) < 1.0e9 ? RoundToInt(rotation)
                                                                            : 0;
  m_tilted = m_context->CameraOn();
  return true;
}

GraphicsCanvas* jCellPainter::CanvasOf(DeviceContext dc) const {
  return m_context != nullptr && dc != nullptr ? m_context->GetCanvas(dc) : nullptr;
}

int jCellPainter::ParseObjectStyles(const jAttribute& attribute, jStylePList pList, int first,
                                    const jDrawStyle** view) const {
  // first is clamped to the slot range. With no slots, no chart or no room left, the clamped count
  // is returned unchanged.
  first = std::clamp(first, 0, kMaxStyles);
  if (m_styles == nullptr || Chart() == nullptr || first >= kMaxStyles) return first;
  if (view != nullptr) {
    // A second text goes behind the first in the slots, so a viewed first one moves there.
    if (first > 0 && *view != nullptr && *view != m_styles) {
      std::copy_n(*view, first, m_styles);
    }
    *view = m_styles;
  }
  // The parse depends only on the text, the room left and the p-list rule.
  const bool rememberable = attribute.TextValue(*Chart()) != nullptr;
  // Only a text the chart holds as a text value is remembered, while AttributeText yields the text
  // either way.
  const std::u16string_view text = AttributeText(attribute, *Chart());
  const ParseProbe probe{text, first, pList};
  const ParsedStyles* known = nullptr;
  // The one-entry shortcut is tried before hashing, and a hit in the map becomes the new shortcut.
  if (rememberable && m_haveLast && ParseKeyEqual()(m_lastKey, probe)) {
    known = &m_lastParsed;
  } else if (rememberable) {
    if (const auto found = m_parsed.find(probe); found != m_parsed.end()) {
      known = &found->second;
      Remember(text, first, pList, found->second);
    }
  }
  if (known != nullptr) {
    const ParsedStyles& parsed = *known;
    // At slot 0 with a view, the caller reads the cached styles in place. In every other case they
    // are copied into the slots after first.
    if (view != nullptr && first == 0) {
      // Styles run to about a kilobyte each: the remembered ones are read where they are.
      *view = m_parsedStyles.data() + parsed.at;
      return parsed.count;
    }
    std::copy_n(m_parsedStyles.begin() + parsed.at, parsed.count, m_styles + first);
    return first + parsed.count;
  }
  // ParseStyleText writes only into the slots left after first and returns how many it filled.
  const int parsed = ParseStyleText(
      text, std::span<jDrawStyle>(m_styles + first, static_cast<size_t>(kMaxStyles - first)),
      pList);
  // A parse that cannot be remembered is simply done again next time.
  if (!rememberable) return first + parsed;
  try {
    // The map stores an index into m_parsedStyles rather than a pointer, so entries stay valid
    // when the vector reallocates.
    const ParsedStyles remembered{static_cast<uint32_t>(m_parsedStyles.size()), parsed};
    m_parsedStyles.insert(m_parsedStyles.end(), m_styles + first, m_styles + first + parsed);
    m_parsed.emplace(ParseKey{std::u16string(text), first, pList}, remembered);
    m_parsedTextBytes += text.size() * sizeof(char16_t);
    Remember(text, first, pList, remembered);
  } catch (const std::bad_alloc&) {
    // A failed allocation drops the whole cache rather than leave a half-recorded entry. The
    // styles already in the slots are still returned.
    ForgetParsedStyles();
  }
  return first + parsed;
}

void jCellPainter::Remember(std::u16string_view text, int32_t first, jStylePList pList,
                            const ParsedStyles& parsed) const {
  // Cleared first so that a failed assign leaves no stale shortcut that could match the wrong
  // text.
  m_haveLast = false;
  try {
    m_lastKey.text.assign(text);
  } catch (const std::bad_alloc&) {
    return;  // nothing remembered: the next look-up hashes
  }
  m_lastKey.first = first;
  m_lastKey.pList = pList;
  m_lastParsed = parsed;
  m_haveLast = true;
}

void jCellPainter::ForgetParsedStyles() const {
  m_haveLast = false;
  m_parsed.clear();
  m_parsedTextBytes = 0;
  m_parsedStyles.clear();
  // shrink_to_fit also returns the memory, because clear alone keeps the capacity that
  // ParsedStyleBytes counts.
  m_parsedStyles.shrink_to_fit();
}

uint64_t jCellPainter::ParsedStyleBytes() const {
  // An estimate: the style vector counted by capacity, each map entry charged its key, its value
  // and two pointers, plus the characters added to m_parsedTextBytes at insertion.
  return uint64_t{m_parsedStyles.capacity()} * sizeof(jDrawStyle) +
         uint64_t{m_parsed.size()} * (sizeof(ParseKey) + sizeof(ParsedStyles) + 2 * sizeof(void*)) +
         m_parsedTextBytes;
}

int jCellPainter::StylesOrObjectDefault(int count) const {
  // A non-zero count passes through unchanged. With no styles parsed, slot 0 becomes one cleared
  // style that takes the object's values.
  if (count != 0 || m_styles == nullptr) return count;
  m_styles[0].Clear();
  m_styles[0].useObjectValues = 1;
  return 1;
}

uint32_t jCellPainter::RemapColour(uint32_t colour, jColourUse use) const {
  if (m_context == nullptr) return colour;
  // Each use has its own night remapping in the context. Without a context the colour comes back
  // as given.
  switch (use) {
    case jColourUse::Text:
      return m_context->NightColor(colour);
    case jColourUse::Symbol:
      return m_context->NightColorDim(colour);
    case jColourUse::Line:
      return m_context->NightColorLight(colour);
    case jColourUse::Area:
      return m_context->NightColorPale(colour);
  }
  return colour;
}

uint32_t jCellPainter::StyleColour(const jDrawStyle& style, bool haveObjectColour,
                                   uint32_t objectColour, jColourUse use) const {
  // The object's colour wins only when the style asks for object values and the object has a
  // colour. The top byte is masked off before remapping, so 0xFF336699 remaps as 0x336699.
  const uint32_t colour =
      style.useObjectValues != 0 && haveObjectColour ? objectColour : style.colour;
  return RemapColour(colour & 0x00FFFFFFu, use);
}

int32_t jCellPainter::ProjectRun(int32_t n, const jPointD* points, jPointD* out) const {
  int32_t projected = 0;
  const jPerspective& camera = jPerspective::Instance();
  // Each output starts as its input. Without a context its y is set to kBeyondHorizonY. The result
  // counts only the points the camera mapped.
  for (int32_t i = 0; i < n; ++i) {
    const jPointD in = points[i];
    out[i] = in;
    if (m_context == nullptr) {
      out[i].y = jPerspective::kBeyondHorizonY;
    } else if (camera.MapToScreenForPath(in.x, in.y, out[i].x, out[i].y) != 0) {
      ++projected;
    }
  }
  return projected;
}

bool jCellPainter::TiltedAnchorVisible(double x, double y) const {
  const jBox& r = m_paintRect;
  // An anchor is visible up to kTiltedCullMargin beyond the left, right and bottom edges, but the
  // top sixth of the paint rectangle counts as hidden. For example, top 0 and bottom 600 hide
  // anchors with y below 100.
  return !(x < r.left - kTiltedCullMargin || x > r.right + kTiltedCullMargin ||
           y > r.bottom + kTiltedCullMargin || y < r.top + (r.bottom - r.top) / 6);
}

jLabelPainter jCellPainter::LabelPainter() const {
  jLabelPainter painter;
  painter.context = m_context;
  painter.chart = Chart();
  painter.drawList = this;
  painter.unitScale = m_unitScale;
  painter.pointScale = m_pointScale;
  painter.clipRect = ClipBox();
  return painter;
}

// ---- Drawing of a cell ----

void jCellPainter::DrawCell(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) {
  // Without a jDrawContext nothing is drawn, not even jams.
  if (!PrepareScales()) return;
  jDrawContext& context = *m_context;
  m_plain = context.plainDrawing.load() != 0;
  m_patternsOff = m_plain || context.AllowPatternFill() == 0;
  m_namesShown = context.labelList.NamesShown();
  m_paintRect = jBox{left, top, right, bottom};

  // When the route overlay draws, the cell's features are skipped. Jams follow only when the chart
  // set has no base chart or this chart is its base.
  if (DrawRouteOverlay(dc, left, top, right, bottom) != 0) {
    auto* mapSet = dynamic_cast<jChartSet*>(context.CurrentChartSet());
    const jUpdatableChart* base = mapSet != nullptr ? mapSet->BaseChart() : nullptr;
    if (base != nullptr && base != Chart()) return;
    DrawJamsIfShown(dc);
    return;
  }

  // Features are walked only when the extraction finds visible ones and a device context exists.
  // KeepVisible and the jam pass below run in either case.
  if (ExtractVisible(left, top, right, bottom, m_plain ? kExtractPlain : 0) && dc != nullptr) {
    jDrawStyle* slots = cell_painter::AllocStyleSlots();
    if (slots != nullptr) {
      m_styles = slots;
      // When tilted, the whole view rectangle is painted rather than the cell.
      if (m_tilted) m_paintRect = context.GetViewRect();
      GraphicsCanvas* canvas = CanvasOf(dc);
      BeginCell(dc, m_paintRect.left, m_paintRect.top, m_paintRect.right, m_paintRect.bottom);
      // Most features of a chart lie outside the view: the walk takes the extraction's draw
      // order, which leaves out lines and areas without points (no virtual call per feature).
      const jUpdatableChart& chart = *Chart();
      const auto draw = [&](int32_t index) {
        // Indices of 0 or below are skipped. Geometry is fetched only for kinds that carry it, so
        // point features receive null.
        if (index <= 0) return;
        const jFeature* feature = chart.Feature(static_cast<uint32_t>(index));
        if (feature == nullptr) return;
        if (!MayDraw(feature->Kind(), static_cast<uint32_t>(index))) return;
        const jPartBuffer* geometry = (feature->Kind() & kGeometryKinds) != 0
                                          ? FeatureGeometry(static_cast<uint32_t>(index))
                                          : nullptr;
        DrawFeature(dc, canvas, *feature, geometry);
      };
      // Order of preference: the extraction's draw order, then a base chart's object list, then
      // every feature number from 1.
      if (const std::vector<int32_t>* order = DrawOrder()) {
        for (const int32_t index : *order) draw(index);
      } else if (m_useList) {
        const int32_t* list = m_objectList;
        for (int32_t i = 0; list != nullptr && i < m_objectListCount; ++i) draw(list[i]);
      } else {
        // The qualified call uses this class's ObjectAt without virtual dispatch.
        const int32_t count = jCellPainter::ObjectAt(-1);
        for (int32_t i = 0; i < count; ++i) draw(i + 1);
      }
      EndCell(dc, m_paintRect.left, m_paintRect.top, m_paintRect.right, m_paintRect.bottom);
      // Cleared before the slots are freed, so later calls cannot reach freed memory through
      // m_styles.
      m_styles = nullptr;
      jFree(slots, cell_painter::kAllocName, __LINE__);
    }
  }
  // Within a map pass the extraction may serve the next frame of the same view.
  KeepVisible(context.drawListCache.Keeping() ? &context.drawListCache : nullptr);
  // Without a route the base chart draws its own roads; applied jams still go over them.
  if (Chart()->HasFlag(kChartFlagBase)) {
    // m_paintRect may have been widened to the view for the tilt, so the cell's own rectangle is
    // restored before jams are drawn.
    m_paintRect = jBox{left, top, right, bottom};
    DrawJamsIfShown(dc);
  }
}

void jCellPainter::DrawJamsIfShown(DeviceContext dc) {
  const jDrawContext& context = *m_context;
  // Jams are drawn when not plain and both shown and applied. With the speed bit set in the
  // overlay flags, they are drawn only in the tilted view.
  if (!m_plain && context.showJams != 0 && context.jamsApplied != 0 &&
      ((context.graphOverlayFlags & cell_painter::kGraphOverlaySpeed) == 0 || m_tilted)) {
    DrawJamOverlay(dc, m_paintRect, context.showJams);
  }
}

const jAttrList* jCellPainter::FeatureAndList(int32_t featureIndex,
                                              const jFeature*& feature) const {
  const jUpdatableChart* chart = Chart();
  // A non-positive index gives no feature and a null list.
  feature = featureIndex > 0 ? chart->Feature(static_cast<uint32_t>(featureIndex)) : nullptr;
  return feature != nullptr ? chart->AttrListOf(*feature) : nullptr;
}

bool jCellPainter::DrawsGeometry(uint16_t classCode, uint8_t kind) const {
  // Features of sub-features draw geometry only as areas. Other features draw it as lines, text
  // labels or value labels.
  if ((kind & kKindSubFeatures) != 0) return classCode == jClassCode::kArea;
  return classCode == jClassCode::kLine || classCode == jClassCode::kTextLabel ||
         classCode == jClassCode::kValueLabel;
}

// A feature draws only through its list, and only of the classes DrawFeature, DrawLineFeature
// and DrawPointFeature take.
bool jCellPainter::DrawsAtScale() const {
  return AnyListDrawsAtScale([](uint16_t classCode) {
    switch (classCode) {
      case jClassCode::kArea:
      case jClassCode::kLine:
      case jClassCode::kTextLabel:
      case jClassCode::kValueLabel:
      case jClassCode::kPointSymbol:
      case jClassCode::kArc:
      case jClassCode::kDirectionLine: return true;
      default: return false;
    }
  });
}

void jCellPainter::DrawFeature(DeviceContext dc, GraphicsCanvas* canvas, const jFeature& feature,
                               const jPartBuffer* geometry) {
  const jAttrList* list = Chart()->AttrListOf(feature);
  if (list == nullptr) return;
  const uint8_t kind = feature.Kind();
  const uint16_t classCode = list->ClassCode();

  if ((kind & kKindSubFeatures) != 0) {
    // Of the features with sub-features, only areas are drawn. The previous anti-alias setting is
    // restored afterwards, so later features keep it.
    if (classCode != jClassCode::kArea) return;
    // Areas meet edge to edge; anti-aliased edges would leave seams between them.
    const int antiAlias = CanvasGetAntiAlias(canvas);
    CanvasSetAntiAlias(canvas, 0);
    DrawArea(*this, dc, m_patternsOff,
             jLineGeometry{geometry->Points(), geometry->Parts(), geometry->Top()}, feature,
             *list);
    CanvasSetAntiAlias(canvas, antiAlias);
    return;
  }
  // Other features with geometry are drawn by class as lines or labels. A point feature without
  // geometry goes to DrawPointFeature.
  if (geometry != nullptr) {
    DrawLineFeature(dc, *geometry, classCode, *list);
    return;
  }
  if ((kind & kKindPoint) != 0) DrawPointFeature(dc, feature, classCode, *list);
}

void jCellPainter::DrawLineFeature(DeviceContext dc, const jPartBuffer& geometry,
                                   uint16_t classCode, const jAttrList& list) {
  switch (classCode) {
    case jClassCode::kLine:
      DrawLine(*this, dc,
               jLineGeometry{geometry.Points(), geometry.Parts(), geometry.Top()}, list);
      break;
    case jClassCode::kTextLabel:
      // Street names need both non-plain drawing and shown names. Value labels need only shown
      // names.
      if (!m_plain && m_namesShown)
        DrawStreetNames(LabelPainter(), dc, geometry, m_streetNameSize, list);
      break;
    case jClassCode::kValueLabel:
      if (m_namesShown) DrawLineValueLabels(LabelPainter(), dc, geometry, m_valueLabelSize, list);
      break;
    default:
      break;
  }
}

void jCellPainter::DrawPointFeature(DeviceContext dc, const jFeature& feature,
                                    uint16_t classCode, const jAttrList& list) {
  const uint32_t pointIndex = feature.Index();
  // Arcs and direction lines use the chart point directly and skip the plain and names checks
  // applied below.
  if (classCode == jClassCode::kArc || classCode == jClassCode::kDirectionLine) {
    const jPackedPoint* point = Chart()->PointAt(pointIndex);
    if (point == nullptr) return;
    if (classCode == jClassCode::kArc) {
      DrawArc(dc, point->Get(), list);
    } else {
      DrawDirectionLine(dc, point->Get(), list);
    }
    return;
  }
  if (classCode != jClassCode::kPointSymbol && classCode != jClassCode::kTextLabel &&
      classCode != jClassCode::kValueLabel) {
    return;
  }
  // Plain drawing keeps only value labels, and hidden names keep only point symbols.
  if (m_plain && classCode != jClassCode::kValueLabel) return;
  if (!m_namesShown && classCode != jClassCode::kPointSymbol) return;
  const jPointD* projected = ProjectedPoint(pointIndex);
  // An x at or below kPointHidden marks a point not projected for this view.
  if (projected == nullptr || projected->x <= kPointHidden) return;
  jPointD at = *projected;
  if (m_tilted) {
    // When tilted, the flat pixel is mapped through the camera. Anchors that fail to map or fall
    // in the culled top part are dropped.
    if (m_context->MapToScreen3D(projected->x, projected->y, at.x, at.y) == 0) return;
    if (!TiltedAnchorVisible(at.x, at.y)) return;
  }
  switch (classCode) {
    case jClassCode::kPointSymbol:
      DrawPointSymbol(*this, dc, RoundToInt(at.x), RoundToInt(at.y), 0, list);
      break;
    case jClassCode::kTextLabel:
      DrawTextLabel(LabelPainter(), dc, at.x, at.y, m_streetNameSize, m_rotationTenths, list);
      break;
    default:
      DrawValueLabel(LabelPainter(), dc, m_valueLabelSize, 0, at.x, at.y, list);
      break;
  }
}

// ---- Direction lines and arcs ----

namespace cell_painter {

// Reads what a direction line or an arc needs; false when a scale limit hides it.
struct ShapeAttributes {
  int32_t orientation = 0;
  double length = 0.0;
  int32_t start = 0;
  int32_t end = 3600;
};

bool ReadShapeAttributes(const jCellPainter& painter, const jAttrList& list,
                         ShapeAttributes& out) {
  const jChart& chart = *painter.Chart();
  // The result is VisitAttributes' own, so a scale limit hides the shape before any of it is used.
  return painter.VisitAttributes(list, [&](const jAttribute& attribute) {
    switch (attribute.Key()) {
      case jAttrKey::kOrientation:
        out.orientation = attribute.IntValue();
        break;
      case jAttrKey::kLength:
        out.length = AttributeLength(attribute, chart, painter.UnitScale());
        break;
      case jAttrKey::kArcStart:
        out.start = attribute.IntValue();
        break;
      case jAttrKey::kArcEnd:
        out.end = attribute.IntValue();
        break;
      default:
        break;
    }
  });
}

// The box (a, b corners in any order) misses the rectangle grown by margin.
bool BoxMisses(double minX, double minY, double maxX, double maxY, const jBox& rect,
               int32_t margin) {
  // The box misses only when it lies wholly beyond one side of the rectangle grown by margin.
  return minX > rect.right + margin || maxX < rect.left - margin || minY > rect.bottom + margin ||
         maxY < rect.top - margin;
}

}  // namespace cell_painter

void jCellPainter::DrawDirectionLine(DeviceContext dc, const jPoint& chartPoint,
                                     const jAttrList& list) {
  cell_painter::ShapeAttributes shape;
  // A zero length draws nothing.
  if (!cell_painter::ReadShapeAttributes(*this, list, shape) || shape.length == 0.0) return;
  const jAffineTransform* transform = Chart()->Transform();
  jPointD line[2];
  if (transform == nullptr || !transform->Forward(chartPoint.x, chartPoint.y, line[0])) return;
  // The end lies the given length away in the orientation's direction, adjusted by the map
  // rotation. Both ends bound the cull box.
  line[1] = DirectionLineEnd(line[0], shape.orientation, m_rotationTenths, shape.length);
  if (cell_painter::BoxMisses(std::min(line[0].x, line[1].x), std::min(line[0].y, line[1].y),
                              std::max(line[0].x, line[1].x), std::max(line[0].y, line[1].y),
                              m_paintRect, kShapeCullMargin)) {
    return;
  }
  DrawLine(*this, dc, jLineGeometry{line, nullptr, 2}, list);
}

void jCellPainter::DrawArc(DeviceContext dc, const jPoint& chartPoint, const jAttrList& list) {
  cell_painter::ShapeAttributes shape;
  if (!cell_painter::ReadShapeAttributes(*this, list, shape) || shape.length == 0.0) return;
  const jAffineTransform* transform = Chart()->Transform();
  jPointD centre;
  if (transform == nullptr || !transform->Forward(chartPoint.x, chartPoint.y, centre)) return;
  // A negative length is culled by its magnitude as a radius, while BuildArcPoints still gets the
  // signed length.
  const double r = std::fabs(shape.length);
  if (cell_painter::BoxMisses(centre.x - r, centre.y - r, centre.x + r, centre.y + r, m_paintRect,
                              kShapeCullMargin)) {
    return;
  }
  // Room for kArcMaxPoints. If the allocation fails, or fewer than two points are built, nothing
  // is drawn.
  jPointScratch buffer(nullptr, 0, kArcMaxPoints);
  if (!buffer.Ok()) return;
  const int32_t n = BuildArcPoints(centre, shape.length, shape.start, shape.end,
                                   m_rotationTenths, buffer.Points(), kArcMaxPoints);
  if (n >= 2) DrawLine(*this, dc, jLineGeometry{buffer.Points(), nullptr, n}, list);
}

// ---- The route over a base chart ----

int jCellPainter::DrawRouteOverlay(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom) {
  jUpdatableChart* chart = Chart();
  // A result of 0 lets DrawCell draw the cell's features normally. That happens for a chart that
  // is not a base chart, when the overlay is off, while the route line is active, or when no route
  // is shown.
  if (chart == nullptr || !chart->HasFlag(kChartFlagBase)) return 0;
  // Scales are prepared here only when none have been prepared yet.
  if (m_context == nullptr && !PrepareScales()) return 0;
  jDrawContext& context = *m_context;
  if (context.routeOverlay == 0 || context.routeLineActive != 0) return 0;
  const jRouter* router = chart->Router();
  if (router == nullptr || !router->RouteShown()) return 0;

  const int32_t margin = RoundToInt(cell_painter::kRouteMarginPoints * m_pointScale);
  const int32_t count = router->multiMapPointCount;
  // Keeping count at or below INT32_MAX / 2 makes the doubled point count fit.
  if (count > 1 && router->multiMapPoints != nullptr && count <= INT32_MAX / 2) {
    // Room behind the points for the clipped copy the route line writes there.
    jPointScratch points(nullptr, 0, int64_t{count} * 2);
    if (points.Ok()) {
      int32_t n = 0;
      bool all = true;
      for (int32_t i = 0; i < count && all; ++i) {
        jPointD pixel;
        // A single failed projection drops the whole planned line. Repeated pixels are skipped, so
        // (5,5), (5,5), (6,5) give n = 2.
        all = context.ProjectForward(router->multiMapPoints[i].x / kTenthsPerRadian,
                                     router->multiMapPoints[i].y / kTenthsPerRadian, pixel);
        if (all && (n == 0 || pixel.x != points.Points()[n - 1].x ||
                    pixel.y != points.Points()[n - 1].y)) {
          points.Points()[n++] = pixel;
        }
      }
      if (all) DrawPlannedRouteLine(dc, n, points.Points());
    }
  }
  const jBox widened{left - margin, top - margin, right + margin, bottom + margin};
  jPoint routeEnd;
  jPoint routeStart;
  // Bit 1 of the result marks routeStart as set and bit 2 marks routeEnd, which is how the
  // connector tests below read them.
  const int ends = DrawComputedRoute(dc, widened, routeEnd, routeStart);
  if (context.routeLineActive == 0 && context.viaPointCount > 0 && context.viaPoints != nullptr) {
    DrawViaPointFlags(context, dc, context.viaPointCount, context.viaPoints, 1);
  }
  auto farApart = [margin](const jPoint& a, const jPoint& b) {
    // The differences are taken in int64_t so they cannot overflow. A connector is drawn only when
    // the flag and the route's end differ by more than the margin on some axis.
    return std::abs(int64_t{a.x} - b.x) > margin || std::abs(int64_t{a.y} - b.y) > margin;
  };
  // While guidance draws the arrow over the map, the flags go over the arrow with the frame's
  // overlays; their connectors stay with the route.
  const bool flagsHere = !context.ManeuverArrowOverFrame();
  jGeoPoint point;
  jPoint flag;
  if (context.GetFinish(&point) != 0 && RouteFlagPoint(context, point, flag)) {
    if ((ends & 2) != 0 && farApart(flag, routeEnd)) {
      DrawFlagConnector(context, dc, flag.x, flag.y, routeEnd.x, routeEnd.y);
    }
    if (flagsHere) DrawFinishFlag(context, dc, flag.x, flag.y);
  }
  if (context.GetStart(&point) != 0 && RouteFlagPoint(context, point, flag)) {
    if ((ends & 1) != 0 && farApart(flag, routeStart)) {
      DrawFlagConnector(context, dc, flag.x, flag.y, routeStart.x, routeStart.y);
    }
    if (flagsHere) DrawStartFlag(context, dc, flag.x, flag.y);
  }
  // Returning 1 makes DrawCell skip the cell's features.
  return 1;
}
