// The start-up status line: one line of text over the intro picture while the program starts,
// or, without an intro, in a light grey box at a quarter of the screen's height. The intro
// window registers itself here while it exists; the application, the document, the context and
// the skin pack loader call ShowStartupStatus. Nothing happens without a running application.
#pragma once

#include <string>

#include "platform/gdi/Dc.h"
#include "platform/gdi/Dib8.h"

namespace platform::fw {
class Window;
}

namespace shellbase {

// Paints text now (user-interface thread); an empty text does nothing.
void ShowStartupStatus(std::u16string_view text);
// The intro window and its picture while they exist; null for both when it goes.
void SetStartupIntro(platform::fw::Window* window, const platform::gdi::Dib8* picture);
// Draws the picture over the whole of a widthPx x heightPx area: scaled to fit, its aspect
// kept and centred, the margins in the picture's first palette colour.
void DrawIntroPicture(platform::gdi::Dc& dc, const platform::gdi::Dib8& picture, int32_t widthPx,
                      int32_t heightPx);
// The status font's height for a density: minus the rounded dots per inch x 0.13888976 (about
// ten points).
int32_t StartupStatusFontHeight(int32_t dpi);

}  // namespace shellbase
