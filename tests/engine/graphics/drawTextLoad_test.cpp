// Loading the glyph font file and finding faces: what a good file gives, which damaged files are
// refused whole (with the message a developer sees), and the face lookup rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/core/jAlloc.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/builders/FontBuilder.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::BuiltFont;
using testsupport::FontBuilder;
using testsupport::FontFace;

// Collects the debug output while alive.
class DebugLines {
 public:
  DebugLines() {
    platform::SetDebugOutputSink([this](std::string_view text) { lines.emplace_back(text); });
  }
  ~DebugLines() { platform::SetDebugOutputSink({}); }
  bool Contains(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

class FontFile : public ::testing::Test {
 protected:
  // Writes the bytes to a file and loads it.
  BitmapFont* Load(const std::string& bytes) {
    const std::u16string path = folder.File(u"system.oaf");
    EXPECT_TRUE(platform::WriteFileAtomically(path, bytes));
    return LoadBitmapFont(path.c_str());
  }
  testsupport::ScopedProgramFolder folder;  // the error log lands here too
};

FontFace OneGlyphFace(std::u16string name) {
  FontFace face;
  face.name = std::move(name);
  face.variants.resize(1);
  face.variants[0].resize(1);
  face.variants[0][0].advance = 100;
  testsupport::AddRect(face.variants[0][0], 0, 128, 100, 384);
  face.charMap = {0};
  return face;
}

TEST_F(FontFile, LoadsEveryFaceWithItsTables) {
  BuiltFont built =
      FontBuilder().Add(testsupport::BlockTestFace(u"Test")).Add(OneGlyphFace(u"S52-C")).Build();
  BitmapFont* font = Load(built.bytes);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->tag, kBitmapFontTag);
  ASSERT_EQ(font->faceCount, 2);
  const BitmapFace& face = font->faces[0];
  EXPECT_EQ(std::u16string(face.header.name), u"Test");
  EXPECT_EQ(face.header.ascent, 192);
  EXPECT_EQ(face.header.descent, 64);
  EXPECT_EQ(face.header.variantCount, 3);
  EXPECT_EQ(face.header.glyphCount, 5);
  EXPECT_EQ(face.header.mapLength, 128);
  EXPECT_EQ(BitmapFaceGlyph(&face, u'A'), 1);
  EXPECT_EQ(BitmapFaceGlyph(&face, u'Z'), 0);
  EXPECT_EQ(BitmapFaceGlyph(&face, u'\u0416'), 0);  // beyond the map: the glyph of code 0
  EXPECT_EQ(face.widths[5 + 1], 256);               // variant 1, glyph 'A'
  EXPECT_EQ(BitmapFacePointCount(&face), built.faces[0].pointCount);
  EXPECT_EQ(std::u16string(font->faces[1].header.name), u"S52-C");
  FreeBitmapFont(font);
  FreeBitmapFont(nullptr);
}

TEST_F(FontFile, MissingFileAndWrongHeaderSizeAreReported) {
  DebugLines debug;
  EXPECT_EQ(LoadBitmapFont(folder.File(u"absent.oaf").c_str()), nullptr);
  EXPECT_TRUE(debug.Contains("Font file not found.\n"));
  EXPECT_EQ(LoadBitmapFont(nullptr), nullptr);
  EXPECT_EQ(LoadBitmapFont(u""), nullptr);

  for (uint16_t size : {uint16_t{90}, uint16_t{93}, uint16_t{0}}) {
    debug.lines.clear();
    EXPECT_EQ(Load(FontBuilder().HeaderSize(size).Add(OneGlyphFace(u"A")).Build().bytes), nullptr)
        << size;
    EXPECT_TRUE(debug.Contains("Invalid font file version.\n")) << size;
  }
}

TEST_F(FontFile, NameWithoutFolderIsTakenFromTheProgramFolder) {
  testsupport::ScopedProgramFolder program;
  ASSERT_TRUE(platform::WriteFileAtomically(program.File(u"system.oaf"),
                                            FontBuilder().Add(OneGlyphFace(u"A")).Build().bytes));
  BitmapFont* font = LoadBitmapFont(u"system.oaf");
  ASSERT_NE(font, nullptr);
  FreeBitmapFont(font);
}

// Every damaged file is refused whole: null, a line on the debug output, and one error-log line
// naming the file, the face and what was found against what the format allows.
TEST_F(FontFile, DamagedFilesAreRefused) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* logged;  // part of the error-log line
  };
  std::vector<Case> cases;
  auto good = [] { return testsupport::BlockTestFace(u"Test"); };
  {
    FontFace face = good();
    face.variantOfStyle[5] = 3;  // V is 3
    cases.push_back({"style entry at V", FontBuilder().Add(face).Build().bytes,
                     "face 0 (header at byte 3): style 5 names variant 3 of 3"});
  }
  {
    FontFace face = good();
    face.charMap['Z'] = 5;  // G is 5
    cases.push_back({"character map entry at G", FontBuilder().Add(face).Build().bytes,
                     "character 90 maps to glyph 5 of 5"});
  }
  {
    BuiltFont built = FontBuilder().Add(good()).Build();
    testsupport::PutU32(built.bytes, built.faces[0].offsets + 4 * 2, 0xFFFF);
    cases.push_back({"outline offsets decrease", built.bytes, "outline offset 3 is "});
  }
  {
    BuiltFont built = FontBuilder().Add(good()).Build();
    const size_t last = built.faces[0].offsets + 4 * 15;  // V x G = 15
    testsupport::PutU32(built.bytes, last, built.faces[0].pointCount + 1);
    cases.push_back({"offsets end past the outline data", built.bytes,
                     "outline offsets run past the outline data: "});
  }
  {
    FontFace face = good();
    BuiltFont built = FontBuilder().Add(face).Build();
    face.dataWords = 2 * built.faces[0].pointCount - 1;
    std::string bytes = FontBuilder().Add(face).Build().bytes;
    bytes.pop_back();
    bytes.pop_back();  // the file is as long as its header says
    cases.push_back({"2 N above D", bytes, "outline offsets run past the outline data: "});
  }
  {
    FontFace face = good();
    face.unterminatedName = true;
    cases.push_back({"unterminated name", FontBuilder().Add(face).Build().bytes,
                     "the face name is not terminated within "});
  }
  {
    FontFace face = good();
    face.variantCount = 0;
    cases.push_back({"no variants", FontBuilder().Add(face).Build().bytes,
                     "face 0 (header at byte 3): the face has no variants"});
  }
  {
    FontFace face = good();
    face.glyphCount = 0;
    cases.push_back({"no glyphs", FontBuilder().Add(face).Build().bytes, "the face has no glyphs"});
  }
  cases.push_back({"no faces", FontBuilder().FaceCount(0).Build().bytes, "the file holds no face"});
  cases.push_back({"more faces than stored", FontBuilder().FaceCount(2).Add(good()).Build().bytes,
                   "face 1: the header at byte "});
  {
    FontFace bad = OneGlyphFace(u"Bad");
    bad.charMap = {1};
    cases.push_back({"second face damaged", FontBuilder().Add(good()).Add(bad).Build().bytes,
                     "face 1 (header at byte "});
  }
  {
    FontFace face = good();
    face.dataWords = 0x7FFFFFFF;
    cases.push_back({"outline data longer than the file", FontBuilder().Add(face).Build().bytes,
                     "the outline data of 4294967294 bytes at byte "});
  }
  cases.push_back({"empty file", std::string(), "the file is empty"});

  DebugLines debug;
  const std::string refused =
      "font file " + platform::Utf16ToUtf8(folder.File(u"system.oaf")) + " refused: ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    debug.lines.clear();
    testsupport::ClearErrorLog();
    EXPECT_EQ(Load(c.bytes), nullptr);
    EXPECT_FALSE(debug.lines.empty());
    const std::vector<std::string> lines = testsupport::ErrorLogLines();
    ASSERT_EQ(lines.size(), 1u) << testsupport::ErrorLogText();
    EXPECT_EQ(lines[0].rfind(refused, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
  }
}

TEST_F(FontFile, EveryTruncationIsRefused) {
  const std::string bytes = FontBuilder().Add(testsupport::BlockTestFace(u"Test")).Build().bytes;
  DebugLines debug;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_EQ(Load(bytes.substr(0, cut)), nullptr) << cut;
  }
  BitmapFont* font = Load(bytes + "trailing bytes are ignored");
  EXPECT_NE(font, nullptr);
  FreeBitmapFont(font);
}

// Random damage never makes the loader or a draw over what it accepted read out of bounds
// (this is the test the sanitizer build watches).
TEST_F(FontFile, RandomDamageIsRefusedOrSafeToDraw) {
  const std::string good = FontBuilder().Add(testsupport::BlockTestFace(u"Test")).Build().bytes;
  std::mt19937 random(20240611);
  DebugLines debug;
  std::u16string text;
  for (char16_t c = 0; c < 300; ++c) text.push_back(c == 0 ? u'?' : c);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    const int flips = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < flips; ++i) {
      bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    }
    BitmapFont* font = Load(bytes);
    if (!font) continue;
    GraphicsCanvas* canvas = CreateDibCanvas(font, 40, 30);
    ASSERT_NE(canvas, nullptr);
    for (int style = 0; style < 8; ++style) {
      if (CanvasSelectFont(canvas, u"Test", style & 1, style & 2, 1, style & 4, 9.0, 30.0 * style,
                           0x0000FF)) {
        CanvasDrawText(canvas, 5, 5, text.c_str(), static_cast<int32_t>(text.size()));
      }
    }
    DestroyCanvas(canvas);
    FreeBitmapFont(font);
  }
}

// Out of memory at any allocation: the load gives null and keeps nothing (the sanitizer build
// reports a leak otherwise); a text whose line table cannot grow is not drawn.
TEST_F(FontFile, OutOfMemoryLeavesNothingBehind) {
  testsupport::HeapFailures heapFailures;
  const std::string bytes = FontBuilder()
                                .Add(testsupport::BlockTestFace(u"Test"))
                                .Add(OneGlyphFace(u"Other"))
                                .Build()
                                .bytes;
  const std::u16string path = folder.File(u"system.oaf");
  ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  DebugLines debug;
  int loaded = 0;
  for (int failAt = 0; failAt < 14; ++failAt) {
    int count = 0;
    heapFailures.Fail([&](uint32_t) { return count++ == failAt; });
    BitmapFont* font = LoadBitmapFont(path.c_str());
    heapFailures.Stop();
    loaded += font != nullptr;
    FreeBitmapFont(font);
  }
  EXPECT_GT(loaded, 0);  // once the failure falls after the last allocation
  EXPECT_LT(loaded, 14);

  BitmapFont* font = LoadBitmapFont(path.c_str());
  ASSERT_NE(font, nullptr);
  GraphicsCanvas* canvas = CreateDibCanvas(font, 20, 20);
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(CanvasSelectFont(canvas, u"Test", 0, 0, 0, 0, 10.0, 0.0, 0), 1);
  heapFailures.FailAll();
  EXPECT_EQ(CanvasDrawText(canvas, 0, 0, u"A\nB", -1), 0);
  heapFailures.Stop();
  EXPECT_EQ(CanvasDrawText(canvas, 0, 0, u"A\nB", -1), 1);
  DestroyCanvas(canvas);
  FreeBitmapFont(font);
}

// Face lookup: the face named exactly wins; otherwise the first face that begins with the
// request (a request beginning "S52-" without its last character).
TEST_F(FontFile, FaceLookup) {
  BitmapFont* font = Load(FontBuilder()
                              .Add(OneGlyphFace(u"Arial Unicode MS"))
                              .Add(OneGlyphFace(u"S52-1"))
                              .Add(OneGlyphFace(u"S52-6"))
                              .Add(OneGlyphFace(u"Tahoma"))
                              .Add(OneGlyphFace(u"Arial Black"))
                              .Build()
                              .bytes);
  ASSERT_NE(font, nullptr);
  struct Case {
    const char16_t* request;
    int face;
  };
  const Case cases[] = {
      {u"S52-6", 2},  // its own face, though "S52-1" comes first
      {u"s52-6", 2},  // names compare without regard to case
      {u"S52-1", 1},
      {u"S52-7", 1},  // no face of that name: the first "S52" face
      {u"S52-", 1},
      {u"Arial", 0},  // the first face that begins with it
      {u"arial unicode ms", 0},
      {u"Arial Black", 4},
      {u"TAH", 3},
      {u"Tahoma Bold", -1},  // longer than every face name
      {u"Times New Roman", -1},
      {u"", 0},  // every name begins with the empty text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindBitmapFace(font, c.request), c.face) << platform::Utf16ToUtf8(c.request);
  }
  EXPECT_EQ(FindBitmapFace(font, nullptr), -1);
  EXPECT_EQ(FindBitmapFace(nullptr, u"Tahoma"), -1);

  BitmapFont* exact = Load(FontBuilder()
                               .Add(OneGlyphFace(u"Arial Unicode MS"))
                               .Add(OneGlyphFace(u"Arial"))
                               .Build()
                               .bytes);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(FindBitmapFace(exact, u"Arial"), 1);

  // A canvas selects face 0 for a name no face answers and keeps the name as given.
  GraphicsCanvas* canvas = CreateDibCanvas(font, 20, 20);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(CanvasFindFontFace(canvas, u"Times New Roman"), -1);
  ASSERT_EQ(CanvasSetFontFace(canvas, u"Times New Roman", 0, 0, 0, 0), 1);
  EXPECT_EQ(canvas->face, &font->faces[0]);
  EXPECT_EQ(std::u16string(canvas->requestedFaceName), u"Times New Roman");
  ASSERT_EQ(CanvasSetFontFace(canvas, u"S52-6", 0, 0, 0, 0), 1);
  EXPECT_EQ(canvas->face, &font->faces[2]);
  const std::u16string longName(40, u'x');
  ASSERT_EQ(CanvasSetFontFace(canvas, longName.c_str(), 0, 0, 0, 0), 1);
  EXPECT_EQ(std::u16string(canvas->requestedFaceName), longName.substr(0, kFaceNameChars - 1));
  EXPECT_EQ(CanvasSetFontFace(canvas, nullptr, 0, 0, 0, 0), 0);
  DestroyCanvas(canvas);

  GraphicsCanvas* noFont = CreateDibCanvas(nullptr, 20, 20);
  EXPECT_EQ(CanvasFindFontFace(noFont, u"Tahoma"), -1);
  EXPECT_EQ(CanvasSetFontFace(noFont, u"Tahoma", 0, 0, 0, 0), 0);
  EXPECT_EQ(CanvasSelectFont(noFont, u"Tahoma", 0, 0, 0, 0, 12.0, 0.0, 0), 0);
  DestroyCanvas(noFont);
  FreeBitmapFont(exact);
  FreeBitmapFont(font);
}

}  // namespace
