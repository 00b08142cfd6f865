/*
 * Supplies the empty base template and places dialogs built from 240-pixel reference templates on
 * the actual screen, scaling the window first and then each child from where it stands.
 */
#include "host/DialogTemplates.h"

#include <algorithm>

#include "platform/fw/Application.h"
#include "host/DeviceDependent.h"

namespace shellbase {

const platform::fw::DialogTemplate& BaseDialogTemplate() {
  // 240 by 320 (240 * 4 / 3).
  static const platform::fw::DialogTemplate base{
      static_cast<uint32_t>(kBaseDialogId), u"",
      platform::gdi::Rect{0, 0, kReferenceScreenPx, kReferenceScreenPx * 4 / 3}, {}};
  return base;
}

const platform::fw::DialogTemplate* FindDialogTemplate(int id) {
  if (id == kBaseDialogId) return &BaseDialogTemplate();
  return nullptr;
}

void FitDialogToScreen(platform::fw::Dialog& dialog, bool centre) {
  platform::fw::Application* app = platform::fw::Application::Current();
  if (app == nullptr) return;
  const int32_t width = app->GetDisplay().ScreenWidth();
  const int32_t height = app->GetDisplay().ScreenHeight();
  const int32_t screen = ReferenceScaleBase(width, height);
  platform::gdi::Rect rect = ScaleFromReference(dialog.Template().rect, screen);
  if (centre) {
    // On a 480x800 screen the base template scales to 480x640 and centres with its top at (800 -
    // 640) / 2 = 80. A dialog larger than the screen is pinned at 0 rather than going off the top
    // or left.
    const int32_t left = std::max(0, (width - rect.Width()) / 2);
    const int32_t top = std::max(0, (height - rect.Height()) / 2);
    rect = {left, top, left + rect.Width(), top + rect.Height()};
  }
  dialog.Move(rect);
  // By window rather than by id: unnamed statics share one id.
  for (platform::fw::Window* control : dialog.Children()) {
    // Each child is scaled from its current place, so a second call would scale the controls
    // twice.
    control->Move(ScaleFromReference(control->WindowRect(), screen));
  }
}

}  // namespace shellbase
