// Glyphs laid along a line (one-way arrows) while the labels wait: each is drawn at once, in its
// place in the map's drawing order, with the pixels under it kept from before and after it was
// drawn. Once the labels are placed, a glyph under a placed name is taken out again: its pixels
// go back to what lay under it, except those drawn over since (a bridge, a route, a later cell),
// which stay as they are. A name then reads whole, and the map keeps its order everywhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/jTypes.h"
#include "engine/draw/labels/jLabelBoxes.h"

struct GraphicsCanvas;

class jErasableGlyphs {
 public:
  // Draws a glyph whose ink lies in box on the canvas (draw does the drawing), keeping the
  // pixels under it while there is room for them; without room it is drawn and kept on the map.
  void Draw(GraphicsCanvas* canvas, const jLabelBox& box, const std::function<void()>& draw);
  // Takes out the glyphs whose boxes under refuses, the last drawn first, then forgets them all.
  void EraseWhere(const std::function<bool(const jLabelBox&)>& under);
  // Forgets the glyphs (their pixels' memory serves the next pass).
  void Clear() {
    m_glyphs.clear();
    m_pixels.clear();
  }
  bool Empty() const { return m_glyphs.empty(); }

 private:
  struct Glyph {
    GraphicsCanvas* canvas;
    jLabelBox box;
    jBox rect;     // the pixels kept, inclusive
    size_t start;  // the pixels before, then after, in m_pixels
  };
  std::vector<Glyph> m_glyphs;
  std::vector<uint16_t> m_pixels;
};
