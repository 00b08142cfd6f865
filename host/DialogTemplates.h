// The compiled-in dialog templates of the shell that no dialog class of its own carries: the
// skin dialog base's, which is empty (the skinned dialogs draw everything themselves and place
// their window over the screen when they start).
#pragma once

#include "platform/fw/Dialog.h"

namespace shellbase {

// The template of an id, or null when there is none.
const platform::fw::DialogTemplate* FindDialogTemplate(int id);
// Template GetBaseDialogId(): no caption, no controls, the reference screen's rectangle.
const platform::fw::DialogTemplate& BaseDialogTemplate();

// Templates are laid out on the 240-pixel reference screen: places a dialog whose controls
// were just created (still at their template places) and its controls at the current screen's
// scale, centred on the screen when asked. Nothing without an application.
void FitDialogToScreen(platform::fw::Dialog& dialog, bool centre);

}  // namespace shellbase
