/*
 * Writes place names as text-label charts. Each place of the chosen tier becomes a point feature
 * carrying its name, font size, style, colour and the largest scale denominator it shows at.
 * Places are ordered with larger kinds and more populous ones first, optionally thinned to one per
 * grid square, then handed to the series builder. The builder either cuts them into tiles by
 * position or splits runs of that order.
 */
#include "tools/mapgen/osm/OsmPlaces.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "engine/graphics/drawText.h"
#include "engine/map/chart/jChartKeys.h"

namespace osmimport {

namespace {

using mapwriter::ChartAttr;

constexpr uint32_t kPlaceNameColour = 0x00202020;  // 0x00BBGGRR
constexpr uint32_t kSuburbNameColour = 0x00504848;

}  // namespace

// Hamlets take kDetailUpTo, and the return after the switch covers a value outside the listed
// kinds.
int32_t PlaceNameLimit(OsmPlaceKind kind) {
  switch (kind) {
    case OsmPlaceKind::City: return 500000;
    case OsmPlaceKind::Town: return 200000;
    case OsmPlaceKind::Village:
    case OsmPlaceKind::Suburb: return 50000;
    case OsmPlaceKind::Hamlet: return kDetailUpTo;
  }
  return kDetailUpTo;
}

int32_t OverviewPlaceNameLimit(OsmPlaceKind kind) {
  switch (kind) {
    case OsmPlaceKind::City: return 5000000;
    // A country's view names its cities alone: a town's name would hide the roads between them.
    case OsmPlaceKind::Town: return kCountryFrom;
    case OsmPlaceKind::Village: return 250000;
    case OsmPlaceKind::Suburb: return 100000;
    case OsmPlaceKind::Hamlet: return 50000;
  }
  return 50000;
}

int32_t PlaceNameSizePt(OsmPlaceKind kind) {
  switch (kind) {
    case OsmPlaceKind::City: return 16;
    case OsmPlaceKind::Town: return 13;
    case OsmPlaceKind::Village:
    case OsmPlaceKind::Suburb: return 11;
    case OsmPlaceKind::Hamlet: return 9;
  }
  return 9;
}

bool WritePlaceCharts(std::string_view base, OsmPlaceTier tier, const OsmDrawingData& data,
                      const mapwriter::ChartProjection& projection, const OsmChartLimits& limits,
                      bool overview, int64_t tileUnits, std::vector<SeriesChart>* charts,
                      int64_t* written, int64_t apartUnits) {
  // Larger places first, then the more populous, then by id: a stable order.
  std::vector<const DrawnPlace*> places;
  for (const DrawnPlace& place : data.places) {
    const bool city = place.kind == OsmPlaceKind::City;
    if ((tier == OsmPlaceTier::Cities && !city) || (tier == OsmPlaceTier::LessThanCities && city)) {
      continue;
    }
    places.push_back(&place);
  }
  // Ordering is by the kind's enum value, then by negated population so more people sort earlier,
  // then by id, which gives a total order; two towns of 9000 and 12000 people put the 12000 one
  // first.
  std::stable_sort(places.begin(), places.end(), [](const DrawnPlace* a, const DrawnPlace* b) {
    return std::make_tuple(a->kind, -a->population, a->id) <
           std::make_tuple(b->kind, -b->population, b->id);
  });
  if (apartUnits > 0) {
    std::set<std::pair<int64_t, int64_t>> taken;
    // Each place takes the grid square holding its point, and insert fails for a square already
    // taken, so only the first place per square in the sorted order survives.
    std::erase_if(places, [&](const DrawnPlace* place) {
      const ChartBox at{place->at.x, place->at.y, place->at.x, place->at.y};
      return !taken.insert(TileOfBox(at, apartUnits)).second;
    });
  }
  *written += static_cast<int64_t>(places.size());
  if (places.empty()) return true;

  std::vector<ChartCost> costs;
  costs.reserve(places.size());
  for (const DrawnPlace* place : places) {
    // One cost per place in the same order, so index i of costs, placed and places refers to the
    // same place.
    costs.push_back(ChartCost().Point().List(6, place->name.size() + 1, 3).Feature());
  }
  const auto write = [&](mapwriter::ChartBuilder& chart, const DrawnPlace& place) {
    const bool major = place.kind == OsmPlaceKind::City || place.kind == OsmPlaceKind::Town;
    // The leading byte counts the style codes after it: cities and towns get bold and halo, the
    // rest halo only.
    const std::string style = major ? std::string{2, jStyleListCode::kBold, jStyleListCode::kHalo}
                                    : std::string{1, jStyleListCode::kHalo};
    const uint32_t colour =
        place.kind == OsmPlaceKind::Suburb ? kSuburbNameColour : kPlaceNameColour;
    const uint32_t list = chart.AddAttrList(
        jClassCode::kTextLabel,
        {ChartAttr::Text(jAttrKey::kLabelText, place.name),
         ChartAttr::Int(jAttrKey::kAlignH, kTextAlignCenter),
         ChartAttr::Int(jAttrKey::kFontSize, PlaceNameSizePt(place.kind)),
         ChartAttr::Bytes(jAttrKey::kFontStyle, style),
         ChartAttr::Int(jAttrKey::kColour, static_cast<int32_t>(colour)),
         ChartAttr::Int(jAttrKey::kMinScale, overview ? OverviewPlaceNameLimit(place.kind)
                                                      : PlaceNameLimit(place.kind))});
    chart.AddPointFeature(chart.AddPoint(place.at.x, place.at.y), list);
  };
  if (tileUnits > 0) {
    std::vector<PlacedItem> placed;
    placed.reserve(places.size());
    for (const DrawnPlace* place : places) {
      // Every place has rank 0 and a box shrunk to its point, so tiles are chosen by position
      // alone.
      placed.push_back({0, ChartBox{place->at.x, place->at.y, place->at.x, place->at.y}});
    }
    return BuildPlacedSeries(
        base, projection, placed, costs, tileUnits, limits,
        [&](mapwriter::ChartBuilder& chart, const std::vector<size_t>& held) {
          for (const size_t i : held) write(chart, *places[i]);
        },
        charts);
  }
  return BuildSeries(
      base, projection, costs, limits,
      [&](mapwriter::ChartBuilder& chart, size_t first, size_t last) {
        // Without tiles the builder hands out runs [first, last) of the sorted order, so each
        // chart takes places from larger to smaller.
        for (size_t i = first; i < last; ++i) write(chart, *places[i]);
      },
      charts);
}

}  // namespace osmimport
