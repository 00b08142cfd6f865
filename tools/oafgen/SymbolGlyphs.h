// The symbol faces of the glyph font: map symbols addressed by ordinary characters, drawn from
// polygon tables. Font units as everywhere in oafgen (1/256 of the text size, y up from the
// baseline); every symbol is centred on its anchor (x 0 on the pen, y 0 on the baseline), since
// the drawing places symbols with left/baseline alignment and turns them about the anchor.
//
// Symbols are small against their text size: the drawing asks for sizes of 35 to 200 points
// and expects symbols of a few millimetres, so each glyph is sized for the sizes its callers
// use (noted per glyph in SymbolGlyphs.cpp). What each face holds:
//   "S52-C"  ',' compass body / speed disc   '2' '3' south and north needle   '4' receiver
//            '.' raw-position dot   '"' position cursor   '>' no-fix ring   '#' label anchor
//            'w' jam direction arrow (forward is the glyph's -x)   'a' 't' one-way arrows
//            (forward along the glyph run: the glyph's +x; the same picture)
//            'n' 'q' turn-sign plate   'i' 'p' prohibition ring   'l' 'r' 's' 'o' turn arrows
//            (left, slight left, slight right, right; the travel direction is the glyph's -x)
//            'A'..'P' points of interest: A point, B fuel, C parking, D hospital, E restaurant,
//            F hotel, G shop, H information, I church, J airport, K railway station, L bus stop,
//            M park, N hazard, O speed camera, P pharmacy; the maps' point symbols use the
//            same pictures under second codes: '7' fuel, ';' hospital, '<' pharmacy,
//            'b' restaurant, 'z' shop, '?' bus station, '8' post and '9' town hall (point),
//            'A' police (point); 'R' point, 'T' parking, 'U' hotel, 'V' information, 'W' church,
//            'X' park ('J' airport and 'K' railway station name nothing already)
//   "S52-1"  '!' alarm mark (beside the receiver)   '"' warning sign
//   "S52-4"  ',' flag ball / closed-road disc / receiver backdrop   '>' flag on its mast
//            '+' closed-road bar
//   "S52-5"  'k' dash of a flag connector
//   "S52-6"  'Y' finish flag   'v' arrow head   'j' arrow stem   '!' alarm mark
//            '>' no-fix prohibition ring
#pragma once

#include <string>
#include <vector>

#include "tools/oafgen/GlyphShape.h"

namespace oafgen {

struct SymbolGlyph {
  char16_t code = 0;
  int advance = 0;        // font units; never 0, glyph runs step by it
  double haloRadius = 0;  // font units the halo variant grows by
  std::vector<ShapeLayer> layers;
};

struct SymbolFace {
  std::u16string name;
  std::vector<SymbolGlyph> glyphs;
};

std::vector<SymbolFace> SymbolFaces();

}  // namespace oafgen
