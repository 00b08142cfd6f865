// Stand-ins of the application screens the shell's commands call before those screens exist
// (docs/STANDINS.md): the main menu's palette. Every palette applied is recorded, so callers can
// be checked.
#pragma once

#include <vector>

namespace screens {

// Re-applies the day or night palette to the main menu.
void ApplyMenuPalette(bool night);
// The palettes applied, oldest first (tests).
std::vector<bool>& AppliedMenuPalettes();

}  // namespace screens
