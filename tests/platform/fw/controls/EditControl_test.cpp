/*
 * Checks that typing lands at the caret of the focused edit field. Keys are injected one by one
 * from idle steps while the dialog runs modally, and each later step checks the text and caret the
 * earlier keys produced. A second, empty field in the same dialog must stay empty. A separate test
 * maps virtual keys to characters without any window.
 */
#include "platform/fw/controls/EditControl.h"

#include <gtest/gtest.h>

#include "platform/fw/Dialog.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/skin/DialogSteps.h"
#include "tests/support/program/FwTestKit.h"

namespace edit_control_test {

using namespace platform::fw;

using platform::gdi::Rect;
using testsupport::DialogSteps;
using testsupport::FwFixture;
using testsupport::PressKey;
using testsupport::TapCentre;

namespace {

constexpr uint32_t kEditId = 228;
constexpr uint32_t kOtherEditId = 229;
// The second field exists only to show that keys go to the focused field and nowhere else.
const DialogTemplate kEditDialog{1,
                                 u"Edit",
                                 Rect{0, 0, 240, 100},
                                 {{kEditId, ControlKind::Edit, u"ab", Rect{10, 10, 200, 30}},
                                  {kOtherEditId, ControlKind::Edit, u"", Rect{10, 40, 200, 60}}}};

}  // namespace

TEST_F(FwFixture, EditControlTypesWhereTheCaretIs) {
  Dialog dialog(kEditDialog, nullptr);
  std::u16string other;
  DialogSteps steps;
  auto edit = [&] { return dialog.GetControl<EditControl>(kEditId); };
  steps.Then([&] {
         EXPECT_EQ(edit()->Text(), u"ab");
         edit()->SetText(u"ab");  // caret at the end
         TapCentre(display, edit());
         // The keys type 'c' (no Shift yet), '7' from the digit row and '1' from the numeric pad,
         // then a space. Shift goes down but types nothing.
         for (uint32_t key : {uint32_t{'C'}, kVk0 + 7, kVkNumpad0 + 1, kVkSpace, kVkShift}) {
           display.InjectKeyDown(key);
         }
         PressKey(display, 'D');  // Shift still down
         display.InjectKeyUp(kVkShift);
         PressKey(display, 'E');
       })
      .Then([&] {
        // "ab" plus "c71 " plus Shift-D and then plain e gives "abc71 De", with the caret at 8.
        EXPECT_EQ(edit()->Text(), u"abc71 De");
        // Trace from caret 8: Home gives 0 and Right gives 1. Delete removes 'b' to give "ac71
        // De", End gives 7 and Back removes 'e'. The two Lefts leave the caret at 4, where 'x'
        // goes in.
        for (uint32_t key : {kVkHome, kVkRight, kVkDelete, kVkEnd, kVkBack, kVkLeft, kVkLeft}) {
          PressKey(display, key);
        }
        PressKey(display, 'X');
        PressKey(display, kVkEscape);  // types nothing
      })
      .Then([&] {
        EXPECT_EQ(edit()->Text(), u"ac71x D");
        EXPECT_EQ(edit()->Caret(), 5u);
        // Text set from outside keeps the caret within it.
        dialog.SetDlgItemText(kEditId, u"z");
        // The caret was 5, but the new text "z" has length 1, so the caret is pulled back to 1.
        EXPECT_EQ(edit()->Caret(), 1u);
        PressKey(display, kVkBack);
        // Read only after every key above has been handled, so any stray typing would show here.
        other = dialog.GetControl<EditControl>(kOtherEditId)->Text();
        dialog.EndDialog(kIdOk);
      });
  app.onIdle = [&] { steps(); };
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_TRUE(steps.Done());
  EXPECT_EQ(other, u"");  // keys reach only the focused field
}

// Letters come out lower case unless Shift is held, and both digit keys and numeric-pad keys give
// digits. Keys with no character, such as 0xC1 and Return, give 0.
TEST(EditControl, CharacterOfKey) {
  EXPECT_EQ(EditControl::CharacterOfKey('A', false), u'a');
  EXPECT_EQ(EditControl::CharacterOfKey('Z', true), u'Z');
  EXPECT_EQ(EditControl::CharacterOfKey(kVk0 + 9, false), u'9');
  EXPECT_EQ(EditControl::CharacterOfKey(kVkNumpad0, false), u'0');
  EXPECT_EQ(EditControl::CharacterOfKey(kVkSpace, false), u' ');
  EXPECT_EQ(EditControl::CharacterOfKey(0xC1, false), 0);
  EXPECT_EQ(EditControl::CharacterOfKey(kVkReturn, false), 0);
}

}  // namespace edit_control_test
