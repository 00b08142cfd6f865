// Glyphs drawn erasable on a real canvas, then taken out: what lay under them comes back, and
// what was drawn over them since (a bridge, a route) stays whole.
#include "engine/draw/labels/jErasableGlyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/TestColours.h"

namespace {

using testsupport::kBlueRef;
using testsupport::kGreenRef;
using testsupport::kRedRef;
using testsupport::kWhiteRef;

constexpr int32_t kSide = 64;

std::vector<uint16_t> PixelsOf(const GraphicsCanvas* canvas) {
  std::vector<uint16_t> pixels;
  for (int32_t y = 0; y < canvas->height; ++y) {
    for (int32_t x = 0; x < canvas->width; ++x)
      pixels.push_back(testsupport::PixelAt(canvas, x, y));
  }
  return pixels;
}

// An upright box from (left, top) to (right, bottom), as a glyph's ink box.
jLabelBox BoxOf(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
}

struct Square {
  int32_t left, top, right, bottom;
  ColorRef colour;
  bool erased;  // taken out once drawn
};

// Draws the squares as erasable glyphs over a ground with a grey stripe, then a bar over them
// when asked, takes out those marked, and compares with the ground, the kept squares and the bar
// drawn directly.
void Check(const std::vector<Square>& squares, bool barOver) {
  GraphicsCanvas* canvas = CreateDibCanvas(nullptr, kSide, kSide);
  GraphicsCanvas* expected = CreateDibCanvas(nullptr, kSide, kSide);
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(expected, nullptr);
  for (GraphicsCanvas* c : {canvas, expected}) {
    CanvasClear(c, kWhiteRef);
    CanvasFillRect(c, 0, 20, kSide - 1, 30, 0x808080);
  }
  jErasableGlyphs glyphs;
  for (const Square& s : squares) {
    glyphs.Draw(canvas, BoxOf(s.left, s.top, s.right, s.bottom),
                [&]() { CanvasFillRect(canvas, s.left, s.top, s.right, s.bottom, s.colour); });
    if (!s.erased) CanvasFillRect(expected, s.left, s.top, s.right, s.bottom, s.colour);
  }
  if (barOver) {
    for (GraphicsCanvas* c : {canvas, expected}) CanvasFillRect(c, 24, 0, 30, kSide - 1, kBlueRef);
  }
  glyphs.EraseWhere([&](const jLabelBox& box) {
    for (const Square& s : squares) {
      if (s.erased && box.oppositeStart.x == s.left && box.oppositeStart.y == s.top) return true;
    }
    return false;
  });
  EXPECT_TRUE(glyphs.Empty());
  EXPECT_EQ(PixelsOf(canvas), PixelsOf(expected));
  DestroyCanvas(canvas);
  DestroyCanvas(expected);
}

TEST(ErasableGlyphs, TakenOutGlyphsLeaveWhatLayUnderAndWhatWasDrawnOver) {
  struct Case {
    const char* label;
    std::vector<Square> squares;
    bool barOver;
  };
  const Case cases[] = {
      {"one taken out over the stripe", {{10, 15, 40, 25, kRedRef, true}}, false},
      {"one kept", {{10, 15, 40, 25, kRedRef, false}}, false},
      {"taken out under a bar drawn since", {{10, 15, 40, 25, kRedRef, true}}, true},
      {"the later of two overlapping taken out",
       {{10, 10, 30, 30, kRedRef, false}, {20, 20, 40, 40, kGreenRef, true}},
       false},
      {"the earlier of two overlapping taken out",
       {{10, 10, 30, 30, kRedRef, true}, {20, 20, 40, 40, kGreenRef, false}},
       true},
      {"reaching past the canvas's edges", {{-5, -5, 8, 70, kRedRef, true}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Check(c.squares, c.barOver);
  }
}

}  // namespace
