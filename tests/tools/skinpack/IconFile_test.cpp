// Skin icons: the command syntax, what the drawing leaves undrawn, and the GIF they become.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/files/File.h"
#include "platform/gdi/Dib8.h"
#include "host/GifImage.h"
#include "tests/support/program/TempFolder.h"
#include "tools/skinpack/IconFile.h"

namespace {

// Parses the text under the name "t.icon" and returns the description even when parsing fails, so
// a bad line fails only the calling test, with the first error as the message.
skinpack::IconDescription Parse(const std::string& text) {
  skinpack::IconDescription icon;
  std::vector<std::string> errors;
  EXPECT_TRUE(skinpack::ParseIcon(text, "t.icon", icon, errors)) << (errors.empty() ? "" : errors[0]);
  return icon;
}

// Pixels are stored row by row, at index y * widthPx + x; for example, (5, 5) in a 20-wide icon is
// index 105. The cast to size_t makes the multiplication happen in size_t rather than int.
uint32_t At(const skinpack::IconPixels& p, int x, int y) { return p.rgb[static_cast<size_t>(y) * p.widthPx + x]; }

// A line-specific error carries "name:line:", counted from 1, while a fault of the whole text,
// such as no drawing or no size, carries only "name:".
TEST(IconFile, BadLinesAreNamedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"rect 0 0 4 4 #FF0000\n", "t.icon:1: the first command must be size"},
      {"size 0 10\nfill #000000\n", "t.icon:1: size takes two whole numbers"},
      {"size 10 10\nrect 0 0 4 #FF0000\n", "t.icon:2: rect takes 4 numbers and a colour"},
      {"size 10 10\ncircle 5 5 x #FF0000\n", "t.icon:2: bad number \"x\""},
      {"size 10 10\nfill FF0000\n", "t.icon:2: bad colour \"FF0000\""},
      {"size 10 10\npolygon #FF0000 1 1 2 2\n", "t.icon:2: polygon needs at least three x y pairs"},
      {"size 10 10\ntext 0 0 10 10 8 #FFFFFF\n", "t.icon:2: text without a text"},
      {"size 10 10\ntext 0 0 10 10 #FFFFFF\n", "t.icon:2: text takes 5 numbers and a colour and a text"},
      {"size 10 10\nstar 1 2 3\n", "t.icon:2: unknown command \"star\""},
      {"size 10 10\nline 0 0 1e9 0 1 #FFFFFF\n", "t.icon:2: bad number \"1e9\""},
      {"size 10 10\n", "t.icon: draws nothing"},
      {"", "t.icon: no size command"},
  };
  for (const Case& c : cases) {
    skinpack::IconDescription icon;
    std::vector<std::string> errors;
    EXPECT_FALSE(skinpack::ParseIcon(c.text, "t.icon", icon, errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    // rfind at position 0 is a prefix test: only the start of the first error must match, so a
    // message may go on past the expected words.
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
  }
}

// The matte is set, yet an undrawn pixel still reads as the key colour. At scale 2 the 6x6 square
// at (2, 2) becomes 12x12 at (4, 4), so (10, 10) falls inside it and (1, 1) stays undrawn.
TEST(IconFile, UndrawnPixelsAreTheKeyColourAndScaleTwoDoublesEverything) {
  const skinpack::IconDescription icon = Parse(
      "# a red square on a grey matte, with text\nsize 20 10\nmatte #808080\n"
      "rect 2 2 6 6 #FF0000\ntext 10 0 10 10 8 #FFFFFF bold A\ngeneral\n");
  // The trailing "general" line is what sets this flag.
  EXPECT_TRUE(icon.alsoGeneral);
  skinpack::IconPixels one, two;
  ASSERT_TRUE(skinpack::RenderIcon(icon, 1, one));
  ASSERT_TRUE(skinpack::RenderIcon(icon, 2, two));
  EXPECT_EQ(one.widthPx, 20);
  EXPECT_EQ(two.widthPx, 40);
  EXPECT_EQ(two.heightPx, 20);
  EXPECT_EQ(At(one, 0, 0), skinpack::kKeyColourRgb);
  EXPECT_EQ(At(one, 5, 5), 0xFF0000u);
  EXPECT_EQ(At(two, 10, 10), 0xFF0000u);
  EXPECT_EQ(At(two, 1, 1), skinpack::kKeyColourRgb);
  // The text drew something, and nothing drawn is the key colour.
  int drawnRight = 0;
  // This counts non-key pixels in columns 10 to 19, which is the text box's area. More than three
  // shows that the glyph was really drawn and not left as key colour.
  for (int y = 0; y < 10; ++y) {
    for (int x = 10; x < 20; ++x) drawnRight += At(one, x, y) != skinpack::kKeyColourRgb;
  }
  EXPECT_GT(drawnRight, 3);
  // A drawn magenta is moved off the key colour.
  skinpack::IconPixels magenta;
  ASSERT_TRUE(skinpack::RenderIcon(Parse("size 4 4\nfill #FF00FF\n"), 1, magenta));
  EXPECT_NE(At(magenta, 1, 1), skinpack::kKeyColourRgb);
}

// Decodes a GIF through the program's loader: the colour of each pixel as 0xRRGGBB.
std::vector<uint32_t> Decode(const std::string& gif, int& width, int& colours) {
  // The loader reads from a file, so the bytes are written to a temporary folder first.
  testsupport::TempFolder folder;
  EXPECT_TRUE(platform::WriteFileAtomically(folder.File(u"i.gif"), gif));
  std::unique_ptr<platform::gdi::Dib8> dib = shellbase::LoadGifBitmap(folder.File(u"i.gif"));
  std::vector<uint32_t> out;
  // If the load fails, the result is empty and width and colours are left as they were, so the
  // comparison in the caller fails.
  if (!dib) return out;
  width = dib->Width();
  colours = dib->ColorsUsed();
  for (int y = 0; y < dib->Height(); ++y) {
    for (int x = 0; x < dib->Width(); ++x) {
      // Each pixel is a palette index; its entry is packed into the same 0xRRGGBB form that
      // IconPixels uses, so the vectors compare directly.
      const platform::gdi::PaletteEntry& e = dib->Palette()[dib->Row(y)[x]];
      out.push_back((uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue);
    }
  }
  return out;
}

TEST(IconFile, GifKeepsColoursExactlyUpTo255AndQuantizesBeyond) {
  skinpack::IconPixels few;
  ASSERT_TRUE(skinpack::RenderIcon(Parse("size 8 8\nrect 0 0 4 8 #102030\nrect 4 0 2 8 #FFFFFF\n"), 1, few));
  int width = 0, colours = 0;
  // The two rects and the undrawn columns 6 and 7 make three colours, well under the limit, so
  // every pixel must survive the round trip exactly.
  EXPECT_EQ(Decode(skinpack::EncodeIconGif(few), width, colours), few.rgb);

  // 300 distinct colours: reduced to at most 255 plus the key, which stays exact.
  skinpack::IconPixels many;
  many.widthPx = 300;
  many.heightPx = 2;
  for (int y = 0; y < 2; ++y) {
    // Red is x % 256 and green is 80 for x at or above 256. For example, x = 260 gives 0x045000,
    // so each row holds 300 distinct colours, and the first ten pixels of row 1 are the key.
    for (int x = 0; x < 300; ++x) many.rgb.push_back(y == 1 && x < 10 ? skinpack::kKeyColourRgb : 0x010000u * (x % 256) + 0x000100u * (x / 256) * 80);
  }
  const std::vector<uint32_t> decoded = Decode(skinpack::EncodeIconGif(many), width, colours);
  ASSERT_EQ(decoded.size(), many.rgb.size());
  std::set<uint32_t> distinct(decoded.begin(), decoded.end());
  // The cap is 256: at most 255 reduced colours plus the key.
  EXPECT_LE(distinct.size(), 256u);
  for (size_t i = 0; i < decoded.size(); ++i) {
    // Quantizing must not turn a key pixel into a colour, nor map any colour onto the key, or
    // transparent areas would change.
    EXPECT_EQ(decoded[i] == skinpack::kKeyColourRgb, many.rgb[i] == skinpack::kKeyColourRgb) << i;
  }
}

}  // namespace
