// Text on a device context with its selected font: single runs (TextOut and the extents) and
// formatted blocks (DrawText), anti-aliased into the surface in the text colour. Strings are
// UTF-16; a surrogate pair is one character. Coordinates are logical (the Dc's origin applies).
// A TextTrace (TextTrace.h) on the drawing thread sees every run drawn.
#pragma once

#include <string_view>

#include "platform/gdi/Dc.h"

namespace platform::gdi {

// DrawText formats.
inline constexpr uint32_t kDtTop = 0x0;
inline constexpr uint32_t kDtLeft = 0x0;
inline constexpr uint32_t kDtCenter = 0x1;
inline constexpr uint32_t kDtRight = 0x2;
inline constexpr uint32_t kDtVCenter = 0x4;   // single line only
inline constexpr uint32_t kDtBottom = 0x8;    // single line only
inline constexpr uint32_t kDtWordBreak = 0x10;
inline constexpr uint32_t kDtSingleLine = 0x20;
inline constexpr uint32_t kDtNoClip = 0x100;
inline constexpr uint32_t kDtCalcRect = 0x400;
inline constexpr uint32_t kDtNoPrefix = 0x800;

// Draws the run at (x, y) placed by the surface's text alignment; with an opaque background
// the run's cell is filled with the background colour first. False without a live bitmap or
// font.
bool TextOut(Dc& dc, int32_t x, int32_t y, std::u16string_view text);
// Width and cell height of the run.
Size GetTextExtent(Dc& dc, std::u16string_view text);
// As GetTextExtent, and how many leading characters (UTF-16 units) fit whole in maxWidthPx.
Size GetTextExtentExPoint(Dc& dc, std::u16string_view text, int32_t maxWidthPx, int32_t* fit);
TextMetrics GetTextMetrics(Dc& dc);

// Draws text into rect by format and returns the height of the text drawn. With kDtCalcRect
// nothing is drawn and rect's right and bottom are set to the text's extent (rect's width
// limits the lines with kDtWordBreak). Lines break at '\n' (and "\r\n") unless single line;
// with kDtWordBreak they also break between words that would pass the right edge. '&' marks
// the next character (underlined) and "&&" is one '&', unless kDtNoPrefix. Drawing is clipped
// to rect unless kDtNoClip.
int32_t DrawText(Dc& dc, std::u16string_view text, Rect& rect, uint32_t format);

}  // namespace platform::gdi
