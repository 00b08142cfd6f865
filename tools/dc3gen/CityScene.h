// The demo city's buildings as footprints for BuildBuildingScene: the same grid and seed lay out
// the same buildings mapgen writes into the map, placed on the globe through the same frame.
#pragma once

#include <vector>

#include "tools/dc3gen/BuildingScene.h"
#include "tools/mapgen/city/CityModel.h"

namespace dc3gen {

// One building in this many gets a glass roof light.
constexpr size_t kRoofLightEvery = 7;

std::vector<BuildingFootprint> CityFootprints(const mapgen::CityOptions& options);

}  // namespace dc3gen
