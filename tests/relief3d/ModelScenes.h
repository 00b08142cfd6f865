// Small model-file scenes for the 3D library's tests, written with the model-file writer.
#pragma once

#include <string>

#include "tools/dc3writer/ModelFileWriter.h"

namespace relief3dtest {

constexpr double kMapUnitsPerDegree = 4294967296.0 / 360.0;

inline int32_t MapUnits(double degrees) {
  return static_cast<int32_t>(degrees * kMapUnitsPerDegree);
}

// A 4 × 4-vertex textured quad pair: one indexed section of two triangles per quad.
inline dc3writer::SectionSpec TexturedQuad(int16_t x, int16_t n, int texture) {
  dc3writer::SectionSpec s;
  s.positions = {x, n, 0, static_cast<int16_t>(x + 100), n, 0,
                 static_cast<int16_t>(x + 100), n, 50, x, n, 50};
  s.normals = {0, -127, 0, 0, -127, 0, 0, -127, 0, 0, -127, 0};
  s.texCoords = {0, 255, 255, 255, 255, 0, 0, 0};
  s.texture = texture;
  s.material = 0xFF808080;
  s.specular = 3;
  s.materialFlags = 1;
  return s;
}

inline dc3writer::TextureSpec SmallTexture(uint8_t type, uint32_t average) {
  dc3writer::TextureSpec t;
  t.width = 2;
  t.height = 2;
  t.pixelType = type;
  t.averageColour = average;
  t.pixels = {0x1111, 0x2222, 0x3333, 0x4444};
  return t;
}

// Tile (column, row) with two objects: an indexed, textured one of two sections (indices of
// the second counting on from the first's four vertices) and a plain fan.
inline dc3writer::TileSpec SmallTile(uint16_t column, uint16_t row, bool textures = true) {
  dc3writer::TileSpec tile;
  tile.column = column;
  tile.row = row;
  if (textures) {
    tile.textures = {SmallTexture(3, 0x00102030), SmallTexture(2, 0x00405060)};
  }
  dc3writer::ObjectSpec walls;
  walls.value5 = 77;
  walls.value17 = -5;
  dc3writer::SectionSpec first = TexturedQuad(10, 20, textures ? 0 : -1);
  first.indices = {0, 1, 2, 0, 2, 3};
  dc3writer::SectionSpec second = TexturedQuad(200, 300, textures ? 1 : -1);
  second.indices = {4, 5, 6, 4, 6, 7};
  walls.sections = {first, second};
  dc3writer::ObjectSpec fan;
  fan.kind = 1;
  dc3writer::SectionSpec roof;
  roof.positions = {0, 0, 60, 100, 0, 60, 100, 100, 60, 0, 100, 60};
  roof.material = 0xFF404040;
  fan.sections = {roof};
  tile.objects = {walls, fan};
  return tile;
}

// One area of columns × rows tiles over [minLon, maxLon] × [minLat, maxLat] degrees, the tiles
// listed filled by SmallTile.
inline dc3writer::SceneSpec SmallScene(double minLon, double minLat, double maxLon,
                                       double maxLat, uint16_t columns = 3, uint16_t rows = 2) {
  dc3writer::SceneSpec scene;
  scene.fileValue = 0x01020304;
  dc3writer::AreaSpec area;
  area.minScale = 100;
  area.maxScale = 20000;
  area.minX = MapUnits(minLon);
  area.minY = MapUnits(minLat);
  area.maxX = MapUnits(maxLon);
  area.maxY = MapUnits(maxLat);
  area.columns = columns;
  area.rows = rows;
  area.tileWidth = (area.maxX - area.minX) / columns;
  area.tileHeight = (area.maxY - area.minY) / rows;
  for (uint16_t r = 0; r < rows; ++r) {
    for (uint16_t c = 0; c < columns; ++c) {
      if ((c + r) % 2 == 0) area.tiles.push_back(SmallTile(c, r));
    }
  }
  scene.areas.push_back(area);
  return scene;
}

}  // namespace relief3dtest
