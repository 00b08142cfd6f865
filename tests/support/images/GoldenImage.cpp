/*
 * Compares pictures from the engine's canvases and the display's 565 frames with golden PNG files.
 * Both sources are widened to 8-bit RGB through their channel masks. A small PNG writer and
 * reader, built on zlib, handle exactly the form the writer emits, 8-bit non-interlaced RGB, and
 * the reader also undoes any of the five row filters. MatchesGoldenImage either rewrites the
 * golden file when an update is requested through the environment, or decodes the golden file and
 * compares it pixel by pixel. On a mismatch it writes the actual picture and a diff picture to a
 * diff folder.
 */
#include "tests/support/images/GoldenImage.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string_view>

#include "engine/graphics/graphics.h"
#include "platform/fw/display/Display.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

namespace testsupport {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// PNG colour type 2 is truecolour RGB without alpha.
constexpr uint8_t kColourTypeRgb = 2;
constexpr int32_t kBytesPerPixel = 3;
// Pictures of the tests are screen-sized; anything larger is a damaged file.
constexpr uint32_t kMaxSide = 8192;

// ---- channel widening ----

int LowBit(uint32_t mask) {
  // Index of the lowest set bit; a zero mask gives 32, which Widen never reaches because it
  // returns earlier.
  int bit = 0;
  while (bit < 32 && ((mask >> bit) & 1u) == 0) ++bit;
  return bit;
}

// Each pass clears the lowest set bit, e.g. 0xF800 counts 5.
int BitCount(uint32_t mask) {
  int n = 0;
  for (; mask != 0; mask &= mask - 1) ++n;
  return n;
}

// The channel of pixel under mask, widened to 8 bits by repeating its high bits.
uint8_t Widen(uint16_t pixel, uint16_t mask) {
  // For a 5-bit channel of 31: out grows to 1023 over 10 bits, total is 10, and the shift by 2
  // gives 255; a value of 16 gives 132.
  const int bits = BitCount(mask);
  if (bits == 0) return 0;
  uint32_t v = (pixel & mask) >> LowBit(mask);
  // Channels of 8 bits or more keep only their top 8 bits.
  if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
  uint32_t out = 0;
  for (int filled = 0; filled < 8; filled += bits) {
    out = (out << bits) | v;
  }
  const int total = ((8 + bits - 1) / bits) * bits;
  return static_cast<uint8_t>(out >> (total - 8));
}

// ---- PNG chunks ----

void PutBe32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

uint32_t GetBe32(const std::string& bytes, size_t at) {
  const auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
  };
  return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// The length covers the data alone; the CRC covers type plus data, as PNG requires.
void PutChunk(std::string& out, const char type[4], const std::string& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  PutBe32(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(typed.data()),
                                           static_cast<uInt>(typed.size()))));
}

// Picks whichever of left, above and upper-left is nearest to a+b-c, preferring a and then b on
// ties.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

// Undoes the row filters of raw (filter byte + row bytes per row) into image.rgb.
bool Unfilter(const std::vector<uint8_t>& raw, RgbImage& image, std::string& error) {
  // Predictors read the output rows already rebuilt, not the filtered input; DecodePng has already
  // checked that raw holds (rowBytes+1)*height bytes.
  const size_t rowBytes = static_cast<size_t>(image.width) * kBytesPerPixel;
  image.rgb.assign(rowBytes * image.height, 0);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t filter = raw[y * (rowBytes + 1)];
    const uint8_t* in = raw.data() + y * (rowBytes + 1) + 1;
    uint8_t* out = image.rgb.data() + y * rowBytes;
    const uint8_t* up = y > 0 ? out - rowBytes : nullptr;
    for (size_t i = 0; i < rowBytes; ++i) {
      // a is the same channel one pixel to the left, b the byte above, c the byte above-left; all
      // are zero outside the image.
      const int a = i >= kBytesPerPixel ? out[i - kBytesPerPixel] : 0;
      const int b = up != nullptr ? up[i] : 0;
      const int c = (up != nullptr && i >= kBytesPerPixel) ? up[i - kBytesPerPixel] : 0;
      int predictor = 0;
      switch (filter) {
        case 0: predictor = 0; break;
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = Paeth(a, b, c); break;
        default: error = "unknown row filter " + std::to_string(filter); return false;
      }
      // Wraps modulo 256, which is how PNG filters add.
      out[i] = static_cast<uint8_t>(in[i] + predictor);
    }
  }
  return true;
}

// e.g. "dir/menu.png" with ".png" gives "menu"; a name without the suffix is kept whole.
std::string NameWithout(std::u16string_view path, std::u16string_view suffix) {
  std::u16string_view name = platform::FileNamePart(path);
  if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
    name.remove_suffix(suffix.size());
  }
  return platform::Utf16ToUtf8(name);
}

// ORTNAV_GOLDEN_DIFF_DIR, else "golden-diff" beside the test program (in the build tree, never
// in the sources), else in the working folder.
std::u16string DiffFolder() {
  const char* env = std::getenv("ORTNAV_GOLDEN_DIFF_DIR");
  std::u16string folder;
  if (env != nullptr && *env != 0) {
    folder = platform::FromNativePath(env);
  } else {
    std::error_code error;
    // If the program path cannot be read, falls back to a folder relative to the working
    // directory.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    folder = error ? std::u16string(u"golden-diff")
                   : platform::FromNativePath((program.parent_path() / "golden-diff").string());
  }
  if (folder.back() != u'/') folder += u'/';
  return folder;
}

// Matching pixels washed out towards white, differing ones pure red.
RgbImage DiffImage(const RgbImage& expected, const RgbImage& actual) {
  // A copy of actual, so the diff has its size; called only when both sizes match.
  RgbImage diff = actual;
  for (size_t i = 0; i + 2 < diff.rgb.size(); i += kBytesPerPixel) {
    const bool same = std::memcmp(&expected.rgb[i], &actual.rgb[i], kBytesPerPixel) == 0;
    for (int c = 0; c < kBytesPerPixel; ++c) {
      // 191 + v/4 maps 0..255 into 191..254; channel 0 is red.
      diff.rgb[i + c] = same ? static_cast<uint8_t>(191 + actual.rgb[i + c] / 4)
                             : static_cast<uint8_t>(c == 0 ? 255 : 0);
    }
  }
  return diff;
}

}  // namespace

// Uses the canvas's own masks, so any 16-bit layout widens correctly; CanvasRow takes care of the
// stride, and only width columns are read.
RgbImage CanvasToRgb(const GraphicsCanvas* canvas) {
  RgbImage image;
  image.width = canvas->width;
  image.height = canvas->height;
  image.rgb.reserve(static_cast<size_t>(image.width) * image.height * kBytesPerPixel);
  for (int32_t y = 0; y < canvas->height; ++y) {
    const uint16_t* row = CanvasRow(canvas, y);
    for (int32_t x = 0; x < canvas->width; ++x) {
      image.rgb.push_back(Widen(row[x], canvas->redMask));
      image.rgb.push_back(Widen(row[x], canvas->greenMask));
      image.rgb.push_back(Widen(row[x], canvas->blueMask));
    }
  }
  return image;
}

std::string EncodePng(const RgbImage& image) {
  const size_t rowBytes = static_cast<size_t>(image.width) * kBytesPerPixel;
  std::string raw;
  raw.reserve((rowBytes + 1) * image.height);
  for (int32_t y = 0; y < image.height; ++y) {
    raw += '\0';  // no filter: flat screen pictures deflate well as they are
    raw.append(reinterpret_cast<const char*>(image.rgb.data() + y * rowBytes), rowBytes);
  }
  // compressBound is the worst case for the input, so compress2 cannot run out of room; the string
  // is shrunk to the real size afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  packed.resize(packedSize);

  std::string header;
  PutBe32(header, static_cast<uint32_t>(image.width));
  PutBe32(header, static_cast<uint32_t>(image.height));
  header += static_cast<char>(8);  // bits per channel
  header += static_cast<char>(kColourTypeRgb);
  header += std::string(3, '\0');  // deflate, adaptive filters, no interlace

  // Signature, then IHDR, a single IDAT and IEND.
  std::string out(reinterpret_cast<const char*>(kPngSignature), sizeof kPngSignature);
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

// Checks every chunk's length against the remaining bytes before reading it, joins all IDAT data,
// skips unknown chunks after their CRC check and stops at IEND; a file without IEND ends with the
// truncated chunk error.
bool DecodePng(const std::string& bytes, RgbImage& image, std::string& error) {
  if (bytes.size() < sizeof kPngSignature ||
      std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
    error = "not a PNG file";
    return false;
  }
  std::string packed;
  bool haveHeader = false;
  size_t at = sizeof kPngSignature;
  for (;;) {
    // Twelve bytes is the minimum chunk: length, type and CRC.
    if (bytes.size() - at < 12) {
      error = "truncated chunk";
      return false;
    }
    const uint32_t length = GetBe32(bytes, at);
    // Compared by subtraction so that at + length cannot overflow.
    if (length > bytes.size() - at - 12) {
      error = "chunk longer than the file";
      return false;
    }
    const std::string type = bytes.substr(at + 4, 4);
    const uint32_t crc = GetBe32(bytes, at + 8 + length);
    const uint32_t computed = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4));
    if (crc != computed) {
      error = "bad checksum in chunk " + type;
      return false;
    }
    const std::string data = bytes.substr(at + 8, length);
    at += 12 + size_t{length};
    if (type == "IHDR") {
      if (length != 13) {
        error = "bad IHDR";
        return false;
      }
      const uint32_t w = GetBe32(data, 0);
      const uint32_t h = GetBe32(data, 4);
      // Accepts only what EncodePng writes: depth 8, colour type 2, and compression, filter method
      // and interlace all 0.
      if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || data[8] != 8 ||
          data[9] != kColourTypeRgb || data[10] != 0 || data[11] != 0 || data[12] != 0) {
        error = "only non-interlaced 8-bit RGB images of sensible size are read";
        return false;
      }
      image.width = static_cast<int32_t>(w);
      image.height = static_cast<int32_t>(h);
      haveHeader = true;
    } else if (type == "IDAT") {
      packed += data;
    } else if (type == "IEND") {
      break;
    }
  }
  if (!haveHeader) {
    error = "no IHDR";
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(image.width) * kBytesPerPixel;
  std::vector<uint8_t> raw((rowBytes + 1) * image.height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // The inflated data must have exactly the expected size, so Unfilter can index without further
  // checks.
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      rawSize != raw.size()) {
    error = "image data does not inflate to the image's size";
    return false;
  }
  return Unfilter(raw, image, error);
}

std::u16string GoldenFolderBeside(const char* sourceFile) {
  std::u16string source = platform::FromNativePath(sourceFile);
  // A compiler cache may hand __FILE__ over relative to the build folder, where the compiler ran.
  if (!source.empty() && source[0] != u'/') {
    // ORTNAV_BUILD_DIR comes from the build; it turns a relative __FILE__ into an absolute path.
    source = platform::FromNativePath(ORTNAV_BUILD_DIR "/") + source;
  }
  std::u16string folder(platform::FolderPart(source));
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder + u"golden/";
}

bool UpdateGoldenRequested() {
  const char* env = std::getenv("ORTNAV_UPDATE_GOLDEN");
  // Only the exact value "1" enables update mode.
  return env != nullptr && std::string_view(env) == "1";
}

// Pixels are row-major with no stride, widened with the fixed 565 masks.
RgbImage FrameToRgb(const platform::fw::Frame565& frame) {
  RgbImage image;
  image.width = frame.width;
  image.height = frame.height;
  image.rgb.reserve(frame.pixels.size() * kBytesPerPixel);
  for (const uint16_t pixel : frame.pixels) {
    image.rgb.push_back(Widen(pixel, platform::fw::kRed565Mask));
    image.rgb.push_back(Widen(pixel, platform::fw::kGreen565Mask));
    image.rgb.push_back(Widen(pixel, platform::fw::kBlue565Mask));
  }
  return image;
}

::testing::AssertionResult MatchesGolden(const GraphicsCanvas* canvas,
                                         const std::u16string& goldenPath) {
  if (canvas == nullptr) {
    return ::testing::AssertionFailure() << "no canvas for " << platform::Utf16ToUtf8(goldenPath);
  }
  return MatchesGoldenImage(CanvasToRgb(canvas), goldenPath);
}

::testing::AssertionResult MatchesGolden(const platform::fw::Frame565& frame,
                                         const std::u16string& goldenPath) {
  // A frame whose pixel count disagrees with its size is treated like a missing frame rather than
  // compared.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
    return ::testing::AssertionFailure() << "no frame for " << platform::Utf16ToUtf8(goldenPath);
  }
  return MatchesGoldenImage(FrameToRgb(frame), goldenPath);
}

::testing::AssertionResult MatchesGoldenImage(const RgbImage& actual,
                                              const std::u16string& goldenPath) {
  const std::string where = platform::Utf16ToUtf8(goldenPath);

  // Update mode writes actual as the new golden file and passes without comparing.
  if (UpdateGoldenRequested()) {
    platform::CreateFolders(platform::FolderPart(goldenPath));
    if (!platform::WriteFileAtomically(goldenPath, EncodePng(actual))) {
      return ::testing::AssertionFailure() << "cannot write " << where;
    }
    return ::testing::AssertionSuccess() << "wrote " << where;
  }

  std::string bytes;
  if (!platform::ReadWholeFile(goldenPath, bytes)) {
    return ::testing::AssertionFailure()
           << "no golden image " << where << "; scripts/update-golden makes it";
  }
  RgbImage expected;
  std::string error;
  if (!DecodePng(bytes, expected, error)) {
    return ::testing::AssertionFailure() << where << ": " << error;
  }
  const std::u16string folder = DiffFolder();
  const std::u16string stem = platform::Utf8ToUtf16(NameWithout(goldenPath, u".png"));
  // Named after the golden file, e.g. menu.png gives menu.actual.png and menu.diff.png.
  const std::u16string actualPath = folder + stem + u".actual.png";
  const std::u16string diffPath = folder + stem + u".diff.png";
  // With different sizes the pixels do not line up, so only the actual picture is written and no
  // diff.
  if (expected.width != actual.width || expected.height != actual.height) {
    platform::CreateFolders(folder);
    platform::WriteFileAtomically(actualPath, EncodePng(actual));
    return ::testing::AssertionFailure()
           << where << " is " << expected.width << " x " << expected.height << ", the canvas "
           << actual.width << " x " << actual.height << "; the picture is in "
           << platform::Utf16ToUtf8(actualPath);
  }
  int64_t differing = 0;
  int64_t first = -1;
  // first is a row-major pixel index; with width 320, index 645 is reported as (5, 2).
  for (size_t i = 0; i < actual.rgb.size(); i += kBytesPerPixel) {
    if (std::memcmp(&expected.rgb[i], &actual.rgb[i], kBytesPerPixel) != 0) {
      if (first < 0) first = static_cast<int64_t>(i / kBytesPerPixel);
      ++differing;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();

  platform::CreateFolders(folder);
  platform::WriteFileAtomically(actualPath, EncodePng(actual));
  platform::WriteFileAtomically(diffPath, EncodePng(DiffImage(expected, actual)));
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << where << ", the first at ("
         << first % actual.width << ", " << first / actual.width << "); the picture is in "
         << platform::Utf16ToUtf8(actualPath) << ", the differences in "
         << platform::Utf16ToUtf8(diffPath);
}

}  // namespace testsupport
