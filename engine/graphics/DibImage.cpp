/*
 * Holds a bottom-up bitmap (info header, colour table and pixel rows padded to whole 32-bit words)
 * and writes it as a .bmp file. Each Create method starts with Reset and then sizes the image
 * through Allocate, which rejects unsupported depths and sizes whose file length would not fit 32
 * bits. Rows from a 16-bit surface are converted to RGB555; raw pixels are copied as they are. For
 * 16 and 32 bits the colour table holds three channel masks, and for smaller depths it holds
 * palette entries. SaveBmp encodes the headers from that state and writes them and the pixels
 * through an atomic writer.
 */
#include "engine/graphics/DibImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/jLittleEndian.h"
#include "engine/graphics/graphics.h"
#include "platform/files/File.h"

namespace {

// Everything before the pixels: file header, info header, colour table.
std::string EncodeHeaders(const DibInfoHeader& h, const uint32_t* table, uint32_t colorCount) {
  // Pixels start after both headers and 4 bytes per table entry; an 8-bit image adds 1024 bytes of
  // table.
  const uint32_t offset = kDibFileHeaderBytes + kDibInfoHeaderBytes + 4 * colorCount;
  std::string out;
  out.reserve(offset);
  PutU16(out, kDibFileMagic);
  // The file-size field is the pixel offset plus imageSize, which Allocate keeps within 32 bits.
  PutU32(out, offset + h.imageSize);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU32(out, offset);
  PutU32(out, h.size);
  // Signed width and height are written as their two's-complement bits.
  PutU32(out, static_cast<uint32_t>(h.width));
  PutU32(out, static_cast<uint32_t>(h.height));
  PutU16(out, h.planes);
  PutU16(out, h.bitCount);
  PutU32(out, h.compression);
  PutU32(out, h.imageSize);
  PutU32(out, static_cast<uint32_t>(h.xPixelsPerMeter));
  PutU32(out, static_cast<uint32_t>(h.yPixelsPerMeter));
  PutU32(out, h.colorsUsed);
  PutU32(out, h.colorsImportant);
  for (uint32_t i = 0; i < colorCount; ++i) PutU32(out, table[i]);
  return out;
}

// The 16-colour set after black and white, then the cube's and the ramp's steps.
constexpr uint32_t kSixteenColours[14] = {0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00,
                                          0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
constexpr uint32_t kCubeLevels[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
constexpr int kGreySteps = 24;

struct DefaultPalette {
  uint32_t entries[kDibMaxColors];
  // Fills 256 entries in order: black and white, the 14 colours, a 6 x 6 x 6 cube with red varying
  // slowest, and 24 greys.
  DefaultPalette() : entries{} {
    int i = 0;
    entries[i++] = 0x000000;
    entries[i++] = 0xFFFFFF;
    for (uint32_t c : kSixteenColours) entries[i++] = c;
    for (uint32_t r : kCubeLevels) {
      for (uint32_t g : kCubeLevels) {
        for (uint32_t b : kCubeLevels) entries[i++] = r << 16 | g << 8 | b;
      }
    }
    for (int k = 0; k < kGreySteps; ++k) {
      // The greys run 8, 18 ... 238.
      const uint32_t v = static_cast<uint32_t>(8 + k * 10);
      entries[i++] = v << 16 | v << 8 | v;
    }
  }
};

}  // namespace

const uint32_t* DibDefaultPalette() {
  // Built once on the first call; later calls return the same table.
  static const DefaultPalette palette;
  return palette.entries;
}

uint32_t DibColorCount(uint16_t bitCount) {
  switch (bitCount) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    case 16:
    // The table of these depths holds three channel masks, not colours.
    case 32: return 3;
    default: return 0;
  }
}

uint32_t DibRowBytes(uint16_t bitCount, int32_t width) {
  // Rounds each row up to whole 32-bit words: 1 bit x 10 pixels gives 4 bytes, and 16 bits x 3
  // pixels gives 8 bytes.
  return static_cast<uint32_t>(((uint64_t{bitCount} * static_cast<uint32_t>(width) + 31) >> 5) * 4);
}

CDibImage::CDibImage() { Reset(); }

CDibImage::~CDibImage() { Reset(); }

void CDibImage::Reset() {
  m_bits.reset();
  m_header = DibInfoHeader{};
  std::memset(m_colorTable, 0, sizeof(m_colorTable));
  m_colorCount = 0;
}

bool CDibImage::Allocate(int32_t width, int32_t height, uint16_t bitCount) {
  const uint32_t colorCount = DibColorCount(bitCount);
  if (width <= 0 || height <= 0 || colorCount == 0) return false;
  const uint32_t rowBytes = DibRowBytes(bitCount, width);
  const uint64_t imageSize = uint64_t{rowBytes} * static_cast<uint32_t>(height);
  // The whole file's size must fit its 32-bit field.
  if (imageSize + kDibFileHeaderBytes + kDibInfoHeaderBytes + 4 * colorCount > UINT32_MAX) {
    return false;
  }
  // The pixels start zeroed, and a failed allocation yields null instead of throwing.
  m_bits.reset(new (std::nothrow) uint8_t[imageSize]());
  if (!m_bits) return false;
  m_header.size = kDibInfoHeaderBytes;
  m_header.width = width;
  m_header.height = height;
  m_header.planes = 1;
  m_header.bitCount = bitCount;
  // Only the mask depths use kDibBitFields; palette depths stay uncompressed.
  m_header.compression = bitCount == 16 || bitCount == 32 ? kDibBitFields : 0;
  m_header.imageSize = static_cast<uint32_t>(imageSize);
  m_colorCount = colorCount;
  return true;
}

bool CDibImage::CreateFromBitmap(const SurfaceBitmap* bitmap) {
  Reset();
  if (!IsSurfaceBitmap(bitmap) || bitmap->bitCount != 16 || !bitmap->pixels) return false;
  const int32_t width = bitmap->width;
  // A negative height marks a top-down bitmap; only its magnitude is used.
  const int32_t height = bitmap->height < 0 ? -bitmap->height : bitmap->height;
  // stride counts uint16 pixels because pixels is a uint16_t pointer, so the width must fit within
  // one stride.
  if (width <= 0 || height <= 0 || width > bitmap->stride || height > bitmap->rows) return false;
  if (!Allocate(width, height, 16)) return false;
  const uint32_t rowBytes = DibRowBytes(16, width);

  // Bottom row first, each pixel moved from the bitmap's layout to RGB555.
  const ChannelMasks16 from = SurfaceBitmapMasks(bitmap);
  const ChannelMasks16 to{static_cast<uint16_t>(kDibRed555), static_cast<uint16_t>(kDibGreen555),
                          static_cast<uint16_t>(kDibBlue555)};
  for (int32_t row = 0; row < height; ++row) {
    // Row 0 of the DIB is read from the surface's last row, so the stored image runs bottom to
    // top.
    const uint16_t* src = bitmap->pixels + int64_t{height - 1 - row} * bitmap->stride;
    uint8_t* dst = m_bits.get() + uint64_t{rowBytes} * static_cast<uint32_t>(row);
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t p = ConvertPixel16(src[x], from, to);
      // Each pixel is stored low byte first.
      dst[2 * x] = static_cast<uint8_t>(p & 0xFF);
      dst[2 * x + 1] = static_cast<uint8_t>(p >> 8);
    }
  }

  m_colorTable[0] = kDibRed555;
  m_colorTable[1] = kDibGreen555;
  m_colorTable[2] = kDibBlue555;
  return true;
}

bool CDibImage::CreateFromPixels(const DibPixels& source) {
  Reset();
  const uint16_t bitCount = source.bitCount;
  if (source.bits == nullptr || source.width <= 0 || source.height <= 0 ||
      source.rowBytes < (uint64_t{bitCount} * static_cast<uint32_t>(source.width) + 7) / 8 ||
      !Allocate(source.width, source.height, bitCount)) {
    Reset();
    return false;
  }
  const uint32_t rowBytes = DibRowBytes(bitCount, source.width);
  // 4 bits x 5 pixels gives 20 bits, so 3 bytes are copied per row.
  const size_t usedBytes = static_cast<size_t>((uint64_t{bitCount} * source.width + 7) / 8);
  for (int32_t row = 0; row < source.height; ++row) {
    const uint8_t* src =
        source.bits + source.rowBytes * static_cast<size_t>(source.height - 1 - row);
    std::memcpy(m_bits.get() + uint64_t{rowBytes} * static_cast<uint32_t>(row), src, usedBytes);
  }
  // The bits past the last pixel of a row stay 0 whatever the source held there.
  const uint64_t usedBits = uint64_t{bitCount} * static_cast<uint32_t>(source.width);
  // In that example spare is 4 and keep is 0xF0, which clears the low four bits of each row's last
  // copied byte.
  const auto spare = static_cast<uint32_t>(usedBytes * 8 - usedBits);
  if (spare != 0) {
    const auto keep = static_cast<uint8_t>(0xFF << spare);
    for (int32_t row = 0; row < source.height; ++row) {
      m_bits[uint64_t{rowBytes} * static_cast<uint32_t>(row) + usedBytes - 1] &= keep;
    }
  }
  if (bitCount == 16) {
    m_colorTable[0] = kDibRed555;
    m_colorTable[1] = kDibGreen555;
    m_colorTable[2] = kDibBlue555;
  } else if (bitCount == 32) {
    m_colorTable[0] = kDibRed888;
    m_colorTable[1] = kDibGreen888;
    m_colorTable[2] = kDibBlue888;
  } else if (source.palette != nullptr && source.paletteCount > 0) {
    // A short palette leaves the remaining entries at the 0 that Reset wrote; each entry's top
    // byte is dropped.
    const uint32_t n = std::min(m_colorCount, source.paletteCount);
    for (uint32_t i = 0; i < n; ++i) m_colorTable[i] = source.palette[i] & 0x00FFFFFFu;
  } else {
    // Without a palette, the first m_colorCount entries of the default palette are used.
    std::memcpy(m_colorTable, DibDefaultPalette(), m_colorCount * sizeof(uint32_t));
  }
  return true;
}

bool CDibImage::CreateFromCanvas(const GraphicsCanvas* canvas) {
  return CreateFromBitmap(CanvasGetBitmap(canvas));
}

int CDibImage::SaveBmp(const char16_t* fileName) const {
  // Nothing is written without a name or pixels.
  if (!fileName || !fileName[0] || !m_bits) return 0;
  platform::AtomicFileWriter writer{std::u16string_view(fileName)};
  if (!writer.IsOpen()) return 0;
  const std::string headers = EncodeHeaders(m_header, m_colorTable, m_colorCount);
  const std::string_view pixels(reinterpret_cast<const char*>(m_bits.get()), m_header.imageSize);
  // Commit is reached only after both writes succeed.
  if (!writer.Write(headers) || !writer.Write(pixels)) return 0;
  return writer.Commit() ? 1 : 0;
}
