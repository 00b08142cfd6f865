// A device-independent copy of a bitmap and its writer as a ".bmp" file (screenshots).
//
// `CDibImage::CreateFromBitmap` converts a surface bitmap (any 16-bit channel layout) into a
// bottom-up RGB555 section of the bitmap's reported width and height, rows padded to 4 bytes;
// `CDibImage::CreateFromPixels` takes pixels of any depth the file has (1, 2, 4 or 8 bits of
// palette index, 16 bits RGB555, 32 bits 0x00RRGGBB), with the bitmap's own palette or, without
// one, the first entries of the built-in default palette;
// `CDibImage::SaveBmp` writes the 14-byte file header, the 40-byte info header, the colour table
// (for 16 bits: the three RGB555 masks) and the rows, all little-endian. The file is written
// through a temporary file and renamed, so a failed write leaves no half file and returns 0.
//
// A colour-table entry is the bytes blue, green, red, 0: the word 0x00RRGGBB. For 32 bits the
// three mask entries are 0x00FF0000, 0x0000FF00, 0x000000FF.
//
// File layout: offset 0 "BM"; 2 file size (54 + 4 x colour count + image size); 6, 8 reserved 0;
// 10 pixel offset (54 + 4 x colour count); 14 the info header; 54 the colour table; then pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/MemorySurface.h"

struct GraphicsCanvas;

// The 40-byte BITMAPINFOHEADER as held; written field by field, little-endian.
struct DibInfoHeader {
  uint32_t size = 0;           // 40
  int32_t width = 0;           // pixels
  int32_t height = 0;          // pixels; positive: bottom row first
  uint16_t planes = 0;         // 1
  uint16_t bitCount = 0;
  uint32_t compression = 0;    // kDibBitFields for 16 and 32 bits per pixel, else 0
  uint32_t imageSize = 0;      // bytes: padded row bytes x height
  int32_t xPixelsPerMeter = 0;
  int32_t yPixelsPerMeter = 0;
  uint32_t colorsUsed = 0;
  uint32_t colorsImportant = 0;
};
static_assert(sizeof(DibInfoHeader) == 40);

inline constexpr uint32_t kDibFileHeaderBytes = 14;
inline constexpr uint32_t kDibInfoHeaderBytes = 40;
inline constexpr uint32_t kDibBitFields = 3;
inline constexpr uint16_t kDibFileMagic = 0x4D42;  // "BM"
inline constexpr uint32_t kDibRed555 = 0x7C00;
inline constexpr uint32_t kDibGreen555 = 0x03E0;
inline constexpr uint32_t kDibBlue555 = 0x001F;
inline constexpr int kDibMaxColors = 256;
inline constexpr uint32_t kDibRed888 = 0x00FF0000;
inline constexpr uint32_t kDibGreen888 = 0x0000FF00;
inline constexpr uint32_t kDibBlue888 = 0x000000FF;

// Pixels handed to CDibImage::CreateFromPixels: height rows, top row first, rowBytes apart.
// Below 8 bits the leftmost pixel is in a byte's most significant bits; 16- and 32-bit pixels
// are little-endian words. The palette (0x00RRGGBB entries) is for 1 to 8 bits; null or empty
// means the default palette.
struct DibPixels {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  const uint8_t* bits = nullptr;
  size_t rowBytes = 0;
  const uint32_t* palette = nullptr;
  uint32_t paletteCount = 0;
};

// The built-in 256-entry palette (0x00RRGGBB): black, white, the 14 other colours of the 16-colour
// set, a 6 x 6 x 6 colour cube and a 24-step grey ramp. An image of n colours without a palette
// of its own takes its first n entries, so 1 bit is black and white.
const uint32_t* DibDefaultPalette();

// Colour-table entries for a bit count: 1 -> 2, 2 -> 4, 4 -> 16, 8 -> 256, 16 and 32 -> 3
// (the channel masks), anything else 0.
uint32_t DibColorCount(uint16_t bitCount);
// Bytes of one pixel row, padded to 4 bytes.
uint32_t DibRowBytes(uint16_t bitCount, int32_t width);

class CDibImage {
 public:
  CDibImage();
  virtual ~CDibImage();
  CDibImage(const CDibImage&) = delete;
  CDibImage& operator=(const CDibImage&) = delete;

  // Converts a live 16-bit surface bitmap; false (image reset) for a null or dead handle, another
  // bit count, an empty or oversized bitmap, or no memory.
  bool CreateFromBitmap(const SurfaceBitmap* bitmap);
  // The canvas's own bitmap: its width and height, not the padded surface.
  bool CreateFromCanvas(const GraphicsCanvas* canvas);
  // Copies pixels of 1, 2, 4, 8, 16 or 32 bits; false (image reset) for another bit count, an
  // empty or oversized image, no pixels, rows shorter than the width needs, or no memory.
  // Palette entries beyond the colour count are dropped; missing ones are black.
  bool CreateFromPixels(const DibPixels& source);
  // 1 when the whole file was written; 0 for a null name, no image, or any failure to create,
  // write or replace the file.
  int SaveBmp(const char16_t* fileName) const;

  bool HasImage() const { return m_bits != nullptr; }
  const DibInfoHeader& Header() const { return m_header; }
  uint32_t ColorCount() const { return m_colorCount; }
  const uint32_t* ColorTable() const { return m_colorTable; }
  const uint8_t* Bits() const { return m_bits.get(); }

 private:
  void Reset();
  // Sets the header and a zeroed pixel block for the size and depth; false when too large.
  bool Allocate(int32_t width, int32_t height, uint16_t bitCount);

  DibInfoHeader m_header;
  uint32_t m_colorTable[kDibMaxColors] = {};
  std::unique_ptr<uint8_t[]> m_bits;  // the section's pixels, bottom row first
  uint32_t m_colorCount = 0;
};
