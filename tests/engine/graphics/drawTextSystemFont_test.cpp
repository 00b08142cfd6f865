// The glyph font the build generates (tools/oafgen writes it into the demo program folder):
// it loads, its faces answer the names the program asks for, it covers Latin-1 and Cyrillic,
// every glyph is made of closed contours that start with a move, halo variants keep the
// advances, every symbol the drawing uses is there, and the generator reported no bad glyph.
// Skipped when the build has not produced the font (a build without the tools).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/graphics/drawText.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/program/TempFolder.h"

namespace {

// The build folder: the nearest folder above this test program that holds demo/system.oaf.
std::filesystem::path BuildFolder() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (int up = 0; up < 6 && folder.has_parent_path(); ++up) {
    folder = folder.parent_path();
    if (std::filesystem::exists(folder / "demo" / "system.oaf", ec)) return folder;
  }
  return {};
}

class SystemFont : public ::testing::Test {
 protected:
  void SetUp() override {
    build = BuildFolder();
    if (build.empty()) GTEST_SKIP() << "no generated system.oaf in the build folder";
    const std::u16string path = platform::FromNativePath((build / "demo" / "system.oaf").string());
    font = LoadBitmapFont(path.c_str());
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override { FreeBitmapFont(font); }

  const BitmapFace& Face(const char16_t* name) {
    const int index = FindBitmapFace(font, name);
    EXPECT_GE(index, 0) << platform::Utf16ToUtf8(name);
    return font->faces[index < 0 ? 0 : index];
  }

  std::filesystem::path build;
  BitmapFont* font = nullptr;
};

TEST_F(SystemFont, FacesAnswerTheNamesTheProgramAsksFor) {
  const char16_t* const names[] = {u"Tahoma", u"Arial", u"S52-C", u"S52-1",
                                   u"S52-4",  u"S52-5", u"S52-6"};
  ASSERT_EQ(font->faceCount, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(std::u16string(font->faces[i].header.name), names[i]);
    EXPECT_EQ(FindBitmapFace(font, names[i]), i) << platform::Utf16ToUtf8(names[i]);
  }
  EXPECT_EQ(FindBitmapFace(font, u"Times New Roman"), -1);  // falls back to face 0, "Tahoma"
}

TEST_F(SystemFont, TextFacesCoverLatin1AndCyrillic) {
  for (const char16_t* name : {u"Tahoma", u"Arial"}) {
    const BitmapFace& face = Face(name);
    EXPECT_EQ(face.header.variantCount, 8);
    EXPECT_EQ(face.header.ascent + face.header.descent, 256);
    EXPECT_EQ(face.charMap[0], 0);
    auto covered = [&](char16_t first, char16_t last) {
      for (char32_t c = first; c <= last; ++c) {
        EXPECT_NE(BitmapFaceGlyph(&face, static_cast<char16_t>(c)), 0)
            << platform::Utf16ToUtf8(name) << " U+" << std::hex << static_cast<unsigned>(c);
      }
    };
    covered(0x20, 0x7E);
    covered(0xA0, 0xFF);
    covered(0x400, 0x45F);
    covered(0x2116, 0x2116);  // numero sign
    covered(0x20AC, 0x20AC);  // euro sign
  }
}

// Every glyph of every face and variant: contours that start with a move point, end on their
// first point and have at least three corners; nothing in the unused bit of the y words.
TEST_F(SystemFont, EveryGlyphIsMadeOfClosedContours) {
  for (int f = 0; f < font->faceCount; ++f) {
    const BitmapFace& face = font->faces[f];
    const uint32_t points = BitmapFacePointCount(&face);
    const auto* xs = reinterpret_cast<const int16_t*>(face.outline);
    const uint16_t* ys = face.outline + points;
    const size_t entries = size_t{face.header.variantCount} * face.header.glyphCount;
    int faults = 0;
    for (size_t e = 0; e < entries && faults < 5; ++e) {
      const uint32_t first = face.offsets[e], last = face.offsets[e + 1];
      uint32_t start = first;
      for (uint32_t i = first; i < last; ++i) {
        const bool move = (ys[i] & kOafMoveFlag) != 0;
        if ((ys[i] & 0x8000) != 0 || (i == first && !move)) ++faults;
        const bool lastOfContour = i + 1 == last || (ys[i + 1] & kOafMoveFlag) != 0;
        if (!lastOfContour) continue;
        if (xs[i] != xs[start] || (ys[i] & kOafYMask) != (ys[start] & kOafYMask) || i - start < 3) {
          ++faults;
        }
        start = i + 1;
      }
    }
    EXPECT_EQ(faults, 0) << platform::Utf16ToUtf8(face.header.name);
    EXPECT_LT(face.offsets[0], face.offsets[1]) << "the replacement box has an outline";
  }
}

TEST_F(SystemFont, HaloVariantsKeepThePlainAdvances) {
  for (int f = 0; f < font->faceCount; ++f) {
    const BitmapFace& face = font->faces[f];
    const size_t glyphs = face.header.glyphCount;
    for (int style = 0; style < 4; ++style) {
      const int16_t* plain = face.widths + face.header.variantOfStyle[style] * glyphs;
      const int16_t* halo = face.widths + face.header.variantOfStyle[style + 4] * glyphs;
      EXPECT_NE(face.header.variantOfStyle[style], face.header.variantOfStyle[style + 4]);
      for (size_t g = 0; g < glyphs; ++g) {
        ASSERT_EQ(plain[g], halo[g]) << platform::Utf16ToUtf8(face.header.name) << " glyph " << g;
      }
    }
  }
}

// The glyphs the map drawing, the panel and the position symbols ask of each symbol face.
TEST_F(SystemFont, SymbolFacesHoldTheGlyphsTheDrawingUses) {
  struct Case {
    const char16_t* face;
    const char16_t* glyphs;
  };
  const Case cases[] = {
      {u"S52-C", u",234.\">#watnqiplrsoABCDEFGHIJKLMNOP"},
      {u"S52-1", u"!\""},
      {u"S52-4", u",>+"},
      {u"S52-5", u"k"},
      {u"S52-6", u"Yvj!>"},
  };
  for (const Case& c : cases) {
    const BitmapFace& face = Face(c.face);
    for (const char16_t* p = c.glyphs; *p; ++p) {
      const uint16_t glyph = BitmapFaceGlyph(&face, *p);
      ASSERT_NE(glyph, 0) << platform::Utf16ToUtf8(c.face) << " '" << static_cast<char>(*p) << "'";
      for (int style : {0, 4}) {
        const size_t entry =
            size_t{face.header.variantOfStyle[style]} * face.header.glyphCount + glyph;
        EXPECT_LT(face.offsets[entry], face.offsets[entry + 1])
            << platform::Utf16ToUtf8(c.face) << " '" << static_cast<char>(*p) << "' style "
            << style;
        EXPECT_GT(face.widths[entry], 0);
      }
    }
  }
}

TEST_F(SystemFont, GeneratorReportedNoBadGlyph) {
  const std::u16string report =
      platform::FromNativePath((build / "tools" / "oafgen" / "oafgen-report.txt").string());
  const std::string text = testsupport::ReadFileText(report);
  ASSERT_NE(text, "<missing>");
  EXPECT_NE(text.find("bad glyphs: 0,"), std::string::npos) << text;
}

TEST_F(SystemFont, DrawsLatinAndCyrillicWithHalo) {
  GraphicsCanvas* canvas = CreateDibCanvas(font, 400, 60);
  ASSERT_NE(canvas, nullptr);
  CanvasClear(canvas, 0xFFFFFF);
  ASSERT_EQ(CanvasSelectFont(canvas, u"Tahoma", 0, 0, 0, 0, 16.0, 0.0, 0x000000), 1);
  const std::u16string text = platform::Utf8ToUtf16("Ёлка Åland Щука");
  ASSERT_EQ(CanvasDrawText(canvas, 10, 10, text.c_str(), -1), 1);
  const uint16_t white = ColorToPixel(canvas, 0xFFFFFF);
  const int64_t inked = 400 * 60 - testsupport::CountPixels(canvas, white);
  EXPECT_GT(inked, 200);
  // Nothing above the line (the accents stay inside the cell) or far below it.
  for (int32_t x = 0; x < 400; ++x) {
    for (int32_t y : {0, 1, 2, 40, 50}) {
      EXPECT_EQ(testsupport::PixelAt(canvas, x, y), white) << x << "," << y;
    }
  }
  CanvasClear(canvas, 0xFFFFFF);
  ASSERT_EQ(CanvasDrawHaloTextPlain(canvas, 10, 10, text.c_str(), -1, 0x00FF00, 0x000000), 1);
  const int64_t withHalo = 400 * 60 - testsupport::CountPixels(canvas, white);
  EXPECT_GT(withHalo, inked + inked / 2);
  DestroyCanvas(canvas);
}

}  // namespace
