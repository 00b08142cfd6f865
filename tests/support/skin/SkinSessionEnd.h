// The end of a test's skin session, shared by the skin sessions: it puts back what starting the
// skin changed. Header-only.
#pragma once

#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinPack.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace testsupport {

// Puts back what a test's skin start changed: the skin, styles, dialog canvases, shared dialog
// state and the QWERTY setting.
inline void EndSkinSession() {
  toolkit::ClearSkinStyles();
  toolkit::FreeDialogCanvases();
  toolkit::SetInputMode(toolkit::kPaintFull);
  toolkit::SetDialogRect({});
  toolkit::SetKeyboardRect({});
  toolkit::ClearSkin();
  toolkit::CloseResourcePackage();
  shellbase::SetQwertyKeyboard(true);
}

}  // namespace testsupport
