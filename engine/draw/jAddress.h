// The address of a map point: the street of the nearest road and the nearest house of that
// street, and the label a stored point gets from it.
//
// Streets are the base chart's road features (kinds 1-3): attribute 102 names the street and
// attribute 148 gives its kind, added after the name unless it is "улица" or "#" ("Садовая",
// "Центральный проспект"). Houses come from the "address" entry of the map (jAddressEntry.h),
// keyed by the street's feature index.
//
// Distances are in the chart's projected units; positions are radians. Every lookup fails soft:
// empty texts and the results below, nothing shown. The house lookup reads the archive of the
// context's current map set, so callers hold LockMapData or run on the thread that changes the
// map table, as for every reader of the table.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jPointD.h"

class jUpdatableChart;

// The search radius of MakePointLabel, chart units.
inline constexpr double kPointLabelRadius = 100000.0;

// The street of the nearest road within distance of the point. name and feature start empty and
// -1. The road's distance replaces distance once a road is found; point (when given) gets the
// road's point nearest to the point, chart units. 1 when a named street was found; 0 when the
// chart is missing, not attached to a context or cannot project the point, when no road lies
// within distance, or when the road's feature has no name.
int StreetNameAt(double latitude, double longitude, const jUpdatableChart* chart,
                 double& distance, int32_t& feature, std::u16string& name, jPointD* point);

// The house of the street feature nearest to the point, read from the context's current map
// set; a house counts when it lies no farther than distance, and of equally near houses the last
// wins. On a find, distance becomes the house's distance, house its number and housePosition
// (when given) its latitude and longitude. 0 when the chart is missing, cannot project the
// point, has no context or the context has no current map set; else 1, with house empty when
// the street has no house near enough.
int HouseAt(double latitude, double longitude, const jUpdatableChart* chart, double& distance,
            int32_t streetFeature, std::u16string& house, jGeoPoint* housePosition);

// StreetNameAt within distance (left as passed), then HouseAt of the street found within
// distance. 0 when no street was found, else HouseAt's result.
int DescribeAddress(double latitude, double longitude, const jUpdatableChart* chart,
                    double& distance, int32_t& feature, std::u16string& street,
                    std::u16string& house, jGeoPoint* housePosition);

// The label of a stored point: its street and house ("Садовая 12"), or only its street, found
// within kPointLabelRadius; else the current map's localised title (its title when it has
// none) and the local time ("Демо-Сити (2026-03-14 09:26)"), or the time alone without a
// current map. Always 1; fits
// jPointLabeller, so the context's AddRecentPoint can name points with it.
int MakePointLabel(double latitude, double longitude, const jUpdatableChart* chart,
                   std::u16string& text);
