// A synthetic glyph font that makes readable pictures of the navigation panel and the status
// block without any font package: an interface face whose letters, digits and signs are drawn
// from a 5 x 7 pixel grid (each lit run of a row one rectangle), and symbol faces with simple
// shapes for the glyphs the panel combines (arrow head "v", arrow stem "j", finish flag "Y",
// receiver body ",", antenna "4", marks "!" and ">").
//
// Interface face, in 1/256 of the text size: grid cells 24 wide and 28 high, the 7 rows from
// y 124 to the baseline at 320 (ascent 192), two more rows below it for descenders; advance
// 144. Variants: 0 plain, 1 bold (every run half a cell wider), 2 halo (one rectangle round the
// glyph's lit cells, grown by 24). Characters outside the set (Cyrillic among them) draw the
// replacement box of glyph 0.
//
// Symbol faces: shapes centred on x 0 and standing on the baseline, sized for the panel's
// glyph sizes; the halo variant is each glyph's bounding box grown by 12.
#pragma once

#include <string>

#include "tests/support/builders/FontBuilder.h"

namespace testsupport {

FontFace PanelTextFace(std::u16string name);
FontFace PanelSymbolFace(std::u16string name);

// The whole font file: "Tahoma" and "Arial" text faces, then the symbol faces "S52-C", "S52-1",
// "S52-4", "S52-5", "S52-6".
std::string PanelFontBytes();

}  // namespace testsupport
