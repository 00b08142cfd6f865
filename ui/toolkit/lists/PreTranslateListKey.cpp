/*
 * Turns arrow-key presses into scrolling and selection moves on a CVirtKeyboard list, reporting
 * whether the key was taken.
 */
#include "ui/toolkit/lists/PreTranslateListKey.h"

#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {

bool PreTranslateListKey(CVirtKeyboard& list, const CSkinMenuTarget* active, uint32_t message,
                         uint32_t key) {
  namespace fw = platform::fw;
  // Only key-down messages count, only when the active target is this same list object (compared
  // by pointer), and only with key navigation off.
  if (message != fw::kWmKeyDown || active != &list || IsKeyNavigation()) return false;
  switch (key) {
    case fw::kVkLeft:
      list.ScrollLeft(false);
      return true;
    case fw::kVkUp:
      list.SelectPrev();
      return true;
    case fw::kVkRight:
      list.ScrollRight(false);
      return true;
    case fw::kVkDown:
      list.SelectNext();
      return true;
    default:
      return false;
  }
}

}  // namespace toolkit
