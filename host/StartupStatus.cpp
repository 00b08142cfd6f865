/*
 * Paints the start-up status line straight to the screen. If the intro window is created and has a
 * picture, each call redraws a whole screen-sized image (the picture plus white centred text) and
 * presents it through that window. Otherwise the current screen image is copied and a grey framed
 * box with black text is drawn near a quarter of the height. Only the union of the new box and the
 * previous one is then presented to the display, so the old box is covered by the unchanged screen
 * beneath it.
 */
#include "host/StartupStatus.h"

#include <algorithm>

#include "engine/core/jHelpers.h"
#include "platform/fw/Application.h"
#include "platform/fw/Window.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Shapes.h"

namespace shellbase {
namespace {

namespace gdi = platform::gdi;

constexpr char16_t kStatusFace[] = u"Tahoma";
constexpr gdi::ColorRef kIntroText = 0xFFFFFF;
constexpr gdi::ColorRef kBoxFill = 0xE0E0E0;
constexpr gdi::ColorRef kBoxText = 0x000000;
constexpr int32_t kIntroTextTopPx = 5;
constexpr int32_t kBoxSideMarginPx = 5;
constexpr int32_t kBoxTopMarginPx = 2;

platform::fw::Window* g_introWindow = nullptr;
// The last box shown over the screen. The boxes go to the display alone, so the screen's image
// under it is still whole: showing it again with the next box takes the old one away.
gdi::Rect g_lastBox;
// SetStartupIntro clears it together with the window, so it is never kept without a window.
const gdi::Dib8* g_introPicture = nullptr;

std::shared_ptr<gdi::Font> StatusFont(int32_t dpi) {
  gdi::FontSpec spec;
  spec.face = kStatusFace;
  spec.height = StartupStatusFontHeight(dpi);
  spec.weight = gdi::kFontWeightNormal;
  return gdi::Font::Create(spec);
}

// The canvas refers to the surface's pixel buffer, so it is only good while that surface lives.
platform::fw::Canvas565 CanvasOf(const gdi::OwnedSurface& surface) {
  const SurfaceBitmap* bitmap = surface.Bitmap();
  return platform::fw::Canvas565{bitmap->pixels, bitmap->width, bitmap->height, bitmap->stride};
}

}  // namespace

// At 96 dpi, 96 x 0.13888976 = 13.33 rounds to 13 and gives -13; at 144 dpi it gives -20.
int32_t StartupStatusFontHeight(int32_t dpi) { return -RoundToInt(dpi * 0.13888976); }

void SetStartupIntro(platform::fw::Window* window, const gdi::Dib8* picture) {
  g_introWindow = window;
  // A picture passed without a window is dropped, so the intro path needs both.
  g_introPicture = window != nullptr ? picture : nullptr;
}

void DrawIntroPicture(gdi::Dc& dc, const gdi::Dib8& picture, int32_t widthPx, int32_t heightPx) {
  const int32_t pw = picture.Width();
  const int32_t ph = picture.Height();
  if (pw <= 0 || ph <= 0 || widthPx <= 0 || heightPx <= 0) return;
  // Palette entry 0 is packed as a ColorRef with red in the low byte, then green, then blue.
  const gdi::PaletteEntry& first = picture.Palette()[0];
  gdi::FillRect(dc, gdi::Rect{0, 0, widthPx, heightPx},
                static_cast<gdi::ColorRef>(first.red | (first.green << 8) | (first.blue << 16)));
  // Fit: the side that runs out first decides the scale.
  int32_t w = widthPx;
  // A 320x240 picture on 480x800 tries width 480 and height 240*480/320 = 360, which fits. On
  // 800x480 that height (600) is too tall, so h becomes 480 and w becomes 320*480/240 = 640, with
  // 80-pixel margins left and right. The 64-bit products keep large sizes from overflowing.
  int32_t h = static_cast<int32_t>(static_cast<int64_t>(ph) * widthPx / pw);
  if (h > heightPx) {
    h = heightPx;
    w = static_cast<int32_t>(static_cast<int64_t>(pw) * heightPx / ph);
  }
  gdi::StretchBlt(dc, (widthPx - w) / 2, (heightPx - h) / 2, w, h, gdi::SourceOf(picture), 0, 0,
                  pw, ph);
}

void ShowStartupStatus(std::u16string_view text) {
  platform::fw::Application* app = platform::fw::Application::Current();
  // Off the user-interface thread, or without an application, the call does nothing.
  if (text.empty() || app == nullptr || !app->OnUiThread()) return;
  platform::fw::Display& display = app->GetDisplay();
  const int32_t width = display.ScreenWidth();
  const int32_t height = display.ScreenHeight();
  auto font = StatusFont(display.Dpi());

  if (g_introWindow != nullptr && g_introWindow->IsCreated() && g_introPicture != nullptr) {
    gdi::OwnedSurface image(width, height);
    if (!image.IsValid()) return;
    gdi::Dc dc(image.Surface());
    DrawIntroPicture(dc, *g_introPicture, width, height);
    dc.SelectFont(font);
    dc.SetTextColor(kIntroText);
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.SetTextAlign(gdi::kTaCenter | gdi::kTaTop);
    gdi::TextOut(dc, width / 2, kIntroTextTopPx, text);
    // The intro path presents the whole image, with no part rectangle, and leaves g_lastBox as it
    // was.
    g_introWindow->Present(CanvasOf(image), nullptr);
    return;
  }

  // Without an intro the box goes straight over whatever the screen shows.
  const gdi::OwnedSurface& screen = app->ScreenImage();
  // A screen image smaller than the display is not used, and the status is skipped.
  if (!screen.IsValid() || screen.Width() < width || screen.Height() < height) return;
  gdi::OwnedSurface image(width, height);
  if (!image.IsValid()) return;
  gdi::Dc dc(image.Surface());
  gdi::Dc screenDc(screen.Surface());
  gdi::BitBlt(dc, 0, 0, width, height, gdi::SourceOf(screenDc), 0, 0);
  dc.SelectFont(font);
  const gdi::Size extent = gdi::GetTextExtent(dc, text);
  const int32_t x = width / 2;
  // The text's top sits 5 pixels above a quarter of the screen's height.
  const int32_t y = height / 4 - 5;
  // The box pads the text by 5 pixels on each side and 2 above and below. With an odd width the
  // extra pixel goes right: extent 101 puts 50 left of x and 51 right of it, before the margins.
  const gdi::Rect box{x - extent.cx / 2 - kBoxSideMarginPx, y - kBoxTopMarginPx,
                      x + (extent.cx + 1) / 2 + kBoxSideMarginPx, y + extent.cy + kBoxTopMarginPx};
  gdi::FillRect(dc, box, kBoxFill);
  gdi::FrameRect(dc, box, kBoxText);
  dc.SetTextColor(kBoxText);
  dc.SetBkMode(gdi::BkMode::Transparent);
  dc.SetTextAlign(gdi::kTaCenter | gdi::kTaTop);
  gdi::TextOut(dc, x, y, text);
  // Presenting the union with the previous box repaints a larger old box's area from the plain
  // screen copy. Clipping keeps the presented part inside the display.
  const gdi::Rect shown =
      gdi::Intersect(gdi::Union(box, g_lastBox), gdi::Rect{0, 0, width, height});
  // Recorded before the empty check, so the next call still repaints this box's area.
  g_lastBox = box;
  if (shown.IsEmpty()) return;
  const platform::fw::PixelRect part{shown.left, shown.top, shown.Width(), shown.Height()};
  display.Present(CanvasOf(image), &part);
}

}  // namespace shellbase
