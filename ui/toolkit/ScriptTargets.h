// Where a script's item taps and typed texts land (platform/fw/InputScript.h): the top skinned
// dialog shown, its active menu or layout for items, its on-screen keyboard for typing. Dialogs
// note themselves here while they are shown; the first one installs the resolver.
#pragma once

namespace toolkit {

class CADMBaseDialog;

void NoteDialogShown(CADMBaseDialog* dialog);
void NoteDialogGone(CADMBaseDialog* dialog);
// The dialog shown last and still shown; null without one.
CADMBaseDialog* TopSkinnedDialog();

}  // namespace toolkit
