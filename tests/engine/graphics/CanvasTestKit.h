// Set-up shared by the canvas tests: an owning canvas pointer, a canvas on a known background,
// shade-level and whole-surface probes, and whether allocation failures can be forced.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/graphics/primitives.h"
#include "engine/core/jAlloc.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/images/CanvasProbe.h"

namespace canvastest {

struct CanvasDeleter {
  void operator()(GraphicsCanvas* canvas) const { DestroyCanvas(canvas); }
};
using CanvasPtr = std::unique_ptr<GraphicsCanvas, CanvasDeleter>;

// A canvas whose whole surface, spare row included, holds background.
inline CanvasPtr MakeCanvas(int32_t width, int32_t height, uint16_t background = 0) {
  CanvasPtr canvas(CreateDibCanvas(nullptr, width, height));
  if (canvas) testsupport::FillSurface(canvas.get(), background);
  return canvas;
}

// Level 0..16 of white shaded over black, or -1 for a pixel no level gives.
inline int LevelAt(GraphicsCanvas* canvas, int32_t x, int32_t y) {
  const uint16_t pixel = testsupport::PixelAt(canvas, x, y);
  for (int level = 0; level <= 16; ++level) {
    uint16_t p = 0;
    ShadePixel(canvas, &p, level, 0xFFFF, 16);
    if (p == pixel) return level;
  }
  return -1;
}

inline bool SameSurface(const GraphicsCanvas* a, const GraphicsCanvas* b) {
  const size_t bytes = static_cast<size_t>(a->stride) * (a->height + 1) * sizeof(uint16_t);
  return a->stride == b->stride && a->height == b->height &&
         std::memcmp(a->pixels, b->pixels, bytes) == 0;
}

// True when the allocator honours the heap-failure hook (the temporary allocator ignores it).
inline bool HeapFailureHookWorks() {
  testsupport::HeapFailures heapFailures;
  heapFailures.FailAll();
  void* block = jAlloc(64, "test", __LINE__);
  heapFailures.Stop();
  SetOutOfMemoryFlag(0);
  if (block) {
    jFree(block, "test", __LINE__);
    return false;
  }
  return true;
}

}  // namespace canvastest
