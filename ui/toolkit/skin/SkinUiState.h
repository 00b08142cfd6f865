// The small state every skinned dialog shares, one instance for the process: the paint mode
// (what the next paint does: 0 full, 64 the pressed item only, 128 full and then the focused
// item, 4/8 horizontal and 1/2, 16/32 vertical transitions), the key-navigation and
// keep-highlight flags, the dialog and keyboard rectangles, the night byte, the active dialog
// window and three screen-sized canvases: the dialog canvas (every frame is composed there), the
// save canvas (the last background) and the compose canvas (frames of vertical transitions).
//
// The canvases are made on demand at the screen size and live until FreeDialogCanvases. A
// refreshed dialog canvas starts as a copy of the map's current screen image, taken under the
// view lock (black without a map context), so a dialog can draw over the map. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/Dc.h"

struct GraphicsCanvas;

namespace toolkit {

inline constexpr int32_t kPaintFull = 0;
inline constexpr int32_t kPaintPressedItem = 64;
inline constexpr int32_t kPaintFullThenFocused = 128;

struct SkinUiState {
  int32_t paintMode = kPaintFull;
  bool keyNavigation = false;
  bool keepHighlight = false;
  platform::gdi::Rect dialogRect;
  platform::gdi::Rect keyboardRect;
  uint8_t nightPalette = 0;
  uint32_t activeWindow = 0;
  GraphicsCanvas* dialogCanvas = nullptr;
  GraphicsCanvas* saveCanvas = nullptr;
  GraphicsCanvas* composeCanvas = nullptr;
};

SkinUiState& UiState();

void SetInputMode(int32_t mode);
int32_t GetInputMode();
void SetKeyNavigation(bool on);
bool IsKeyNavigation();

// Makes holder a canvas of the screen's size (remade when the size changed; emptied without a
// screen) and, with refresh, fills it with the map's screen image.
void EnsureCanvas(GraphicsCanvas*& holder, bool refresh);
GraphicsCanvas* GetDialogCanvas(bool refresh);
GraphicsCanvas* GetSaveCanvas();
GraphicsCanvas* GetComposeCanvas();
void FreeDialogCanvases();

void SetDialogRect(const platform::gdi::Rect& rect);
platform::gdi::Rect GetDialogRect();
void SetKeyboardRect(const platform::gdi::Rect& rect);
platform::gdi::Rect GetKeyboardRect();
bool HasKeyboardRect();
void SetActiveDialogWindow(uint32_t windowHandle);
uint32_t GetActiveDialogWindow();
void SetNightPaletteFlag(uint8_t flag);

// The interface scale: the screen's smaller side over the 240-pixel reference, snapped down to
// 2, 1, 2/3, 1/2, 1/3 or 1/4 when it reaches one of them, else the ratio itself.
double GetSkinScale();
// Nearest integer, halves away from zero.
int32_t SkinRoundToInt(double value);
// Placement of the point-information panel: percentages (portrait 0,45,100,100; landscape
// 45,0,100,100), or with pixels set the screen rectangle they give.
platform::gdi::Rect CalcPanelRect(bool pixels);
// A placement in percent of the screen in pixels (products first, integer arithmetic).
platform::gdi::Rect PercentToScreen(const platform::gdi::Rect& percent, int32_t screenWidthPx,
                                    int32_t screenHeightPx);

// The pixels under a menu, kept to put back when it closes.
struct SavedUnder {
  std::unique_ptr<platform::gdi::OwnedSurface> bitmap;
  platform::gdi::Rect rect;
  bool valid = false;
};
// False (nothing kept) when the bitmap cannot be made.
bool SaveUnderRect(const platform::gdi::Rect& rect, platform::gdi::Dc& source, SavedUnder& saved);
bool RestoreUnderRect(platform::gdi::Dc& target, const SavedUnder& saved);

}  // namespace toolkit
