/*
 * Tests the GIF loader, which turns a file, or an entry of a pack addressed as pack path,
 * backslash, entry name, into a bitmap. The bitmap has one byte per pixel, 4-byte padded rows and
 * a palette whose reserved byte marks opacity. Inputs are built with the gif writer and the map
 * archive builder and written into a temporary folder. Failures are read back through
 * GetLastGifError's codes and, for damaged images, through one debug line. The fixture resets the
 * global pack-entry reader after each test.
 */
#include "host/GifImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/Text.h"

#include "tools/gifwriter/GifWriter.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace shellbase {
namespace {

using gifwriter::GifSpec;
using gifwriter::WriteGif;

struct GifImageTest : ::testing::Test {
  testsupport::TempFolder folder;
  ~GifImageTest() override { SetPackEntryReader({}); }

  std::u16string WriteFile(std::u16string_view name, const std::string& bytes) {
    std::u16string path = folder.File(name);
    // The name's UTF-16 units are narrowed one by one for the native path, so names here are
    // ASCII. The returned UTF-16 path is what the loader takes.
    std::ofstream(folder.NativePath() + std::string(name.begin(), name.end()), std::ios::binary)
        << bytes;
    return path;
  }
};

TEST_F(GifImageTest, LoadsFileWithPaddedRowsAndPalette) {
  for (int width : {1, 3, 5}) {
    SCOPED_TRACE(width);
    auto dib = LoadGifBitmap(WriteFile(u"g.gif", WriteGif(gifwriter::GradientGif(width, 3))));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(GetLastGifError(), 0);
    EXPECT_EQ(dib->Width(), width);
    EXPECT_EQ(dib->Height(), 3);
    // Rows are rounded up to 4 bytes: widths 1 and 3 take 4, and width 5 takes 8.
    EXPECT_EQ(dib->Stride(), width <= 4 ? 4 : 8);
    EXPECT_EQ(dib->ColorsUsed(), 4);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < width; ++x) EXPECT_EQ(dib->Row(y)[x], (x + y) % 4);
    }
    EXPECT_EQ(dib->Palette()[3].red, 255);
    // A reserved byte of 0xFF marks an opaque palette entry.
    EXPECT_EQ(dib->Palette()[3].reserved, 0xFF);
  }
}

TEST_F(GifImageTest, BothVersionsInterlaceAndFirstFrameOnly) {
  GifSpec spec = gifwriter::GradientGif(4, 11);
  spec.frames[0].interlaced = true;
  gifwriter::GifFrame second = spec.frames[0];
  second.width = 2;
  second.interlaced = false;
  // A second, narrower frame of all 1s follows. Only the first frame is decoded, so the 1s must
  // not show in the rows.
  second.pixels.assign(2 * 11, 1);
  spec.frames.push_back(second);
  for (bool gif89 : {false, true}) {
    spec.gif89 = gif89;
    auto dib = LoadGifBitmap(WriteFile(u"i.gif", WriteGif(spec)));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->Width(), 4);
    // Column 1 of each of the 11 rows must match the gradient, which holds only if interlaced rows
    // were put back in display order.
    for (int y = 0; y < 11; ++y) EXPECT_EQ(dib->Row(y)[1], (1 + y) % 4) << y;
  }
}

TEST_F(GifImageTest, TransparencyAndColourMaps) {
  GifSpec spec = gifwriter::GradientGif(2, 2);
  spec.frames[0].transparentIndex = 2;
  auto dib = LoadGifBitmap(WriteFile(u"t.gif", WriteGif(spec)));
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->Palette()[2].reserved, 0);
  EXPECT_EQ(dib->Palette()[1].reserved, 0xFF);

  spec.frames[0].transparentIndex = -1;
  // A control block with the transparency flag clear leaves all four entries opaque.
  spec.frames[0].controlBlockWithoutFlag = true;
  dib = LoadGifBitmap(WriteFile(u"t.gif", WriteGif(spec)));
  ASSERT_NE(dib, nullptr);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(dib->Palette()[j].reserved, 0xFF);

  // Only a local map: it is used; indices beyond it are clamped.
  GifSpec local = gifwriter::GradientGif(3, 1, 4);
  local.globalColors.clear();
  local.frames[0].localColors = {{10, 20, 30}, {40, 50, 60}};
  local.frames[0].pixels = {0, 1, 3};
  dib = LoadGifBitmap(WriteFile(u"l.gif", WriteGif(local)));
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->Palette()[1].blue, 60);
  // Pixel value 3 lies past the two-entry local map and is clamped to its last index, 1.
  EXPECT_EQ(dib->Row(0)[2], 1);
}

TEST_F(GifImageTest, FailuresGiveGiflibCodes) {
  EXPECT_EQ(LoadGifBitmap(folder.File(u"missing.gif")), nullptr);
  EXPECT_EQ(GetLastGifError(), kGifErrOpenFailed);
  // A slash without a backslash is a plain file path.
  EXPECT_EQ(OpenGif(u"LangPack.rsr/day/x.gif"), nullptr);
  EXPECT_EQ(GetLastGifError(), kGifErrOpenFailed);

  EXPECT_EQ(OpenGif(WriteFile(u"short.gif", "GIF8")), nullptr);
  EXPECT_EQ(GetLastGifError(), kGifErrReadFailed);
  EXPECT_EQ(OpenGif(WriteFile(u"png.gif", "\x89PNG\r\n\x1a\n")), nullptr);
  EXPECT_EQ(GetLastGifError(), kGifErrNotGif);
  // "GIF" and any three bytes pass the signature test.
  std::string odd = WriteGif(gifwriter::GradientGif(2, 2));
  odd.replace(3, 3, "xyz");
  EXPECT_NE(OpenGif(WriteFile(u"odd.gif", odd)), nullptr);

  std::string whole = WriteGif(gifwriter::GradientGif(16, 16));
  EXPECT_EQ(LoadGifBitmap(WriteFile(u"cut.gif", whole.substr(0, whole.size() / 2))), nullptr);
  // Where the cut falls decides which step fails, so only a non-zero code is required.
  EXPECT_NE(GetLastGifError(), 0);
  // Garbage after a good header never crashes.
  for (size_t cut = 6; cut < whole.size(); cut += 7) {
    std::string broken = whole;
    // Starting at offsets 6, 13, 20 and on, every third byte is XORed with 0x5A. The loader's
    // result is not checked.
    for (size_t i = cut; i < broken.size(); i += 3) broken[i] = static_cast<char>(broken[i] ^ 0x5A);
    LoadGifBitmap(WriteFile(u"bad.gif", broken));
  }
}

// A damaged image gets one debug line naming it and what it holds against what a GIF must; a
// missing one is left to the caller.
TEST_F(GifImageTest, ADamagedImageIsNamedWithWhatItHolds) {
  std::vector<std::string> lines;
  platform::SetDebugOutputSink([&](std::string_view text) { lines.emplace_back(text); });
  const std::string whole = WriteGif(gifwriter::GradientGif(16, 16));
  // One byte over kMaxGifBytes with a valid GIF at its front, so only the size can make it fail.
  std::string big(kMaxGifBytes + 1, '\0');
  big.replace(0, whole.size(), whole);
  const std::u16string pack = folder.File(u"LangPack.rsr");
  ASSERT_TRUE(mapwriter::MapArchiveBuilder().Add("big.gif", big).WriteTo(pack));
  struct Case {
    const char* label;
    std::u16string path;
    std::string logged;  // after "GIF image could not be read: PATH: "; empty: no line
  };
  const Case cases[] = {
      {"missing", folder.File(u"missing.gif"), ""},
      {"short", WriteFile(u"short.gif", "GIF8"), "4 bytes, fewer than the 6 of a GIF signature"},
      {"not a GIF", WriteFile(u"png.gif", "\x89PNG\r\n\x1a\n"),
       "starts with 0x89 0x50 0x4E, not \"GIF\""},
      {"cut in half", WriteFile(u"cut.gif", whole.substr(0, whole.size() / 2)),
       " of " + std::to_string(whole.size() / 2)},
      {"pack entry over the cap", pack + u"\\big.gif",
       "entry of " + std::to_string(kMaxGifBytes + 1) + " bytes, at most " +
           std::to_string(kMaxGifBytes)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    lines.clear();
    EXPECT_EQ(LoadGifBitmap(c.path), nullptr);
    if (c.logged.empty()) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    const std::string named =
        "GIF image could not be read: " + platform::Utf16ToUtf8(c.path) + ": ";
    EXPECT_EQ(lines[0].rfind(named, 0), 0u) << lines[0];
    // The detail is searched for after the prefix. For the cut file only the held byte count is
    // matched, not the whole wording.
    EXPECT_NE(lines[0].find(c.logged, named.size()), std::string::npos) << lines[0];
  }
  platform::SetDebugOutputSink({});
}

TEST_F(GifImageTest, PackEntriesOverCapAndTruncated) {
  std::string gif = WriteGif(gifwriter::GradientGif(4, 4));
  std::u16string pack = folder.File(u"LangPack.rsr");
  ASSERT_TRUE(mapwriter::MapArchiveBuilder().Add("day/set_gps.gif", gif).WriteTo(pack));
  // Text after the backslash is the entry name, and it may itself contain forward slashes.
  auto dib = LoadGifBitmap(pack + u"\\day/set_gps.gif");
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->Width(), 4);
  EXPECT_EQ(OpenGif(pack + u"\\day/none.gif"), nullptr);
  EXPECT_EQ(GetLastGifError(), kGifErrOpenFailed);

  std::string big(kMaxGifBytes + 1, '\0');
  big.replace(0, gif.size(), gif);
  ASSERT_TRUE(mapwriter::MapArchiveBuilder().Add("big.gif", big).WriteTo(pack));
  EXPECT_EQ(OpenGif(pack + u"\\big.gif"), nullptr);
  EXPECT_EQ(GetLastGifError(), kGifErrNoMemory);

  // The toolkit's reader is used when set; its short read is 102.
  SetPackEntryReader([](std::u16string_view, std::string_view, std::vector<uint8_t>&) {
    return kGifErrReadFailed;
  });
  // The installed reader's result replaces the built-in read, even for an entry that exists.
  EXPECT_EQ(OpenGif(pack + u"\\day/set_gps.gif"), nullptr);
  EXPECT_EQ(GetLastGifError(), kGifErrReadFailed);
}

TEST_F(GifImageTest, TruncatedPackEntryIsAReadFailure) {
  std::string gif = WriteGif(gifwriter::GradientGif(4, 4));
  std::u16string pack = folder.File(u"p.rsr");
  ASSERT_TRUE(mapwriter::MapArchiveBuilder()
                  .Add("a.gif", gif, mapwriter::ArchiveMethod::Stored)
                  .WriteTo(pack));
  // The directory promises more bytes than the stored entry holds.
  std::string bytes = testsupport::ReadFileText(pack);
  size_t dir = bytes.find("PK\x01\x02");
  ASSERT_NE(dir, std::string::npos);
  uint32_t promised = static_cast<uint32_t>(gif.size() + 100);
  size_t local = bytes.find("PK\x03\x04");
  ASSERT_NE(local, std::string::npos);
  for (int i = 0; i < 4; ++i) {
    // Writes promised, little-endian, into the uncompressed-size field at offset 24 of the ZIP
    // central directory header and at offset 22 of the local header.
    bytes[dir + 24 + i] = static_cast<char>(promised >> (8 * i));
    bytes[local + 22 + i] = static_cast<char>(promised >> (8 * i));
  }
  std::ofstream(folder.NativePath() + "p.rsr", std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(OpenGif(pack + u"\\a.gif"), nullptr);
  // The reader finds fewer bytes than both headers state, which is reported as a read failure.
  EXPECT_EQ(GetLastGifError(), kGifErrReadFailed);
}

}  // namespace
}  // namespace shellbase
