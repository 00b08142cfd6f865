/*
 * Paints rectangles and rounded rectangles on a canvas, either in one colour, at one alpha, or
 * with a colour and alpha ramp running down the rows or across the columns. Each public call
 * checks the canvas, orders the corners and clamps them into an Extent, builds a Ramp when there
 * is a gradient, and passes a brush to PaintRoundRect. PaintRoundRect fills the straight parts
 * through the brush's Fill and then blends the corner pixels through its Cover, using weights from
 * AllocCornerMask. The corner mask samples each pixel as 4 x 4: MarkQuarterDisc traces the disc
 * edge, and AllocCornerMask counts the covered samples into weights of 0..256. All pixel mixing
 * goes through Blender and the canvas's channel masks.
 */
#include "engine/graphics/gradients.h"

#include <algorithm>

#include "engine/graphics/primitives.h"
#include "engine/core/jAlloc.h"

namespace {

// Corners ordered and clamped to the canvas: columns 0..stride - 1, rows 0..height - 1.
struct Extent {
  int32_t left, top, right, bottom;
};

// False when the ordered box lies wholly outside the canvas; in that case extent is left
// untouched. Otherwise the box is cut to the canvas, so a box partly off the canvas keeps only its
// visible rows and columns.
bool ClampExtent(const GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, Extent& extent) {
  const int32_t x0 = std::min(left, right), x1 = std::max(left, right);
  const int32_t y0 = std::min(top, bottom), y1 = std::max(top, bottom);
  // Columns are bounded by stride rather than by a width field, so the extent may reach every
  // pixel a row holds.
  if (x1 < 0 || x0 > canvas->stride - 1 || y1 < 0 || y0 > canvas->height - 1) return false;
  extent = {std::max(x0, 0), std::max(y0, 0), std::min(x1, canvas->stride - 1),
            std::min(y1, canvas->height - 1)};
  return true;
}

// Effective corner radius: at most the clamped width - 1 and height - 1.
int32_t EffectiveRadius(const Extent& e, int radius) {
  // The radius is held to the clamped size, so the r corner rows at the top and the r at the
  // bottom, and the same for columns, index inside the extent. Example: a 5 x 3 extent (right -
  // left 4, bottom - top 2) with radius 10 gives 2; a negative radius gives 0.
  return std::max(0, std::min({radius, e.right - e.left, e.bottom - e.top}));
}

// 256 is a full weight in Blender, so alpha is kept to the weight range it accepts.
int ClampAlpha(int alpha) { return std::clamp(alpha, 0, 256); }

// BlendPixel for a canvas already checked, weight within 0..256 (so no channel overflows its
// mask and the cap of BlendPixel never bites).
struct Blender {
  uint32_t red, green, blue;
  explicit Blender(const GraphicsCanvas* c)
      : red(c->redMask), green(c->greenMask), blue(c->blueMask) {}
  // Mixes a at weight/256 with b at (256 - weight)/256, one channel at a time. Each channel is
  // masked before the multiply and again after the shift, so a carry cannot spill into the next
  // channel. Example: weight 0 gives b, and weight 256 gives a.
  uint16_t operator()(uint16_t a, uint16_t b, int weight) const {
    const uint32_t w = static_cast<uint32_t>(weight), iw = 256 - w;
    return static_cast<uint16_t>((((a & red) * w + (b & red) * iw) >> 8 & red) |
                                 (((a & green) * w + (b & green) * iw) >> 8 & green) |
                                 (((a & blue) * w + (b & blue) * iw) >> 8 & blue));
  }
  // Blends one colour at one weight over count pixels: the colour's share is computed once.
  void Span(uint16_t* p, int32_t count, uint16_t a, int weight) const {
    // The new colour's part of each channel does not change across the span, so only the old
    // pixel's part is computed inside the loop.
    const uint32_t w = static_cast<uint32_t>(weight), iw = 256 - w;
    const uint32_t r = red, g = green, b = blue;
    const uint32_t ar = (a & r) * w, ag = (a & g) * w, ab = (a & b) * w;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t old = p[i];
      p[i] = static_cast<uint16_t>((((old & r) * iw + ar) >> 8 & r) |
                                   (((old & g) * iw + ag) >> 8 & g) |
                                   (((old & b) * iw + ab) >> 8 & b));
    }
  }
};

// The colour (and alpha) ramp along one axis of the clamped extent.
struct Ramp {
  Blender blend;
  int32_t first = 0;       // first row or column of the clamped extent
  int64_t n = 1;           // last - first, >= 1
  bool mirrored = false;   // colour 1 belongs to the last row or column
  uint16_t pixel1 = 0, pixel2 = 0;
  int alpha1 = 256, alpha2 = 256;

  explicit Ramp(const GraphicsCanvas* canvas) : blend(canvas) {}
  // Distance of pos from colour 1's end. When mirrored it is counted from the last row or column
  // back, so the colour passed as color1 stays at the corner passed first, even when the corners
  // arrive swapped.
  int64_t Step(int32_t pos) const { return mirrored ? first + n - pos : pos - first; }
  uint16_t ColorAt(int32_t pos) const {
    // Weight 0 at step 0 gives pixel1, and weight 256 at step n gives pixel2.
    return blend(pixel2, pixel1, GradientColorWeight(Step(pos), n));
  }
  int AlphaAt(int32_t pos) const { return GradientAlpha(Step(pos), n, alpha1, alpha2); }
};

// The ramp is stretched over the clamped rows or columns only. A rectangle that runs off the
// canvas therefore shows its whole colour range within the visible part.
Ramp MakeRamp(const GraphicsCanvas* canvas, int32_t first, int32_t last, bool mirrored,
              ColorRef color1, ColorRef color2, int alpha1, int alpha2) {
  Ramp ramp(canvas);
  ramp.first = first;
  ramp.n = int64_t{last} - first;
  // Callers set this when the given corners were swapped, which ClampExtent has already ordered.
  ramp.mirrored = mirrored;
  ramp.pixel1 = ColorToPixel(canvas, color1);
  ramp.pixel2 = ColorToPixel(canvas, color2);
  ramp.alpha1 = alpha1;
  ramp.alpha2 = alpha2;
  return ramp;
}

// Brushes paint the straight parts (Fill: full coverage over a span of one row) and the corner
// pixels (Cover: coverage weight 0..256) of the shapes below.
struct SolidBrush {
  Blender blend;
  uint16_t pixel;
  // The row index is ignored, because a solid colour is the same on every row.
  void Fill(uint16_t* row, int32_t, int32_t x0, int32_t x1) const {
    std::fill(row + x0, row + x1 + 1, pixel);
  }
  void Cover(uint16_t* p, int32_t, int32_t, int weight) const { *p = blend(pixel, *p, weight); }
};

struct AlphaBrush {
  Blender blend;
  uint16_t pixel;
  int alpha;
  void Fill(uint16_t* row, int32_t, int32_t x0, int32_t x1) const {
    blend.Span(row + x0, x1 - x0 + 1, pixel, alpha);
  }
  // The corner's coverage weight is scaled by the brush alpha. Example: weight 128 at alpha 128
  // blends at 64.
  void Cover(uint16_t* p, int32_t, int32_t, int weight) const {
    *p = blend(pixel, *p, weight * alpha / 256);
  }
};

// Row gradient: one colour (and alpha) per row.
struct RowGradientBrush {
  // A reference: the ramp must outlive the brush, which it does because both are locals of
  // RowGradient.
  const Ramp& ramp;
  bool withAlpha;
  // The colour is looked up once per row and then written or blended across the whole span.
  void Fill(uint16_t* row, int32_t y, int32_t x0, int32_t x1) const {
    const uint16_t pixel = ramp.ColorAt(y);
    if (!withAlpha) {
      std::fill(row + x0, row + x1 + 1, pixel);
      return;
    }
    ramp.blend.Span(row + x0, x1 - x0 + 1, pixel, ramp.AlphaAt(y));
  }
  // Coverage is scaled by the row's alpha only for an alpha gradient; without alpha, full coverage
  // writes the ramp colour as it stands.
  void Cover(uint16_t* p, int32_t, int32_t y, int weight) const {
    if (withAlpha) weight = weight * ramp.AlphaAt(y) / 256;
    *p = ramp.blend(ramp.ColorAt(y), *p, weight);
  }
};

// Column gradient. Its colours and alphas are computed once per call into a table of columns,
// with each column's share of every channel (colour x alpha) and the old pixel's weight
// (256 - alpha) ready for the blend; without the table (no memory) each pixel computes its own.
struct ColumnTable {
  uint16_t* colors = nullptr;
  uint16_t* alphas = nullptr;
  uint32_t* redShare = nullptr;
  uint32_t* greenShare = nullptr;
  uint32_t* blueShare = nullptr;
  uint32_t* oldWeight = nullptr;
  void* block = nullptr;

  // Twenty bytes a column: four 32-bit arrays and two 16-bit arrays, all in one block.
  static constexpr uint32_t kBytesPerColumn = 2 * sizeof(uint16_t) + 4 * sizeof(uint32_t);

  // Returns false when the allocation fails, leaving block null. Brushes test block and then
  // compute each column from the ramp instead.
  bool Build(const Ramp& ramp, int32_t left, int32_t right) {
    const uint32_t n = static_cast<uint32_t>(right - left + 1);
    block = jAlloc(n * kBytesPerColumn, kGradientsAllocTag, __LINE__);
    if (!block) return false;
    // The 32-bit arrays come first, so each of them starts at a multiple of four bytes from the
    // start of the block; the 16-bit arrays follow after them.
    redShare = static_cast<uint32_t*>(block);
    greenShare = redShare + n;
    blueShare = greenShare + n;
    oldWeight = blueShare + n;
    colors = reinterpret_cast<uint16_t*>(oldWeight + n);
    alphas = colors + n;
    const Blender& m = ramp.blend;
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t x = left + static_cast<int32_t>(i);
      const uint16_t c = ramp.ColorAt(x);
      const uint32_t a = static_cast<uint32_t>(ramp.AlphaAt(x));
      colors[i] = c;
      alphas[i] = static_cast<uint16_t>(a);
      // Each channel is premultiplied by its alpha here, so that blending a pixel later takes one
      // multiply for each channel.
      redShare[i] = (c & m.red) * a;
      greenShare[i] = (c & m.green) * a;
      blueShare[i] = (c & m.blue) * a;
      // Without alpha the ramp's alphas are both 256, so the old pixel's weight is 0 for every
      // column.
      oldWeight[i] = 256 - a;
    }
    return true;
  }
  ~ColumnTable() {
    if (block) jFree(block, kGradientsAllocTag, __LINE__);
  }
};

struct ColumnGradientBrush {
  const Ramp& ramp;
  bool withAlpha;
  int32_t left;
  const ColumnTable& table;

  // Columns are stored from the extent's left edge, so x - left is the index into the table.
  uint16_t ColorAt(int32_t x) const {
    return table.block ? table.colors[x - left] : ramp.ColorAt(x);
  }
  int AlphaAt(int32_t x) const { return table.block ? table.alphas[x - left] : ramp.AlphaAt(x); }
  void Fill(uint16_t* row, int32_t, int32_t x0, int32_t x1) const {
    if (!table.block) {
      for (int32_t x = x0; x <= x1; ++x) {
        row[x] = withAlpha ? ramp.blend(ramp.ColorAt(x), row[x], ramp.AlphaAt(x)) : ramp.ColorAt(x);
      }
      return;
    }
    // first is a column index into the table, while count is the number of pixels in the span.
    const int32_t first = x0 - left, count = x1 - x0 + 1;
    if (!withAlpha) {
      std::copy(table.colors + first, table.colors + first + count, row + x0);
      return;
    }
    // Same arithmetic as Blender::Span, but with the colour's part and the old pixel's weight
    // differing from column to column.
    const uint32_t r = ramp.blend.red, g = ramp.blend.green, b = ramp.blend.blue;
    const uint32_t* rs = table.redShare + first;
    const uint32_t* gs = table.greenShare + first;
    const uint32_t* bs = table.blueShare + first;
    const uint32_t* iw = table.oldWeight + first;
    uint16_t* p = row + x0;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t old = p[i];
      p[i] = static_cast<uint16_t>((((old & r) * iw[i] + rs[i]) >> 8 & r) |
                                   (((old & g) * iw[i] + gs[i]) >> 8 & g) |
                                   (((old & b) * iw[i] + bs[i]) >> 8 & b));
    }
  }
  // Corner pixels are few, so they blend one at a time. The column's alpha scales the coverage
  // weight, as in RowGradientBrush.
  void Cover(uint16_t* p, int32_t x, int32_t, int weight) const {
    if (withAlpha) weight = weight * AlphaAt(x) / 256;
    *p = ramp.blend(ColorAt(x), *p, weight);
  }
};

// Paints a filled (frame false) or one-pixel outlined (frame true) rectangle of the clamped
// extent with corners of the effective radius r (0: square corners).
template <class Brush>
void PaintRoundRect(GraphicsCanvas* canvas, const Extent& e, int32_t r, bool frame,
                    const Brush& brush) {
  // A frame is one pixel wide: the top and bottom rows between the corners, then the two side
  // columns below and above the corner rows.
  if (frame) {
    const int32_t x0 = e.left + r, x1 = e.right - r;
    // Skipped when the corners meet, which happens when r covers more than half the width.
    if (x0 <= x1) {
      brush.Fill(CanvasRow(canvas, e.top), e.top, x0, x1);
      brush.Fill(CanvasRow(canvas, e.bottom), e.bottom, x0, x1);
    }
    // Rows inside the corner bands are left to the corner mask.
    for (int32_t y = e.top + r; y <= e.bottom - r; ++y) {
      uint16_t* row = CanvasRow(canvas, y);
      brush.Fill(row, y, e.left, e.left);
      brush.Fill(row, y, e.right, e.right);
    }
  } else {
    for (int32_t y = e.top; y <= e.bottom; ++y) {
      // The first r and the last r rows are narrowed by r on each side, and the rest of the rows
      // are painted edge to edge.
      const bool cornerBand = y < e.top + r || y > e.bottom - r;
      const int32_t x0 = cornerBand ? e.left + r : e.left;
      const int32_t x1 = cornerBand ? e.right - r : e.right;
      if (x0 <= x1) brush.Fill(CanvasRow(canvas, y), y, x0, x1);
    }
  }
  // With square corners everything has been painted already.
  if (r <= 0) return;
  uint16_t* mask = AllocCornerMask(r, frame ? 1 : 0);
  // When the corner mask cannot be allocated, the corner squares stay unpainted, while the
  // straight parts are already drawn.
  if (!mask) return;
  // Weights are those of the top-left corner. They are mirrored to the other three corners: row i
  // counts from the top and from the bottom, and column j from the left and from the right.
  for (int32_t i = 0; i < r; ++i) {
    uint16_t* upper = CanvasRow(canvas, e.top + i);
    uint16_t* lower = CanvasRow(canvas, e.bottom - i);
    for (int32_t j = 0; j < r; ++j) {
      // Zero-weight pixels lie outside the rounded edge, or inside the cleared centre of a frame,
      // and are skipped.
      const int weight = mask[i * r + j];
      if (weight == 0) continue;
      const int32_t xl = e.left + j, xr = e.right - j;
      brush.Cover(upper + xl, xl, e.top + i, weight);
      brush.Cover(upper + xr, xr, e.top + i, weight);
      brush.Cover(lower + xl, xl, e.bottom - i, weight);
      brush.Cover(lower + xr, xr, e.bottom - i, weight);
    }
  }
  FreeCornerMask(mask);
}

// A ramp of rows from e.top to e.bottom. When only one row is visible, n would be 0, so nothing is
// drawn.
void RowGradient(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, int radius, ColorRef color1, ColorRef color2, bool withAlpha,
                 int alpha1, int alpha2) {
  Extent e;
  if (!ClampExtent(canvas, left, top, right, bottom, e) || e.top == e.bottom) return;
  // Mirrored when the caller's top is below its bottom, so that colour 1 stays on the row given as
  // top.
  const Ramp ramp =
      MakeRamp(canvas, e.top, e.bottom, top > bottom, color1, color2, alpha1, alpha2);
  PaintRoundRect(canvas, e, EffectiveRadius(e, radius), false,
                 RowGradientBrush{ramp, withAlpha});
}

// The same as RowGradient, but across columns, with the per-column values worked out ahead in a
// ColumnTable.
void ColumnGradient(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, int radius, ColorRef color1, ColorRef color2, bool withAlpha,
                    int alpha1, int alpha2) {
  Extent e;
  if (!ClampExtent(canvas, left, top, right, bottom, e) || e.left == e.right) return;
  const Ramp ramp =
      MakeRamp(canvas, e.left, e.right, left > right, color1, color2, alpha1, alpha2);
  ColumnTable table;
  // The result is not checked: on failure the brush reads the ramp for each pixel instead.
  table.Build(ramp, e.left, e.right);
  PaintRoundRect(canvas, e, EffectiveRadius(e, radius), false,
                 ColumnGradientBrush{ramp, withAlpha, e.left, table});
}

// Marks the quarter disc of the given radius (in samples) centred on the inner corner (grid,
// grid) of a grid x grid sample square, as the midpoint circle walk visits it. Every run the
// walk marks ends at the last column, so each sample row is one run [start, grid - 1] and only
// its start is kept: the smallest column marked (grid: none).
void MarkQuarterDisc(int32_t* rowStart, int32_t grid, int32_t radius) {
  // Rows outside the grid are dropped and negative columns clamp to 0, because a disc of the full
  // grid radius reaches its edge.
  auto mark = [&](int32_t row, int32_t column) {
    if (row < 0 || row >= grid) return;
    rowStart[row] = std::min(rowStart[row], std::max(column, 0));
  };
  // Midpoint circle walk over one octant from the top (x 0, y radius). Each step marks that point
  // and its mirror across the diagonal, so both halves of the quarter disc are reached.
  int32_t y = radius;
  int32_t e = 1 - radius;
  for (int32_t x = 0; x < y; ++x) {
    if (e >= 0) {
      e += 2 - 2 * y;
      --y;
    }
    e += 2 * x + 3;
    // The centre sits at (grid, grid), so offset x from it maps to row grid - 1 - x, and offset y
    // maps to column grid - y.
    mark(grid - 1 - x, grid - y);
    mark(grid - y, grid - 1 - x);
  }
}

}  // namespace

// --- weights ------------------------------------------------------------------------------

int GradientColorWeight(int64_t k, int64_t n) {
  // A zero-length ramp gives colour 2 at full weight.
  if (n <= 0) return 256;
  // Rounded up, then capped at 256. Example: n 3 gives 0, 86, 171, 256 for k 0..3.
  return static_cast<int>(std::min<int64_t>(256, (256 * k + n - 1) / n));
}

// Alpha moves in a straight line from alpha1 at step 0 towards alpha2 at step n, and the result is
// kept to 0..256.
int GradientAlpha(int64_t k, int64_t n, int alpha1, int alpha2) {
  if (n <= 0) return ClampAlpha(alpha1);
  // Adding n - 1 before dividing makes a rising alpha round up. Example: alpha1 0, alpha2 256, n 4
  // gives 64 at k 1 and 256 at k 4.
  const int64_t alpha = alpha1 + (n - 1 + k * (int64_t{alpha2} - alpha1)) / n;
  return static_cast<int>(std::clamp<int64_t>(alpha, 0, 256));
}

// --- corner mask --------------------------------------------------------------------------

uint16_t* AllocCornerMask(int radius, int border) {
  // Returns an r x r array of weights 0..256, row-major, for the top-left corner; the caller frees
  // it with FreeCornerMask. It is null for a radius out of range or when memory runs out.
  if (radius < 1 || radius > kMaxCanvasSide) return nullptr;
  // Four samples a pixel each way. Example: radius 2 gives an 8 x 8 sample grid.
  const int32_t grid = 4 * radius;
  // Per sample row: start of the disc's run and start of the cleared inner run.
  auto* starts = static_cast<int32_t*>(
      jAlloc(static_cast<uint32_t>(grid) * 2 * sizeof(int32_t), kGradientsAllocTag, __LINE__));
  auto* mask = static_cast<uint16_t*>(jAlloc(
      static_cast<uint32_t>(radius) * static_cast<uint32_t>(radius) * sizeof(uint16_t),
      kGradientsAllocTag, __LINE__));
  if (!starts || !mask) {
    if (starts) jFree(starts, kGradientsAllocTag, __LINE__);
    if (mask) jFree(mask, kGradientsAllocTag, __LINE__);
    return nullptr;
  }
  // For each sample row the covered samples run from setStart up to clearStart - 1. A start of
  // grid marks none, so a row with no clear run stays covered to its end.
  int32_t* setStart = starts;
  int32_t* clearStart = starts + grid;
  std::fill(starts, starts + 2 * grid, grid);
  MarkQuarterDisc(setStart, grid, grid);
  // For a frame, an inner disc of radius grid - 4 * border + 1 is cleared from the outer one,
  // leaving a ring. Example: radius 2 and border 1 give an outer radius of 8 and an inner radius
  // of 5 samples.
  if (border >= 1) MarkQuarterDisc(clearStart, grid, grid - 4 * border + 1);

  for (int32_t i = 0; i < radius; ++i) {
    for (int32_t j = 0; j < radius; ++j) {
      int count = 0;
      // The covered samples in the pixel's four sample rows are counted, each row cut to the
      // pixel's four columns 4j..4j+3.
      for (int32_t row = 4 * i; row < 4 * i + 4; ++row) {
        const int32_t first = std::max(setStart[row], 4 * j);
        const int32_t last = std::min(clearStart[row] - 1, 4 * j + 3);
        if (last >= first) count += last - first + 1;
      }
      // 16 samples times 16 gives 256, which is full weight for Blender.
      mask[i * radius + j] = static_cast<uint16_t>(16 * count);
    }
  }
  // Only the mask is returned, so the row starts are freed here.
  jFree(starts, kGradientsAllocTag, __LINE__);
  return mask;
}

void FreeCornerMask(uint16_t* mask) {
  if (mask) jFree(mask, kGradientsAllocTag, __LINE__);
}

// --- rectangle gradients ------------------------------------------------------------------

void CanvasGradientRectV(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, ColorRef color1, ColorRef color2) {
  if (!IsCanvas(canvas)) return;
  // Equal colours need no ramp, so the plain rectangle fill is used.
  if (color1 == color2) {
    CanvasFillRect(canvas, left, top, right, bottom, color1);
    return;
  }
  RowGradient(canvas, left, top, right, bottom, 0, color1, color2, false, 256, 256);
}

void CanvasGradientRectH(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, ColorRef color1, ColorRef color2) {
  if (!IsCanvas(canvas)) return;
  if (color1 == color2) {
    CanvasFillRect(canvas, left, top, right, bottom, color1);
    return;
  }
  ColumnGradient(canvas, left, top, right, bottom, 0, color1, color2, false, 256, 256);
}

void CanvasGradientRectAlphaV(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, ColorRef color1, ColorRef color2, int alpha1,
                              int alpha2) {
  if (!IsCanvas(canvas)) return;
  RowGradient(canvas, left, top, right, bottom, 0, color1, color2, true, alpha1, alpha2);
}

void CanvasGradientRectAlphaH(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, ColorRef color1, ColorRef color2, int alpha1,
                              int alpha2) {
  if (!IsCanvas(canvas)) return;
  ColumnGradient(canvas, left, top, right, bottom, 0, color1, color2, true, alpha1, alpha2);
}

// --- rounded rectangles -------------------------------------------------------------------

void CanvasFrameRoundRect(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int radius, ColorRef color) {
  if (!IsCanvas(canvas)) return;
  // A frame with square corners is drawn by the plain rectangle frame; rounded frames continue
  // below.
  if (radius <= 0) {
    CanvasFrameRect(canvas, left, top, right, bottom, color);
    return;
  }
  Extent e;
  if (!ClampExtent(canvas, left, top, right, bottom, e)) return;
  PaintRoundRect(canvas, e, EffectiveRadius(e, radius), true,
                 SolidBrush{Blender(canvas), ColorToPixel(canvas, color)});
}

// A null rect draws nothing; otherwise its four edges are passed through unchanged.
void CanvasFrameRoundRectR(GraphicsCanvas* canvas, const jBox* rect, int radius, ColorRef color) {
  if (rect) {
    CanvasFrameRoundRect(canvas, rect->left, rect->top, rect->right, rect->bottom, radius, color);
  }
}

void CanvasFrameRoundRectAlpha(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int radius, ColorRef color, int alpha) {
  if (!IsCanvas(canvas)) return;
  if (radius <= 0) {
    CanvasFrameRectAlpha(canvas, left, top, right, bottom, color, alpha);
    return;
  }
  Extent e;
  if (!ClampExtent(canvas, left, top, right, bottom, e)) return;
  PaintRoundRect(canvas, e, EffectiveRadius(e, radius), true,
                 AlphaBrush{Blender(canvas), ColorToPixel(canvas, color), ClampAlpha(alpha)});
}

void CanvasFillRoundRect(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, int radius, ColorRef color) {
  if (!IsCanvas(canvas)) return;
  if (radius <= 0) {
    CanvasFillRect(canvas, left, top, right, bottom, color);
    return;
  }
  Extent e;
  if (!ClampExtent(canvas, left, top, right, bottom, e)) return;
  PaintRoundRect(canvas, e, EffectiveRadius(e, radius), false,
                 SolidBrush{Blender(canvas), ColorToPixel(canvas, color)});
}

void CanvasFillRoundRectR(GraphicsCanvas* canvas, const jBox* rect, int radius, ColorRef color) {
  if (rect) {
    CanvasFillRoundRect(canvas, rect->left, rect->top, rect->right, rect->bottom, radius, color);
  }
}

void CanvasFillRoundRectAlpha(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int radius, ColorRef color, int alpha) {
  if (!IsCanvas(canvas)) return;
  if (radius <= 0) {
    // The alpha is clamped before it is narrowed, so out-of-range values arrive as 0 or 256.
    CanvasFillRectAlpha(canvas, left, top, right, bottom, color,
                        static_cast<uint16_t>(ClampAlpha(alpha)));
    return;
  }
  Extent e;
  if (!ClampExtent(canvas, left, top, right, bottom, e)) return;
  PaintRoundRect(canvas, e, EffectiveRadius(e, radius), false,
                 AlphaBrush{Blender(canvas), ColorToPixel(canvas, color), ClampAlpha(alpha)});
}

void CanvasFillRoundRectAlphaR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                               ColorRef color, int alpha) {
  if (rect) {
    CanvasFillRoundRectAlpha(canvas, rect->left, rect->top, rect->right, rect->bottom, radius,
                             color, alpha);
  }
}

void CanvasGradientRoundRectV(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int radius, ColorRef color1, ColorRef color2) {
  if (!IsCanvas(canvas)) return;
  if (color1 == color2) {
    CanvasFillRoundRect(canvas, left, top, right, bottom, radius, color1);
    return;
  }
  RowGradient(canvas, left, top, right, bottom, radius, color1, color2, false, 256, 256);
}

void CanvasGradientRoundRectVR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                               ColorRef color1, ColorRef color2) {
  if (rect) {
    CanvasGradientRoundRectV(canvas, rect->left, rect->top, rect->right, rect->bottom, radius,
                             color1, color2);
  }
}

void CanvasGradientRoundRectH(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int radius, ColorRef color1, ColorRef color2) {
  if (!IsCanvas(canvas)) return;
  if (color1 == color2) {
    CanvasFillRoundRect(canvas, left, top, right, bottom, radius, color1);
    return;
  }
  ColumnGradient(canvas, left, top, right, bottom, radius, color1, color2, false, 256, 256);
}

void CanvasGradientRoundRectHR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                               ColorRef color1, ColorRef color2) {
  if (rect) {
    CanvasGradientRoundRectH(canvas, rect->left, rect->top, rect->right, rect->bottom, radius,
                             color1, color2);
  }
}

void CanvasGradientRoundRectAlphaV(GraphicsCanvas* canvas, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom, int radius, ColorRef color1,
                                   ColorRef color2, int alpha1, int alpha2) {
  if (!IsCanvas(canvas)) return;
  RowGradient(canvas, left, top, right, bottom, radius, color1, color2, true, alpha1, alpha2);
}

void CanvasGradientRoundRectAlphaVR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                                    ColorRef color1, ColorRef color2, int alpha1, int alpha2) {
  if (rect) {
    CanvasGradientRoundRectAlphaV(canvas, rect->left, rect->top, rect->right, rect->bottom,
                                  radius, color1, color2, alpha1, alpha2);
  }
}

void CanvasGradientRoundRectAlphaH(GraphicsCanvas* canvas, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom, int radius, ColorRef color1,
                                   ColorRef color2, int alpha1, int alpha2) {
  if (!IsCanvas(canvas)) return;
  ColumnGradient(canvas, left, top, right, bottom, radius, color1, color2, true, alpha1, alpha2);
}

void CanvasGradientRoundRectAlphaHR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                                    ColorRef color1, ColorRef color2, int alpha1, int alpha2) {
  if (rect) {
    CanvasGradientRoundRectAlphaH(canvas, rect->left, rect->top, rect->right, rect->bottom,
                                  radius, color1, color2, alpha1, alpha2);
  }
}
