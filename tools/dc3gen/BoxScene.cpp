/*
 * Builds a reproducible synthetic scene: one area of 3 × 3 tiles centred on the requested point,
 * with a seeded stream of boxes. BuildBoxScene first derives the area's map extent from the tile
 * edge and latitude. It then works in model units, where a tile edge is kModelUnitsPerTile. Each
 * box becomes a Walls object and a Roof object in the tile that holds its centre, with coordinates
 * shifted to that tile's south-west corner. MaxScaleFittingWindow supplies the area's largest
 * scale.
 */
#include "tools/dc3gen/BoxScene.h"
#include "engine/core/geometry/jTrig.h"
#include "relief3d/models/DC3Format.h"
#include "tools/dc3gen/ModelPixels.h"

#include <algorithm>
#include <cmath>

#include "tools/mapgen/city/CityRandom.h"

namespace dc3gen {

namespace {

using relief3d::kMapUnitsPerDegree;
// This sets the area's columns and rows, the placement range of the boxes and the half window used
// by MaxScaleFittingWindow.
constexpr int kWindowTiles = 3;
// A scale's footprint half extent in degrees of latitude per unit of scale.
constexpr double kFootprintDegreesPerScale = 360.0 / 40000000.0;
// The glass texture is the last one, index 3, and that is the index given to every tenth box.
constexpr int kTexturesPerTile = 4;  // three opaque brick colours and one glass (alpha)
constexpr int kTextureSize = 32;
constexpr int kAlphaEvery = 10;      // every tenth box has glass walls
// A wall 20 m wide gets an s of 20 / 10 × 255 = 510 at its far edge, so the texture repeats twice.
constexpr int16_t kTexelsPerUnit = 255;  // s or t of 255 spans one texture width

// Lays 8-pixel brick courses with mortar rows every 8 pixels. Vertical joints fall every 16 pixels
// and shift by 8 on alternate courses.
dc3writer::TextureSpec BrickTexture(int r, int g, int b) {
  dc3writer::TextureSpec t;
  t.width = t.height = kTextureSize;
  t.pixelType = 3;
  // Packs the requested colour as 0xRRGGBB; the mortar pixels are not counted in it.
  t.averageColour = static_cast<uint32_t>((r << 16) | (g << 8) | b);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      // For y = 9, the course is 1, so x + 8 must be a multiple of 16 and joints fall at x = 8 and
      // x = 24. On course 0 they fall at x = 0 and x = 16.
      const bool mortar = y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0;
      t.pixels.push_back(mortar ? Rgb565(200, 200, 190) : Rgb565(r, g, b));
    }
  }
  return t;
}

// Window panes that let the view through, on opaque frames.
dc3writer::TextureSpec GlassTexture() {
  // A frame is the first two pixels of every 8 in x or y, so the panes are 6 × 6 squares. This
  // texture uses pixel type 2, not the type 3 of the brick textures.
  dc3writer::TextureSpec t;
  t.width = t.height = kTextureSize;
  t.pixelType = 2;
  t.averageColour = 0x607080;
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const bool frame = x % 8 < 2 || y % 8 < 2;
      t.pixels.push_back(frame ? Argb1555(1, 90, 100, 110) : Argb1555(0, 120, 160, 200));
    }
  }
  return t;
}

// Four walls as one indexed section: a quad of four vertices each, outward normals.
dc3writer::ObjectSpec Walls(double x0, double n0, double x1, double n1, double top, int texture,
                            double metresPerUnit) {
  // Builds all four faces in one section. Each face adds four vertices and six indices, which are
  // two triangles sharing the a-bottom to b-top diagonal.
  dc3writer::ObjectSpec walls;
  walls.kind = 0;
  dc3writer::SectionSpec s;
  s.texture = texture;
  s.material = 0xFFFFFFFF;
  struct Face { double ax, an, bx, bn; int8_t nx, nn; };
  // Each face runs from a to b with the box's inside on its left. The normal, on its right, points
  // away from the box.
  const Face faces[4] = {{x0, n0, x1, n0, 0, -127},   // south
                         {x1, n0, x1, n1, 127, 0},    // east
                         {x1, n1, x0, n1, 0, 127},    // north
                         {x0, n1, x0, n0, -127, 0}};  // west
  for (int f = 0; f < 4; ++f) {
    const Face& face = faces[f];
    // For example, with x1 − x0 = 819.2 units and metresPerUnit = 200 / 8192, the south face is 20
    // m wide.
    const double widthM = std::hypot(face.bx - face.ax, face.bn - face.an) * metresPerUnit;
    const double heightM = top * metresPerUnit;
    // One texture repeat per 10 m of wall.
    const int16_t sMax = ModelUnit(widthM / 10.0 * kTexelsPerUnit);
    const int16_t tMax = ModelUnit(heightM / 10.0 * kTexelsPerUnit);
    const double corners[4][3] = {{face.ax, face.an, 0}, {face.bx, face.bn, 0},
                                  {face.bx, face.bn, top}, {face.ax, face.an, top}};
    // t is tMax at the bottom corners and 0 at the top, so the texture's first row sits at the
    // roof line.
    const int16_t st[4][2] = {{0, tMax}, {sMax, tMax}, {sMax, 0}, {0, 0}};
    // The vertex count before this face is taken, so the face's indices 0 to 3 become offsets into
    // the shared vertex arrays.
    const auto base = static_cast<uint16_t>(s.VertexCount());
    for (int v = 0; v < 4; ++v) {
      for (double c : corners[v]) s.positions.push_back(ModelUnit(c));
      s.normals.insert(s.normals.end(), {face.nx, face.nn, 0});
      s.texCoords.insert(s.texCoords.end(), {st[v][0], st[v][1]});
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) s.indices.push_back(static_cast<uint16_t>(base + i));
  }
  walls.sections.push_back(std::move(s));
  return walls;
}

dc3writer::ObjectSpec Roof(double x0, double n0, double x1, double n1, double top,
                           uint32_t colour) {
  dc3writer::ObjectSpec roof;
  roof.kind = 0;
  dc3writer::SectionSpec s;
  s.material = colour;
  // Two triangles with three vertices each and no index list, all with an upward normal. The roof
  // section has a material colour and no texture coordinates.
  const double corners[6][2] = {{x0, n0}, {x1, n1}, {x1, n0}, {x0, n0}, {x0, n1}, {x1, n1}};
  for (const auto& c : corners) {
    s.positions.insert(s.positions.end(), {ModelUnit(c[0]), ModelUnit(c[1]), ModelUnit(top)});
    s.normals.insert(s.normals.end(), {0, 0, 127});
  }
  roof.sections.push_back(std::move(s));
  return roof;
}

}  // namespace

// The half window is kWindowTiles × tileEdgeM / 2 metres in degrees. Dividing by the degrees one
// unit of scale spans gives the scale whose half extent just reaches the window's edge. The result
// is truncated toward zero.
uint32_t MaxScaleFittingWindow(double tileEdgeM) {
  const double halfWindowDegrees = kWindowTiles * tileEdgeM / 2.0 / kMetresPerDegree;
  return static_cast<uint32_t>(halfWindowDegrees / kFootprintDegreesPerScale);
}

dc3writer::SceneSpec BuildBoxScene(const BoxSceneOptions& options) {
  const double tileHeightDeg = options.tileEdgeM / kMetresPerDegree;
  // A floor of 0.01 keeps the tile width finite at or near the poles.
  const double cosLat = std::max(std::cos(options.latitude * kRadiansPerDegree), 0.01);
  const auto tileHeight = static_cast<int32_t>(std::lround(tileHeightDeg * kMapUnitsPerDegree));
  // At latitude 60°, cosLat is 0.5, so a tile spans twice as many map units east–west as
  // north–south. That keeps it square on the ground.
  const auto tileWidth = static_cast<int32_t>(std::lround(tileHeight / cosLat));
  const auto centreX = static_cast<int64_t>(std::llround(options.longitude * kMapUnitsPerDegree));
  const auto centreY = static_cast<int64_t>(std::llround(options.latitude * kMapUnitsPerDegree));

  dc3writer::SceneSpec scene;
  scene.tileExtentX = kModelUnitsPerTile;
  scene.tileExtentY = kModelUnitsPerTile;
  dc3writer::AreaSpec area;
  // The product is formed in 64 bits before it is halved and narrowed. The area starts one and a
  // half tiles west and south of the centre.
  area.minX = static_cast<int32_t>(centreX - int64_t{tileWidth} * kWindowTiles / 2);
  area.minY = static_cast<int32_t>(centreY - int64_t{tileHeight} * kWindowTiles / 2);
  area.maxX = area.minX + tileWidth * kWindowTiles;
  area.maxY = area.minY + tileHeight * kWindowTiles;
  area.tileWidth = tileWidth;
  area.tileHeight = tileHeight;
  area.columns = area.rows = kWindowTiles;
  area.minScale = 0;
  area.maxScale = MaxScaleFittingWindow(options.tileEdgeM);
  for (int r = 0; r < kWindowTiles; ++r) {
    for (int c = 0; c < kWindowTiles; ++c) {
      dc3writer::TileSpec tile;
      tile.column = static_cast<uint16_t>(c);
      tile.row = static_cast<uint16_t>(r);
      // The order sets the texture indices: 0 to 2 are bricks and 3 is glass, matching
      // kTexturesPerTile − 1.
      tile.textures = {BrickTexture(170, 80, 60), BrickTexture(190, 170, 130),
                       BrickTexture(120, 120, 125), GlassTexture()};
      area.tiles.push_back(std::move(tile));
    }
  }

  // With the default 200 m edge this is 8192 / 200 = 40.96 model units per metre.
  const double unitsPerM = kModelUnitsPerTile / options.tileEdgeM;
  const double metresPerUnit = 1.0 / unitsPerM;
  const double windowUnits = double{kModelUnitsPerTile} * kWindowTiles;
  // The generator the demo city draws from: the same seed gives the same file everywhere.
  mapgen::CityRandom random(options.seed);
  // Each box draws from random in a fixed order: half width, half depth, top, centre x, centre n,
  // texture (except for glass boxes), then roof grey. Reordering these draws changes every later
  // box for the same seed.
  for (int b = 0; b < options.boxes; ++b) {
    const double halfWidth = random.Range(4.0, 15.0) * unitsPerM;
    const double halfDepth = random.Range(4.0, 15.0) * unitsPerM;
    const double top = random.Range(6.0, 60.0) * unitsPerM;
    // Centre anywhere the whole box stays in the window.
    const double cx = random.Range(halfWidth, windowUnits - halfWidth);
    const double cn = random.Range(halfDepth, windowUnits - halfDepth);
    // For example, cx = 20000 gives column 2 and x = 20000 − 16384 = 3616. The min keeps a centre
    // exactly on the far edge in the last tile.
    const int column = std::min(kWindowTiles - 1, static_cast<int>(cx / kModelUnitsPerTile));
    const int row = std::min(kWindowTiles - 1, static_cast<int>(cn / kModelUnitsPerTile));
    const double x = cx - column * double{kModelUnitsPerTile};
    const double n = cn - row * double{kModelUnitsPerTile};
    // Tiles were pushed row by row, so row × kWindowTiles + column finds the box's tile.
    dc3writer::TileSpec& tile = area.tiles[static_cast<size_t>(row * kWindowTiles + column)];
    const int texture =
        b % kAlphaEvery == kAlphaEvery - 1 ? kTexturesPerTile - 1 : static_cast<int>(random.Below(3));
    tile.objects.push_back(Walls(x - halfWidth, n - halfDepth, x + halfWidth, n + halfDepth, top,
                                 texture, metresPerUnit));
    // The same value fills all three channels under a top byte of 0xFF. For example, 0x70 gives
    // 0xFF707070.
    const uint32_t grey = 0x60 + random.Below(0x40);
    tile.objects.push_back(Roof(x - halfWidth, n - halfDepth, x + halfWidth, n + halfDepth, top,
                                0xFF000000u | grey << 16 | grey << 8 | grey));
  }
  scene.areas.push_back(std::move(area));
  return scene;
}

}  // namespace dc3gen
