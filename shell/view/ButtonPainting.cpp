/*
 * Painting helpers: a rounded panel in three greys, the screen-size test that selects doubled
 * images, the path and loading of those GIF images, and scaled keyed drawing centred on a point.
 */
#include "shell/view/ButtonPainting.h"
#include <algorithm>


#include "engine/graphics/gradients.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Dib8.h"
#include "host/GifImage.h"

namespace shell {

void FillThreeGreyPanel(GraphicsCanvas* canvas, const jBox& box, int radius, ColorRef top,
                        ColorRef middle, ColorRef bottom) {
  // An inverted box draws nothing. Example: top 0, bottom 40 and radius 4 give mid 20, a lower
  // half from 16 and an upper half down to 24.
  if (box.right < box.left || box.bottom < box.top) return;
  const int32_t mid = box.top + (box.bottom - box.top) / 2;
  // The halves overlap by the radius, where both are near the middle grey, so the upper half's
  // rounded lower corners leave no seam.
  CanvasGradientRoundRectV(canvas, box.left, std::max(box.top, mid - radius), box.right,
                           box.bottom, radius, middle, bottom);
  // The upper half is drawn second so that it lies over the overlap.
  CanvasGradientRoundRectV(canvas, box.left, box.top, box.right,
                           std::min(box.bottom, mid + radius), radius, top, middle);
}

bool UsesDoubleImages(int32_t screenWidth, int32_t screenHeight) {
  // The width is widened to 64 bits before multiplying, so large screens cannot overflow.
  return int64_t{screenWidth} * screenHeight >= kDoubleImagePixels;
}

std::u16string SkinImagePath(std::u16string_view packPath, std::u16string_view name,
                             bool doubleSize) {
  std::u16string path(packPath);
  // Pack "P", name "ok" and doubled give P\day_2x/ok.gif.
  path += doubleSize ? u"\\day_2x/" : u"\\day/";
  path += name;
  path += u".gif";
  return path;
}

std::unique_ptr<platform::gdi::Dib8> LoadSkinImage(std::u16string_view packPath,
                                                   std::u16string_view name, bool doubleSize) {
  return shellbase::LoadGifBitmap(SkinImagePath(packPath, name, doubleSize));
}

void DrawKeyedImage(DeviceContext dc, const platform::gdi::Dib8& image, int32_t cx, int32_t cy,
                    int numerator, int denominator) {
  if (dc == nullptr || image.IsEmpty() || denominator <= 0) return;
  // Scaling truncates: a 40 by 20 image at 3/2 becomes 60 by 30 with its corner at cx - 30, cy -
  // 15, and a size of 0 draws nothing.
  const int32_t w = image.Width() * numerator / denominator;
  const int32_t h = image.Height() * numerator / denominator;
  if (w <= 0 || h <= 0) return;
  platform::gdi::Dc target(dc);
  if (!target.IsValid()) return;
  platform::gdi::StretchBltKeyed(target, cx - w / 2, cy - h / 2, w, h,
                                 platform::gdi::SourceOf(image), 0, 0, image.Width(),
                                 image.Height());
}

}  // namespace shell
