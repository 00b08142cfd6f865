// Model files of a town's buildings: each footprint becomes textured walls (position, normal,
// texture coordinates, indexed) whose facade texture repeats once a storey (3 m) and once a bay,
// a flat roof in the building's colour (position and normal), and on a few buildings a glass
// roof light with an alpha texture, drawn in the translucent pass.
//
// One area covers every footprint; its tiles are square on the ground (width in map units =
// height ÷ cos of the middle latitude), 8192 model units an edge in x, north and height. Each
// building goes into the tile of its centroid with vertices relative to that tile's south-west
// corner. The area's scale range covers every scale at which a view's footprint fits 3 × 3 tiles.
// The scene is a pure function of its input: the same footprints give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/dc3writer/ModelFileWriter.h"

namespace dc3gen {

struct GeoDegrees {
  double latitude = 0.0;
  double longitude = 0.0;
};

struct BuildingFootprint {
  std::vector<std::vector<GeoDegrees>> rings;  // the outline, then its holes
  double heightM = 9.0;
  uint32_t colour = 0xA0A0A0;  // 0x00RRGGBB of the roof
  bool roofLight = false;      // a glass roof light in the middle of the roof
};

// The tilted view hands the 3D library a scale of the map's scale ÷ 6, and an area is drawn only
// while a view of that scale fits its 3 × 3 tiles (MaxScaleFittingWindow): 1:10 000 gives 1 667,
// which a 1 100 m tile just misses, so the edge is 1 200 m (1:10 800 at most); 1:5 000 fits
// with room to spare.
constexpr double kDefaultTileEdgeM = 1200.0;

struct BuildingSceneStats {
  int buildings = 0;    // written with walls
  int roofless = 0;     // outline would not triangulate: walls only
  int split = 0;        // walls or roof in more than one model object
  int skipped = 0;      // too large for the tile's model units, or no outline
  size_t tiles = 0;     // tiles that hold models
};

dc3writer::SceneSpec BuildBuildingScene(const std::vector<BuildingFootprint>& footprints,
                                        double tileEdgeM, BuildingSceneStats* stats);

// 0x00BBGGRR (the map's colour values) to 0x00RRGGBB.
constexpr uint32_t SwapRedBlue(uint32_t colour) {
  return (colour & 0x00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
}

}  // namespace dc3gen
