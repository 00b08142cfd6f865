/*
 * Keeps one process-wide SkinUiState behind UiState() and wraps its fields in getters and setters.
 * EnsureCanvas makes each of the three canvases lazily at the current screen size, so any Get call
 * may remake one after a size change, and FreeDialogCanvases drops all three until the next Get.
 * The scale, rounding and percent-placement helpers work from the screen size alone. SaveUnderRect
 * and RestoreUnderRect copy a block of pixels into an owned surface and back, going through each
 * Dc's device mapping.
 */
#include "ui/toolkit/skin/SkinUiState.h"

#include <algorithm>

#include "engine/graphics/graphics.h"
#include "engine/gps/context/jGPSContext.h"
#include "host/DeviceDependent.h"

namespace toolkit {
namespace {

// Percent rectangles as left, top, right, bottom: in portrait the panel takes the lower 55 percent
// of the screen, in landscape the right 55 percent.
constexpr int32_t kPanelPortrait[4] = {0, 45, 100, 100};
constexpr int32_t kPanelLandscape[4] = {45, 0, 100, 100};

}  // namespace

SkinUiState& UiState() {
  // A function-local static, built on first use, so the state exists before any caller first
  // touches it.
  static SkinUiState state;
  return state;
}

// The input mode is stored as the shared paint mode; the kPaint constants give its values.
void SetInputMode(int32_t mode) { UiState().paintMode = mode; }
int32_t GetInputMode() { return UiState().paintMode; }
void SetKeyNavigation(bool on) { UiState().keyNavigation = on; }
bool IsKeyNavigation() { return UiState().keyNavigation; }

void EnsureCanvas(GraphicsCanvas*& holder, bool refresh) {
  const int32_t width = shellbase::GetScreenWidth();
  const int32_t height = shellbase::GetScreenHeight();
  // A screen with no width or height leaves the holder null, so every Get returns null until the
  // screen has a size.
  if (width <= 0 || height <= 0) {
    DestroyCanvas(holder);
    holder = nullptr;
    return;
  }
  jGPSContext* context = shellbase::GetMapContext();
  // A canvas of the old size is destroyed and made again rather than resized, so its pixels are
  // lost.
  if (holder != nullptr && (holder->width != width || holder->height != height)) {
    DestroyCanvas(holder);
    holder = nullptr;
  }
  if (holder == nullptr) {
    holder = CreateDibCanvas(context != nullptr ? context->GlyphFont() : nullptr, width, height);
    // If creation fails the holder stays null and no refresh is tried.
    if (holder == nullptr) return;
  }
  if (!refresh) return;
  // Without a map context, or when the copy fails, the canvas is cleared to 0x000000 so no earlier
  // frame shows through.
  if (context == nullptr || !context->CopyScreenImage(holder)) CanvasClear(holder, 0x000000);
}

GraphicsCanvas* GetDialogCanvas(bool refresh) {
  EnsureCanvas(UiState().dialogCanvas, refresh);
  return UiState().dialogCanvas;
}

GraphicsCanvas* GetSaveCanvas() {
  EnsureCanvas(UiState().saveCanvas, false);
  return UiState().saveCanvas;
}

GraphicsCanvas* GetComposeCanvas() {
  EnsureCanvas(UiState().composeCanvas, false);
  return UiState().composeCanvas;
}

void FreeDialogCanvases() {
  SkinUiState& s = UiState();
  // Each pointer is nulled after it is destroyed, so the next Get makes a new canvas instead of
  // handing out a freed one.
  for (GraphicsCanvas** c : {&s.dialogCanvas, &s.saveCanvas, &s.composeCanvas}) {
    DestroyCanvas(*c);
    *c = nullptr;
  }
}

void SetDialogRect(const platform::gdi::Rect& rect) { UiState().dialogRect = rect; }
platform::gdi::Rect GetDialogRect() { return UiState().dialogRect; }
void SetKeyboardRect(const platform::gdi::Rect& rect) { UiState().keyboardRect = rect; }
platform::gdi::Rect GetKeyboardRect() { return UiState().keyboardRect; }
bool HasKeyboardRect() {
  const platform::gdi::Rect& r = UiState().keyboardRect;
  // An all-zero rectangle stands for no keyboard, so a keyboard set to 0,0,0,0 reads as absent.
  return r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0;
}
void SetActiveDialogWindow(uint32_t windowHandle) { UiState().activeWindow = windowHandle; }
uint32_t GetActiveDialogWindow() { return UiState().activeWindow; }
void SetNightPaletteFlag(uint8_t flag) { UiState().nightPalette = flag; }

double GetSkinScale() {
  const int32_t side = std::min(shellbase::GetScreenWidth(), shellbase::GetScreenHeight());
  const double s = static_cast<double>(side) / shellbase::GetReferenceScreenSize();
  // kFrom[i] is the smallest ratio that maps to kSteps[i], checked from the largest down: a ratio
  // of 1.8 gives 2, 1.5 gives 1, 0.6 gives 0.5, and below 0.25, say 0.2, the ratio itself is
  // returned.
  static constexpr double kSteps[] = {2.0, 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25};
  static constexpr double kFrom[] = {1.75, 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25};
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    if (s >= kFrom[i]) return kSteps[i];
  }
  return s;
}

int32_t SkinRoundToInt(double value) {
  // Adds or subtracts one half and then truncates toward zero: 2.5 gives 3, -2.5 gives -3, 2.4
  // gives 2.
  return static_cast<int32_t>(value >= 0 ? value + 0.5 : value - 0.5);
}

platform::gdi::Rect PercentToScreen(const platform::gdi::Rect& percent, int32_t screenWidthPx,
                                    int32_t screenHeightPx) {
  // Multiplying before dividing keeps precision: a 480 by 800 screen with percentages 0,45,100,100
  // gives y = 800*45/100 = 360 and h = 800*55/100 = 440, so the rectangle 0,360,480,800.
  const int32_t x = screenWidthPx * percent.left / 100;
  const int32_t y = screenHeightPx * percent.top / 100;
  const int32_t w = screenWidthPx * (percent.right - percent.left) / 100;
  const int32_t h = screenHeightPx * (percent.bottom - percent.top) / 100;
  return platform::gdi::Rect{x, y, x + w, y + h};
}

platform::gdi::Rect CalcPanelRect(bool pixels) {
  const int32_t width = shellbase::GetScreenWidth();
  const int32_t height = shellbase::GetScreenHeight();
  // A square screen counts as portrait.
  const int32_t* p = height >= width ? kPanelPortrait : kPanelLandscape;
  const platform::gdi::Rect percent{p[0], p[1], p[2], p[3]};
  return pixels ? PercentToScreen(percent, width, height) : percent;
}

bool SaveUnderRect(const platform::gdi::Rect& rect, platform::gdi::Dc& source, SavedUnder& saved) {
  // Cleared first, so any failure below leaves nothing kept and RestoreUnderRect then returns
  // false.
  saved.bitmap.reset();
  saved.valid = false;
  if (rect.IsEmpty()) return false;
  auto bitmap = std::make_unique<platform::gdi::OwnedSurface>(rect.Width(), rect.Height());
  if (!bitmap->IsValid()) return false;
  // rect is in the source's logical coordinates; the copy reads at its device position, while the
  // bitmap holds the block at 0,0.
  const platform::gdi::Rect device = source.ToDevice(rect);
  BlitSurfaceBlock(bitmap->Surface(), 0, 0, rect.Width(), rect.Height(), source.Surface(),
                   device.left, device.top);
  saved.bitmap = std::move(bitmap);
  saved.rect = rect;
  saved.valid = true;
  return true;
}

bool RestoreUnderRect(platform::gdi::Dc& target, const SavedUnder& saved) {
  if (!saved.valid || !saved.bitmap) return false;
  // The block goes back at the saved rectangle mapped through the target's own device mapping,
  // with the saved width and height.
  const platform::gdi::Rect device = target.ToDevice(saved.rect);
  BlitSurfaceBlock(target.Surface(), device.left, device.top, saved.rect.Width(),
                   saved.rect.Height(), saved.bitmap->Surface(), 0, 0);
  return true;
}

}  // namespace toolkit
