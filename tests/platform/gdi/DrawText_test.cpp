/*
 * Checks text drawing on a 16-bit surface: how a face maps to a font file, what the sign of a
 * height means, prefix handling and measuring in DrawText, alignment, word wrapping, clipping,
 * whole-character fitting, TextOut alignment with an opaque cell, and tracing of drawn runs. Each
 * test builds a TextFixture, which paints the surface white and selects a 12-pixel-em font with
 * transparent black text. Placement is then judged by the box of non-white pixels. Most
 * expectations compare against GetTextExtent or the font's metrics rather than fixed pixel counts,
 * so they hold for whatever widths the font gives.
 */
#include "platform/gdi/DrawText.h"

#include <gtest/gtest.h>

#include "platform/gdi/Font.h"
#include "platform/gdi/TextTrace.h"
#include "tests/support/images/TestColours.h"

namespace draw_text_test {

using namespace platform::gdi;

namespace {

using testsupport::kWhite565;

// A white surface with a 12-pixel font selected, black transparent text.
struct TextFixture {
  // The surface member is declared before dc, so it is built first and dc can take its surface;
  // reordering the members would break this.
  explicit TextFixture(int32_t w = 200, int32_t h = 100) : surface(w, h), dc(surface.Surface()) {
    FillRect(w, h);
    // A negative height asks for the em size, not the cell height.
    font = Font::Create(FontSpec{u"Tahoma", -12});
    dc.SelectFont(font);
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(0x000000);
  }
  void FillRect(int32_t w, int32_t h) { dc.FillDevice(Rect{0, 0, w, h}, 0xFFFFFF); }
  // The box of every pixel that is not white; empty when there is none.
  Rect Inked() const {
    // The box starts inverted, so the first non-white pixel sets all four sides. If none is found,
    // left stays INT32_MAX and an empty Rect is returned.
    Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < surface.Height(); ++y) {
      for (int32_t x = 0; x < surface.Width(); ++x) {
        if (surface.PixelAt(x, y) == kWhite565) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        // Right and bottom are exclusive, hence x + 1 and y + 1.
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
    return box.left == INT32_MAX ? Rect{} : box;
  }
  OwnedSurface surface;
  Dc dc;
  std::shared_ptr<Font> font;
};

}  // namespace

// Weight 599 still picks the regular file and 600 the bold one, so the cut-off lies between them.
// An empty or unknown face falls back like a known one.
TEST(Font, SystemAndUnknownFacesMapToDejaVuByWeightAndSlant) {
  struct Case {
    const char16_t* face;
    int32_t weight;
    bool italic;
    const char* file;
  } cases[] = {
      {u"Tahoma", 400, false, "DejaVuSans.ttf"},
      {u"Arial", 599, false, "DejaVuSans.ttf"},
      {u"", 600, false, "DejaVuSans-Bold.ttf"},
      {u"Arial Unicode MS", 700, true, "DejaVuSans-BoldOblique.ttf"},
      {u"NoSuchFace", 400, true, "DejaVuSans-Oblique.ttf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FontFileFor(c.face, c.weight, c.italic), c.file) << c.weight << c.italic;
  }
}

TEST(Font, NegativeHeightIsTheEmAndPositiveTheCell) {
  const auto em = Font::Create(FontSpec{u"Tahoma", -20});
  const auto cell = Font::Create(FontSpec{u"Tahoma", 20});
  ASSERT_TRUE(em && cell);
  EXPECT_GT(em->Metrics().height, 20);  // DejaVu's line is taller than its em
  EXPECT_NEAR(cell->Metrics().height, 20, 1);
  EXPECT_EQ(em->Metrics().ascent + em->Metrics().descent, em->Metrics().height);
  // An oversized height yields nullptr instead of a font.
  EXPECT_EQ(Font::Create(FontSpec{u"Tahoma", 5000}), nullptr);
}

// With kDtCalcRect, DrawText only measures and writes the width into the rect. "&File" measures as
// "File" and "&&" as one "&", while kDtNoPrefix keeps the ampersand as text.
TEST(DrawText, PrefixesAreHiddenUnlessNoPrefix) {
  TextFixture f;
  const Size plain = GetTextExtent(f.dc, u"File");
  Rect r{0, 0, 200, 50};
  DrawText(f.dc, u"&File", r, kDtCalcRect | kDtSingleLine);
  EXPECT_EQ(r.Width(), plain.cx);
  Rect amp{0, 0, 200, 50};
  DrawText(f.dc, u"a&&b", amp, kDtCalcRect | kDtSingleLine);
  EXPECT_EQ(amp.Width(), GetTextExtent(f.dc, u"a&b").cx);
  Rect raw{0, 0, 200, 50};
  DrawText(f.dc, u"&File", raw, kDtCalcRect | kDtSingleLine | kDtNoPrefix);
  EXPECT_EQ(raw.Width(), GetTextExtent(f.dc, u"&File").cx);
}

TEST(DrawText, CentresASingleLineBothWays) {
  TextFixture f;
  const Rect rect{20, 10, 180, 90};
  Rect r = rect;
  DrawText(f.dc, u"Centre", r, kDtCenter | kDtVCenter | kDtSingleLine);
  const Rect ink = f.Inked();
  ASSERT_FALSE(ink.IsEmpty());
  // The cell (not the ink) is centred: the ink's middle lies within a few pixels of the rect's.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, (rect.left + rect.right) / 2.0, 2.0);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 4.0);

  TextFixture g;
  Rect bottom = rect;
  // With right and bottom alignment, the ink must end within 2 pixels of the right edge and start
  // below the rect's middle, (10 + 90) / 2 = 50.
  DrawText(g.dc, u"Low", bottom, kDtRight | kDtBottom | kDtSingleLine);
  const Rect low = g.Inked();
  EXPECT_LE(low.right, rect.right);
  EXPECT_GE(low.right, rect.right - 2);
  EXPECT_GT(low.top, (rect.top + rect.bottom) / 2);
}

TEST(DrawText, WordBreakAndCalcRect) {
  TextFixture f;
  // Heights below are counted in lines of the font's Metrics().height.
  const int32_t line = f.font->Metrics().height;
  const int32_t oneWord = GetTextExtent(f.dc, u"alpha").cx;
  const int32_t twoWords = GetTextExtent(f.dc, u"alpha beta").cx;
  // Wide enough for "alpha beta" but not for the three words.
  Rect r{0, 0, twoWords + 1, 0};
  const int32_t height = DrawText(f.dc, u"alpha beta gamma", r, kDtWordBreak | kDtCalcRect);
  EXPECT_EQ(height, 2 * line);
  EXPECT_EQ(r.bottom, 2 * line);
  EXPECT_EQ(r.Width(), twoWords);
  // A word wider than the rectangle stands alone on its line, unbroken.
  Rect narrow{0, 0, oneWord / 2, 0};
  EXPECT_EQ(DrawText(f.dc, u"alpha alpha", narrow, kDtWordBreak | kDtCalcRect), 2 * line);
  // The calculated width grows past the rect to the unbroken word's width.
  EXPECT_EQ(narrow.Width(), oneWord);
  // Hard line ends count without word break; single line ignores them.
  Rect hard{0, 0, 10, 0};
  // "\r\n" counts as one line end and "\n" as another, giving three lines without kDtWordBreak.
  EXPECT_EQ(DrawText(f.dc, u"a\r\nb\nc", hard, kDtCalcRect), 3 * line);
  Rect single{0, 0, 10, 0};
  EXPECT_EQ(DrawText(f.dc, u"a\nb", single, kDtCalcRect | kDtSingleLine), line);
  // Calculating draws nothing.
  EXPECT_TRUE(f.Inked().IsEmpty());
}

// For each prefix length n of "Mississippi", a maximum width equal to that prefix's extent must
// fit exactly n characters, and one pixel less must fit fewer. The returned size is always the
// whole string's. For n = 0, the width is 0 and the fit is 0.
TEST(DrawText, FitCountsWholeCharactersOnly) {
  TextFixture f;
  const std::u16string text = u"Mississippi";
  for (int32_t n = 0; n <= static_cast<int32_t>(text.size()); ++n) {
    const int32_t w = GetTextExtent(f.dc, std::u16string_view(text).substr(0, n)).cx;
    int32_t fit = -1;
    const Size whole = GetTextExtentExPoint(f.dc, text, w, &fit);
    EXPECT_EQ(fit, n) << "width " << w;
    EXPECT_EQ(whole.cx, GetTextExtent(f.dc, text).cx);
    if (n > 0 && w > 0) {
      GetTextExtentExPoint(f.dc, text, w - 1, &fit);
      EXPECT_LT(fit, n);
    }
  }
}

// By default the ink stays inside the draw rect, kDtNoClip lets it run past x = 30, and the Dc's
// own clip still limits TextOut, which takes no rect.
TEST(DrawText, ClipsToTheRectangleUnlessNoClipAndToTheDcClip) {
  TextFixture f;
  Rect r{10, 10, 30, 40};  // narrower than the text
  DrawText(f.dc, u"Wide text here", r, kDtSingleLine);
  Rect ink = f.Inked();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 30);

  TextFixture g;
  Rect n{10, 10, 30, 40};
  DrawText(g.dc, u"Wide text here", n, kDtSingleLine | kDtNoClip);
  EXPECT_GT(g.Inked().right, 30);

  TextFixture h;
  h.dc.SetClip(Rect{0, 0, 15, 100});
  EXPECT_TRUE(TextOut(h.dc, 5, 5, u"Wide text here"));
  EXPECT_LE(h.Inked().right, 15);
}

TEST(DrawText, TextOutAlignsAndFillsAnOpaqueCell) {
  TextFixture f;
  // kTaRight | kTaBaseline makes (150, 50) the right end of the baseline. The cell then spans 150
  // - cx to 150 and starts ascent pixels above 50.
  f.dc.SetTextAlign(kTaRight | kTaBaseline);
  f.dc.SetBkMode(BkMode::Opaque);
  // An opaque background paints the whole cell, so the ink box equals the text's extent rather
  // than its glyph shapes.
  f.dc.SetBkColor(0x0000FF);
  const Size size = GetTextExtent(f.dc, u"Right");
  EXPECT_TRUE(TextOut(f.dc, 150, 50, u"Right"));
  const Rect ink = f.Inked();
  EXPECT_EQ(ink.right, 150);
  EXPECT_EQ(ink.left, 150 - size.cx);
  EXPECT_EQ(ink.top, 50 - f.font->Metrics().ascent);
  EXPECT_EQ(ink.Height(), size.cy);
  // The origin moves everything.
  TextFixture g;
  // The origin offsets all drawing, so text at (0, 0) lands at or past (7, 3).
  g.dc.SetOrigin(Point{7, 3});
  TextOut(g.dc, 0, 0, u"o");
  EXPECT_GE(g.Inked().left, 7);
  EXPECT_GE(g.Inked().top, 3);
}

// A trace sees each run as drawn (prefixes resolved, one entry a line) with its cell where it
// was placed; the innermost trace records, and none after it ends.
TEST(DrawText, ATraceSeesTheRunsWhereTheyAreDrawn) {
  TextFixture f;
  // The outer trace exists throughout but records only once the inner trace has ended.
  TextTrace outer;
  {
    // While this trace lives it is the innermost, so it takes these three runs and the outer one
    // takes none of them.
    TextTrace trace;
    f.dc.SetTextAlign(kTaRight | kTaTop);
    TextOut(f.dc, 120, 5, u"Right");
    Rect block{10, 40, 190, 100};
    // One DrawText gives two runs, one for each line, with the prefix ampersand removed from
    // "One".
    DrawText(f.dc, u"&One\nTwo", block, kDtCenter);
    ASSERT_EQ(trace.Runs().size(), 3u);
    EXPECT_EQ(trace.Runs()[0].text, u"Right");
    EXPECT_EQ(trace.Runs()[0].cell.right, 120);
    EXPECT_EQ(trace.Runs()[0].cell.top, 5);
    EXPECT_EQ(trace.Runs()[1].text, u"One");
    EXPECT_EQ(trace.Runs()[2].text, u"Two");
    EXPECT_GT(trace.Runs()[2].cell.top, trace.Runs()[1].cell.top);
    // TextWithin joins the text of the runs in the given rect without separators, as "OneTwo"
    // shows.
    EXPECT_EQ(trace.TextWithin(Rect{0, 0, 200, 30}), u"Right");
    EXPECT_EQ(trace.TextWithin(Rect{0, 30, 200, 100}), u"OneTwo");
  }
  TextOut(f.dc, 120, 5, u"After");
  ASSERT_EQ(outer.Runs().size(), 1u);
  EXPECT_EQ(outer.Runs()[0].text, u"After");
}

}  // namespace draw_text_test
