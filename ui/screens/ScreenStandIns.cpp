#include "ui/screens/ScreenStandIns.h"

namespace screens {

void ApplyMenuPalette(bool night) { AppliedMenuPalettes().push_back(night); }
std::vector<bool>& AppliedMenuPalettes() {
  static std::vector<bool> applied;
  return applied;
}

}  // namespace screens
