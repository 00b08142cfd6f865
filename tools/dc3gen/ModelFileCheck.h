// dc3gen --check: reads a model file through the 3D library's own model database and tells,
// per tile of area 0, what it holds or why the library refuses it.
#pragma once

#include <string>
#include <vector>

namespace dc3gen {

struct TileCount {
  int column = 0;
  int row = 0;
  bool empty = false;    // both counts 0: nothing to load, not a fault
  std::string refusal;   // why the tile (or one of its textures) was refused; empty when loaded
  int objects = 0;
  int sections = 0;
  int vertices = 0;
  int triangles = 0;
  int textures = 0;      // distinct textures its textured sections name
};

struct ModelFileReport {
  std::string fileRefusal;  // the file itself could not be opened
  std::vector<TileCount> tiles;
  bool Ok() const;
  // One line a tile, then "ok" or "refused".
  std::string Text() const;
  // The first refusal with its place ("tile 0,1: block past the end ..."); empty when Ok.
  std::string FirstRefusal() const;
};

ModelFileReport CheckModelFile(const std::u16string& path);

}  // namespace dc3gen
