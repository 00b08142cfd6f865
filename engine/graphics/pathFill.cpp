// The path fills of the canvas's current path (even-odd: plain, 4 x 4 anti-aliased, translucent,
// into the clip mask; non-zero, and the stroke outline's non-zero fill), and the blend of a
// coverage mask.
//
// A fill takes one of three ways: a path of one closed figure going only down on one side and
// only up on the other skips the crossing lists (monotoneFill.cpp); a stroke's outline sums
// signed coverage cells (cellFill.cpp); anything else puts every non-horizontal line edge of the
// path into per-row crossing lists (crossingLists.cpp), sorted and filled pair by pair of sorted
// crossings (crossingFill.cpp).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/graphics/crossingLists.h"
#include "engine/graphics/fillWriters.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/pathFillLists.h"
#include "engine/graphics/pathFills.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/rasterSupport.h"

using namespace pathfill;

namespace {

int FillCore(GraphicsCanvas* canvas, ColorRef color, int level, bool antiAlias,
             bool winding = false, bool shortcut = true, bool cells = false) {
  if (!IsCanvas(canvas)) return 0;
  if (level < 0 || level > kMaxFillLevel || canvas->pathCount < 0) return 0;
  const uint16_t pixel = ColorToPixel(canvas, CanvasResolveColor(canvas, color));
  int32_t top = 0;
  int32_t bottom = 0;
  if (shortcut && IsMonotoneFigure(canvas, &top, &bottom)) {
    return FillMonotoneFigure(canvas, top, bottom, pixel, level, antiAlias, winding);
  }
  if (cells && winding && antiAlias) {
    const int drawn = FillCells(canvas, pixel, level);
    if (drawn >= 0) return drawn;
  }
  EdgeGrid grid;
  if (!BuildPathEdges(canvas, antiAlias, &grid, winding)) return 0;
  if (antiAlias) {
    FillRowsAA(canvas, grid, pixel, level);
  } else {
    FillRowsPlain(canvas, grid, pixel, level);
  }
  return 1;
}

void SetClipBits(uint8_t* row, int32_t a, int32_t b, bool set) {
  for (int32_t x = a; x <= b;) {
    if ((x & 7) == 0 && b - x >= 7) {
      row[x >> 3] = set ? 0xFF : 0x00;
      x += 8;
      continue;
    }
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
    row[x >> 3] = static_cast<uint8_t>(set ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
    ++x;
  }
}

}  // namespace

// --- fills ---------------------------------------------------------------------------------------

int FillPath(GraphicsCanvas* canvas, ColorRef color, int level) {
  if (!IsCanvas(canvas)) return 0;
  return FillCore(canvas, color, level, canvas->antiAlias != 0);
}

int FillPathAA(GraphicsCanvas* canvas, ColorRef color, int level) {
  return FillCore(canvas, color, level, true);
}

int BlendCoverageMask(GraphicsCanvas* canvas, ColorRef color, int32_t left, int32_t top,
                      int32_t width, int32_t height, const uint8_t* coverage,
                      const uint8_t* rowSpans) {
  if (!IsCanvas(canvas) || !coverage || left < 0 || top < 0 || width < 0 || height < 0 ||
      width > canvas->stride - left || height > canvas->height - top) {
    return 0;
  }
  const uint16_t pixel = ColorToPixel(canvas, CanvasResolveColor(canvas, color));
  const CoverageWriter writer(canvas, pixel, 0);
  const bool opaque565 = !canvas->clipEnabled && IsCanvas565(*canvas);
  const unsigned shade = canvas->shade;
  constexpr uint32_t kFull4 = 0x01010101u * kFullCoverage;
  const uint64_t pixels4 = pixel * 0x0001000100010001ull;
  for (int32_t j = 0; j < height; ++j) {
    uint16_t* row = CanvasRow(canvas, top + j) + left;
    const uint8_t* c = coverage + static_cast<size_t>(j) * width;
    const int32_t begin = rowSpans ? std::min<int32_t>(rowSpans[2 * j], width) : 0;
    const int32_t end = rowSpans ? std::min<int32_t>(rowSpans[2 * j + 1], width) : width;
    if (opaque565) {
      // CoverageWriter::Write's opaque case, with its tests settled once for the mask.
      for (int32_t i = begin; i < end; ++i) {
        const unsigned v = c[i];
        if (v >= kFullCoverage) {
          row[i] = pixel;
          // A glyph's inside: the fully covered pixels after it four at a time.
          uint32_t next4 = 0;
          while (end - i > 4 && (std::memcpy(&next4, c + i + 1, sizeof next4), next4 == kFull4)) {
            std::memcpy(row + i + 1, &pixels4, sizeof pixels4);
            i += 4;
          }
        } else if (v != 0) {
          row[i] = Blend565(pixel, row[i], std::min(kFullCoverage, (v + shade) & 0xFFu));
        }
      }
      continue;
    }
    for (int32_t i = begin; i < end; ++i) {
      if (c[i] != 0) writer.Write(row - left, top + j, left + i, c[i]);
    }
  }
  return 1;
}

int FillPathNonZero(GraphicsCanvas* canvas, ColorRef color, int level) {
  if (!IsCanvas(canvas)) return 0;
  return FillCore(canvas, color, level, canvas->antiAlias != 0, true);
}

int FillStrokeNonZero(GraphicsCanvas* canvas, ColorRef color, int level) {
  if (!IsCanvas(canvas)) return 0;
  return FillCore(canvas, color, level, canvas->antiAlias != 0, true, true, true);
}

bool PathTakesMonotoneFill(const GraphicsCanvas* canvas) {
  int32_t top = 0;
  int32_t bottom = 0;
  return canvas->pathCount > 0 && IsMonotoneFigure(canvas, &top, &bottom);
}

int FillPathByCrossingLists(GraphicsCanvas* canvas, ColorRef color, int level, bool antiAlias,
                            bool winding) {
  return FillCore(canvas, color, level, antiAlias, winding, false);
}

int CanvasClipToPath(GraphicsCanvas* canvas, int flag) {
  if (!IsCanvas(canvas) || canvas->pathCount < 0) return 0;
  EdgeGrid grid;
  if (!BuildPathEdges(canvas, false, &grid)) return 0;
  const int32_t maxX = canvas->clipWidth - 1;
  for (int32_t y = grid.first; y <= grid.last; ++y) {
    const RowCrossings list = TakeRow(grid, y);
    uint8_t* row = canvas->clipMask + static_cast<intptr_t>(y) * canvas->clipRowBytes;
    for (int32_t k = 0; k + 1 < list.count; k += 2) {
      const int32_t a = list.x[k];
      const int32_t b = list.x[k + 1];
      if (b < 0 || a > maxX) continue;
      SetClipBits(row, std::max(a, 0), std::min(b, maxX), flag != 0);
    }
  }
  return 1;
}
