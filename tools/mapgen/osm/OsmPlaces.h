// The place names of an import: the names of cities, towns, villages, suburbs, hamlets and
// neighbourhoods, each a text label at its place node in a chart of its own that every band
// shows. A name appears from the scale its place's size calls for and closer: a city from
// 1:500 000, a town from 1:200 000, a village or suburb from 1:50 000, a hamlet or a
// neighbourhood at street scales. Larger places are written larger and bold, so the drawing,
// which places the larger texts first, names them before lesser ones.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/mapgen/osm/OsmChartSeries.h"
#include "tools/mapgen/osm/drawing/OsmDrawingData.h"

namespace osmimport {

inline constexpr int32_t kOrderPlaces = 500;

// The largest scale denominator a place's name shows at, and its size in points. The overview
// of a whole extract names its places further out: a driver zoomed out over a country sees
// its cities at 1:5 000 000, its towns at 1:500 000 and its villages at 1:200 000.
int32_t PlaceNameLimit(OsmPlaceKind kind);
int32_t OverviewPlaceNameLimit(OsmPlaceKind kind);
int32_t PlaceNameSizePt(OsmPlaceKind kind);

// Which places a series of place-name charts holds.
enum class OsmPlaceTier : uint8_t {
  All,
  Cities,          // named in every view
  LessThanCities,  // named in a region's view at most: charts cut by place
};

// The place-name charts of a tier (series base: "places", "places.2" ...), cut into squares of
// tileUnits when it is more than 0; false when a chart name would not fit. *written is added to.
// With apartUnits more than 0 a grid of squares that wide keeps one place a square, the first
// of the larger and more populous: a view that far out has room for no more names than that.
bool WritePlaceCharts(std::string_view base, OsmPlaceTier tier, const OsmDrawingData& data,
                      const mapwriter::ChartProjection& projection, const OsmChartLimits& limits,
                      bool overview, int64_t tileUnits, std::vector<SeriesChart>* charts,
                      int64_t* written, int64_t apartUnits = 0);

}  // namespace osmimport
