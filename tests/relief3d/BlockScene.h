// One building block for the renderer's tests and its golden frame, written with the model-file
// writer: a 3 × 3-tile area round a point, and in the middle tile a block with brick-textured
// walls and a flat roof, and beside it a glass pavilion whose walls use an alpha texture (panes
// that let the view through, on opaque frames). Tiles are square on the ground, 8192 model units
// an edge, as the project's model files are.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/dc3writer/ModelFileWriter.h"

namespace relief3dtest {

constexpr uint32_t kFrameWidth = 240;
constexpr uint32_t kFrameHeight = 320;
constexpr uint32_t kSkyColour = 0x3050A0;
// The block scene's view: centred south of the block, looking north.
constexpr double kViewScale = 500.0;
constexpr double kViewSouthDeg = 0.0007;  // how far south of the middle tile's centre
constexpr float kViewTiltDeg = 60.0f;

struct BlockScene {
  static constexpr double kTileEdgeM = 400.0;
  static constexpr int32_t kModelUnitsPerTile = dc3writer::kModelUnitsPerTile;
  static constexpr double kMapUnitsPerDegree = 4294967296.0 / 360.0;
  static constexpr double kMetresPerDegree = 111111.11111111111;
  // The block in model units of the middle tile: x and north from 3000 to 5000, 2500 high.
  static constexpr int16_t kBlockLow = 3000;
  static constexpr int16_t kBlockHigh = 5000;
  static constexpr int16_t kBlockTop = 2500;

  dc3writer::SceneSpec spec;
  double centreLongitude = 0.0;  // degrees: the middle of the middle tile
  double centreLatitude = 0.0;
  // The block's south-west base corner, degrees.
  double cornerLongitude = 0.0;
  double cornerLatitude = 0.0;
};

namespace blockscene {

inline uint16_t Rgb565(int r, int g, int b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline uint16_t Argb1555(int a, int r, int g, int b) {
  return static_cast<uint16_t>((a ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

inline dc3writer::TextureSpec Brick() {
  dc3writer::TextureSpec t;
  t.width = t.height = 16;
  t.pixelType = 3;
  t.averageColour = 0xA05040;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool mortar = y % 4 == 0 || (x + (y / 4 % 2) * 4) % 8 == 0;
      t.pixels.push_back(mortar ? Rgb565(220, 220, 200) : Rgb565(170, 70, 50));
    }
  }
  return t;
}

inline dc3writer::TextureSpec Glass() {
  dc3writer::TextureSpec t;
  t.width = t.height = 16;
  t.pixelType = 2;
  t.averageColour = 0x6080A0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool frame = x % 8 < 2 || y % 8 < 2;
      t.pixels.push_back(frame ? Argb1555(1, 60, 70, 90) : Argb1555(0, 120, 170, 220));
    }
  }
  return t;
}

// Four walls of a box as one indexed, textured section with outward normals; s and t run one
// texture width per 1000 model units.
inline dc3writer::ObjectSpec Walls(int16_t x0, int16_t n0, int16_t x1, int16_t n1, int16_t top,
                                   int texture) {
  dc3writer::SectionSpec s;
  s.texture = texture;
  s.material = 0xFFFFFFFF;
  struct Face {
    int16_t ax, an, bx, bn;
    int8_t nx, nn;
  };
  const Face faces[4] = {{x0, n0, x1, n0, 0, -127},
                         {x1, n0, x1, n1, 127, 0},
                         {x1, n1, x0, n1, 0, 127},
                         {x0, n1, x0, n0, -127, 0}};
  for (const Face& f : faces) {
    const auto width = static_cast<int16_t>(std::abs(f.bx - f.ax) + std::abs(f.bn - f.an));
    const auto sMax = static_cast<int16_t>(width * 255 / 1000);
    const auto tMax = static_cast<int16_t>(top * 255 / 1000);
    const int16_t corners[4][3] = {
        {f.ax, f.an, 0}, {f.bx, f.bn, 0}, {f.bx, f.bn, top}, {f.ax, f.an, top}};
    const int16_t st[4][2] = {{0, tMax}, {sMax, tMax}, {sMax, 0}, {0, 0}};
    const auto base = static_cast<uint16_t>(s.VertexCount());
    for (int v = 0; v < 4; ++v) {
      s.positions.insert(s.positions.end(), corners[v], corners[v] + 3);
      s.normals.insert(s.normals.end(), {f.nx, f.nn, 0});
      s.texCoords.insert(s.texCoords.end(), st[v], st[v] + 2);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) s.indices.push_back(static_cast<uint16_t>(base + i));
  }
  dc3writer::ObjectSpec walls;
  walls.sections.push_back(std::move(s));
  return walls;
}

inline dc3writer::ObjectSpec Roof(int16_t x0, int16_t n0, int16_t x1, int16_t n1, int16_t top,
                                  uint32_t colour) {
  dc3writer::SectionSpec s;
  s.material = colour;
  const int16_t corners[6][2] = {{x0, n0}, {x1, n1}, {x1, n0}, {x0, n0}, {x0, n1}, {x1, n1}};
  for (const auto& c : corners) {
    s.positions.insert(s.positions.end(), {c[0], c[1], top});
    s.normals.insert(s.normals.end(), {0, 0, 127});
  }
  dc3writer::ObjectSpec roof;
  roof.sections.push_back(std::move(s));
  return roof;
}

}  // namespace blockscene

// The scene with its middle tile centred on (longitude, latitude), degrees.
inline BlockScene MakeBlockScene(double longitude, double latitude) {
  using namespace blockscene;
  BlockScene scene;
  const double tileHeightDeg = BlockScene::kTileEdgeM / BlockScene::kMetresPerDegree;
  const auto tileHeight =
      static_cast<int32_t>(std::lround(tileHeightDeg * BlockScene::kMapUnitsPerDegree));
  const auto tileWidth =
      static_cast<int32_t>(std::lround(tileHeight / std::cos(latitude * M_PI / 180.0)));
  const auto centreX =
      static_cast<int32_t>(std::lround(longitude * BlockScene::kMapUnitsPerDegree));
  const auto centreY = static_cast<int32_t>(std::lround(latitude * BlockScene::kMapUnitsPerDegree));

  dc3writer::AreaSpec area;
  area.minX = centreX - tileWidth * 3 / 2;
  area.minY = centreY - tileHeight * 3 / 2;
  area.maxX = area.minX + tileWidth * 3;
  area.maxY = area.minY + tileHeight * 3;
  area.tileWidth = tileWidth;
  area.tileHeight = tileHeight;
  area.columns = area.rows = 3;
  dc3writer::TileSpec tile;
  tile.column = 1;
  tile.row = 1;
  tile.textures = {Brick(), Glass()};
  const int16_t low = BlockScene::kBlockLow;
  const int16_t high = BlockScene::kBlockHigh;
  const int16_t top = BlockScene::kBlockTop;
  tile.objects.push_back(Walls(low, low, high, high, top, 0));
  tile.objects.push_back(Roof(low, low, high, high, top, 0xFF707478));
  // The pavilion east of the block, in front of nothing but the sky and the block's side.
  tile.objects.push_back(Walls(5400, 3200, 6400, 4200, 1200, 1));
  tile.objects.push_back(Roof(5400, 3200, 6400, 4200, 1200, 0xFF405060));
  area.tiles.push_back(std::move(tile));
  scene.spec.areas.push_back(std::move(area));

  const dc3writer::AreaSpec& a = scene.spec.areas.front();
  scene.centreLongitude = (a.minX + 1.5 * a.tileWidth) / BlockScene::kMapUnitsPerDegree;
  scene.centreLatitude = (a.minY + 1.5 * a.tileHeight) / BlockScene::kMapUnitsPerDegree;
  const double fraction = double{BlockScene::kBlockLow} / BlockScene::kModelUnitsPerTile;
  scene.cornerLongitude =
      (a.minX + (1.0 + fraction) * a.tileWidth) / BlockScene::kMapUnitsPerDegree;
  scene.cornerLatitude =
      (a.minY + (1.0 + fraction) * a.tileHeight) / BlockScene::kMapUnitsPerDegree;
  return scene;
}

}  // namespace relief3dtest
