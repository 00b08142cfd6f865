// The viewer's own preparation of a skin for showing: the image set by screen size ("day" up to
// 296100 pixels, else "day_2x") with the default palette's image aliases, and the colour styles
// of the day or night palette (the default palette when that one is missing), as the application
// prepares its menu screens.
#pragma once

#include <cstdint>
#include <string>

namespace skinview {

// The image set chosen; the styles are replaced when a palette was found.
std::u16string ApplySkinPalette(int32_t widthPx, int32_t heightPx, bool night);

}  // namespace skinview
