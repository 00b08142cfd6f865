// The farthest depth each 8 x 8 tile of the depth buffer holds, kept as a bound no nearer than
// any of its pixels, so the rasteriser can leave out a triangle, or the tiles of a row, that lie
// wholly behind it before reading a pixel: under the "less or equal" test a pixel farther than
// everything its tile holds fails. A clear sets the bounds; they fall only where triangles have
// covered a whole tile. Every pixel a triangle covers holds no more than the triangle's depth
// there once it is drawn (written, or already nearer), so each tile also gathers the pixels the
// triangles drawn since its bound last fell have covered, with the farthest of their depths:
// the walls of a model (two triangles a face, a face cut by its neighbours) fill tiles that no
// one of their triangles fills, and once the gathered pixels fill the tile, that depth is its
// bound.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace relief3d::device {

class DepthTiles {
 public:
  // Tiles of 8 x 8: of 4, 8 and 16 pixels a side, 8 left out the most work for what the tests
  // cost on the street-level frames.
  static constexpr int kShift = 3;
  static constexpr int64_t kSide = int64_t{1} << kShift;
  static_assert(kSide <= 16, "a tile's row of pixels is 16 bits at most");

  // Tiles over a buffer of width x height pixels, every one at depth.
  void Reset(uint32_t width, uint32_t height, float depth);
  // The pixels x0..x1, y0..y1 (inside the buffer) were set to depth.
  void Cleared(int64_t x0, int64_t y0, int64_t x1, int64_t y1, float depth);
  // A triangle drawn over the depth buffer covered the pixels of tile (column, row) whose bits
  // are set in rows[0..kSide - 1] (bit i of rows[j]: pixel column * kSide + i of pixel row
  // row * kSide + j), and none of them now holds more than depth.
  void Covered(int64_t column, int64_t row, const uint16_t rows[kSide], float depth);

  // The bounds of a row of tiles, Columns() of them.
  const float* Row(int64_t row) const { return m_farthest.data() + row * m_columns; }
  int64_t Columns() const { return m_columns; }
  int64_t Rows() const { return m_rows; }
  // The last pixel column and row of a tile: the tiles at the far edges may be cut short.
  int64_t LastX(int64_t column) const { return std::min(column * kSide + kSide, m_width) - 1; }
  int64_t LastY(int64_t row) const { return std::min(row * kSide + kSide, m_height) - 1; }

  // How many tiles of columns c0..c1 and rows r0..r1 lie wholly behind `nearest` (their
  // farthest depth nearer than it).
  int64_t CountBehind(int64_t c0, int64_t r0, int64_t c1, int64_t r1, float nearest) const;

 private:
  // Gathered pixels that cannot lower a bound: none yet, or too far.
  static constexpr float kNothingGathered = std::numeric_limits<float>::infinity();

  std::vector<float> m_farthest;
  // By tile: the pixels gathered (kSide rows of bits), and the farthest depth they hold, while it
  // is nearer than the tile's bound (else the rows mean nothing).
  std::vector<uint16_t> m_gathered;
  std::vector<float> m_gatheredDepth;
  int64_t m_width = 0;
  int64_t m_height = 0;
  int64_t m_columns = 0;
  int64_t m_rows = 0;
};

}  // namespace relief3d::device
