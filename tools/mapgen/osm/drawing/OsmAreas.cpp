/*
 * Turns one scale band's ground into chart series. Each area becomes an AreaItem with a draw rank
 * and style: the land rectangle over the whole box, then the sea rings, the island rings, and
 * finally the band's drawn areas in the order of their kinds. Rings are simplified, and rings too
 * small to see are dropped. An item whose cost overflows a chart is counted and left out. The kept
 * items are placed by the box of their outer ring and handed to BuildPlacedSeries, whose callback
 * writes the items each chart holds.
 */
#include "tools/mapgen/osm/drawing/OsmAreas.h"

#include <algorithm>
#include <cmath>

#include "engine/map/chart/jChartKeys.h"

namespace osmimport {

namespace {

using mapwriter::ChartBuilder;
using mapwriter::ChartWord;

// Rings are simplified to within this many tenths of a metre in the further bands, where a
// pixel is several metres; areas whose box is smaller both ways are left out there.
double Tolerance(OsmBand band) {
  switch (band) {
    case OsmBand::Detail: return 0.0;
    case OsmBand::Middle: return 30.0;
    case OsmBand::Overview: return 100.0;
    case OsmBand::Wide: return 300.0;
    case OsmBand::Country: return 1000.0;
    // Two pixels at 1:1 000 000: a coast a country long keeps its shape, not its coves.
    case OsmBand::Continent: return 2500.0;
  }
  return 0.0;
}

// An area is dropped only when its box is below this size both ways, in tenths of a metre before
// limits.Units converts it. For example, in the Middle band (250), a ring 200 by 300 is kept
// because its height is not below 250.
int64_t MinSize(OsmBand band) {
  switch (band) {
    case OsmBand::Detail: return 0;
    case OsmBand::Middle: return 250;
    case OsmBand::Overview: return 1000;
    case OsmBand::Wide: return 3000;
    case OsmBand::Country: return 10000;
    case OsmBand::Continent: return 10000;
  }
  return 0;
}

// Ranks: the land first, the sea over it, the islands over the sea, then the kinds.
constexpr uint32_t kLandRank = 0;
constexpr uint32_t kSeaRank = 1;
constexpr uint32_t kIslandRank = 2;
constexpr uint32_t kFirstKindRank = 3;

// rings[0] is the outer ring and any later rings are its holes; addItem keeps that order and never
// stores an item without an outer ring.
struct AreaItem {
  uint32_t rank = 0;
  std::u16string style;
  std::vector<ChartPoints> rings;
};

// Counts one object per ring, one sub-feature block holding all the rings, and one attribute list
// sized by the style; the same cost decides both the fit check and the placement.
ChartCost CostOf(const AreaItem& item) {
  ChartCost cost;
  for (const ChartPoints& ring : item.rings) cost.Object(ring.size());
  cost.SubFeatureBlock(item.rings.size()).List(1, item.style.size() + 1).Feature();
  return cost;
}

}  // namespace

bool WriteAreaCharts(std::string_view base, OsmBand band, const OsmDrawingData& data,
                     const CoastResult& coast, const ChartBox& box,
                     const mapwriter::ChartProjection& projection, const OsmChartLimits& limits,
                     int64_t tileUnits, std::vector<SeriesChart>* charts,
                     AreaChartsSummary* summary) {
  const double tolerance = limits.Units(Tolerance(band));
  const auto minSize =
      static_cast<int64_t>(std::llround(limits.Units(static_cast<double>(MinSize(band)))));
  std::vector<AreaItem> items;
  auto addItem = [&](uint32_t rank, std::u16string_view style,
                     const std::vector<ChartPoints>& rings, bool keepSmall) {
    AreaItem item;
    item.rank = rank;
    item.style = style;
    for (const ChartPoints& ring : rings) {
      // The land and the sea pass keepSmall so the background is always drawn; in the Detail band
      // minSize is 0, so nothing is dropped as small.
      if (!keepSmall && minSize > 0) {
        const ChartBox b = BoxOf(ring);
        if (b.Width() < minSize && b.Height() < minSize) {
          // An outer ring too small to see takes its holes with it.
          if (item.rings.empty()) {
            ++summary->droppedSmall;
            return;
          }
          continue;
        }
      }
      ChartPoints simplified = SimplifyRing(ring, tolerance);
      // A closed ring repeats its first point, so fewer than four points leaves at most two
      // distinct corners and no area.
      if (simplified.size() < 4) {
        if (item.rings.empty()) return;
        continue;
      }
      item.rings.push_back(std::move(simplified));
    }
    if (item.rings.empty()) return;
    // Such an item could not fit in any chart, so it is counted and left out rather than passed on
    // to placement.
    if (!CostOf(item).Fits(limits)) {
      ++summary->tooLarge;
      return;
    }
    items.push_back(std::move(item));
  };

  // Five corners with the first repeated, covering the map's box, so the land lies under
  // everything else.
  addItem(kLandRank, kLandStyle,
          {{{box.minX, box.minY},
            {box.maxX, box.minY},
            {box.maxX, box.maxY},
            {box.minX, box.maxY},
            {box.minX, box.minY}}},
          true);
  for (const ChartPoints& ring : coast.seaRings) addItem(kSeaRank, kSeaStyle, {ring}, true);
  for (const ChartPoints& ring : coast.islandRings) {
    addItem(kIslandRank, kLandStyle, {ring}, false);
  }

  std::vector<const DrawnArea*> areas;
  for (const DrawnArea& area : data.areas) {
    if (AreaInBand(area.kind, band)) areas.push_back(&area);
  }
  // A stable sort keeps the input order within each kind, so features of the same rank come out in
  // the same order on every run.
  std::stable_sort(areas.begin(), areas.end(), [](const DrawnArea* a, const DrawnArea* b) {
    return a->kind < b->kind;
  });
  for (const DrawnArea* area : areas) {
    addItem(kFirstKindRank + static_cast<uint32_t>(area->kind), AreaStyle(area->kind), area->rings,
            false);
  }

  std::vector<ChartCost> costs;
  std::vector<PlacedItem> placed;
  costs.reserve(items.size());
  placed.reserve(items.size());
  for (const AreaItem& item : items) {
    costs.push_back(CostOf(item));
    // Placement uses only the outer ring's box; holes lie inside it.
    placed.push_back({item.rank, BoxOf(item.rings.front())});
  }
  summary->areas += static_cast<int64_t>(items.size());
  return BuildPlacedSeries(
      base, projection, placed, costs, tileUnits, limits,
      [&](ChartBuilder& chart, const std::vector<size_t>& held) {
        // Within one chart, items of the same style share a single attribute list.
        AttrListCache lists(chart);
        for (size_t i : held) {
          std::vector<ChartWord> words;
          for (const ChartPoints& ring : items[i].rings) {
            words.push_back(ChartWord::SubObject(chart.AddObject(ring)));
          }
          chart.AddCompositeFeature(chart.AddSubFeatureBlock(std::move(words)),
                                    lists.Get(jClassCode::kArea, items[i].style));
        }
      },
      charts);
}

}  // namespace osmimport
