// A synthetic model file for tests and benchmarks: a 3 × 3-tile window round a point, filled
// with N textured boxes. Each box is two model objects: its walls (position, normal, texture
// coordinates, indexed triangle list, one of the tile's textures, a few of them with an alpha
// texture) and its flat roof (position and normal, plain triangle list, material colour only).
//
// Tiles are square on the ground (width in map units = height ÷ cos of the middle latitude),
// 8192 model units an edge in x, north and height; vertices are relative to the south-west
// corner of the tile that holds the box's centre.
#pragma once

#include <cstdint>

#include "relief3d/models/DC3Format.h"
#include "tools/dc3writer/ModelFileWriter.h"

namespace dc3gen {

using dc3writer::kModelUnitsPerTile;
using relief3d::kMetresPerDegree;

struct BoxSceneOptions {
  int boxes = 100;
  double latitude = 0.0;   // degrees, centre of the window
  double longitude = 0.0;  // degrees
  double tileEdgeM = 200.0;
  uint64_t seed = 1;
};

// The largest map scale at which a view's footprint (half extent scale × 360 / 40 000 000
// degrees) still fits the 3 × 3 tiles.
uint32_t MaxScaleFittingWindow(double tileEdgeM);

dc3writer::SceneSpec BuildBoxScene(const BoxSceneOptions& options);

}  // namespace dc3gen
