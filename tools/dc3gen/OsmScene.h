// The buildings of an OpenStreetMap file as footprints for BuildBuildingScene, read through the
// map import's own reader: the same buildings and heights the imported map draws ("height" tag,
// else "building:levels" at 3 m a level, else the default class's height).
#pragma once

#include <string>
#include <vector>

#include "tools/dc3gen/BuildingScene.h"

namespace dc3gen {

// False with a reason when the file cannot be read.
bool OsmFootprints(const std::string& path, std::vector<BuildingFootprint>& footprints,
                   std::string& error);

}  // namespace dc3gen
