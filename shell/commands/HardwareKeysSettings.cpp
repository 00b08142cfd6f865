/*
 * Shows the hardware-key page modally over the document's key lists. The screen size, taken from
 * the running application's display when there is one, picks the template together with the UI
 * code page. Full screen is left around the dialog, and the settings are then saved.
 */
#include "shell/commands/HardwareKeysSettings.h"

#include "platform/fw/Application.h"
#include "shell/commands/CHardwareKeysPage.h"
#include "shell/doc/OrtaviaDoc.h"
#include "host/DeviceDependent.h"

namespace shell {

int OpenHardwareKeysSettings(OrtaviaDoc& doc) {
  int32_t width = shellbase::GetScreenWidth();
  int32_t height = shellbase::GetScreenHeight();
  if (platform::fw::Application* app = platform::fw::Application::Current()) {
    width = app->GetDisplay().ScreenWidth();
    height = app->GetDisplay().ScreenHeight();
  }
  const HardwareKeySlots table = MapHardwareKeys(doc.buttons, doc.buttons2, doc.joystick);
  doc.LeaveFullScreenForDialog();
  CHardwareKeysPage page(HardwareKeysTemplateId(shellbase::GetUiCodePage(), width, height), table,
                         doc.useButtons, &doc.Settings(), nullptr);
  const int result = page.DoModal();
  doc.RestoreFullScreen();
  // The save and the redraw happen whatever the result, including a cancelled page.
  doc.SaveSettings();
  doc.InvalidateMap(true);
  return result;
}

}  // namespace shell
