#include "engine/draw/labels/jErasableGlyphs.h"

#include <algorithm>
#include <memory>

#include "engine/graphics/graphics.h"

namespace {

// The pixels kept for one pass, before and after together: some hundred arrows of a busy view
// take a small share of it; past it the glyphs stay on the map.
constexpr size_t kMaxKeptPixels = size_t{1} << 20;
// The kept pixels reach this far beyond a glyph's box, for its antialiased edge.
constexpr int32_t kEdgePx = 1;

}  // namespace

jErasableGlyphs& jLabelList::ErasableGlyphs() {
  if (!m_erasableGlyphs) m_erasableGlyphs = std::make_shared<jErasableGlyphs>();
  return *m_erasableGlyphs;
}

void jErasableGlyphs::Draw(GraphicsCanvas* canvas, const jLabelBox& box,
                           const std::function<void()>& draw) {
  if (canvas == nullptr || canvas->pixels == nullptr || canvas->stride <= 0) {
    draw();
    return;
  }
  const jBox bounds = LabelBoxBounds(box);
  const jBox rect{std::max(bounds.left - kEdgePx, 0), std::max(bounds.top - kEdgePx, 0),
                  std::min(bounds.right + kEdgePx, canvas->width - 1),
                  std::min(bounds.bottom + kEdgePx, canvas->height - 1)};
  if (rect.left > rect.right || rect.top > rect.bottom) {
    draw();
    return;
  }
  const size_t width = static_cast<size_t>(rect.right - rect.left + 1);
  const size_t count = width * static_cast<size_t>(rect.bottom - rect.top + 1);
  if (m_pixels.size() + 2 * count > kMaxKeptPixels) {
    draw();
    return;
  }
  const size_t start = m_pixels.size();
  const auto keep = [&]() {
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
      const uint16_t* row = canvas->pixels + static_cast<size_t>(y) * canvas->stride + rect.left;
      m_pixels.insert(m_pixels.end(), row, row + width);
    }
  };
  keep();
  draw();
  keep();
  m_glyphs.push_back({canvas, box, rect, start});
}

void jErasableGlyphs::EraseWhere(const std::function<bool(const jLabelBox&)>& under) {
  for (auto it = m_glyphs.rbegin(); it != m_glyphs.rend(); ++it) {
    const Glyph& glyph = *it;
    GraphicsCanvas* canvas = glyph.canvas;
    if (!IsCanvas(canvas) || canvas->pixels == nullptr || glyph.rect.right >= canvas->width ||
        glyph.rect.bottom >= canvas->height || !under(glyph.box)) {
      continue;
    }
    const size_t width = static_cast<size_t>(glyph.rect.right - glyph.rect.left + 1);
    const size_t count = width * static_cast<size_t>(glyph.rect.bottom - glyph.rect.top + 1);
    const uint16_t* before = m_pixels.data() + glyph.start;
    const uint16_t* after = before + count;
    for (int32_t y = glyph.rect.top; y <= glyph.rect.bottom; ++y) {
      uint16_t* row = canvas->pixels + static_cast<size_t>(y) * canvas->stride + glyph.rect.left;
      for (size_t x = 0; x < width; ++x, ++before, ++after) {
        // What was drawn over the glyph since stays.
        if (row[x] == *after) row[x] = *before;
      }
    }
  }
  Clear();
}
