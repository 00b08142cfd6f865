// The arrow keys of the list dialogs: while their list (not the keyboard) is the active menu
// and key navigation is off, left and right scroll the selected row's text and up and down
// move the selection.
#pragma once

#include <cstdint>

#include "ui/toolkit/menus/CSkinMenuTarget.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"

namespace toolkit {

// True when the key was taken (the caller repaints).
bool PreTranslateListKey(CVirtKeyboard& list, const CSkinMenuTarget* active, uint32_t message,
                         uint32_t key);

}  // namespace toolkit
