// Glyph coverage masks kept between frames.
//
// A map frame draws the same names in the same places frame after frame, and every character
// twice (halo, then body); filling each outline through the path rasteriser every time was most
// of a label's cost. The text layer asks the canvas's cache for a glyph's mask instead: the
// per-pixel coverage (0..16 quarter-pixel samples) the anti-aliased fill counts for that
// outline, made once by filling the outline on a small scratch canvas of the cache's own, and
// then blended into the canvas exactly as the fill writes its pixels (level, shade and clip mask
// included), so a glyph drawn from its mask is the same to the bit as one filled as a path.
//
// What makes the outline's quarter-pixel points, and so the key: the face and the glyph's
// outline (its first point), the x and y scales, the direction pair, the super- or subscript
// shift, and the pen's position below a whole pixel (18 bits of each coordinate in pen units).
// Whole pixels of pen movement only move the mask: the fill's walks are the same wherever the
// figure lies, as long as it lies wholly inside the canvas. A glyph that reaches an edge of the
// canvas, or is larger than the scratch canvas, is filled as a path as before. Nothing is
// rounded: the key is exact, so a glyph drawn anywhere else than before is a new mask, and a
// redrawn view (the same names at the same places) draws every glyph from its mask.
//
// Bounded: the masks together are held to a byte limit (kDefaultGlyphCacheBytes), the least
// recently used given up first. The cache belongs to one canvas and is used only by the thread
// drawing on that canvas, so it needs no lock.
#pragma once

#include <cstdint>

struct GraphicsCanvas;
struct BitmapFace;
struct GlyphCache;

inline constexpr uint32_t kDefaultGlyphCacheBytes = 512 * 1024;
// Largest mask side in pixels (the scratch canvas is two more each way).
inline constexpr int32_t kGlyphMaskMaxSide = 160;

// What fixes a glyph's outline in quarter pixels relative to the pen's whole pixel.
struct GlyphKey {
  const BitmapFace* face;
  uint32_t firstPoint;  // the glyph's first outline point in the face's outline tables
  int32_t xScale, yScale;
  int32_t dirCos, dirSin;
  int64_t shift;              // super- or subscript, in the glyph's y units times the y scale
  uint32_t penXLow, penYLow;  // the pen's position below a whole pixel (18 bits)

  bool operator==(const GlyphKey&) const = default;
};

// A glyph's coverage: width x height bytes, rows top first, each 0..16; pixel (0, 0) lies at
// (left, top) from the pen's whole pixel. Cut to the pixels the glyph covers; each row's first
// covered byte and the one past its last in rowSpans (two bytes a row).
struct GlyphMask {
  int32_t left, top;
  int32_t width, height;
  const uint8_t* coverage;
  const uint8_t* rowSpans;
};

// The canvas's cache, made on first use; null when memory runs out (glyphs are then filled as
// paths).
GlyphCache* CanvasGlyphCache(GraphicsCanvas* canvas);
void DestroyGlyphCache(GlyphCache* cache);

// The mask of a key, or null when none is kept.
const GlyphMask* FindGlyphMask(GlyphCache* cache, const GlyphKey& key);
// The pixels a mask made from an outline within the quarter-pixel box minX..maxX, minY..maxY
// covers, as GlyphMask's left, top, width and height (relative to the same origin as the box).
GlyphMask GlyphMaskBox(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
// Makes and keeps the mask of a glyph whose outline is the canvas's current path, in quarter
// pixels; (originX, originY) is the pen's whole pixel in quarter pixels, and minX..maxY the
// path's box relative to it. Null when the outline is too large for a mask or memory runs out.
const GlyphMask* AddGlyphMask(GlyphCache* cache, const GlyphKey& key, const GraphicsCanvas* path,
                              int64_t originX, int64_t originY, int32_t minX, int32_t minY,
                              int32_t maxX, int32_t maxY);

// The byte limit (0: nothing kept, every glyph filled as a path) and the bytes held now.
void CanvasSetGlyphCacheLimit(GraphicsCanvas* canvas, uint32_t bytes);
uint32_t CanvasGlyphCacheBytes(const GraphicsCanvas* canvas);
