/*
 * Drives a modal dialog holding one check box and checks its state, commands and drawing. The test
 * queues steps that run from the idle hook and inject input: a tap, then the Space key, then a
 * press that is released outside the control. The dialog's OnCommand records the check state each
 * command finds, and the tick is measured by counting black pixels inside the box.
 */
#include "platform/fw/controls/CheckBoxControl.h"

#include <gtest/gtest.h>

#include "platform/fw/Dialog.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/skin/DialogSteps.h"
#include "tests/support/program/FwTestKit.h"

namespace check_box_control_test {

using namespace platform::fw;

using platform::gdi::Rect;
using testsupport::DialogSteps;
using testsupport::FwFixture;
using testsupport::PressKey;
using testsupport::TapCentre;

namespace {

constexpr uint32_t kCheckId = 230;
const DialogTemplate kCheckDialog{
    1, u"Check", Rect{0, 0, 240, 100},
    {{kCheckId, ControlKind::CheckBox, u"Use Hotkeys", Rect{10, 10, 200, 30}}}};

class CheckDialog final : public Dialog {
 public:
  CheckDialog() : Dialog(kCheckDialog, nullptr) {}
  bool OnCommand(uint32_t id) override {
    // The command arrives after the flip, so this records the new state; the base class then still
    // gets its own handling.
    if (id == kCheckId) states.push_back(Check().IsChecked());
    return Dialog::OnCommand(id);
  }
  CheckBoxControl& Check() { return *GetControl<CheckBoxControl>(kCheckId); }
  std::vector<bool> states;
};

}  // namespace

TEST_F(FwFixture, CheckBoxFlipsOnATapOrSpaceAndTellsItsParent) {
  CheckDialog dialog;
  int tickPixels = 0;
  std::u16string label;
  DialogSteps steps;
  steps.Then([&] {
         // Setting the check in code sends no command, so states starts empty. The tap then flips
         // true to false, and Space flips it back to true, which gives {false, true}.
         dialog.Check().SetCheck(true);  // no command
         label = dialog.Check().Title();
       })
      .Then([&] {
        const Rect box = dialog.Check().BoxRect();
        const Rect at = dialog.Check().ScreenRect();
        // The scan leaves out the outermost pixel on each side of the box. BoxRect is relative to
        // the control, so ScreenRect's corner is added to reach screen pixels.
        for (int32_t y = box.top + 1; y < box.bottom - 1; ++y) {
          for (int32_t x = box.left + 1; x < box.right - 1; ++x) {
            tickPixels += display.PixelAt(at.left + x, at.top + y) == 0x0000 ? 1 : 0;
          }
        }
        TapCentre(display, &dialog.Check());
      })
      .Then([&] { PressKey(display, kVkSpace); })  // focused by the tap
      .Then([&] {
        // A press that ends outside flips nothing.
        const Rect r = dialog.Check().ScreenRect();
        display.InjectPointerDown(r.left + 5, r.top + 5);
        // The release lands 20 pixels beyond the bottom-right corner, so this press must record
        // nothing.
        display.InjectPointerUp(r.right + 20, r.bottom + 20);
      })
      .Then([&] { dialog.EndDialog(kIdOk); });
  // Each idle moment of the modal loop calls steps(), which advances the queued steps.
  app.onIdle = [&] { steps(); };
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(label, u"Use Hotkeys");
  // More than six black pixels inside the box count as a drawn tick.
  EXPECT_GT(tickPixels, 6);  // the tick is drawn in black
  EXPECT_EQ(dialog.states, (std::vector<bool>{false, true}));
}

}  // namespace check_box_control_test
