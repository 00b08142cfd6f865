/*
 * Turns the generated demo city into footprints with one ring each and no holes. Each local corner
 * goes through the city frame to radians and then to degrees, the height comes from the building's
 * clamped height class, and the colour is swapped into 0x00RRGGBB.
 */
#include "tools/dc3gen/CityScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/geometry/jTrig.h"
#include "tools/mapgen/city/CityFrame.h"

namespace dc3gen {

std::vector<BuildingFootprint> CityFootprints(const mapgen::CityOptions& options) {
  const mapgen::City city = mapgen::GenerateCity(options);
  const mapgen::CityFrame frame;
  std::vector<BuildingFootprint> footprints;
  footprints.reserve(city.buildings.size());
  for (size_t i = 0; i < city.buildings.size(); ++i) {
    const mapgen::Building& building = city.buildings[i];
    BuildingFootprint f;
    auto& ring = f.rings.emplace_back();
    for (const mapgen::LocalPoint& p : building.ring) {
      const mapgen::GeoPoint geo = frame.ToGeo(p);
      ring.push_back({geo.latitude * kDegreesPerRadian, geo.longitude * kDegreesPerRadian});
    }
    // The clamp keeps an out-of-range class from indexing past kBuildingHeights: a class of -1
    // takes the first height, and one past the end takes the last.
    const int heightClass = std::clamp(building.heightClass, 0, mapgen::kBuildingClassCount - 1);
    f.heightM = mapgen::kBuildingHeights[heightClass];
    f.colour = SwapRedBlue(building.colour);
    // This depends only on position: with kRoofLightEvery 7, buildings 6, 13, 20 … get one, so the
    // same options always give the same roofs.
    f.roofLight = i % kRoofLightEvery == kRoofLightEvery - 1;
    footprints.push_back(std::move(f));
  }
  return footprints;
}

}  // namespace dc3gen
