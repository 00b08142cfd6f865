// The farthest depth each 16 x 16 tile of the depth buffer holds, kept as a bound no nearer than
// any of its pixels, so the rasteriser can leave out a triangle, or the tiles of a row, that lie
// wholly behind it before reading a pixel: under the "less or equal" test a pixel farther than
// everything its tile holds fails. A clear sets the bounds; they fall only where a triangle
// covers a whole tile (each of its pixels then holds no more than the triangle's depth there).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace relief3d::device {

class DepthTiles {
 public:
  static constexpr int kShift = 4;
  static constexpr int64_t kSide = int64_t{1} << kShift;

  // Tiles over a buffer of width x height pixels, every one at depth.
  void Reset(uint32_t width, uint32_t height, float depth);
  // The pixels x0..x1, y0..y1 (inside the buffer) were set to depth.
  void Cleared(int64_t x0, int64_t y0, int64_t x1, int64_t y1, float depth);
  // Every pixel of tile (column, row) now holds at most depth.
  void Lower(int64_t column, int64_t row, float depth) {
    float& farthest = m_farthest[static_cast<size_t>(row * m_columns + column)];
    if (depth < farthest) farthest = depth;
  }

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
  std::vector<float> m_farthest;
  int64_t m_width = 0;
  int64_t m_height = 0;
  int64_t m_columns = 0;
  int64_t m_rows = 0;
};

}  // namespace relief3d::device
