/*
 * Turns a 16-bit surface bitmap into a bottom-up BMP image held in memory and saves it as a file.
 * CreateFromBitmap checks the bitmap, converts each pixel to RGB555, fills the info header and
 * keeps the three channel masks in the colour table. SaveBmp writes EncodeHeaders' bytes and then
 * the pixel buffer. Reset runs first in every create, so a failed create leaves an empty image,
 * and SaveBmp returns 0 until a create has succeeded.
 */
#include "engine/Graphics/DibImage.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/Graphics/graphics.h"
#include "platform/File.h"

namespace {

// Little-endian, low byte first, as the BMP fields are laid out.
void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Everything before the pixels: file header, info header, colour table.
std::string EncodeHeaders(const DibInfoHeader& h, const uint32_t* table, uint32_t colorCount) {
  // Pixels start after both headers and the table's 4-byte entries; with 16 bits that table is the
  // three masks, so 12 bytes.
  const uint32_t offset = kDibFileHeaderBytes + kDibInfoHeaderBytes + 4 * colorCount;
  std::string out;
  out.reserve(offset);
  PutU16(out, kDibFileMagic);
  // The total file size: header bytes plus the pixel bytes.
  PutU32(out, offset + h.imageSize);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU32(out, offset);
  PutU32(out, h.size);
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

}  // namespace

// For 16 and 32 bits the three entries are the red, green and blue bit-field masks, not a palette.
uint32_t DibColorCount(uint16_t bitCount) {
  switch (bitCount) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 32: return 3;
    default: return 0;
  }
}

// Rows are padded to whole 32-bit words: 16 bits by 3 pixels gives (48 + 31) >> 5 = 2 words, so 8
// bytes, 2 of them padding. The 64-bit product keeps large widths from wrapping.
uint32_t DibRowBytes(uint16_t bitCount, int32_t width) {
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

bool CDibImage::CreateFromBitmap(const SurfaceBitmap* bitmap) {
  Reset();
  if (!IsSurfaceBitmap(bitmap) || bitmap->bitCount != 16 || !bitmap->pixels) return false;
  const int32_t width = bitmap->width;
  // A negative height is taken as its absolute value, so the row count is the same either way.
  const int32_t height = bitmap->height < 0 ? -bitmap->height : bitmap->height;
  // Width may not pass the stride and height may not pass the allocated rows, so every source read
  // stays inside the bitmap.
  if (width <= 0 || height <= 0 || width > bitmap->stride || height > bitmap->rows) return false;

  const uint16_t bitCount = 16;
  const uint32_t rowBytes = DibRowBytes(bitCount, width);
  const uint64_t imageSize = uint64_t{rowBytes} * static_cast<uint32_t>(height);
  const uint32_t colorCount = DibColorCount(bitCount);
  // The whole file's size must fit its 32-bit field.
  if (imageSize + kDibFileHeaderBytes + kDibInfoHeaderBytes + 4 * colorCount > UINT32_MAX) {
    return false;
  }
  // The trailing () zero-fills the buffer, so row padding bytes are written as zeros.
  std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[imageSize]());
  if (!bits) return false;

  // Bottom row first, each pixel moved from the bitmap's layout to RGB555.
  const ChannelMasks16 from = SurfaceBitmapMasks(bitmap);
  const ChannelMasks16 to{static_cast<uint16_t>(kDibRed555), static_cast<uint16_t>(kDibGreen555),
                          static_cast<uint16_t>(kDibBlue555)};
  for (int32_t row = 0; row < height; ++row) {
    // Output row 0 takes the bitmap's last row, because BMP rows run bottom to top.
    const uint16_t* src = bitmap->pixels + int64_t{height - 1 - row} * bitmap->stride;
    uint8_t* dst = bits.get() + uint64_t{rowBytes} * static_cast<uint32_t>(row);
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t p = ConvertPixel16(src[x], from, to);
      dst[2 * x] = static_cast<uint8_t>(p & 0xFF);
      dst[2 * x + 1] = static_cast<uint8_t>(p >> 8);
    }
  }

  m_header.size = kDibInfoHeaderBytes;
  m_header.width = width;
  m_header.height = height;
  m_header.planes = 1;
  m_header.bitCount = bitCount;
  m_header.compression = kDibBitFields;
  m_header.imageSize = static_cast<uint32_t>(imageSize);
  m_colorCount = colorCount;
  m_colorTable[0] = kDibRed555;
  m_colorTable[1] = kDibGreen555;
  m_colorTable[2] = kDibBlue555;
  m_bits = std::move(bits);
  return true;
}

bool CDibImage::CreateFromCanvas(const GraphicsCanvas* canvas) {
  return CreateFromBitmap(CanvasGetBitmap(canvas));
}

// Returns 1 only after both writes and the commit succeed; any failure before that, or an empty
// image, gives 0.
int CDibImage::SaveBmp(const char16_t* fileName) const {
  if (!fileName || !fileName[0] || !m_bits) return 0;
  platform::AtomicFileWriter writer{std::u16string_view(fileName)};
  if (!writer.IsOpen()) return 0;
  const std::string headers = EncodeHeaders(m_header, m_colorTable, m_colorCount);
  const std::string_view pixels(reinterpret_cast<const char*>(m_bits.get()), m_header.imageSize);
  if (!writer.Write(headers) || !writer.Write(pixels)) return 0;
  return writer.Commit() ? 1 : 0;
}
