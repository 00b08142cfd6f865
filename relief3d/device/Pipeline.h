// The software device's fixed-function pipeline: vertex transform and lighting, clipping to the
// view volume, and rasterisation into a 16-bit R5G6B5 target with a float depth buffer.
//
// Rules: depth test "less or equal" with writes (equal depths: by the draws' ranks); clipping
// against all six planes; pixel centres at +0.5 and the top-left fill rule on 1/16-pixel
// fixed-point vertices, so two triangles sharing an edge write each of its pixels once; Gouraud
// colours and perspective-correct texture coordinates. Lighting = ambient × material ambient +
// light diffuse × material diffuse × max(0, N·−L) (no specular), a vertex colour multiplies the
// result. Textures: point sampling of level 0 with wrapping; no texture reads as opaque white.
// Colours are rounded to 8 bits, then truncated to 5/6/5 without dithering. Triangles with a
// non-finite or huge vertex are dropped. While a caller ranks its draws (drawn nearest first,
// SoftDevice::SetDrawRank), a draw, a triangle or the tiles of a row that lie wholly behind what
// the depth buffer's tiles hold are left out before their pixels are read (DepthTiles): the
// pixels are the same as when every one is tested.
#pragma once

#include <cstdint>
#include <vector>

#include "relief3d/device/DepthTiles.h"
#include "relief3d/device/DeviceCounters.h"
#include "relief3d/device/DeviceTypes.h"

namespace relief3d::device {

class SoftSurface;

// The rank of draws that come after every ranked one (and of all draws of a caller that does
// not rank them).
inline constexpr uint32_t kLastDrawRank = 0xFFFFFFFFu;

struct PipelineState {
  DeviceMatrix world, view, projection;
  Viewport viewport;
  Material material;
  Light light;
  bool lightEnabled = false;
  uint32_t srcBlend = kBlendOne;
  uint32_t destBlend = kBlendZero;
  uint32_t cullMode = kCullCounterClockwise;
  uint32_t alphaBlend = 0;
  uint32_t lighting = 1;
  uint32_t ambient = 0;  // 0x00RRGGBB
  uint32_t normalizeNormals = 0;
  uint32_t colourOp = kOpModulate, colourArg1 = kArgTexture, colourArg2 = kArgCurrent;
  uint32_t alphaOp = kOpSelectArg1, alphaArg1 = kArgTexture, alphaArg2 = kArgCurrent;
  const SoftSurface* texture = nullptr;  // level 0, or null
  // Where a pixel's depth equals the one held, the draw of the higher rank takes it (equal
  // ranks: the later draw, as "less or equal" gives): a caller that draws out of its own order
  // gives each draw its place in that order and gets the pixels of drawing in it.
  uint32_t drawRank = kLastDrawRank;
};

struct PipelineTarget {
  SoftSurface* colour = nullptr;
  float* depth = nullptr;  // one float a target pixel, or null
  DepthTiles* depthTiles = nullptr;  // the depth buffer's tiles, with it
  uint64_t* depthRanks = nullptr;    // the order of the triangle that set each depth, while kept
};

// The vertices a draw reads: `count` vertices of `stride` bytes from `data`, of a format code.
struct VertexSource {
  const uint8_t* data = nullptr;
  uint32_t stride = 0;
  uint32_t formatCode = 0;
  uint32_t count = 0;
};

// Which of a triangle's parts a call draws: all, or only those facing one way on the screen
// (front: counter-clockwise, the way the models' outer faces wind).
enum class Facing : uint8_t { kAll, kFront, kBack };

class Pipeline {
 public:
  // Transforms every vertex of the source once for a draw: first their places in the view
  // volume, then (PrepareShades, on the same source) their colours, lit, and texture
  // coordinates, which a draw found wholly behind the depth tiles (AllBehind) never needs.
  void PreparePlaces(const PipelineState& state, const VertexSource& source);
  void PrepareShades(const PipelineState& state, const VertexSource& source);
  // Whether every triangle of the prepared vertices would be left out whole behind the depth
  // buffer's tiles: all of them inside the view volume (none clipped), and the tiles over the
  // pixels they span all nearer than the nearest of them. False where the tiles are not kept.
  bool AllBehind(const PipelineState& state, const PipelineTarget& target) const;
  // Draws one triangle of prepared vertices (indices into the source), or its parts facing
  // one way; true when parts facing the back were left for another call (kFront only). `order`
  // places it among the triangles drawn while ranks are kept (SoftDevice: its draw's rank, then
  // its place in the order of drawing): where a pixel's depth equals the one held, the higher
  // order takes it (equal: the later triangle).
  bool Triangle(const PipelineState& state, const PipelineTarget& target, uint32_t a, uint32_t b,
                uint32_t c, uint64_t order, Facing facing, DeviceCounters& counters);

  struct Vertex {
    double clip[4];
    float colour[4];
    float uv[2];
    bool valid;
  };

 private:
  bool Rasterise(const PipelineState& state, const PipelineTarget& target, const Vertex* v[3],
                 uint64_t order, Facing facing, DeviceCounters& counters);
  std::vector<Vertex> m_vertices;
  // While the depth buffer's tiles are kept: the first and last column of each row of the
  // triangle being drawn, and the bits of the pixels it covers in a row of tiles.
  std::vector<int64_t> m_spans;
  std::vector<uint16_t> m_tileRows;
};

// 0x00RRGGBB to the target's pixel, by truncation (inline: the spans pack with it).
inline uint16_t PixelFromRgb(uint32_t rgb) {
  return static_cast<uint16_t>((((rgb >> 19) & 31) << 11) | (((rgb >> 10) & 63) << 5) |
                               ((rgb >> 3) & 31));
}

}  // namespace relief3d::device
