/*
 * The drawing primitives write straight into the selected bitmap row by row, turning colours into
 * RGB565 and then into the bitmap's own channel masks. FillDevice and BlendDevice take device
 * coordinates and check only m_clip, so callers convert logical coordinates with ToDevice first.
 * Each setter returns the previous value, so a caller can put it back. OwnedSurface pairs a memory
 * surface with an RGB565 bitmap that it creates, swaps and destroys.
 */
#include "platform/gdi/Dc.h"

namespace platform::gdi {

Dc::Dc(MemorySurface* surface) : m_surface(surface) {
  // The clip is taken from the bitmap selected now. With no valid bitmap it is empty, so every
  // fill and blend is clipped away.
  m_clip = Rect{0, 0, BitmapWidth(), BitmapHeight()};
}

int32_t Dc::BitmapWidth() const {
  const SurfaceBitmap* b = Bitmap();
  return IsSurfaceBitmap(b) ? b->width : 0;
}

int32_t Dc::BitmapHeight() const {
  const SurfaceBitmap* b = Bitmap();
  return IsSurfaceBitmap(b) ? b->height : 0;
}

void Dc::SetClip(const Rect& deviceRect) {
  // SetClip can widen the clip up to the bitmap again, while IntersectClip only narrows it.
  m_clip = Intersect(deviceRect, Rect{0, 0, BitmapWidth(), BitmapHeight()});
}

void Dc::IntersectClip(const Rect& deviceRect) { m_clip = Intersect(m_clip, deviceRect); }

BkMode Dc::SetBkMode(BkMode mode) {
  const BkMode old = m_bkMode;
  m_bkMode = mode;
  return old;
}

ColorRef Dc::SetBkColor(ColorRef color) {
  const ColorRef old = m_bkColor;
  m_bkColor = color;
  return old;
}

std::shared_ptr<Font> Dc::SelectFont(std::shared_ptr<Font> font) {
  std::shared_ptr<Font> old = std::move(m_font);
  m_font = std::move(font);
  return old;
}

const std::shared_ptr<Font>& Dc::CurrentFont() {
  // The default font is made on the first call and then kept.
  if (!m_font) m_font = Font::Create(FontSpec{});
  return m_font;
}

Pen Dc::SelectPen(const Pen& pen) {
  const Pen old = m_pen;
  m_pen = pen;
  return old;
}

Brush Dc::SelectBrush(const Brush& brush) {
  const Brush old = m_brush;
  m_brush = brush;
  return old;
}

uint16_t Dc::PixelFor(ColorRef color) const {
  return ConvertPixel16(ToRgb565(color), kRgb565Masks, SurfaceBitmapMasks(Bitmap()));
}

// No bounds or validity check here: callers pass a row inside a valid bitmap.
uint16_t* Dc::Row(int32_t deviceY) const {
  SurfaceBitmap* b = Bitmap();
  return b->pixels + static_cast<ptrdiff_t>(deviceY) * b->stride;
}

void Dc::FillDevice(const Rect& deviceRect, ColorRef color) {
  const Rect r = Intersect(deviceRect, m_clip);
  // The clip test comes first, and the validity test guards Row.
  if (r.IsEmpty() || !IsValid()) return;
  const uint16_t pixel = PixelFor(color);
  for (int32_t y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, pixel);
}

void Dc::BlendDevice(int32_t x, int32_t y, ColorRef color, uint32_t coverage) {
  if (coverage == 0 || !m_clip.Contains(x, y)) return;
  uint16_t& dst = Row(y)[x];
  // Coverage 0 leaves the pixel as it is, and 255 or more writes the plain colour.
  if (coverage >= 255) {
    dst = PixelFor(color);
    return;
  }
  const ChannelMasks16 masks = SurfaceBitmapMasks(Bitmap());
  const uint16_t old = ConvertPixel16(dst, masks, kRgb565Masks);
  const uint32_t r0 = (old >> 11) & 31, g0 = (old >> 5) & 63, b0 = old & 31;
  // The new colour is cut to 5/6/5 bits by shifts. Example: r0 = 0, r1 = 31, coverage 128 gives
  // (31*128 + 127) / 255 = 16.
  const uint32_t r1 = RedOf(color) >> 3, g1 = GreenOf(color) >> 2, b1 = BlueOf(color) >> 3;
  auto mix = [coverage](uint32_t a, uint32_t b) {
    return (a * (255 - coverage) + b * coverage + 127) / 255;
  };
  const uint16_t mixed =
      static_cast<uint16_t>(mix(r0, r1) << 11 | mix(g0, g1) << 5 | mix(b0, b1));
  dst = ConvertPixel16(mixed, kRgb565Masks, masks);
}

OwnedSurface::OwnedSurface(int32_t width, int32_t height) {
  m_surface = CreateMemorySurface();
  // If Resize fails, m_bitmap stays null and IsValid reports false.
  Resize(width, height);
}

OwnedSurface::~OwnedSurface() {
  DestroyMemorySurface(m_surface);
  DestroySurfaceBitmap(m_bitmap);
}

bool OwnedSurface::Resize(int32_t width, int32_t height) {
  SurfaceBitmap* fresh = CreateSurfaceBitmap(width, height, width, height, kRgb565Masks.red,
                                             kRgb565Masks.green, kRgb565Masks.blue);
  if (fresh == nullptr) return false;
  // The new bitmap is selected before the old one is destroyed.
  SelectSurfaceBitmap(m_surface, fresh);
  DestroySurfaceBitmap(m_bitmap);
  m_bitmap = fresh;
  return true;
}

uint16_t OwnedSurface::PixelAt(int32_t x, int32_t y) const {
  // Returns 0 with no bitmap or outside it.
  if (!m_bitmap || x < 0 || y < 0 || x >= m_bitmap->width || y >= m_bitmap->height) return 0;
  return m_bitmap->pixels[static_cast<ptrdiff_t>(y) * m_bitmap->stride + x];
}

}  // namespace platform::gdi
