/*
 * Drives a list dialog built on a minimal skin: a one-column name list plus an alpha keyboard
 * whose control strip holds Button1 and Button_Done. The fixture fills the list with four items
 * and indexes them before each test. The tests cover item numbering, which items a refresh
 * indexes, switching between list and keyboard modes, and which keys the list pre-translation
 * takes. A test subclass records every text the dialog reports as entered.
 */
#include "ui/toolkit/lists/CListBaseDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DeviceDependent.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "platform/fw/Messages.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/lists/PreTranslateListKey.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/search/WordList.h"

namespace list_base_dlg_test {

using platform::gdi::Rect;
using namespace toolkit;

constexpr const char16_t* kSkin =
    u"<skin>"
    u"<langlist name=''><lang id='1252' kbd='alpha-en'/></langlist>"
    u"<controlbuttons name='fullkeyboard'><item name='Button1'/><item name='Button_Done'/>"
    u"</controlbuttons>"
    u"<menu name='alpha-en' rows='2' cols='2'><items><item name='abc'/></items>"
    u"<controlbuttons ref='fullkeyboard'/></menu>"
    u"<menu name='names' rows='1' cols='1'><items/><controlbuttons ref='fullkeyboard'/></menu>"
    u"</skin>";

class TestListDlg : public CListBaseDlg {
 public:
  TestListDlg() : CListBaseDlg(u"names", nullptr) {}
  // Records each reported text, an empty one included, in call order.
  void OnTextEntered(std::u16string_view text) override { entered.emplace_back(text); }
  std::vector<std::u16string> entered;
};

class ListBaseDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved so TearDown can put the global dialog rectangle back.
    m_dialog = GetDialogRect();
    ASSERT_TRUE(testsupport::LoadTestSkin(kSkin));
    ASSERT_EQ(dialog.ListControl().Load(u"names", false), S_OK);
    ASSERT_EQ(dialog.KeyboardControl().Load(u"alpha-en", false), S_OK);
    dialog.KeyboardControl().Build(Rect{0, 0, 240, 320}, 0);
    for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma", u"Delta"}) {
      // Every item is passed the value 99, yet items are numbered by position, as the next test
      // shows.
      dialog.AddListItem(99, name, u"second", u"");
    }
    // Indexes the four items so their words exist when a test starts.
    dialog.RefreshList();
  }
  void TearDown() override {
    SetDialogRect(m_dialog);
    // Empties the language manager singleton so no language entry outlives the test.
    CLangManager::Instance()->Clear();
  }
  void Confirm(std::u16string_view button) {
    CVirtKeyboard& keyboard = dialog.KeyboardControl();
    // Makes the named control button current, then sends menu key 13, which these tests use to
    // press it.
    keyboard.SetCurrentItem(keyboard.FindItem(button));
    dialog.OnMenuKey(13);
  }

  TestListDlg dialog;

 private:
  Rect m_dialog;
};

TEST_F(ListBaseDlgTest, ItemsAreNumberedInOrder) {
  EXPECT_EQ(dialog.Engine().GetItemCount(), 4);
  // The returned index is the count before adding. The passed 7 is not kept: the item's value
  // equals its index, 4.
  EXPECT_EQ(dialog.AddListItem(7, u"Epsilon", u"fifth", u"img"), 4);
  const SearchItem* item = dialog.Engine().GetItem(4);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Value(), 4);
  EXPECT_EQ(std::u16string(item->Text()), u"Epsilon");
  dialog.RefreshList();
  EXPECT_EQ(dialog.ListControl().Results().size(), 5u);
}

TEST_F(ListBaseDlgTest, ARefreshIndexesTheItemsAddedSinceTheLastOneAndNoOthers) {
  const CSearchWordArena& plain = dialog.Engine().Words(WordKind::kPlain);
  // Plain words are stored upper-cased, each followed by a NUL, so the view needs an explicit
  // length to include it.
  ASSERT_EQ(plain.Words(0), std::u16string_view(u"ALPHA\0", 6));
  // Words set by hand on an item indexed before: indexing it again would put "ALPHA" back.
  CWordList kept;
  kept.SetText(u"KEPT");
  kept.CollectWords();
  dialog.Engine().SetWords(WordKind::kPlain, 0, kept);
  // The refresh leaves item 0 alone, so its hand-set words survive.
  dialog.RefreshList();
  EXPECT_EQ(plain.Words(0), std::u16string_view(u"KEPT\0", 5));

  // Items added later are indexed by the next refresh, the earlier ones still left alone.
  dialog.AddListItem(0, u"Epsilon Zeta", u"fifth", u"");
  // An item added after the last refresh has no words yet.
  EXPECT_EQ(plain.WordCount(4), 0);
  dialog.RefreshList();
  EXPECT_EQ(plain.Words(4), std::u16string_view(u"EPSILON\0ZETA\0", 13));
  // The same refresh also fills the new item's T9 words.
  EXPECT_GT(dialog.Engine().Words(WordKind::kT9).WordCount(4), 0);
  EXPECT_EQ(plain.Words(0), std::u16string_view(u"KEPT\0", 5));

  // Emptied and filled again: every item is new.
  dialog.ClearListItems();
  dialog.AddListItem(0, u"Eta", u"", u"");
  dialog.RefreshList();
  // After ClearListItems, index 0 counts as new again and gets indexed.
  EXPECT_EQ(dialog.Engine().Words(WordKind::kPlain).Words(0), std::u16string_view(u"ETA\0", 4));
}

TEST_F(ListBaseDlgTest, DoneWithEmptyTextStillReportsItAndRestoresTheList) {
  // Two steps from the first row put the selection on index 2.
  dialog.ListControl().SelectNext();
  dialog.ListControl().SelectNext();
  ASSERT_EQ(dialog.ListControl().GetSelection(), 2);
  dialog.ShowKeyboard(u"");
  EXPECT_EQ(dialog.MouseTarget(), &dialog.KeyboardControl());
  EXPECT_EQ(dialog.ActiveMenuMode(), kKeyboardMenuMode);
  Confirm(u"Button_Done");
  // Done reports the text even when it is empty, then hands the mouse and the menu mode back to
  // the list with the selection kept.
  EXPECT_EQ(dialog.entered, std::vector<std::u16string>{u""});
  EXPECT_EQ(dialog.MouseTarget(), &dialog.ListControl());
  EXPECT_EQ(dialog.ActiveMenuMode(), kListMenuMode);
  EXPECT_EQ(dialog.ListControl().GetSelection(), 2);
}

TEST_F(ListBaseDlgTest, LeavingTheKeyboardEntersNothing) {
  // The text passed in is preset in the keyboard.
  dialog.ShowKeyboard(u"abc");
  EXPECT_EQ(dialog.KeyboardControl().GetText(), u"abc");
  // Button1 leaves the keyboard without reporting any text.
  Confirm(u"Button1");
  EXPECT_TRUE(dialog.entered.empty());
  EXPECT_EQ(dialog.MouseTarget(), &dialog.ListControl());
}

}  // namespace list_base_dlg_test

namespace list_base_dlg_test {

TEST_F(ListBaseDlgTest, ArrowKeysMoveTheListOnlyWhileItIsActive) {
  dialog.ShowList();
  const int32_t before = dialog.ListControl().GetSelection();
  // While the list is the mouse target, key 40 on key down is taken and moves the selection one
  // row down. Key 13 is passed on, and once the keyboard is shown key 40 is passed on too.
  EXPECT_TRUE(PreTranslateListKey(dialog.ListControl(), dialog.MouseTarget(),
                                  platform::fw::kWmKeyDown, 40));
  EXPECT_EQ(dialog.ListControl().GetSelection(), before + 1);
  EXPECT_FALSE(PreTranslateListKey(dialog.ListControl(), dialog.MouseTarget(),
                                   platform::fw::kWmKeyDown, 13));
  dialog.ShowKeyboard(u"");
  EXPECT_FALSE(PreTranslateListKey(dialog.ListControl(), dialog.MouseTarget(),
                                   platform::fw::kWmKeyDown, 40));
}

}  // namespace list_base_dlg_test
