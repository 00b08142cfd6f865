// The device context: drawing state over a memory surface (MemorySurface, the handle the
// drawing code already passes around). The surface keeps the text colour and alignment; the Dc
// adds what the window and dialog code sets on a device context: the clip rectangle, the
// origin (logical point (0, 0) lands on device pixel (origin.x, origin.y)), the background mode
// and colour, the selected font, pen and brush.
//
// A Dc does not own its surface. Drawing goes to the surface's selected bitmap in whatever
// 16-bit channel layout it has; everything outside the clip (device pixels) is left alone.
#pragma once

#include <memory>

#include "platform/gdi/Font.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/MemorySurface.h"

namespace platform::gdi {

// Text alignment of TextOut (the surface's alignment value).
inline constexpr uint32_t kTaLeft = 0;
inline constexpr uint32_t kTaRight = 2;
inline constexpr uint32_t kTaCenter = 6;
inline constexpr uint32_t kTaTop = 0;
inline constexpr uint32_t kTaBottom = 8;
inline constexpr uint32_t kTaBaseline = 24;

enum class BkMode : uint8_t { Transparent = 1, Opaque = 2 };

struct Pen {
  bool null = false;
  int32_t width = 1;
  ColorRef color = 0;
};

struct Brush {
  bool null = false;
  ColorRef color = 0xFFFFFF;
};

class Dc {
 public:
  // The clip starts as the whole bitmap, the origin at (0, 0), opaque white background, black
  // one-pixel pen, white brush, the default font.
  explicit Dc(MemorySurface* surface);

  MemorySurface* Surface() const { return m_surface; }
  SurfaceBitmap* Bitmap() const { return GetSurfaceBitmap(m_surface); }
  bool IsValid() const { return IsSurfaceBitmap(GetSurfaceBitmap(m_surface)); }
  int32_t BitmapWidth() const;
  int32_t BitmapHeight() const;

  // Device pixels; intersected with the bitmap.
  void SetClip(const Rect& deviceRect);
  void IntersectClip(const Rect& deviceRect);
  Rect Clip() const { return m_clip; }
  void SetOrigin(Point origin) { m_origin = origin; }
  Point Origin() const { return m_origin; }

  ColorRef SetTextColor(ColorRef color) { return SetSurfaceTextColor(m_surface, color); }
  ColorRef TextColor() const { return GetSurfaceTextColor(m_surface); }
  uint32_t SetTextAlign(uint32_t align) { return SetSurfaceTextAlign(m_surface, align); }
  uint32_t TextAlign() const { return GetSurfaceTextAlign(m_surface); }
  BkMode SetBkMode(BkMode mode);
  BkMode GetBkMode() const { return m_bkMode; }
  ColorRef SetBkColor(ColorRef color);
  ColorRef BkColor() const { return m_bkColor; }

  // Returns the previous selection.
  std::shared_ptr<Font> SelectFont(std::shared_ptr<Font> font);
  // The selected font, made on first use when none was selected.
  const std::shared_ptr<Font>& CurrentFont();
  Pen SelectPen(const Pen& pen);
  const Pen& CurrentPen() const { return m_pen; }
  Brush SelectBrush(const Brush& brush);
  const Brush& CurrentBrush() const { return m_brush; }

  // Device-pixel access for the drawing functions; logical coordinates go through ToDevice.
  Point ToDevice(int32_t x, int32_t y) const { return {x + m_origin.x, y + m_origin.y}; }
  Rect ToDevice(const Rect& r) const { return Offset(r, m_origin.x, m_origin.y); }
  // The pixel in the bitmap's layout for a colour.
  uint16_t PixelFor(ColorRef color) const;
  // Fills a device rectangle (clipped) with one colour.
  void FillDevice(const Rect& deviceRect, ColorRef color);
  // Mixes a colour into a device pixel with coverage 0..255 (clipped).
  void BlendDevice(int32_t x, int32_t y, ColorRef color, uint32_t coverage);
  uint16_t* Row(int32_t deviceY) const;

 private:
  MemorySurface* m_surface;
  Rect m_clip;
  Point m_origin;
  BkMode m_bkMode = BkMode::Opaque;
  ColorRef m_bkColor = 0xFFFFFF;
  std::shared_ptr<Font> m_font;
  Pen m_pen;
  Brush m_brush;
};

// A memory surface with its own bitmap (RGB565), for windows, dialogs and tests.
class OwnedSurface {
 public:
  OwnedSurface(int32_t width, int32_t height);
  ~OwnedSurface();
  OwnedSurface(const OwnedSurface&) = delete;
  OwnedSurface& operator=(const OwnedSurface&) = delete;

  bool IsValid() const { return m_bitmap != nullptr && m_surface != nullptr; }
  MemorySurface* Surface() const { return m_surface; }
  SurfaceBitmap* Bitmap() const { return m_bitmap; }
  int32_t Width() const { return m_bitmap ? m_bitmap->width : 0; }
  int32_t Height() const { return m_bitmap ? m_bitmap->height : 0; }
  uint16_t PixelAt(int32_t x, int32_t y) const;  // 0 outside
  // A new size; the pixels are cleared. False when the bitmap cannot be made.
  bool Resize(int32_t width, int32_t height);

 private:
  MemorySurface* m_surface = nullptr;
  SurfaceBitmap* m_bitmap = nullptr;
};

inline constexpr ChannelMasks16 kRgb565Masks{0xF800, 0x07E0, 0x001F};

}  // namespace platform::gdi
