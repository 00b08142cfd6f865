// Skin images as drawing commands ("NAME.icon"), one command a line, "#" starting a comment.
// Coordinates and sizes are pixels of the 240-pixel reference screen (decimals allowed); the
// pack draws every icon at scale 1 ("day") and 2 ("day_2x"). Colours are "#RRGGBB".
//
//   general                       the pack also holds it in "general" (scale 1), for the
//                                 images the program asks for without an image set
//   size W H                      the image's size at scale 1 (first drawing line, required)
//   matte #RRGGBB                 what soft edges are blended against (default #000000): the
//                                 colour of the surface the image is usually drawn on
//   fill #RRGGBB                  the whole image
//   rect X Y W H #RRGGBB
//   roundrect X Y W H R #RRGGBB
//   circle CX CY R #RRGGBB
//   ring CX CY R WIDTH #RRGGBB    a circle's outline
//   polygon #RRGGBB X1 Y1 X2 Y2 X3 Y3 ...
//   line X1 Y1 X2 Y2 WIDTH #RRGGBB
//   text X Y W H SIZE #RRGGBB [bold] TEXT   TEXT centred in the box, SIZE in pixels
//
// Pixels no command draws are magenta 0xFF00FF, the key colour the skin draws transparent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace skinpack {

// The keyed blits' transparent colour; magenta reads the same as 0xRRGGBB and as a ColorRef.
inline constexpr uint32_t kKeyColourRgb = platform::gdi::kKeyColor;
// The nearest drawable colour to the key colour, for a drawn pixel that happens to be it.
inline constexpr uint32_t kNearKeyRgb = 0xF800F8;
inline constexpr int kMaxIconSidePx = 480;  // at scale 1

struct IconCommand {
  enum class Kind { Fill, Rect, RoundRect, Circle, Ring, Polygon, Line, Text };
  Kind kind = Kind::Fill;
  std::vector<double> numbers;  // the command's numbers in the order written
  uint32_t rgb = 0;             // 0xRRGGBB
  bool bold = false;
  std::string text;             // UTF-8
};

struct IconDescription {
  int widthPx = 0;
  int heightPx = 0;
  uint32_t matteRgb = 0;
  bool alsoGeneral = false;
  std::vector<IconCommand> commands;
};

// Parses an icon; false with messages (origin:line: what) in errors.
bool ParseIcon(const std::string& text, const std::string& origin, IconDescription& out,
               std::vector<std::string>& errors);

// The image at scale (1 or 2): width x height 0xRRGGBB pixels, rows top first, undrawn pixels
// kKeyColourRgb; no drawn pixel is the key colour.
struct IconPixels {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<uint32_t> rgb;
};
bool RenderIcon(const IconDescription& icon, int scale, IconPixels& out);

// The GIF of the pixels: at most 255 colours (reduced by giflib's quantizer when there are
// more) plus the key colour; empty when giflib fails.
std::string EncodeIconGif(const IconPixels& pixels);

}  // namespace skinpack
