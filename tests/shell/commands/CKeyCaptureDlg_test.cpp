/*
 * Drives the key-capture dialog through idle-time steps that read its fields, press keys and tap
 * its buttons, then checks the end code, the captured code and the key arrays the dialog edits in
 * place. The fixture maps three arrays onto hardware slots, opens settings from a temporary
 * profile and hooks the application's idle callback to the step runner. Because of that hook, the
 * steps run only while DoModal is pumping. Each step reads what the previous step's key or tap
 * produced.
 */
#include "shell/commands/CKeyCaptureDlg.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/fw/controls/EditControl.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/skin/DialogSteps.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/program/TempProfile.h"

namespace shell {
namespace {

using platform::fw::kIdCancel;
using platform::fw::kIdOk;
using testsupport::DialogSteps;
using testsupport::PressKey;
using testsupport::TapCentre;

// Action indices into the slot table. Actions 0 to 16 land in the first array, so buttons[kFind]
// is the Find key.
constexpr int kZoomIn = 0;
constexpr int kPosition = 3;
constexpr int kFind = 6;

struct KeyCaptureTest : testsupport::FwFixture {
  // The first four actions start with keys 0xC1 to 0xC4 and every other slot is zero.
  std::array<uint32_t, 17> buttons{0xC1, 0xC2, 0xC3, 0xC4};
  std::array<uint32_t, 8> buttons2{};
  // The joystick slots hold the action key, then left, up, right and down; these codes are named
  // Action, Left, Up, Right and Down.
  std::array<uint32_t, 5> joystick{13, 37, 38, 39, 40};
  // The slots point into the three arrays above, so this member must stay declared after them:
  // members initialise in declaration order.
  HardwareKeySlots slots = MapHardwareKeys(buttons, buttons2, joystick);
  testsupport::TempProfile profile;
  // Declared after the profile so that the profile already exists when Open runs.
  std::unique_ptr<platform::SettingsStore> settings = profile.Open();
  DialogSteps steps;

  KeyCaptureTest() {
    // The steps advance once per idle pass of the modal loop.
    app.onIdle = [this] { steps(); };
  }
  static std::u16string Code(const CKeyCaptureDlg& dialog) {
    const auto* edit = dialog.GetControl<platform::fw::EditControl>(kIdcCaptureCode);
    // A missing edit control yields a marker text instead of a null dereference, so a failed
    // lookup shows up in the comparison message.
    return edit != nullptr ? edit->Text() : u"<none>";
  }
};

TEST_F(KeyCaptureTest, AKeyTakenFromZoomInForFindLeavesZoomInUnassigned) {
  CKeyCaptureDlg dialog(kKeyCaptureTemplate, kHardwareActionCount, kFind, slots, nullptr,
                        settings.get());
  std::u16string operation, before, after;
  bool editFocused = false;
  steps.Then([&] {
         operation = dialog.GetDlgItem(kIdcCaptureOperation)->Text();
         before = Code(dialog);
         editFocused = dialog.GetControl(kIdcCaptureCode)->HasFocus();
         // The press only queues the key, so its effect is read in the next step after the dialog
         // has handled it.
         PressKey(display, 0xC1);
       })
      .Then([&] {
        after = Code(dialog);
        TapCentre(display, dialog.GetControl(kIdOk));
      });
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(operation, u"Operation <Find>");
  EXPECT_EQ(before, u"");
  EXPECT_TRUE(editFocused);
  // The capture shows the hex code in brackets.
  EXPECT_EQ(after, u"[C1]");
  EXPECT_EQ(dialog.CapturedCode(), 0xC1u);
  EXPECT_EQ(buttons[kFind], 0xC1u);
  // Zoom In held 0xC1 before, so giving that key to Find clears Zoom In, while action 1 keeps
  // 0xC2.
  EXPECT_EQ(buttons[kZoomIn], 0u);
  EXPECT_EQ(buttons[1], 0xC2u);
}

TEST_F(KeyCaptureTest, FiltersKeysByTheScanListsAndClears) {
  // Both lists are hex words. The zero in the enabled list is skipped, which leaves {0x41, 0x5A}.
  settings->SetString("KeyScanEnabled", u"41 0 5a");
  settings->SetString("KeyScanDisabled", u"c2");
  CKeyCaptureDlg dialog(kKeyCaptureTemplate, kHardwareActionCount, kPosition, slots, nullptr,
                        settings.get());
  std::vector<std::u16string> shown;
  auto show = [&] { shown.push_back(Code(dialog)); };
  steps.Then([&] { show(); PressKey(display, 0xC2); })      // refused: passed on, not taken
      .Then([&] { show(); PressKey(display, 'B'); })       // not listed: swallowed
      .Then([&] { show(); PressKey(display, 0x41); })      // listed: taken
      .Then([&] { show(); PressKey(display, platform::fw::kVkDown); })
      .Then([&] { show(); TapCentre(display, dialog.GetControl(kIdcCaptureClear)); })
      .Then([&] { show(); TapCentre(display, dialog.GetControl(kIdOk)); });
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(dialog.AllowedCodes(), (std::vector<uint32_t>{0x41, 0x5A}));
  EXPECT_EQ(dialog.RefusedCodes(), (std::vector<uint32_t>{0xC2}));
  // Each show runs before its step's action. The first three read Position's starting key 0xC4,
  // because the refused 0xC2 and the unlisted 'B' leave the edit alone. The listed 0x41 then shows
  // [41], the arrow shows Down, and Clear empties the edit.
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"[C4]", u"[C4]", u"[C4]", u"[41]", u"Down", u""}));
  // After Clear and then OK, Position's slot is zero; the refused 0xC2 never reached action 1's
  // slot.
  EXPECT_EQ(buttons[kPosition], 0u);
  EXPECT_EQ(buttons[1], 0xC2u);
}

TEST_F(KeyCaptureTest, CancelKeepsTheTableAndRussianNamesTheAction) {
  // Action 17 is Jams; the null settings store runs the dialog with no scan lists at all.
  CKeyCaptureDlg dialog(kKeyCaptureTemplateRussian, kHardwareActionCount, 17, slots, nullptr,
                        nullptr);
  std::u16string operation;
  steps.Then([&] {
         operation = dialog.GetDlgItem(kIdcCaptureOperation)->Text();
         PressKey(display, 0xC3);  // an application key, taken without any list
       })
      .Then([&] { TapCentre(display, dialog.GetControl(kIdCancel)); });
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_EQ(operation, u"Операция <Пробки>");
  EXPECT_EQ(dialog.CapturedCode(), 0xC3u);
  // Cancel leaves Jams' slot (the second array's first entry) empty and buttons[2] still holds
  // 0xC3, even though the dialog reports 0xC3 as captured.
  EXPECT_EQ(buttons2[0], 0u);
  EXPECT_EQ(buttons[2], 0xC3u);
}

}  // namespace
}  // namespace shell
