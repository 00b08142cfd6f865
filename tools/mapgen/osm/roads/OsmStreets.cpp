#include "tools/mapgen/osm/roads/OsmStreets.h"

#include <algorithm>
#include <string>

#include "engine/graphics/drawText.h"
#include "engine/map/chart/jChartKeys.h"
#include "tools/mapgen/osm/OsmGeometry.h"

namespace osmimport {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;

// Lines are simplified to within this many tenths of a metre in the further bands.
double Tolerance(OsmBand band) {
  switch (band) {
    case OsmBand::Detail: return 0.0;
    case OsmBand::Middle: return 20.0;
    case OsmBand::Overview: return 80.0;
  }
  return 0.0;
}

// One thing of the chart: a way (its object, casing, core and arrows) or a name chain.
struct StreetItem {
  const DrawnLine* line = nullptr;
  const NameChain* name = nullptr;
  ChartPoints points;
  OsmLineLook look;
  int32_t limit = 0;
  std::u16string arrows;
};

ChartCost CostOf(const StreetItem& item) {
  ChartCost cost;
  cost.Object(item.points.size());
  if (item.name != nullptr) {
    // Text, alignment, size, halo, colour and scale limit.
    return cost.List(6, item.name->name.size() + 1, 2).Feature();
  }
  if (!item.look.casing.empty()) cost.List(2, item.look.casing.size() + 1).Feature();
  cost.List(2, item.look.core.size() + 1).Feature();
  if (!item.arrows.empty()) cost.List(2, item.arrows.size() + 1).Feature();
  return cost;
}

void WriteRun(ChartBuilder& chart, const std::vector<StreetItem>& items, size_t first,
              size_t last) {
  AttrListCache lists(chart);
  std::vector<uint32_t> objects(last - first, 0);
  for (size_t i = first; i < last; ++i) objects[i - first] = chart.AddObject(items[i].points);
  // Items are sorted by level: each level's casings, then its cores.
  size_t begin = first;
  while (begin < last && items[begin].line != nullptr) {
    const int8_t layer = items[begin].line->layer;
    size_t end = begin;
    while (end < last && items[end].line != nullptr && items[end].line->layer == layer) ++end;
    for (bool core : {false, true}) {
      for (size_t i = begin; i < end; ++i) {
        const std::u16string& style = core ? items[i].look.core : items[i].look.casing;
        if (style.empty()) continue;
        chart.AddObjectFeature(objects[i - first],
                               lists.Get(jClassCode::kLine, style, items[i].limit));
      }
    }
    begin = end;
  }
  for (size_t i = first; i < last; ++i) {
    if (items[i].arrows.empty()) continue;
    chart.AddObjectFeature(objects[i - first],
                           lists.Get(jClassCode::kLine, items[i].arrows, kOneWayArrowLimit));
  }
  for (size_t i = first; i < last; ++i) {
    if (items[i].name == nullptr) continue;
    const uint32_t list = chart.AddAttrList(
        jClassCode::kTextLabel,
        {ChartAttr::Text(jAttrKey::kLabelText, items[i].name->name),
         ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter),
         ChartAttr::Int(jAttrKey::kFontSize, kStreetNameSizePt),
         ChartAttr::Bytes(jAttrKey::kFontStyle, std::string{1, jStyleListCode::kHalo}),
         ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(kStreetNameColour)),
         ChartAttr::Int(jAttrKey::kMinScale, items[i].limit)});
    chart.AddObjectFeature(objects[i - first], list);
  }
}

}  // namespace

bool WriteStreetCharts(std::string_view base, OsmBand band, const OsmDrawingData& data,
                       const std::vector<NameChain>& names,
                       const mapwriter::ChartProjection& projection,
                       const OsmChartLimits& limits, std::vector<SeriesChart>* charts,
                       StreetChartsSummary* summary) {
  const double tolerance = limits.Units(Tolerance(band));
  std::vector<const DrawnLine*> lines;
  for (const DrawnLine& line : data.lines) {
    if (LineInBand(line.kind, band)) lines.push_back(&line);
  }
  std::stable_sort(lines.begin(), lines.end(), [](const DrawnLine* a, const DrawnLine* b) {
    if (a->layer != b->layer) return a->layer < b->layer;
    return a->kind < b->kind;
  });

  std::vector<StreetItem> items;
  auto keep = [&](StreetItem item) {
    if (item.points.size() < 2) return;
    if (!CostOf(item).Fits(limits)) {
      ++summary->tooLarge;
      return;
    }
    items.push_back(std::move(item));
  };
  for (const DrawnLine* line : lines) {
    StreetItem item;
    item.line = line;
    item.points = SimplifyLine(line->points, tolerance);
    item.look = LineLook(line->kind, band, line->layer, line->link);
    item.limit = LineScaleLimit(line->kind, band);
    if (band == OsmBand::Detail && line->oneWay != 0 && line->layer >= 0) {
      item.arrows = OneWayArrowStyle();
      if (line->oneWay < 0) std::reverse(item.points.begin(), item.points.end());
    }
    keep(std::move(item));
  }
  const size_t wayItems = items.size();
  if (band == OsmBand::Detail) {
    for (const NameChain& chain : names) {
      StreetItem item;
      item.name = &chain;
      item.points = chain.points;
      item.limit = chain.path ? kPathNameLimit : kStreetNameLimit;
      keep(std::move(item));
    }
  }
  summary->lines += static_cast<int64_t>(wayItems);
  summary->names += static_cast<int64_t>(items.size() - wayItems);

  std::vector<ChartCost> costs;
  costs.reserve(items.size());
  for (const StreetItem& item : items) costs.push_back(CostOf(item));
  return BuildSeries(
      base, projection, costs, limits,
      [&](ChartBuilder& chart, size_t first, size_t last) { WriteRun(chart, items, first, last); },
      charts);
}

}  // namespace osmimport
