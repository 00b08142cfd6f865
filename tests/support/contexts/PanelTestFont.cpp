/*
 * Builds a synthetic font out of rectangles and triangles. The text face turns each 5-column
 * pattern into one rectangle per lit run in every row, on a grid in 1/256 of the text size. From
 * those rectangles it makes three glyph lists that run side by side: plain, bold (runs widened)
 * and halo (the bounding box grown). One charMap index therefore picks the same character in every
 * list, and index 0 is a replacement box. The symbol faces place their shapes by hand, centred on
 * x 0 and with advance 0. PanelFontBytes passes the text face and five symbol faces to FontBuilder
 * and returns the built bytes.
 */
#include "tests/support/contexts/PanelTestFont.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace testsupport {
namespace {

// Grid of the interface face, in 1/256 of the text size.
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 28;
constexpr int kBaseline = 320;                     // 128 + ascent
// The seven pattern rows, 7 × 28 = 196 units, end exactly on the baseline at 320. Rows 7 and 8 of
// a nine-row pattern hang below it to 376, which is inside the descent of 64.
constexpr int kGridTop = kBaseline - 7 * kCellHeight;  // 124
// Only the replacement box uses this. Patterned glyphs take WidthOf's cell count, and its default
// of 6 cells gives the same 144.
constexpr int kAdvance = 6 * kCellWidth;
// That is 12 units, so a bold run of one cell is 36 wide instead of 24.
constexpr int kBoldExtra = kCellWidth / 2;
constexpr int kTextHaloGrow = 24;
// Symbols get half the text margin, added on each side of the bounding box.
constexpr int kSymbolHaloGrow = 12;
// Indexed directly by the char16_t code, so every pattern code must stay below 256; the degree
// sign, 0xB0, is the largest.
constexpr size_t kMapLength = 256;  // up to the degree sign

// 7 rows, or 9 with two descender rows, of 5 cells each ('#' lit).
struct Pattern {
  char16_t code;
  // Rows the table leaves out are value-initialised to null, which is how Runs tells a seven-row
  // pattern from a nine-row one.
  const char* rows[9];
};

// clang-format off
const Pattern kPatterns[] = {
  {u'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
  {u'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
  {u'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
  {u'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
  {u'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
  {u'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
  {u'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
  {u'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
  {u'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
  {u'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
  {u'A', {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#"}},
  {u'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
  {u'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
  {u'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
  {u'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
  {u'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
  {u'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
  {u'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
  {u'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
  {u'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
  {u'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
  {u'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
  {u'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
  {u'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
  {u'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
  {u'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
  {u'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
  {u'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
  {u'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
  {u'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
  {u'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
  {u'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
  {u'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
  {u'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
  {u'Y', {"#...#", "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#.."}},
  {u'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
  {u'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
  {u'b', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####."}},
  {u'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
  {u'd', {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"}},
  {u'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
  {u'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."}},
  {u'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
  {u'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
  {u'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
  {u'j', {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
  {u'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
  {u'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
  {u'm', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"}},
  {u'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
  {u'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
  {u'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
  {u'q', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"}},
  {u'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
  {u's', {".....", ".....", ".###.", "#....", ".###.", "....#", "####."}},
  {u't', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
  {u'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
  {u'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
  {u'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
  {u'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
  {u'y', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
  {u'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
  {u'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
  {u',', {".....", ".....", ".....", ".....", ".....", ".##..", ".##..", "..#..", ".#..."}},
  {u':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
  {u'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
  {u'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
  {u'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
  {u'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
  {u'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
  {u'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
  {u'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
  {u'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
  {u'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
  {u')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
  {u'\u00B0', {".##..", "#..#.", "#..#.", ".##..", ".....", ".....", "....."}},
  {u' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};
// clang-format on

struct Rect {
  // y grows downward, so y0 is the top edge: the grid top at 124 lies above the baseline at 320.
  int x0, y0, x1, y1;
};

// Signs and the blank are narrower than letters, as in real faces (the panel's width estimates
// count on a narrow point): their cells move left by shift and they advance fewer cells.
struct Width {
  int shift;
  int advanceCells;
};

// Example: '.' gives {1, 3}, so its cells move 24 units left and it advances 72. '!' moves 48 left
// and advances 48, and the blank advances 72 without a shift.
Width WidthOf(char16_t code) {
  switch (code) {
    case u'.': case u',': case u':': case u'\'': return {1, 3};
    case u'!': return {2, 2};
    case u' ': return {0, 3};
    default: return {0, 6};
  }
}

// The lit runs of a pattern as rectangles; bold runs reach half a cell further right.
std::vector<Rect> Runs(const Pattern& p, int extra) {
  const int shift = WidthOf(p.code).shift * kCellWidth;
  std::vector<Rect> runs;
  // Stops at the first null row, so only the rows a pattern gives are drawn.
  for (int row = 0; row < 9 && p.rows[row] != nullptr; ++row) {
    const char* cells = p.rows[row];
    const int len = static_cast<int>(std::strlen(cells));
    // Scans left to right. Each maximal run of '#' becomes one rectangle, and c jumps past it.
    for (int c = 0; c < len;) {
      if (cells[c] != '#') {
        ++c;
        continue;
      }
      int end = c;
      while (end < len && cells[end] == '#') ++end;
      const int y0 = kGridTop + row * kCellHeight;
      // Example: row 0 of '1', "..#..", gives c 2 and end 3, so x runs from 12 + 48 = 60 to 12 +
      // 72 = 84 and y from 124 to 152. With the bold extra, x1 becomes 96.
      runs.push_back({kCellWidth / 2 + c * kCellWidth - shift, y0,
                      kCellWidth / 2 + end * kCellWidth + extra - shift, y0 + kCellHeight});
      c = end;
    }
  }
  return runs;
}

// Folds the rectangles into their bounding box. An empty list would leave the inverted
// INT_MAX/INT_MIN box, which is why HaloOf checks for empty first.
Rect Bounds(const std::vector<Rect>& rects) {
  Rect b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const Rect& r : rects) {
    b.x0 = std::min(b.x0, r.x0);
    b.y0 = std::min(b.y0, r.y0);
    b.x1 = std::max(b.x1, r.x1);
    b.y1 = std::max(b.y1, r.y1);
  }
  return b;
}

FontGlyph GlyphOf(const std::vector<Rect>& rects, int advance) {
  FontGlyph glyph;
  // Narrowed to int16_t. The advances passed here are 144, 72, 48 or 0.
  glyph.advance = static_cast<int16_t>(advance);
  for (const Rect& r : rects) AddRect(glyph, r.x0, r.y0, r.x1, r.y1);
  return glyph;
}

FontGlyph HaloOf(const std::vector<Rect>& rects, int advance, int grow) {
  // A pattern with no lit cell, such as the blank, gets an empty glyph that still advances, rather
  // than a box built from inverted bounds.
  if (rects.empty()) return GlyphOf({}, advance);
  const Rect b = Bounds(rects);
  // One rectangle, the bounding box widened by grow on all four sides, so a halo fills the gaps
  // between a shape's parts.
  return GlyphOf({{b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow}}, advance);
}

// Glyph 0: a box with a hole, the face's answer to characters it lacks.
std::vector<Rect> ReplacementBox() {
  // Spans x 20 to 150 and the full seven-row height, from the grid top to the baseline.
  return {{20, kGridTop, 150, kBaseline}};
}

void AddReplacement(std::vector<std::vector<FontGlyph>>& variants, int grow) {
  FontGlyph box = GlyphOf(ReplacementBox(), kAdvance);
  // The inner rectangle, inset 30 on each side, is the hole. It goes into the plain and bold glyph
  // only; the halo is the outer box grown by grow.
  AddRect(box, 50, kGridTop + 30, 120, kBaseline - 30);
  // Pushing to all three lists keeps index 0 the same glyph in each, which is what a charMap entry
  // of zero selects.
  variants[0].push_back(box);
  variants[1].push_back(box);
  variants[2].push_back(HaloOf(ReplacementBox(), kAdvance, grow));
}

}  // namespace

FontFace PanelTextFace(std::u16string name) {
  FontFace face;
  face.name = std::move(name);
  face.internalLeading = 16;
  face.ascent = 192;
  face.descent = 64;
  // The style index selects the variant: styles 1 and 3 draw bold, 4 to 7 draw the halo, and 0 and
  // 2 draw plain.
  face.variantOfStyle = {0, 1, 0, 1, 2, 2, 2, 2};
  // Every code starts at 0, the replacement box, so characters without a pattern fall back to it.
  face.charMap.assign(kMapLength, 0);
  face.variants.resize(3);
  // Must run before the loop. Each charMap entry is the size of variants[0] at that moment, so the
  // box must already sit at 0 for the first pattern to land at 1.
  AddReplacement(face.variants, kTextHaloGrow);
  for (const Pattern& p : kPatterns) {
    // Example: '0' is the first pattern, so charMap[u'0'] becomes 1, and the three pushes below
    // make index 1 the same character in every variant.
    face.charMap[p.code] = static_cast<uint16_t>(face.variants[0].size());
    const int advance = WidthOf(p.code).advanceCells * kCellWidth;
    face.variants[0].push_back(GlyphOf(Runs(p, 0), advance));
    face.variants[1].push_back(GlyphOf(Runs(p, kBoldExtra), advance));
    // The halo is built from the bold runs, so it covers the widest drawn form.
    face.variants[2].push_back(HaloOf(Runs(p, kBoldExtra), advance, kTextHaloGrow));
  }
  return face;
}

FontFace PanelSymbolFace(std::u16string name) {
  FontFace face;
  face.name = std::move(name);
  face.internalLeading = 16;
  face.ascent = 192;
  face.descent = 64;
  // Styles 0 to 3 take the plain shape and 4 to 7 its halo.
  face.variantOfStyle = {0, 0, 0, 0, 1, 1, 1, 1};
  face.charMap.assign(kMapLength, 0);
  face.variants.resize(2);

  auto add = [&](char16_t code, std::vector<Rect> rects) {
    // The index is recorded before the push, so charMap points at the new glyph. Advance 0 leaves
    // the pen where it was.
    face.charMap[code] = static_cast<uint16_t>(face.variants[0].size());
    face.variants[0].push_back(GlyphOf(rects, 0));
    face.variants[1].push_back(HaloOf(rects, 0, kSymbolHaloGrow));
  };
  auto triangle = [](int tipY, int halfWidth, int baseY) {
    FontGlyph glyph;
    const auto y = [](int v) { return static_cast<uint16_t>(v); };
    // Four points, the last repeating the tip, so the outline closes. With y growing downward, a
    // tipY smaller than baseY puts the tip above the base.
    glyph.points = {{0, y(tipY), true},
                    {static_cast<int16_t>(halfWidth), y(baseY), false},
                    {static_cast<int16_t>(-halfWidth), y(baseY), false},
                    {0, y(tipY), false}};
    return glyph;
  };

  // Glyph 0: a small box.
  face.variants[0].push_back(GlyphOf({{-10, kBaseline - 20, 10, kBaseline}}, 0));
  // Both variants get glyph 0 here, before any add, so the zero-filled charMap sends unknown codes
  // to this 20-unit box.
  face.variants[1].push_back(HaloOf({{-10, kBaseline - 20, 10, kBaseline}}, 0, kSymbolHaloGrow));

  // Arrow head pointing up from the anchor, with a halo of the same shape, and the stem below.
  face.charMap[u'v'] = static_cast<uint16_t>(face.variants[0].size());
  // The arrow head bypasses add because its halo is a larger triangle rather than a bounding box:
  // the tip is 16 higher, the half width 30 instead of 20, and the base 6 lower.
  face.variants[0].push_back(triangle(kBaseline - 40, 20, kBaseline - 12));
  face.variants[1].push_back(triangle(kBaseline - 40 - 16, 30, kBaseline - 12 + 6));
  // Starts 14 above the baseline, 2 units above the head's base at 12, and reaches 22 below it.
  add(u'j', {{-7, kBaseline - 14, 7, kBaseline + 22}});
  // Finish flag: pole and cloth.
  add(u'Y', {{-20, kBaseline - 48, -15, kBaseline}, {-15, kBaseline - 48, 20, kBaseline - 28}});
  // Receiver body, antenna, marks.
  add(u',', {{-12, kBaseline - 20, 12, kBaseline}});
  add(u'4', {{-3, kBaseline - 40, 3, kBaseline}});
  // A bar and a dot, 5 units apart.
  add(u'!', {{-4, kBaseline - 40, 4, kBaseline - 14}, {-4, kBaseline - 9, 4, kBaseline}});
  // Two nested rectangles, the inner one inset 10 on each side.
  add(u'>', {{-30, kBaseline - 60, 30, kBaseline}, {-20, kBaseline - 50, 20, kBaseline - 10}});
  return face;
}

std::string PanelFontBytes() {
  FontBuilder builder;
  builder.Add(PanelTextFace(u"Tahoma"));
  // Each name gets its own, identical symbol face.
  for (const char16_t* name : {u"S52-C", u"S52-1", u"S52-4", u"S52-5", u"S52-6"}) {
    builder.Add(PanelSymbolFace(name));
  }
  return builder.Build().bytes;
}

}  // namespace testsupport
