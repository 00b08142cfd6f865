/*
 * Checks a 20-row list box inside a modal dialog, driven by taps, keys, the wheel and its scroll
 * bar from idle steps. The dialog fills the list and selects row 1 during OnInitDialog. It then
 * records, through OnCommand, the selection that each list command finds. The expected record
 * shows which inputs count as news: a real change of selection does, while a repeat, a move past
 * the end, scrolling, or input to a disabled list do not. A windowless test checks index bounds
 * and what ResetContent clears.
 */
#include "platform/fw/controls/ListBoxControl.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fw/Dialog.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/skin/DialogSteps.h"
#include "tests/support/program/FwTestKit.h"

namespace list_box_control_test {

using namespace platform::fw;

using platform::gdi::Rect;
using testsupport::DialogSteps;
using testsupport::FwFixture;
using testsupport::PressKey;
using testsupport::TapAt;

namespace {

constexpr uint32_t kListId = 231;
const DialogTemplate kListDialog{
    1, u"List", Rect{0, 0, 240, 320}, {{kListId, ControlKind::ListBox, u"", Rect{10, 10, 230, 110}}}};

// Records the list's commands with the selection each one found.
class ListDialog final : public Dialog {
 public:
  ListDialog() : Dialog(kListDialog, nullptr) {}
  bool OnInitDialog() override {
    // Builds rows "Row A" to "Row T", indices 0 to 19.
    for (int i = 0; i < 20; ++i) List().AddString(u"Row " + std::u16string(1, char16_t(u'A' + i)));
    // A selection made in code sends no command, so the first recorded entry comes from the first
    // tap.
    List().SetCurSel(1);  // no command for this
    List().SetFocus();
    return false;
  }
  bool OnCommand(uint32_t id) override {
    // This records the selection after the list has changed it.
    if (id == kListId) selections.push_back(List().CurSel());
    return Dialog::OnCommand(id);
  }
  ListBoxControl& List() { return *GetControl<ListBoxControl>(kListId); }
  std::vector<int> selections;
};

int32_t RowY(ListBoxControl& list, int row) {
  // The y of a row: one pixel in from the list's top edge, then whole rows counted from the first
  // visible one, then 2 pixels into the row. For row 3 with TopIndex 0 and a row height h, this
  // gives top + 3 + 3h.
  return list.ScreenRect().top + 1 + (row - list.TopIndex()) * list.RowHeightPx() + 2;
}

}  // namespace

TEST_F(FwFixture, ListBoxSelectsByTapAndKeysAndTellsItsParent) {
  ListDialog dialog;
  int visible = 0;
  int topAfterEnd = -1;
  DialogSteps steps;
  steps.Then([&] {
         visible = dialog.List().VisibleRows();
         // Tap row 3 (record 3). A second tap on the same row adds nothing, Down records 4, Up
         // records 3 and End records 19.
         TapAt(display, 40, RowY(dialog.List(), 3));
       })
      .Then([&] { TapAt(display, 40, RowY(dialog.List(), 3)); })  // the same row: no news
      .Then([&] { PressKey(display, kVkDown); })
      .Then([&] { PressKey(display, kVkUp); })
      .Then([&] { PressKey(display, kVkEnd); })
      .Then([&] {
        // End scrolls the last row into view, so the top becomes 20 minus the number of visible
        // rows.
        topAfterEnd = dialog.List().TopIndex();
        PressKey(display, kVkDown);  // already last: no news
      })
      .Then([&] {
        // Once disabled, the list ignores both the tap and Home, so nothing more is recorded.
        dialog.List().Enable(false);
        TapAt(display, 40, RowY(dialog.List(), dialog.List().TopIndex()));
        PressKey(display, kVkHome);
      })
      .Then([&] { dialog.EndDialog(kIdOk); });
  app.onIdle = [&] { steps(); };
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_GT(visible, 2);
  EXPECT_LT(visible, 20);
  EXPECT_EQ(dialog.selections, (std::vector<int>{3, 4, 3, 19}));
  // The selection is scrolled into view.
  EXPECT_EQ(topAfterEnd, 20 - visible);
}

TEST_F(FwFixture, ListBoxScrollsByWheelAndScrollBar) {
  ListDialog dialog;
  int afterWheel = -1, afterBarBottom = -1, afterBarTop = -1, visible = 0;
  DialogSteps steps;
  // One notch of the wheel turned downwards (negative delta) moves TopIndex from 0 to 3.
  steps.Then([&] { display.InjectWheel(100, 50, -kWheelDelta); })
      .Then([&] {
        afterWheel = dialog.List().TopIndex();
        const Rect r = dialog.List().ScreenRect();
        // x = right - 4 lies on the scroll bar. The drag from its top to its bottom scrolls to the
        // end. The release 40 pixels below the list still reaches it through capture.
        display.InjectPointerDown(r.right - 4, r.top + 5);
        display.InjectPointerMove(r.right - 4, r.bottom - 2);
        display.InjectPointerUp(r.right - 4, r.bottom + 40);  // captured beyond the list
      })
      .Then([&] {
        afterBarBottom = dialog.List().TopIndex();
        visible = dialog.List().VisibleRows();
        const Rect r = dialog.List().ScreenRect();
        // A tap at the top of the bar scrolls back to row 0.
        TapAt(display, r.right - 4, r.top + 1);
      })
      .Then([&] {
        afterBarTop = dialog.List().TopIndex();
        dialog.EndDialog(kIdOk);
      });
  app.onIdle = [&] { steps(); };
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_EQ(afterWheel, 3);
  EXPECT_EQ(afterBarBottom, 20 - visible);
  EXPECT_EQ(afterBarTop, 0);
  // Scrolling changes no selection.
  EXPECT_TRUE(dialog.selections.empty());
}

TEST(ListBoxControl, ContentAndSelectionBounds) {
  // AddString returns the new row's index. Text past the end gives an empty string. An
  // out-of-range SetCurSel leaves no selection (-1).
  ListBoxControl list(7);
  EXPECT_EQ(list.AddString(u"a"), 0);
  EXPECT_EQ(list.AddString(u"b"), 1);
  EXPECT_EQ(list.Text(1), u"b");
  EXPECT_EQ(list.Text(2), u"");
  list.SetCurSel(5);
  EXPECT_EQ(list.CurSel(), -1);
  list.SetCurSel(1);
  EXPECT_EQ(list.CurSel(), 1);
  list.ResetContent();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.CurSel(), -1);
  EXPECT_EQ(list.TopIndex(), 0);
}

}  // namespace list_box_control_test
