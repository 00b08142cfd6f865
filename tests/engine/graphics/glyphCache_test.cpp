// Glyphs drawn from the canvas's kept masks: the same pixels as glyphs filled as paths (any
// size, angle, style, place below a pixel, clip mask, shade, pixel layout, and at the canvas's
// edges), masks reused when a text moves by whole pixels, and the masks held to their limit.
// Uses the font the build generates; skipped when the build has not produced it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "engine/graphics/drawText.h"
#include "engine/graphics/glyphCache.h"
#include "engine/graphics/primitives.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/engine/graphics/CanvasTestKit.h"

namespace {

using canvastest::SameSurface;

std::filesystem::path GeneratedFontFolder() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (int up = 0; up < 6 && folder.has_parent_path(); ++up) {
    folder = folder.parent_path();
    if (std::filesystem::exists(folder / "demo" / "system.oaf", ec)) return folder;
  }
  return {};
}

struct GlyphTextCase {
  const char* name;
  const char* text;
  const char16_t* face;
  double size;
  double angle;  // degrees; NaN: a raw direction pair (dirCos, dirSin)
  int32_t dirCos, dirSin;
  double x, y;  // the anchor, anywhere within a pixel
  bool halo;
};

constexpr double kRawPair = __builtin_nan("");

// Names as the map draws them (straight, along roads at any angle, with halo), the interface's
// texts, markup, symbols, and texts running off every edge of the canvas.
const GlyphTextCase kGlyphTextCases[] = {
    {"place name", "Monte-Carlo", u"Tahoma", 18.0, 0.0, 0, 0, 40.3, 30.7, true},
    {"street along a road", "Boulevard Albert Ier", u"Tahoma", 14.0, 23.5, 0, 0, 30.13, 140.9,
     true},
    {"steep and upside down", "Avenue de la Costa", u"Tahoma", 13.0, 197.0, 0, 0, 250.61, 90.2,
     true},
    {"raw direction pair", "Rue Grimaldi", u"Tahoma", 12.0, kRawPair, 181, -181, 60.77, 180.01,
     true},
    {"bold and italic markup",
     "<b>Gare</b> <i>de</i> <u>Monaco</u> H<sub>2</sub>O m<super>2</super>", u"Tahoma", 16.0, 0.0,
     0, 0, 5.5, 60.25, false},
    {"large heading", "Ёлка Åland", u"Tahoma", 48.0, 5.0, 0, 0, 20.0, 120.0, false},
    {"two lines", "Port\nHercule", u"Tahoma", 15.0, -12.0, 0, 0, 150.2, 40.6, true},
    {"off the left and top", "Fontvieille", u"Tahoma", 20.0, 0.0, 0, 0, -20.4, -6.3, true},
    {"off the right and bottom", "La Condamine", u"Tahoma", 20.0, 30.0, 0, 0, 250.8, 185.4, true},
};

class GlyphCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path build = GeneratedFontFolder();
    if (build.empty()) GTEST_SKIP() << "no generated system.oaf in the build folder";
    const std::u16string path = platform::FromNativePath((build / "demo" / "system.oaf").string());
    font = LoadBitmapFont(path.c_str());
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    SetDisplayPixelFormat(nullptr);
    FreeBitmapFont(font);
  }

  canvastest::CanvasPtr MakeCanvas(uint32_t cacheBytes) {
    canvastest::CanvasPtr canvas(CreateDibCanvas(font, 300, 200));
    if (canvas) CanvasSetGlyphCacheLimit(canvas.get(), cacheBytes);
    return canvas;
  }

  // Clears the canvas and draws the case (shifted by whole pixels); false when nothing drew.
  static bool Draw(GraphicsCanvas* canvas, const GlyphTextCase& c, int32_t dx = 0, int32_t dy = 0) {
    CanvasClear(canvas, 0x40A0E0);
    const bool raw = c.angle != c.angle;
    if (!CanvasSelectFont(canvas, c.face, 0, 0, 0, 0, c.size, raw ? 0.0 : c.angle, 0x202020)) {
      return false;
    }
    if (raw) CanvasSetTextDirection(canvas, c.dirCos, c.dirSin);
    CanvasSetTextAlign(canvas, kAlignCentreBaseline);
    const std::u16string text = platform::Utf8ToUtf16(c.text);
    return (c.halo ? CanvasDrawHaloTextPlainF(canvas, c.x + dx, c.y + dy, text.c_str(), -1,
                                              0xF0F0FF, 0x202020)
                   : CanvasDrawTextF(canvas, c.x + dx, c.y + dy, text.c_str(), -1)) == 1;
  }

  BitmapFont* font = nullptr;
};

// Paths only, masks made, masks reused: the same pixels every time, under the conditions the
// fill itself answers to (a clip mask with a hole, a shade, another pixel layout).
TEST_F(GlyphCacheTest, MasksDrawWhatThePathFillDraws) {
  struct Condition {
    const char* name;
    bool clip;
    int shade;
    DisplayPixelFormat format;
  };
  const Condition conditions[] = {{"plain", false, 0, {}},
                                  {"clip mask with a hole", true, 0, {}},
                                  {"shaded", false, 3, {}},
                                  {"5-5-5 pixels", false, 0, {16, 0x7C00, 0x03E0, 0x001F}}};
  for (const Condition& condition : conditions) {
    SetDisplayPixelFormat(&condition.format);
    canvastest::CanvasPtr paths = MakeCanvas(0);
    canvastest::CanvasPtr masks = MakeCanvas(kDefaultGlyphCacheBytes);
    ASSERT_TRUE(paths && masks);
    for (GraphicsCanvas* canvas : {paths.get(), masks.get()}) {
      CanvasSetShade(canvas, condition.shade);
      if (!condition.clip) continue;
      CanvasResetClipMask(canvas, 1);
      CanvasBeginPath(canvas);
      for (const auto& [x, y, kind] : {std::tuple{200, 100, kPathKindMove},
                                       {1000, 160, kPathKindLine},
                                       {900, 700, kPathKindLine},
                                       {200, 100, kPathKindLine}}) {
        CanvasAddPathPoint(canvas, x, y, kind);
      }
      CanvasClipToPath(canvas, 0);
      CanvasEnableClipMask(canvas, 1);
    }
    for (const GlyphTextCase& c : kGlyphTextCases) {
      SCOPED_TRACE(std::string(condition.name) + ": " + c.name);
      ASSERT_TRUE(Draw(paths.get(), c));
      EXPECT_EQ(CanvasGlyphCacheBytes(paths.get()), 0u);
      ASSERT_TRUE(Draw(masks.get(), c));
      EXPECT_TRUE(SameSurface(paths.get(), masks.get())) << "masks made";
      const uint32_t kept = CanvasGlyphCacheBytes(masks.get());
      ASSERT_TRUE(Draw(masks.get(), c));
      EXPECT_TRUE(SameSurface(paths.get(), masks.get())) << "masks reused";
      EXPECT_EQ(CanvasGlyphCacheBytes(masks.get()), kept) << "a redrawn text made new masks";
    }
    EXPECT_GT(CanvasGlyphCacheBytes(masks.get()), 0u);
  }
}

// A text moved by whole pixels draws from the masks it made; moved by part of a pixel it needs
// new ones, and is still drawn as the fill draws it.
TEST_F(GlyphCacheTest, WholePixelMovesReuseMasks) {
  canvastest::CanvasPtr paths = MakeCanvas(0);
  canvastest::CanvasPtr masks = MakeCanvas(kDefaultGlyphCacheBytes);
  ASSERT_TRUE(paths && masks);
  // An anchor exact in binary, so that moving it by whole pixels keeps its place below a pixel.
  GlyphTextCase c = kGlyphTextCases[1];
  c.x = 150.140625;
  c.y = 100.890625;
  ASSERT_TRUE(Draw(masks.get(), c));
  const uint32_t kept = CanvasGlyphCacheBytes(masks.get());
  ASSERT_GT(kept, 0u);
  for (const auto& [dx, dy] : {std::pair{7, 3}, {-11, 20}, {40, -25}}) {
    ASSERT_TRUE(Draw(paths.get(), c, dx, dy));
    ASSERT_TRUE(Draw(masks.get(), c, dx, dy));
    EXPECT_TRUE(SameSurface(paths.get(), masks.get())) << dx << "," << dy;
    EXPECT_EQ(CanvasGlyphCacheBytes(masks.get()), kept) << dx << "," << dy;
  }
  GlyphTextCase moved = c;
  moved.x += 0.37;
  ASSERT_TRUE(Draw(paths.get(), moved));
  ASSERT_TRUE(Draw(masks.get(), moved));
  EXPECT_TRUE(SameSurface(paths.get(), masks.get()));
  EXPECT_GT(CanvasGlyphCacheBytes(masks.get()), kept);
}

// Many texts at many places below a pixel: the masks stay within the limit, the least recently
// used go, and what is drawn is still the fill's; a lowered limit gives masks up at once, and
// a limit of 0 keeps none.
TEST_F(GlyphCacheTest, MasksStayWithinTheLimit) {
  constexpr uint32_t kLimit = 24 * 1024;
  canvastest::CanvasPtr paths = MakeCanvas(0);
  canvastest::CanvasPtr masks = MakeCanvas(kLimit);
  ASSERT_TRUE(paths && masks);
  uint32_t most = 0;
  for (int step = 0; step < 40; ++step) {
    GlyphTextCase c = kGlyphTextCases[step % 4];
    c.x += step * 0.173;
    c.y += step * 0.291;
    ASSERT_TRUE(Draw(paths.get(), c));
    ASSERT_TRUE(Draw(masks.get(), c));
    ASSERT_TRUE(SameSurface(paths.get(), masks.get())) << "step " << step;
    const uint32_t bytes = CanvasGlyphCacheBytes(masks.get());
    ASSERT_LE(bytes, kLimit) << "step " << step;
    most = std::max(most, bytes);
  }
  EXPECT_GT(most, kLimit / 2) << "the limit was never approached: the test draws too little";
  CanvasSetGlyphCacheLimit(masks.get(), kLimit / 4);
  EXPECT_LE(CanvasGlyphCacheBytes(masks.get()), kLimit / 4);
  CanvasSetGlyphCacheLimit(masks.get(), 0);
  EXPECT_EQ(CanvasGlyphCacheBytes(masks.get()), 0u);
  ASSERT_TRUE(Draw(masks.get(), kGlyphTextCases[0]));
  EXPECT_EQ(CanvasGlyphCacheBytes(masks.get()), 0u);
}

}  // namespace
