/*
 * Keeps a depth bound and a set of gathered covered pixels for each tile. Reset sizes both, and
 * Cleared raises or sets bounds and drops what was gathered. Covered lowers a bound once a tile is
 * wholly covered nearer than it, and CountBehind reads the bounds.
 */
#include "relief3d/device/DepthTiles.h"

namespace relief3d::device {

void DepthTiles::Reset(uint32_t width, uint32_t height, float depth) {
  m_width = width;
  m_height = height;
  // Partial tiles count whole, so a width of 100 gives (100 + 7) >> 3 = 13 columns.
  m_columns = (int64_t{width} + kSide - 1) >> kShift;
  m_rows = (int64_t{height} + kSide - 1) >> kShift;
  const auto tiles = static_cast<size_t>(m_columns * m_rows);
  m_farthest.assign(tiles, depth);
  m_gathered.assign(tiles * kSide, 0);
  m_gatheredDepth.assign(tiles, kNothingGathered);
}

void DepthTiles::Cleared(int64_t x0, int64_t y0, int64_t x1, int64_t y1, float depth) {
  if (x0 > x1 || y0 > y1) return;
  if (x0 == 0 && y0 == 0 && x1 == m_width - 1 && y1 == m_height - 1) {
    // The whole buffer (every frame): each tile whole.
    std::fill(m_farthest.begin(), m_farthest.end(), depth);
    std::fill(m_gatheredDepth.begin(), m_gatheredDepth.end(), kNothingGathered);
    return;
  }
  for (int64_t row = y0 >> kShift; row <= y1 >> kShift && row < m_rows; ++row) {
    // A tile is set outright only when the cleared area holds all its pixel rows and columns,
    // including edge tiles cut short.
    const bool rowsWhole = y0 <= row * kSide && y1 >= LastY(row);
    float* bounds = m_farthest.data() + row * m_columns;
    float* gathered = m_gatheredDepth.data() + row * m_columns;
    for (int64_t column = x0 >> kShift; column <= x1 >> kShift && column < m_columns; ++column) {
      const bool whole = rowsWhole && x0 <= column * kSide && x1 >= LastX(column);
      // A tile cleared in part keeps its other pixels: its bound only rises.
      bounds[column] = whole ? depth : std::max(bounds[column], depth);
      // The pixels gathered may have been cleared to a farther depth.
      gathered[column] = kNothingGathered;
    }
  }
}

void DepthTiles::Covered(int64_t column, int64_t row, const uint16_t rows[kSide], float depth) {
  const size_t tile = static_cast<size_t>(row * m_columns + column);
  float& bound = m_farthest[tile];
  // Only a nearer depth can lower the bound, and a NaN depth also stops here.
  if (!(depth < bound)) return;
  float& held = m_gatheredDepth[tile];
  uint16_t* gathered = m_gathered.data() + tile * kSide;
  // Start afresh where nothing that could lower the bound is held.
  const bool fresh = !(held < bound);
  const int64_t pixelRows = LastY(row) - row * kSide + 1;
  // The mask of the tile's real pixel columns: 255 for a full tile, and 15 for the last tile of a
  // 100-wide buffer, whose pixels 96 to 99 end 3 past the tile start.
  const auto wholeRow =
      static_cast<uint16_t>((uint32_t{2} << (LastX(column) - column * kSide)) - 1);
  bool whole = true;
  for (int64_t i = 0; i < kSide; ++i) {
    const auto merged = static_cast<uint16_t>(fresh ? rows[i] : gathered[i] | rows[i]);
    gathered[i] = merged;
    // Rows past the buffer's edge count as filled.
    whole = whole && (i >= pixelRows || merged == wholeRow);
  }
  const float farthest = fresh ? depth : std::max(held, depth);
  // Once every pixel is gathered, the farthest gathered depth becomes the bound and gathering
  // starts over.
  if (whole) {
    bound = farthest;
    held = kNothingGathered;
  } else {
    held = farthest;
  }
}

int64_t DepthTiles::CountBehind(int64_t c0, int64_t r0, int64_t c1, int64_t r1,
                                float nearest) const {
  int64_t count = 0;
  for (int64_t row = r0; row <= r1; ++row) {
    const float* bounds = Row(row);
    for (int64_t column = c0; column <= c1; ++column) count += bounds[column] < nearest ? 1 : 0;
  }
  return count;
}

}  // namespace relief3d::device
