/*
 * Exercises the virtual keyboard both as a typing keyboard and as a list. VirtKeyboardTest loads a
 * small skin whose two letter layouts are caps partners, each with a multi-tap key, a
 * single-letter key and Backspace. It drives typing with taps and timer calls against a fake
 * clock. VirtListTest gives the same class only a filled search engine, a check array and two rows
 * per page, then checks selection, paging, checks, filtering and wheel paging.
 */
#include "ui/toolkit/lists/CVirtKeyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DeviceDependent.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/skin/SearchEngineFill.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace virt_keyboard_test {

using platform::gdi::Rect;
using namespace toolkit;

constexpr const char16_t* kSkin =
    u"<skin>"
    u"<langlist name=''><lang id='1252' kbd='alpha-en' caps_nextmenu='alpha-en-cap'/>"
    u"<lang id='1253' kbd='alpha-en-cap' caps_nextmenu='alpha-en'/></langlist>"
    u"<controlbuttons name='std'><item name='Button_Caps'/><item name='Button_Done'/>"
    u"</controlbuttons>"
    u"<menu name='alpha-en' rows='2' cols='3'><items><item name='abc'/><item name='d'/>"
    u"<item name='Backspace'/></items><controlbuttons ref='std'/></menu>"
    u"<menu name='alpha-en-cap' rows='2' cols='3'><items><item name='ABC'/><item name='D'/>"
    u"<item name='Backspace'/></items><controlbuttons ref='std'/></menu>"
    u"</skin>";

class VirtKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saves the screen size and dialog rectangle, which SetUp and the tests change, so TearDown
    // can restore them.
    m_width = shellbase::GetScreenWidth();
    m_height = shellbase::GetScreenHeight();
    m_dialog = GetDialogRect();
    shellbase::SetScreenSize(240, 320);
    ASSERT_TRUE(testsupport::LoadTestSkin(kSkin));
  }
  void TearDown() override {
    shellbase::SetScreenSize(m_width, m_height);
    SetDialogRect(m_dialog);
    CLangManager::Instance()->Clear();
  }
  void LoadKeyboard(CVirtKeyboard& kb, const char16_t* name) {
    ASSERT_EQ(kb.Load(name, false), S_OK);
    // Builds at the full 240 by 320 screen so item rectangles exist for taps.
    ASSERT_EQ(kb.Build(Rect{0, 0, 240, 320}, 0), S_OK);
  }
  int Tap(std::u16string_view name) { return testsupport::TapItem(keyboard, name); }

  testsupport::FakeClock clock;
  CVirtKeyboard keyboard;

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  Rect m_dialog;
};

TEST_F(VirtKeyboardTest, MultiTapCyclesWithinThePauseAndCommitsAfterIt) {
  LoadKeyboard(keyboard, u"alpha-en-cap");
  keyboard.SetText(u"xy");  // past the one-shot capital
  // The first tap types 'A' at cursor 2.
  Tap(u"ABC");
  clock.Advance(500);
  // 500 ms is inside the pause, so the timer commits nothing and returns 0.
  EXPECT_EQ(keyboard.OnTimer(1), 0);
  Tap(u"ABC");
  clock.Advance(700);
  // This tap comes 700 ms after the previous one but 1200 ms after the first, so the pause counts
  // from the latest tap; it cycles to C.
  Tap(u"ABC");
  EXPECT_EQ(keyboard.GetText(), u"xyC");
  EXPECT_EQ(keyboard.Edit().GetCursor(), 2);  // still on the cycling character
  clock.Advance(801);
  // 801 ms is past the pause, so the timer commits the character and the cursor moves after it.
  EXPECT_EQ(keyboard.OnTimer(1), 1);
  EXPECT_EQ(keyboard.Edit().GetCursor(), 3);
}

TEST_F(VirtKeyboardTest, KeyAfterQuietAddsANewCharacter) {
  LoadKeyboard(keyboard, u"alpha-en");
  keyboard.SetText(u"xy");
  Tap(u"abc");
  clock.Advance(801);
  keyboard.OnTimer(1);
  Tap(u"abc");
  // After the commit the same key starts a new 'a' instead of cycling.
  EXPECT_EQ(keyboard.GetText(), u"xyaa");
  // Even without the timer the pause alone ends the cycle.
  clock.Advance(900);
  Tap(u"abc");
  EXPECT_EQ(keyboard.GetText(), u"xyaaa");
}

TEST_F(VirtKeyboardTest, T9AndSingleCharacterKeysInsertFirstCharacters) {
  LoadKeyboard(keyboard, u"alpha-en");
  keyboard.SetText(u"q");
  keyboard.SetT9Mode(true);
  EXPECT_TRUE(keyboard.IsT9Mode());
  // In T9 mode every tap inserts the key's first character and moves on, so two taps give 'aa'.
  Tap(u"abc");
  Tap(u"abc");
  Tap(u"d");
  EXPECT_EQ(keyboard.GetText(), u"qaad");
  EXPECT_EQ(keyboard.Edit().GetCursor(), 4);
}

TEST_F(VirtKeyboardTest, OneShotCapsShiftsTheFirstLetterThenFallsBack) {
  LoadKeyboard(keyboard, u"alpha-en");
  keyboard.SetText(u"");
  keyboard.OnBackKey();  // empty text on small letters: capitals
  EXPECT_EQ(keyboard.GetMenuName(), u"alpha-en-cap");
  // One capital is typed, then the layout falls back to small letters.
  Tap(u"D");
  EXPECT_EQ(keyboard.GetText(), u"D");
  EXPECT_EQ(keyboard.GetMenuName(), u"alpha-en");
  Tap(u"d");
  EXPECT_EQ(keyboard.GetText(), u"Dd");
  EXPECT_EQ(keyboard.GetMenuName(), u"alpha-en");
}

TEST_F(VirtKeyboardTest, BackspaceHeldPastTwoRepeatsClearsAll) {
  LoadKeyboard(keyboard, u"alpha-en");
  keyboard.SetText(u"hello");
  const Rect r = keyboard.FindItem(u"Backspace")->Rect();
  // The press starts the hold, and each timer call 301 ms later repeats one deletion.
  ASSERT_EQ(keyboard.OnLButtonDown(r.left + 2, r.top + 2), 1);
  for (int repeat = 1; repeat <= 2; ++repeat) {
    clock.Advance(301);
    EXPECT_EQ(keyboard.OnTimer(1), 1);
  }
  // Two repeats removed two characters from 'hello'.
  EXPECT_EQ(keyboard.GetText(), u"hel");
  clock.Advance(301);
  keyboard.OnTimer(1);
  // A third repeat clears the whole text.
  EXPECT_EQ(keyboard.GetText(), u"");
  // Auto-repeat is decided by name regardless of case; it holds for Backspace and ScrollUp but not
  // for a letter key.
  EXPECT_TRUE(keyboard.IsAutoRepeat(u"BACKSPACE"));
  EXPECT_TRUE(keyboard.IsAutoRepeat(u"ScrollUp"));
  EXPECT_FALSE(keyboard.IsAutoRepeat(u"abc"));
}

class VirtListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FillSearchEngine(engine, {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon"});
    // With no Load or Build, the rows per page are set by hand; checks holds two bytes for each of
    // the five items.
    list.SetItems(&engine, u"", &checks);
    list.SetRowsPerPage(2);
  }
  CSearchEngine engine;
  std::vector<uint8_t> checks = std::vector<uint8_t>(10, 0);
  CVirtKeyboard list;
};

TEST_F(VirtListTest, SelectionWrapsAndFollowsPages) {
  EXPECT_EQ(list.GetSelection(), 0);
  EXPECT_EQ(list.GetSelectedIndex(), 0);
  list.SelectPrev();
  // From 0, SelectPrev wraps to the last item and the page scrolls to show it.
  EXPECT_EQ(list.GetSelection(), 4);
  EXPECT_EQ(list.GetTopRow(), 4);
  list.SelectNext();
  EXPECT_EQ(list.GetSelection(), 0);
  EXPECT_EQ(list.GetTopRow(), 0);
  list.SelectNext();
  list.SelectNext();
  // Stepping onto row 2 moves the top row to 2, the start of the second page.
  EXPECT_EQ(list.GetSelection(), 2);
  EXPECT_EQ(list.GetTopRow(), 2);
  EXPECT_EQ(std::u16string(list.GetSelectedItem().Text()), u"Gamma");
}

TEST_F(VirtListTest, PagingWrapsAtBothEnds) {
  // Pages start at 0, 2 and 4, and PageUp from the first page wraps to the last.
  EXPECT_EQ(list.PageUp(), 1);
  EXPECT_EQ(list.GetTopRow(), 4);  // the start of the last page
  EXPECT_EQ(list.PageDown(), 1);
  EXPECT_EQ(list.GetTopRow(), 0);  // past the end: the first page
  list.PageDown();
  list.PageDown();
  EXPECT_EQ(list.GetTopRow(), 4);
  EXPECT_TRUE(list.NeedsScroll());
  // Zero rows per page is raised to one.
  list.SetRowsPerPage(0);
  EXPECT_EQ(list.GetRowsPerPage(), 1);
  list.SetRowsPerPage(5);
  EXPECT_FALSE(list.NeedsScroll());
}

TEST_F(VirtListTest, ChecksToggleUnlessLocked) {
  // With -1 the selected item 0 is checked. A change returns 1, and setting the same state again
  // returns 0.
  EXPECT_EQ(list.SetCheck(-1, true, false), 1);
  EXPECT_EQ(checks[0], 1);
  EXPECT_EQ(list.SetCheck(0, true, false), 0);
  checks[3] = 1;  // item 1 locked
  // checks[3] locks item 1, so the call changes nothing; index 9 is past the five items and
  // changes nothing either.
  EXPECT_EQ(list.SetCheck(1, false, true), 0);
  EXPECT_EQ(checks[2], 0);
  EXPECT_EQ(list.SetCheck(9, true, false), 0);
  // Enter on an unlocked selected item flips it.
  EXPECT_EQ(list.OnEditEnter(), 1);
  EXPECT_EQ(checks[0], 0);
}

TEST_F(VirtListTest, TypingFiltersAfterThePause) {
  testsupport::FakeClock clock;
  list.SetText(u"ga");
  // Only Gamma contains 'ga', so its engine index 2 is selected.
  ASSERT_EQ(list.Results().size(), 1u);
  EXPECT_EQ(list.GetSelectedIndex(), 2);
  list.SetText(u"");
  EXPECT_EQ(list.Results().size(), 5u);
  // Emptying the text lists all five with nothing selected until the list takes focus, which
  // selects the first row.
  EXPECT_EQ(list.GetSelection(), -1);
  list.SetListFocus(true);
  EXPECT_EQ(list.GetSelection(), 0);
}

TEST_F(VirtKeyboardTest, ListTapSelectsThenSecondTapConfirms) {
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"Alpha", u"Beta", u"Gamma"});
  keyboard.SetT9Mode(true);
  LoadKeyboard(keyboard, u"alpha-en");
  keyboard.SetItems(&engine, u"", nullptr);
  keyboard.Rebuild();
  // Three rows fit, so the list needs no scrolling.
  ASSERT_GE(keyboard.GetRowsPerPage(), 3);
  EXPECT_FALSE(keyboard.NeedsScroll());
  const Rect rows = keyboard.GetRowsRect();
  const int32_t h = keyboard.GetRowHeight();
  // The vertical middle of the second row.
  const int32_t secondRowY = rows.top + h + h / 2;
  keyboard.OnLButtonDown(20, secondRowY);
  // The first tap on an unselected row selects it and returns 1. A second tap on the selected row
  // returns 2, reported as Button_Done.
  EXPECT_EQ(keyboard.OnLButtonUp(20, secondRowY), 1);
  EXPECT_EQ(keyboard.GetSelection(), 1);
  keyboard.OnLButtonDown(20, secondRowY);
  EXPECT_EQ(keyboard.OnLButtonUp(20, secondRowY), 2);
  EXPECT_EQ(keyboard.GetResult(), u"Button_Done");
  ASSERT_NE(keyboard.GetActivatedItem(), nullptr);
  // One page: a vertical swipe does nothing.
  const int32_t top = keyboard.GetTopRow();
  keyboard.OnLButtonDown(20, rows.top + 2);
  // With only one page, a 150-pixel drag returns 0 and leaves the top row alone.
  EXPECT_EQ(keyboard.OnMouseMove(1, 20, rows.top + 150), 0);
  EXPECT_EQ(keyboard.GetTopRow(), top);
}

// Two-line rows: a titled item shows its title (numbered unless it carries its own number) over
// its text, a long title and its text share the lines, an untitled text wraps at a blank (or
// with a hyphen inside a word too long), and only what still does not fit is cut. Ten pixels a
// character, rows of fifteen.
TEST_F(VirtKeyboardTest, TwoLineRowsShowATitleOverItsTextAndWrapTheRest) {
  // key is the title, or none; line1 and line2 are the two lines expected.
  struct Case {
    const char16_t* key;
    const char16_t* text;
    const char16_t* line1;
    const char16_t* line2;
  };
  const Case cases[] = {
      {nullptr, u"Short", u"1. Short", u""},
      {nullptr, u"Start GPS with the program", u"2. Start GPS", u"with the pro..."},
      {u"Scale", u"Bar", u"3. Scale", u"Bar"},
      {u"4. (2 points)", u"Home", u"4. (2 points)", u"Home"},
      {u"Warn on approach", u"Never", u"5. Warn on", u"approach: Never"},
      {u"Same", u"Same", u"6. Same", u""},
      // A first word too long for the line breaks with a hyphen between syllables.
      {nullptr, u"Приостанавливать GPS", u"7. Приостанав-", u"ливать GPS"},
  };
  CSearchEngine engine;
  SearchGroup& all = *engine.GetGroup(u"", true);
  const CWordList empty;
  for (const Case& c : cases) {
    const auto n = engine.GetItemCount();
    // Items are set by hand with value equal to index and empty word lists, and each joins the
    // group '' that an empty query lists.
    engine.SetItem(n, SearchItem(c.key, c.text, n, nullptr, false));
    all.push_back(n);
    engine.SetWords(WordKind::kPlain, n, empty);
    engine.SetWords(WordKind::kT9, n, empty);
  }
  keyboard.SetItems(&engine, u"", nullptr);
  keyboard.SetTwoLineRows(true);
  ASSERT_EQ(keyboard.Results().size(), std::size(cases));
  const auto measure = [](std::u16string_view text) {
    return static_cast<int32_t>(10 * text.size());
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::u16string line1, line2;
    // Row i shows the number i + 1 unless its title carries its own.
    keyboard.RowLines(static_cast<int32_t>(i), measure, 150, line1, line2);
    EXPECT_EQ(line1, cases[i].line1) << i;
    EXPECT_EQ(line2, cases[i].line2) << i;
  }
  // A two-line row is two lines high, and the letter keys can be left out.
  LoadKeyboard(keyboard, u"alpha-en");
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  // Two-line rows are twice the line height.
  EXPECT_EQ(keyboard.GetRowHeight(), 2 * keyboard.GetLineHeight());
  const int32_t withKeys = keyboard.GetRowsPerPage();
  keyboard.SetKeysHidden(true);
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  // Hidden keys give their space to rows and leave the keyboard rectangle empty.
  EXPECT_GT(keyboard.GetRowsPerPage(), withKeys);
  EXPECT_TRUE(GetKeyboardRect().IsEmpty());
}

TEST_F(VirtKeyboardTest, ShortControlsStillHaveRows) {
  CSearchEngine engine;
  testsupport::FillSearchEngine(engine, {u"Alpha", u"Beta"});
  LoadKeyboard(keyboard, u"alpha-en");
  keyboard.SetItems(&engine, u"", nullptr);
  // Even at zero height the row height and the rows per page stay at least 1.
  for (const int32_t height : {20, 2, 0}) {
    keyboard.Build(Rect{0, 0, 240, height}, 0);
    EXPECT_GE(keyboard.GetRowHeight(), 1) << height;
    EXPECT_GE(keyboard.GetRowsPerPage(), 1) << height;
  }
}

TEST_F(VirtListTest, WheelAndSwipesPage) {
  // A wheel value of -120 pages down two rows and sets input mode 257; 120 pages back up and sets
  // 258.
  EXPECT_EQ(list.OnWheel(-120), 1);
  EXPECT_EQ(GetInputMode(), 257);
  EXPECT_EQ(list.GetTopRow(), 2);
  EXPECT_EQ(list.OnWheel(120), 1);
  EXPECT_EQ(GetInputMode(), 258);
  EXPECT_EQ(list.GetTopRow(), 0);
  // The fixture does not restore the input mode, so it is reset here.
  SetInputMode(0);
}

}  // namespace virt_keyboard_test
