/*
 * Turns building footprints given in degrees into one area whose tile grid covers the bounding box
 * of every footprint. BuildBuildingScene converts each footprint to area-relative model units, and
 * Orient cleans and orients its rings. The outline's centroid then picks a tile, and the points
 * are shifted to that tile's corner. Walls, Roofs (fed by TriangulateRoof) and RoofLight add
 * objects to that tile. Footprints that cannot be oriented, have no positive height or exceed
 * kMaxModelUnits are counted as skipped. Tiles left empty are dropped, and the rest share the
 * textures from TileTextures, indexed by the Texture enum.
 */
#include "tools/dc3gen/BuildingScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/geometry/jTrig.h"
#include "relief3d/models/DC3Format.h"
#include "tools/dc3gen/BoxScene.h"
#include "tools/dc3gen/ModelPixels.h"
#include "tools/dc3gen/RoofTriangulation.h"

namespace dc3gen {

namespace building_scene {

using relief3d::kMapUnitsPerDegree;
// One storey is one texture height; a 9 m wall shows three rows of windows.
constexpr double kStoreyM = 3.0;
// One bay is one texture width; a 7 m edge shows two windows.
constexpr double kBayM = 3.5;
constexpr int kTextureSize = 32;  // one storey high, one bay wide
constexpr double kTexelsPerRepeat = 255.0;
// Walls are split so that an object stays within the renderer's 3999 vertices and 7499 indices.
constexpr size_t kMaxWallEdgesPerObject = 900;
// 1300 triangles make 3900 vertices, below the 3999 limit; a roof has no index list.
constexpr size_t kMaxRoofTrianglesPerObject = 1300;
// Points and heights beyond this in either direction make the footprint skipped.
constexpr double kMaxModelUnits = 32767.0;
constexpr double kRoofLightRaiseM = 0.4;
constexpr double kRoofLightShare = 0.35;  // of the roof's mean width

// The textures of every tile, by their index.
enum Texture : int { kBrick, kPlaster, kOffice, kGlass, kTextureCount };

// The mean of the pixels' colours as 0x00RRGGBB, each channel widened from its bits.
uint32_t AverageColour(const dc3writer::TextureSpec& t) {
  // Type 2 pixels are read as three 5-bit channels, and other types as 5, 6 and 5 bits. Each
  // channel is widened to 8 bits by repeating its high bits: 5-bit 31 gives 248 | 7 = 255, and 16
  // gives 128 | 4 = 132. A texture with no pixels divides by 1 and gives 0.
  uint64_t r = 0, g = 0, b = 0;
  for (uint16_t p : t.pixels) {
    int rr, gg, bb;
    if (t.pixelType == 2) {
      rr = p >> 10 & 31; gg = p >> 5 & 31; bb = p & 31;
      rr = rr << 3 | rr >> 2; gg = gg << 3 | gg >> 2; bb = bb << 3 | bb >> 2;
    } else {
      rr = p >> 11 & 31; gg = p >> 5 & 63; bb = p & 31;
      // The 6-bit green widens the same way: 63 gives 252 | 3 = 255.
      rr = rr << 3 | rr >> 2; gg = gg << 2 | gg >> 4; bb = bb << 3 | bb >> 2;
    }
    r += static_cast<uint64_t>(rr);
    g += static_cast<uint64_t>(gg);
    b += static_cast<uint64_t>(bb);
  }
  const uint64_t n = std::max<uint64_t>(1, t.pixels.size());
  return static_cast<uint32_t>((r / n) << 16 | (g / n) << 8 | (b / n));
}

struct Rgb { int r, g, b; };

// One storey by one bay of a facade: a window with a sill band in a plain wall.
dc3writer::TextureSpec FacadeTexture(Rgb wall, Rgb window, int windowLeft, int windowTop,
                                     int windowRight, int windowBottom) {
  // The checks apply in order. The one-pixel frame ring around the window overrides wall and
  // glass, and the bottom sill row overrides the frame. The reflection only lightens glass pixels
  // in the window's top three rows and first four columns.
  dc3writer::TextureSpec t;
  t.width = t.height = kTextureSize;
  t.pixelType = 3;
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const bool glass = x >= windowLeft && x < windowRight && y >= windowTop && y < windowBottom;
      const bool frame = !glass && x >= windowLeft - 1 && x <= windowRight &&
                         y >= windowTop - 1 && y <= windowBottom;
      const bool sill = y == kTextureSize - 1;
      Rgb c = glass ? window : wall;
      if (frame) c = {wall.r * 3 / 4, wall.g * 3 / 4, wall.b * 3 / 4};
      if (sill) c = {wall.r * 7 / 8, wall.g * 7 / 8, wall.b * 7 / 8};
      // A lighter pane in the window's upper corner reads as a reflection.
      if (glass && y < windowTop + 3 && x < windowLeft + 4) c = {window.r + 40, window.g + 40, window.b + 40};
      t.pixels.push_back(Rgb565(std::min(c.r, 255), std::min(c.g, 255), std::min(c.b, 255)));
    }
  }
  t.averageColour = AverageColour(t);
  return t;
}

// Panes that let the view through, in opaque frames.
dc3writer::TextureSpec GlassTexture() {
  // Same frame pattern as a 6 × 6 grid of panes, in pixel type 2. The average colour is computed
  // from the pixels.
  dc3writer::TextureSpec t;
  t.width = t.height = kTextureSize;
  t.pixelType = 2;
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const bool frame = x % 8 < 2 || y % 8 < 2;
      t.pixels.push_back(frame ? Argb1555(1, 70, 80, 90) : Argb1555(0, 150, 190, 220));
    }
  }
  t.averageColour = AverageColour(t);
  return t;
}

// Built once on first use and shared by every tile. The vector's order must follow the Texture
// enum, because sections store these indices.
const std::vector<dc3writer::TextureSpec>& TileTextures() {
  static const std::vector<dc3writer::TextureSpec> textures = {
      FacadeTexture({176, 92, 68}, {60, 70, 90}, 9, 8, 23, 24),      // kBrick
      FacadeTexture({222, 208, 176}, {70, 84, 104}, 10, 7, 22, 24),  // kPlaster
      FacadeTexture({168, 172, 178}, {64, 96, 128}, 3, 5, 29, 27),   // kOffice
      GlassTexture()};                                               // kGlass
  return textures;
}

// For example, 10 m gives kBrick, 20 m gives kPlaster and 30 m or more gives kOffice.
int FacadeFor(double heightM) {
  if (heightM < 12.0) return kBrick;
  if (heightM < 25.0) return kPlaster;
  return kOffice;
}

// Clamps to ±1 and scales to ±127. For example, 0.7071 becomes 90.
int8_t NormalComponent(double v) { return static_cast<int8_t>(std::lround(std::clamp(v, -1.0, 1.0) * 127.0)); }

struct Frame {
  int32_t minX = 0;  // map units of the area's south-west corner
  int32_t minY = 0;
  int32_t tileWidth = 0;
  int32_t tileHeight = 0;
  int columns = 1;
  int rows = 1;
  double unitsPerM = 0.0;  // model units per metre
};

using Rings = std::vector<std::vector<PlanePoint>>;

// Walls of every ring, outward normals on the right of each edge (outline counter-clockwise,
// holes clockwise), in objects of at most kMaxWallEdgesPerObject edges.
std::vector<dc3writer::ObjectSpec> Walls(const Rings& rings, double top, double metresPerUnit,
                                         int texture) {
  // The lambda gives the section to append to. It opens a new object once the current one holds
  // kMaxWallEdgesPerObject edges, counted as six indices per edge. 900 edges are 3600 vertices and
  // 5400 indices, within 3999 and 7499.
  std::vector<dc3writer::ObjectSpec> objects;
  auto section = [&]() -> dc3writer::SectionSpec& {
    if (objects.empty() || objects.back().sections[0].indices.size() / 6 >= kMaxWallEdgesPerObject) {
      dc3writer::ObjectSpec walls;
      dc3writer::SectionSpec s;
      s.texture = texture;
      s.material = 0xFFFFFFFF;
      walls.sections.push_back(std::move(s));
      objects.push_back(std::move(walls));
    }
    return objects.back().sections[0];
  };
  const double heightM = top * metresPerUnit;
  // For example, a 9 m wall gives 9 / 3 × 255 = 765, so t runs from 765 at the ground to 0 at the
  // top.
  const int16_t tBottom = ModelUnit(heightM / kStoreyM * kTexelsPerRepeat);
  for (const auto& ring : rings) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const PlanePoint a = ring[i];
      const PlanePoint b = ring[(i + 1) % ring.size()];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      // A repeated point would give a zero-length edge and a division by zero in the normal, so it
      // adds no face.
      if (length == 0.0) continue;
      dc3writer::SectionSpec& s = section();
      const int16_t sEnd = ModelUnit(length * metresPerUnit / kBayM * kTexelsPerRepeat);
      // The right-hand normal of edge direction (dx, dy) is (dy, −dx). It points out of a
      // counter-clockwise outline and into a clockwise hole, away from the walls' solid side
      // either way.
      const int8_t nx = NormalComponent((b.y - a.y) / length);
      const int8_t nn = NormalComponent(-(b.x - a.x) / length);
      const double corners[4][3] = {{a.x, a.y, 0}, {b.x, b.y, 0}, {b.x, b.y, top}, {a.x, a.y, top}};
      const int16_t st[4][2] = {{0, tBottom}, {sEnd, tBottom}, {sEnd, 0}, {0, 0}};
      const auto base = static_cast<uint16_t>(s.VertexCount());
      for (int v = 0; v < 4; ++v) {
        for (double c : corners[v]) s.positions.push_back(ModelUnit(c));
        s.normals.insert(s.normals.end(), {nx, nn, 0});
        s.texCoords.insert(s.texCoords.end(), {st[v][0], st[v][1]});
      }
      for (uint16_t k : {0, 1, 2, 0, 2, 3}) s.indices.push_back(static_cast<uint16_t>(base + k));
    }
  }
  return objects;
}

std::vector<dc3writer::ObjectSpec> Roofs(const std::vector<RoofTriangle>& triangles, double top,
                                         uint32_t colour) {
  std::vector<dc3writer::ObjectSpec> objects;
  // Each pass takes up to kMaxRoofTrianglesPerObject triangles. 2700 triangles give objects of
  // 1300, 1300 and 100.
  for (size_t first = 0; first < triangles.size(); first += kMaxRoofTrianglesPerObject) {
    dc3writer::ObjectSpec roof;
    dc3writer::SectionSpec s;
    s.material = 0xFF000000u | colour;
    const size_t end = std::min(triangles.size(), first + kMaxRoofTrianglesPerObject);
    for (size_t t = first; t < end; ++t) {
      for (const PlanePoint& p : triangles[t]) {
        s.positions.insert(s.positions.end(), {ModelUnit(p.x), ModelUnit(p.y), ModelUnit(top)});
        s.normals.insert(s.normals.end(), {0, 0, 127});
      }
    }
    roof.sections.push_back(std::move(s));
    objects.push_back(std::move(roof));
  }
  return objects;
}

// Even-odd ray test toward +x. An edge counts only when it straddles p's y, which also keeps b.y −
// a.y from being zero in the division.
bool RingContains(const std::vector<PlanePoint>& ring, PlanePoint p) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const PlanePoint a = ring[i];
    const PlanePoint b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside;
}

// A glass light raised a little over the middle of the roof, when it fits inside the outline.
bool RoofLight(const Rings& rings, PlanePoint centre, double top, double unitsPerM,
               dc3writer::ObjectSpec& light) {
  // The light is a square whose side is kRoofLightShare times the square root of the outline's
  // area. An area of 400 square units gives a side of 7 and a half of 3.5. Only the four corners
  // are tested: each must be inside the outline and outside every hole. When a test fails, light
  // is left unchanged.
  const double area = std::fabs(SignedArea2(rings[0])) / 2.0;
  const double half = std::sqrt(area) * kRoofLightShare / 2.0;
  const PlanePoint corners[4] = {{centre.x - half, centre.y - half},
                                 {centre.x + half, centre.y - half},
                                 {centre.x + half, centre.y + half},
                                 {centre.x - half, centre.y + half}};
  for (const PlanePoint& c : corners) {
    if (!RingContains(rings[0], c)) return false;
    for (size_t h = 1; h < rings.size(); ++h) {
      if (RingContains(rings[h], c)) return false;
    }
  }
  // The light sits kRoofLightRaiseM above the roof, converted to model units.
  const double z = top + kRoofLightRaiseM * unitsPerM;
  // The side is converted back to metres, so there is one texture repeat per bay of light width.
  const int16_t repeat = ModelUnit(2.0 * half / unitsPerM / kBayM * kTexelsPerRepeat);
  const int16_t st[4][2] = {{0, repeat}, {repeat, repeat}, {repeat, 0}, {0, 0}};
  dc3writer::SectionSpec s;
  s.texture = kGlass;
  s.material = 0xFFFFFFFF;
  for (int v = 0; v < 4; ++v) {
    s.positions.insert(s.positions.end(), {ModelUnit(corners[v].x), ModelUnit(corners[v].y), ModelUnit(z)});
    s.normals.insert(s.normals.end(), {0, 0, 127});
    s.texCoords.insert(s.texCoords.end(), {st[v][0], st[v][1]});
  }
  s.indices = {0, 1, 2, 0, 2, 3};
  // The object is reset first, so a light reused from an earlier building carries no old sections.
  light = {};
  light.sections.push_back(std::move(s));
  return true;
}

// The outline's area centroid, or the mean of its corners when it has no area.
PlanePoint Centroid(const std::vector<PlanePoint>& ring) {
  // a2 is twice the signed area, and the sums over (p + q) × cross divided by 3 × a2 give the area
  // centroid. For the square (0,0), (2,0), (2,2), (0,2): a2 = 8 and both sums are 24, so the
  // centroid is (1, 1).
  double a2 = 0.0, cx = 0.0, cy = 0.0, mx = 0.0, my = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const PlanePoint p = ring[i];
    const PlanePoint q = ring[(i + 1) % ring.size()];
    const double cross = p.x * q.y - q.x * p.y;
    a2 += cross;
    cx += (p.x + q.x) * cross;
    cy += (p.y + q.y) * cross;
    mx += p.x;
    my += p.y;
  }
  if (a2 == 0.0) return {mx / ring.size(), my / ring.size()};
  return {cx / (3.0 * a2), cy / (3.0 * a2)};
}

// Closing points dropped; the outline counter-clockwise, holes clockwise.
bool Orient(Rings& rings) {
  // A ring with fewer than three distinct ends fails the whole footprint when it is the outline,
  // and is dropped when it is a hole. An outline is reversed when its SignedArea2 is negative, and
  // a hole when it is not.
  for (size_t r = 0; r < rings.size(); ++r) {
    auto& ring = rings[r];
    // Removes every trailing copy of the first point, so a closed ring and an open ring give the
    // same edges.
    while (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) {
      ring.pop_back();
    }
    if (ring.size() < 3) {
      if (r == 0) return false;
      ring.clear();
      continue;
    }
    const double area = SignedArea2(ring);
    if ((r == 0) == (area < 0.0)) std::reverse(ring.begin(), ring.end());
  }
  // Holes emptied above are removed, so rings[0] remains the outline.
  std::erase_if(rings, [](const auto& ring) { return ring.empty(); });
  return true;
}

}  // namespace building_scene

dc3writer::SceneSpec BuildBuildingScene(const std::vector<BuildingFootprint>& footprints,
                                        double tileEdgeM, BuildingSceneStats* stats) {
  // Counts are gathered locally and copied out at the end only when stats is given.
  BuildingSceneStats counts;
  double minLat = 90.0, maxLat = -90.0, minLon = 180.0, maxLon = -180.0;
  for (const BuildingFootprint& f : footprints) {
    for (const auto& ring : f.rings) {
      for (const GeoDegrees& p : ring) {
        minLat = std::min(minLat, p.latitude);
        maxLat = std::max(maxLat, p.latitude);
        minLon = std::min(minLon, p.longitude);
        maxLon = std::max(maxLon, p.longitude);
      }
    }
  }
  // With no points at all, min stays above max. The box collapses to (0, 0) so the grid below
  // still gets one tile.
  if (minLat > maxLat) minLat = maxLat = minLon = maxLon = 0.0;

  building_scene::Frame frame;
  // The middle latitude of all footprints sets one tile width for the whole area.
  const double cosLat = std::max(std::cos((minLat + maxLat) / 2.0 * kRadiansPerDegree), 0.01);
  frame.tileHeight = static_cast<int32_t>(
      std::lround(tileEdgeM / kMetresPerDegree * building_scene::kMapUnitsPerDegree));
  frame.tileWidth = static_cast<int32_t>(std::lround(frame.tileHeight / cosLat));
  frame.minX = static_cast<int32_t>(std::floor(minLon * building_scene::kMapUnitsPerDegree));
  frame.minY = static_cast<int32_t>(std::floor(minLat * building_scene::kMapUnitsPerDegree));
  // For example, a span of 2.5 tile widths gives 3 columns. The max keeps at least one column when
  // the span is zero.
  frame.columns = std::max(
      1, static_cast<int>(std::ceil((maxLon * building_scene::kMapUnitsPerDegree - frame.minX) /
                                    frame.tileWidth)));
  frame.rows = std::max(
      1, static_cast<int>(std::ceil((maxLat * building_scene::kMapUnitsPerDegree - frame.minY) /
                                    frame.tileHeight)));
  frame.unitsPerM = kModelUnitsPerTile / tileEdgeM;

  dc3writer::SceneSpec scene;
  scene.tileExtentX = kModelUnitsPerTile;
  scene.tileExtentY = kModelUnitsPerTile;
  dc3writer::AreaSpec area;
  area.minX = frame.minX;
  area.minY = frame.minY;
  area.maxX = frame.minX + frame.tileWidth * frame.columns;
  area.maxY = frame.minY + frame.tileHeight * frame.rows;
  area.tileWidth = frame.tileWidth;
  area.tileHeight = frame.tileHeight;
  area.columns = static_cast<uint16_t>(frame.columns);
  area.rows = static_cast<uint16_t>(frame.rows);
  area.minScale = 0;
  area.maxScale = MaxScaleFittingWindow(tileEdgeM);
  // Tiles are laid out row by row, so row × columns + column indexes them. Only tiles that receive
  // objects are copied into the area later.
  std::vector<dc3writer::TileSpec> tiles(static_cast<size_t>(frame.columns) * frame.rows);
  for (int r = 0; r < frame.rows; ++r) {
    for (int c = 0; c < frame.columns; ++c) {
      tiles[static_cast<size_t>(r) * frame.columns + c].column = static_cast<uint16_t>(c);
      tiles[static_cast<size_t>(r) * frame.columns + c].row = static_cast<uint16_t>(r);
    }
  }

  // These scale factors map one tile width or height in map units onto kModelUnitsPerTile. The
  // same metre is then the same number of model units east–west and north–south.
  const double unitsPerMapX = kModelUnitsPerTile / static_cast<double>(frame.tileWidth);
  const double unitsPerMapY = kModelUnitsPerTile / static_cast<double>(frame.tileHeight);
  for (const BuildingFootprint& f : footprints) {
    // Area-relative model units first; the tile's corner is taken off once the tile is known.
    building_scene::Rings rings;
    for (const auto& ring : f.rings) {
      std::vector<PlanePoint>& out = rings.emplace_back();
      for (const GeoDegrees& p : ring) {
        out.push_back(
            {(p.longitude * building_scene::kMapUnitsPerDegree - frame.minX) * unitsPerMapX,
             (p.latitude * building_scene::kMapUnitsPerDegree - frame.minY) * unitsPerMapY});
      }
    }
    // !(heightM > 0) also rejects a NaN height. Orient runs before this check is decided.
    if (rings.empty() || !building_scene::Orient(rings) || !(f.heightM > 0.0)) {
      ++counts.skipped;
      continue;
    }
    PlanePoint centroid = building_scene::Centroid(rings[0]);
    // The clamp keeps a centroid on or past the grid's edge in the nearest tile. Parts of a
    // building may still lie outside its tile, within kMaxModelUnits.
    const int column = std::clamp(static_cast<int>(std::floor(centroid.x / kModelUnitsPerTile)), 0, frame.columns - 1);
    const int row = std::clamp(static_cast<int>(std::floor(centroid.y / kModelUnitsPerTile)), 0, frame.rows - 1);
    const PlanePoint corner{double{kModelUnitsPerTile} * column, double{kModelUnitsPerTile} * row};
    bool fits = true;
    for (auto& ring : rings) {
      for (PlanePoint& p : ring) {
        p.x -= corner.x;
        p.y -= corner.y;
        fits = fits && std::fabs(p.x) <= building_scene::kMaxModelUnits &&
               std::fabs(p.y) <= building_scene::kMaxModelUnits;
      }
    }
    const double top = f.heightM * frame.unitsPerM;
    if (!fits || top > building_scene::kMaxModelUnits) {
      ++counts.skipped;
      continue;
    }
    // The centroid is shifted like the points, because RoofLight places the light in tile-relative
    // units.
    centroid = {centroid.x - corner.x, centroid.y - corner.y};

    dc3writer::TileSpec& tile = tiles[static_cast<size_t>(row) * frame.columns + column];
    std::vector<dc3writer::ObjectSpec> walls = building_scene::Walls(
        rings, top, 1.0 / frame.unitsPerM, building_scene::FacadeFor(f.heightM));
    std::vector<RoofTriangle> triangles;
    std::vector<dc3writer::ObjectSpec> roofs;
    // A roof that fails to triangulate leaves the building with walls only, and the building is
    // counted as roofless.
    if (TriangulateRoof(rings, triangles)) {
      roofs = building_scene::Roofs(triangles, top, f.colour);
    } else {
      ++counts.roofless;
    }
    // A building counts as split once, when either its walls or its roof needed more than one
    // object.
    if (walls.size() > 1 || roofs.size() > 1) ++counts.split;
    for (auto& o : walls) tile.objects.push_back(std::move(o));
    for (auto& o : roofs) tile.objects.push_back(std::move(o));
    dc3writer::ObjectSpec light;
    // The light is only added over a triangulated roof.
    if (f.roofLight && !roofs.empty() &&
        building_scene::RoofLight(rings, centroid, top, frame.unitsPerM, light)) {
      tile.objects.push_back(std::move(light));
    }
    ++counts.buildings;
  }
  // Empty tiles are dropped here, so the area can hold fewer tiles than columns × rows.
  for (dc3writer::TileSpec& tile : tiles) {
    if (tile.objects.empty()) continue;
    tile.textures = building_scene::TileTextures();
    ++counts.tiles;
    area.tiles.push_back(std::move(tile));
  }
  scene.areas.push_back(std::move(area));
  if (stats != nullptr) *stats = counts;
  return scene;
}

}  // namespace dc3gen
