#include "tools/dc3gen/OsmScene.h"

#include "tools/dc3gen/CityScene.h"
#include "tools/mapgen/osm/OsmBuildings.h"
#include "tools/mapgen/osm/drawing/OsmDrawingReader.h"
#include "tools/mapgen/osm/drawing/OsmStyles.h"

namespace dc3gen {

bool OsmFootprints(const std::string& path, std::vector<BuildingFootprint>& footprints,
                   std::string& error) {
  // Chart units are only the reader's way through; every point goes back to degrees through the
  // same frame, so the frame's place does not matter (0.1 m units hold any latitude a map has).
  const osmimport::OsmFrame frame(0.0, 0.0);
  osmimport::OsmDrawingData data;
  if (!osmimport::ReadDrawingData(path, frame, {}, &data, &error)) return false;
  footprints.clear();
  footprints.reserve(data.buildings.size());
  size_t index = 0;
  for (const osmimport::DrawnBuilding& building : data.buildings) {
    BuildingFootprint f;
    for (const auto& ring : building.rings) {
      auto& out = f.rings.emplace_back();
      for (const mapwriter::ChartPoint& p : ring) {
        GeoDegrees geo;
        frame.ToGeo(p, &geo.latitude, &geo.longitude);
        out.push_back(geo);
      }
    }
    const int heightClass = osmimport::BuildingHeightClass(building.heightM);
    f.heightM = building.heightM > 0.0 ? building.heightM
                                       : osmimport::kBuildingHeightsM[osmimport::kDefaultBuildingClass];
    f.colour = SwapRedBlue(osmimport::BuildingColour(heightClass));
    f.roofLight = index++ % kRoofLightEvery == kRoofLightEvery - 1;
    footprints.push_back(std::move(f));
  }
  return true;
}

}  // namespace dc3gen
