/*
 * Opens the hardware-keys settings page through the document and drives it with idle-time steps:
 * the steps switch hotkeys on, pick an action row, capture a key in the nested capture dialog and
 * confirm both dialogs. The test then checks the page template chosen for code page and screen
 * shape, and checks the keys saved to the profile.
 */
#include "shell/commands/HardwareKeysSettings.h"

#include <gtest/gtest.h>

#include "platform/ShellServices.h"
#include "platform/fw/Dialog.h"
#include "platform/fw/controls/ListBoxControl.h"
#include "shell/commands/CHardwareKeysPage.h"
#include "shell/SettingsTable.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/DialogSteps.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace hardware_keys_settings_test {

using platform::fw::Dialog;
using platform::fw::kIdOk;
using platform::fw::ListBoxControl;
using testsupport::DialogSteps;
using testsupport::PressKey;
using testsupport::TapAt;
using testsupport::TapCentre;

// Action index of Find, also its row in the operations list.
constexpr int kFind = 6;

struct HardwareKeysSettingsTest : testsupport::FwFixture, testsupport::ShellDocument<> {
  HardwareKeysSettingsTest() { platform::ResetShellServices(); }
  ~HardwareKeysSettingsTest() override { platform::ResetShellServices(); }
  // The topmost modal dialog, which is the capture dialog while that one is open.
  Dialog* Top() { return dynamic_cast<Dialog*>(app.TopModal()); }
};

TEST_F(HardwareKeysSettingsTest, AssignsApp5ToFindAndSavesTheKeys) {
  // Code page 1252 picks the English page.
  shellbase::SetUiCodePage(1252);
  int pageTemplate = 0;
  DialogSteps steps;
  steps
      .Then([&] {
        pageTemplate = static_cast<int>(Top()->Template().id);
        TapCentre(display, Top()->GetControl(kIdcUseHotkeys));
      })
      .Then([&] {
        const auto* list = Top()->GetControl<ListBoxControl>(kIdcOperations);
        const platform::gdi::Rect r = list->ScreenRect();
        // Taps 20 pixels into the list, one pixel past the top border and 2 pixels into row kFind.
        // At a row height h, that is r.top + 3 + 6h.
        TapAt(display, r.left + 20, r.top + 1 + kFind * list->RowHeightPx() + 2);
      })
      .Then([&] { PressKey(display, 0xC5); })                        // app5, in the capture dialog
      .Then([&] { TapCentre(display, Top()->GetControl(kIdOk)); })   // the capture's OK
      .Then([&] { TapCentre(display, Top()->GetControl(kIdOk)); });  // the page's OK
  app.onIdle = [&] { steps(); };
  EXPECT_EQ(OpenHardwareKeysSettings(doc), kIdOk);
  EXPECT_TRUE(steps.Done());
  EXPECT_EQ(pageTemplate, kHardwareKeysTemplate);
  EXPECT_EQ(doc.buttons[kFind], 0xC5u);
  // The document holds 2 for the switch, while the saved UseButtons value reads 1.
  EXPECT_EQ(doc.useButtons, 2);
  // Saved at once: a new start reads the key and the switch.
  auto reread = profile.Open();
  // Saved as 17 hex words; C5 sits at Find's index 6 and the other slots keep their keys.
  EXPECT_EQ(ReadStringSetting(*reread, "Buttons"), u"C1 C2 C3 C4 0 0 C5 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(ReadIntSetting(*reread, "UseButtons"), 1);
}

TEST_F(HardwareKeysSettingsTest, WideScreenGetsTheWideRussianPage) {
  shellbase::SetUiCodePage(1251);
  // The size change is pumped before the page opens, so the page is chosen for a 320 by 240
  // screen.
  ASSERT_TRUE(display.InjectSizeChange(320, 240));
  app.PumpPending();
  int pageTemplate = 0;
  DialogSteps steps;
  steps.Then([&] {
        pageTemplate = static_cast<int>(Top()->Template().id);
        Top()->EndDialog(platform::fw::kIdCancel);
      });
  app.onIdle = [&] { steps(); };
  EXPECT_EQ(OpenHardwareKeysSettings(doc), platform::fw::kIdCancel);
  EXPECT_EQ(pageTemplate, kHardwareKeysTemplateWideRussian);
  // The code page is global state, so it is restored for later tests.
  shellbase::SetUiCodePage(1252);
}

}  // namespace hardware_keys_settings_test
}  // namespace shell
