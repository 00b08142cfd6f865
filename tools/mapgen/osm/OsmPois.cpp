/*
 * Builds the symbol chart series and the address-search content for points of interest. Every
 * point becomes a symbol item, and a named point adds a label item after it. Named parks, gardens,
 * forests, cemeteries and waters add one label at their first ring's middle when the name fits the
 * area at a useful scale. Items carry a rank and a point box for the tiled series builder, with
 * costs in the same order. The content side lists only named points, turned back from chart to
 * latitude and longitude.
 */
#include "tools/mapgen/osm/OsmPois.h"

#include <algorithm>

#include "engine/core/text/jCodePageSpelling.h"
#include "platform/Text.h"
#include "engine/graphics/drawText.h"
#include "engine/map/chart/jChartKeys.h"
#include "tools/mapgen/ContentWriter.h"
#include "tools/mapgen/osm/OsmGeometry.h"

namespace osmimport {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;

enum class LabelKind : uint8_t { Poi, Park, Water };

// One item of the symbol series: a point's symbol, a point's name or an area's name; exactly one
// of poi and area is set.
struct SymbolItem {
  ChartPoint at;
  const DrawnPoi* poi = nullptr;   // a symbol, or with label set its name
  const DrawnArea* area = nullptr;  // a park's or water's name
  bool label = false;
  int32_t limit = 0;  // largest scale denominator it shows at; 0 the chart's whole band
};

// An area's name shows only while it fits in the area: at most this many scale denominators
// per chart unit of the area's width and character of the name (about 1.75 mm a character).
constexpr double kAreaLabelScalePerUnit = 100.0 / 1.75;
// Names that would fit only closer than this are not written at all.
constexpr int32_t kAreaLabelMinLimit = 2000;

int32_t AreaLabelLimit(const DrawnArea& area) {
  // Only the bounding-box width of the first ring counts, and the caller skips areas without rings
  // before calling.
  const ChartBox box = BoxOf(area.rings.front());
  // Names shorter than four characters count as four, which keeps their limit from growing past
  // that of a four-character name.
  const double characters = static_cast<double>(std::max<size_t>(area.name.size(), 4));
  // Example: a ring 700 units wide with a 10-character name gives 700 × 57.14 / 10 = 4000, which
  // passes kAreaLabelMinLimit; the result is capped at kAreaLabelLimit.
  const double limit = static_cast<double>(box.Width()) * kAreaLabelScalePerUnit / characters;
  return static_cast<int32_t>(std::min(limit, static_cast<double>(kAreaLabelLimit)));
}

// Sets *named to whether an area of this kind gets a name at all; the returned kind matters only
// when it does, and then picks the park or water look.
LabelKind AreaLabelKind(OsmAreaKind kind, bool* named) {
  *named = true;
  switch (kind) {
    case OsmAreaKind::Park:
    case OsmAreaKind::Garden:
    case OsmAreaKind::Forest:
    case OsmAreaKind::Cemetery:
      return LabelKind::Park;
    case OsmAreaKind::Water:
      return LabelKind::Water;
    default:
      *named = false;
      return LabelKind::Poi;
  }
}

std::vector<ChartAttr> LabelAttrs(const std::u16string& text, LabelKind kind, int32_t limit) {
  const std::string halo = {1, jStyleListCode::kHalo};
  const std::string italicHalo = {2, jStyleListCode::kItalic, jStyleListCode::kHalo};
  std::vector<ChartAttr> attrs = {ChartAttr::Text(jAttrKey::kLabelText, text),
                                  ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter)};
  switch (kind) {
    case LabelKind::Poi:
      // Point names are offset by kPoiLabelOffset so the name sits apart from its symbol, and they
      // use the point-label size and colour.
      attrs.push_back(ChartAttr::Int(jAttrKey::kFontSize, kPoiLabelSizePt));
      attrs.push_back(ChartAttr::Int(jAttrKey::kOffsetY, kPoiLabelOffset));
      attrs.push_back(ChartAttr::Bytes(jAttrKey::kFontStyle, halo));
      attrs.push_back(ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kPoiLabelColour)));
      attrs.push_back(ChartAttr::Int(jAttrKey::kMinScale, limit));
      break;
    // Park-like and water names are italic and not offset, since they sit alone at the area's
    // middle; water names are one point larger.
    case LabelKind::Park:
      attrs.push_back(ChartAttr::Int(jAttrKey::kFontSize, 9));
      attrs.push_back(ChartAttr::Bytes(jAttrKey::kFontStyle, italicHalo));
      attrs.push_back(ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kParkLabelColour)));
      attrs.push_back(ChartAttr::Int(jAttrKey::kMinScale, limit));
      break;
    case LabelKind::Water:
      attrs.push_back(ChartAttr::Int(jAttrKey::kFontSize, 10));
      attrs.push_back(ChartAttr::Bytes(jAttrKey::kFontStyle, italicHalo));
      attrs.push_back(ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kWaterLabelColour)));
      attrs.push_back(ChartAttr::Int(jAttrKey::kMinScale, limit));
      break;
  }
  return attrs;
}

ChartCost CostOf(const SymbolItem& item) {
  ChartCost cost;
  cost.Point();
  // A symbol's list cost is fixed, and a label's grows with its text length plus one.
  if (!item.label) return cost.List(2, 32).Feature();
  const std::u16string& text = item.poi != nullptr ? item.poi->name : item.area->name;
  return cost.List(7, text.size() + 1, 3).Feature();
}

}  // namespace

bool WriteSymbolCharts(const OsmDrawingData& data, const mapwriter::ChartProjection& projection,
                       const OsmChartLimits& limits, int64_t tileUnits,
                       std::vector<SeriesChart>* charts, PoiChartsSummary* summary) {
  std::vector<SymbolItem> items;
  for (const DrawnPoi& poi : data.pois) {
    // Every point gets a symbol, named or not, limited by its kind's symbol scale.
    items.push_back({poi.at, &poi, nullptr, false, PoiScaleLimit(poi.kind)});
  }
  summary->symbols += static_cast<int64_t>(items.size());
  // Names after the symbols, so they are drawn over them; never without their symbol.
  for (const DrawnPoi& poi : data.pois) {
    if (poi.name.empty()) continue;
    items.push_back({poi.at, &poi, nullptr, true, PoiLabelLimit(poi.kind)});
  }
  // A park or water of several outer rings is named once, at its first ring.
  for (const DrawnArea& area : data.areas) {
    bool named = false;
    AreaLabelKind(area.kind, &named);
    // A nonzero part marks a later outer ring of the same feature, and an area with no rings is
    // skipped before AreaLabelLimit reads its first ring.
    if (!named || area.name.empty() || area.part != 0 || area.rings.empty()) continue;
    const int32_t limit = AreaLabelLimit(area);
    if (limit < kAreaLabelMinLimit) continue;
    items.push_back({RingMiddle(area.rings.front()), nullptr, &area, true, limit});
  }
  summary->labels += static_cast<int64_t>(items.size()) - summary->symbols;
  if (items.empty()) return true;

  std::vector<ChartCost> costs;
  std::vector<PlacedItem> placed;
  costs.reserve(items.size());
  placed.reserve(items.size());
  for (const SymbolItem& item : items) {
    costs.push_back(CostOf(item));
    // Ranks 0, 1 and 2 go to symbols, point names and area names, matching the order the items
    // were added.
    const uint32_t rank = !item.label ? 0 : item.poi != nullptr ? 1 : 2;
    placed.push_back({rank, ChartBox{item.at.x, item.at.y, item.at.x, item.at.y}});
  }
  return BuildPlacedSeries(
      "symbols", projection, placed, costs, tileUnits, limits,
      [&](ChartBuilder& chart, const std::vector<size_t>& held) {
        // Symbol attribute lists go through the per-chart cache, while each label, holding its own
        // text, gets a list of its own.
        AttrListCache lists(chart);
        for (size_t i : held) {
          const SymbolItem& item = items[i];
          const uint32_t point = chart.AddPoint(item.at.x, item.at.y);
          uint32_t list = 0;
          if (!item.label) {
            list = lists.Get(jClassCode::kPointSymbol, PoiSymbolStyle(item.poi->kind), item.limit);
          } else if (item.poi != nullptr) {
            list = chart.AddAttrList(jClassCode::kTextLabel,
                                     LabelAttrs(item.poi->name, LabelKind::Poi, item.limit));
          } else {
            // The area's label look is found again from its kind; named is already known to be
            // true for every area item.
            bool named = false;
            const LabelKind kind = AreaLabelKind(item.area->kind, &named);
            list = chart.AddAttrList(jClassCode::kTextLabel,
                                     LabelAttrs(item.area->name, kind, item.limit));
          }
          chart.AddPointFeature(point, list);
        }
      },
      charts);
}

std::string WritePoiContent(const OsmDrawingData& data, const OsmFrame& frame, int codePage,
                            int64_t* listed) {
  mapgen::ContentHeader header;
  header.name = kPoiContentTitle;
  header.codePage = codePage;
  header.symbolFace = kPoiSymbolFace;
  header.symbolSize = kPoiSymbolSizePt;
  header.defaultGlyph = kPoiDefaultGlyph;
  std::vector<mapgen::ContentPoint> points;
  for (const DrawnPoi& poi : data.pois) {
    // Unnamed points are left out of the search list, though they still have a symbol in the
    // charts.
    if (poi.name.empty()) continue;
    // The position the symbol is drawn at, so a found point lands on its symbol.
    double latitude = 0.0;
    double longitude = 0.0;
    frame.ToGeo(poi.at, &latitude, &longitude);
    points.push_back({platform::EncodeCodePage(codePage, ::SpellForCodePage(poi.name, codePage)),
                      latitude, longitude, PoiGlyph(poi.kind)});
  }
  *listed = static_cast<int64_t>(points.size());
  if (points.empty()) return {};
  return mapgen::WriteContentEntry(header, points);
}

}  // namespace osmimport
