#include "tools/skinview/SkinPalette.h"

#include "ui/screens/menu/MenuScreens.h"

namespace skinview {

std::u16string ApplySkinPalette(int32_t widthPx, int32_t heightPx, bool night) {
  const std::u16string imageSet(screens::ImageSetFor(widthPx, heightPx));
  screens::SetImageSet(imageSet);
  // The image set is the application's; the night look is the viewer's option, not the shell's.
  screens::ApplyPalette(night);
  return imageSet;
}

}  // namespace skinview
