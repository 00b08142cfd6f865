// The viewer's preparation of a skin for showing, through the main menu's own: the image set by
// screen size with the default palette's image aliases, and the colour styles of the day or night
// palette (the default palette when that one is missing).
#pragma once

#include <cstdint>
#include <string>

namespace skinview {

// The image set chosen; the styles are replaced when a palette was found.
std::u16string ApplySkinPalette(int32_t widthPx, int32_t heightPx, bool night);

}  // namespace skinview
