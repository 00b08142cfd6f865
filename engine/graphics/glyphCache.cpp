#include "engine/graphics/glyphCache.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <unordered_map>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/rasterSupport.h"

namespace {

// What a kept mask costs beyond its coverage bytes: its list node, index node and record.
constexpr uint32_t kEntryOverheadBytes = 128;
constexpr int32_t kScratchSide = kGlyphMaskMaxSide + 2;
constexpr ColorRef kWhite = 0x00FFFFFF;

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const noexcept {
    uint64_t h = reinterpret_cast<uintptr_t>(k.face);
    auto mix = [&h](uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(k.firstPoint);
    mix(static_cast<uint32_t>(k.xScale) | uint64_t{static_cast<uint32_t>(k.yScale)} << 32);
    mix(static_cast<uint32_t>(k.dirCos) | uint64_t{static_cast<uint32_t>(k.dirSin)} << 32);
    mix(static_cast<uint64_t>(k.shift));
    mix(k.penXLow | uint64_t{k.penYLow} << 32);
    return static_cast<size_t>(h);
  }
};

struct Entry {
  GlyphKey key;
  GlyphMask mask;
  std::unique_ptr<uint8_t[]> coverage;
  uint32_t bytes;
};

int32_t FloorQuarter(int32_t v) { return v >> 2; }  // arithmetic shift: floor

}  // namespace

struct GlyphCache {
  uint32_t limit = kDefaultGlyphCacheBytes;
  uint32_t bytes = 0;
  std::list<Entry> recent;  // most recently used first
  std::unordered_map<GlyphKey, std::list<Entry>::iterator, GlyphKeyHash> index;
  // The canvas masks are made on, made on first need; its pixels are kept 0 between masks.
  GraphicsCanvas* scratch = nullptr;
  bool scratchFailed = false;
  // The scratch pixel white at each coverage 0..16 over 0, rising with the coverage.
  uint16_t levels[17] = {};
  // A mask's coverage as read back, before it is cut to the covered pixels.
  uint8_t work[kGlyphMaskMaxSide * kGlyphMaskMaxSide] = {};

  ~GlyphCache() { DestroyCanvas(scratch); }

  void EvictTo(uint32_t target) {
    while (bytes > target && !recent.empty()) {
      const Entry& last = recent.back();
      bytes -= last.bytes;
      index.erase(last.key);
      recent.pop_back();
    }
  }

  bool ReadyScratch() {
    if (scratch) return true;
    if (scratchFailed) return false;
    scratchFailed = true;
    scratch = CreateDibCanvas(nullptr, kScratchSide, kScratchSide);
    if (!scratch) return false;
    CanvasClear(scratch, 0);
    const uint16_t white = ColorToPixel(scratch, kWhite);
    for (int c = 1; c < 16; ++c) {
      uint16_t p = 0;
      ShadePixel(scratch, &p, c, white, 16);
      levels[c] = p;
    }
    levels[16] = white;
    // Coverage is read back from the pixel, so every level must give a pixel of its own.
    for (int c = 1; c <= 16; ++c) {
      if (levels[c] <= levels[c - 1]) {
        DestroyCanvas(scratch);
        scratch = nullptr;
        return false;
      }
    }
    scratchFailed = false;
    return true;
  }

  uint8_t Coverage(uint16_t pixel) const {
    if (pixel == 0) return 0;
    if (pixel == levels[16]) return 16;
    const uint16_t* at = std::lower_bound(levels + 1, levels + 16, pixel);
    return static_cast<uint8_t>(at - levels);
  }
};

GlyphCache* CanvasGlyphCache(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return nullptr;
  if (!canvas->glyphCache) canvas->glyphCache = new (std::nothrow) GlyphCache;
  return canvas->glyphCache;
}

void DestroyGlyphCache(GlyphCache* cache) { delete cache; }

const GlyphMask* FindGlyphMask(GlyphCache* cache, const GlyphKey& key) {
  if (!cache || cache->limit == 0) return nullptr;
  const auto found = cache->index.find(key);
  if (found == cache->index.end()) return nullptr;
  if (found->second != cache->recent.begin()) {
    cache->recent.splice(cache->recent.begin(), cache->recent, found->second);
  }
  return &found->second->mask;
}

GlyphMask GlyphMaskBox(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  // One pixel more on every side than the outline's pixels: the fill never reaches beyond.
  const int32_t left = FloorQuarter(minX) - 1, top = FloorQuarter(minY) - 1;
  return {left, top, FloorQuarter(maxX) + 2 - left, FloorQuarter(maxY) + 2 - top, nullptr, nullptr};
}

const GlyphMask* AddGlyphMask(GlyphCache* cache, const GlyphKey& key, const GraphicsCanvas* path,
                              int64_t originX, int64_t originY, int32_t minX, int32_t minY,
                              int32_t maxX, int32_t maxY) {
  if (!cache || cache->limit == 0 || path->pathCount <= 0) return nullptr;
  if (const auto found = cache->index.find(key); found != cache->index.end()) {
    return &found->second->mask;
  }
  GlyphMask box = GlyphMaskBox(minX, minY, maxX, maxY);
  if (box.width > kGlyphMaskMaxSide || box.height > kGlyphMaskMaxSide) return nullptr;
  // A mask that would push out most of the others is not worth keeping.
  const uint32_t most = static_cast<uint32_t>(box.width * box.height) + kEntryOverheadBytes;
  if (most > cache->limit / 4 || !cache->ReadyScratch()) return nullptr;
  GraphicsCanvas* s = cache->scratch;
  const int32_t n = path->pathCount;
  CanvasBeginPath(s);
  if (!PathReserve(s, n)) return nullptr;
  // Whole pixels only, so the fill's quarter rows and columns fall as they would on the canvas.
  const int64_t dx = originX + 4 * int64_t{box.left}, dy = originY + 4 * int64_t{box.top};
  PathWriter writer;
  writer.Open(s);
  for (int32_t i = 0; i < n; ++i) {
    writer.PutInRange(static_cast<int32_t>(path->pathX[i] - dx),
                      static_cast<int32_t>(path->pathY[i] - dy), path->pathKinds[i]);
  }
  writer.Close();
  const bool filled = FillPathAA(s, kWhite, 0) != 0;
  // Read back and cleared for the next glyph; the covered box found on the way.
  uint8_t* work = cache->work;
  int32_t x0 = box.width, x1 = -1, y0 = box.height, y1 = -1;
  for (int32_t y = 0; y < box.height; ++y) {
    uint16_t* row = CanvasRow(s, y);
    uint8_t* out = work + static_cast<size_t>(y) * box.width;
    for (int32_t x = 0; x < box.width; ++x) {
      out[x] = cache->Coverage(row[x]);
      if (out[x] == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = y;
    }
    std::memset(row, 0, sizeof(uint16_t) * static_cast<size_t>(box.width));
  }
  CanvasBeginPath(s);
  if (!filled) return nullptr;
  if (x1 < 0) x0 = x1 = y0 = y1 = 0;  // nothing covered: a mask of one empty pixel
  GlyphMask mask{box.left + x0, box.top + y0, x1 - x0 + 1, y1 - y0 + 1, nullptr, nullptr};
  const size_t cells = static_cast<size_t>(mask.width) * mask.height;
  const uint32_t bytes = static_cast<uint32_t>(cells + 2 * mask.height) + kEntryOverheadBytes;
  Entry entry;
  entry.key = key;
  entry.bytes = bytes;
  entry.coverage.reset(new (std::nothrow) uint8_t[cells + 2 * mask.height]);
  if (!entry.coverage) return nullptr;
  uint8_t* coverage = entry.coverage.get();
  uint8_t* spans = coverage + cells;
  for (int32_t y = 0; y < mask.height; ++y) {
    const uint8_t* in = work + static_cast<size_t>(y + y0) * box.width + x0;
    uint8_t* out = coverage + static_cast<size_t>(y) * mask.width;
    std::memcpy(out, in, static_cast<size_t>(mask.width));
    int32_t begin = 0, end = mask.width;
    while (begin < end && out[begin] == 0) ++begin;
    while (end > begin && out[end - 1] == 0) --end;
    spans[2 * y] = static_cast<uint8_t>(begin);
    spans[2 * y + 1] = static_cast<uint8_t>(end);
  }
  mask.coverage = coverage;
  mask.rowSpans = spans;
  entry.mask = mask;
  try {
    cache->EvictTo(bytes < cache->limit ? cache->limit - bytes : 0);
    cache->recent.push_front(std::move(entry));
    cache->index.emplace(key, cache->recent.begin());
  } catch (const std::bad_alloc&) {
    if (!cache->recent.empty() && cache->recent.front().key == key) cache->recent.pop_front();
    return nullptr;
  }
  cache->bytes += bytes;
  return &cache->recent.front().mask;
}

void CanvasSetGlyphCacheLimit(GraphicsCanvas* canvas, uint32_t bytes) {
  GlyphCache* cache = CanvasGlyphCache(canvas);
  if (!cache) return;
  cache->limit = bytes;
  cache->EvictTo(bytes);
}

uint32_t CanvasGlyphCacheBytes(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) && canvas->glyphCache ? canvas->glyphCache->bytes : 0;
}
