/*
 * Either filters a list of search items by the typed text (once SetItems gives it an engine) or,
 * without an engine, works as a plain keyboard that edits its text line. Key buttons arrive in
 * OnDefaultCommand, which types into m_edit. Multi-tap labels cycle a pending character in
 * overwrite mode, and OnTimer, after kMultiTapTimeoutMs without a key, refilters the query and
 * commits that character. m_query holds the matching item numbers; m_selectedPos and m_firstRow
 * are positions in those results, and m_selectedItem is the item number at the selected position.
 * Taps, swipes, the wheel and keys page, scroll sideways, select rows, toggle checks or press the
 * done button, which returns 2.
 */
#include "ui/toolkit/lists/CVirtKeyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/fw/VirtualKeys.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/CFullScreenDialog.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {

namespace {

// A tick count of 0 means "not set".
uint32_t NonZeroNow() {
  const uint32_t now = platform::TickCountMs();
  // For example, a clock reading of 0 becomes 1, so a real press is never taken for "no pending
  // filter".
  return now == 0 ? 1 : now;
}

// The handlers below are registered by this control, and RunHandler calls them with *this.
CVirtKeyboard& Self(CAdvancedMenu& menu) { return static_cast<CVirtKeyboard&>(menu); }

}  // namespace

CVirtKeyboard::CVirtKeyboard() {
  // Does nothing here; CListBaseDlg::OnKeyboardCommand treats a Button1 result as leaving the
  // keyboard.
  AddButtonHandler(u"Button1", [](CAdvancedMenu&, SkinItem*, int&) {});
  AddButtonHandler(u"Backspace", [](CAdvancedMenu& menu, SkinItem*, int& result) {
    Self(menu).OnBackKey();
    result = 1;
  });
  // Up and left both page up, and down and right both page down; the result is the 1 that PageUp
  // and PageDown return.
  for (const char16_t* name : {u"ScrollUp", u"ScrollLeft"}) {
    AddButtonHandler(name, [](CAdvancedMenu& menu, SkinItem*, int& result) {
      result = Self(menu).PageUp();
    });
  }
  for (const char16_t* name : {u"ScrollDown", u"ScrollRight"}) {
    AddButtonHandler(name, [](CAdvancedMenu& menu, SkinItem*, int& result) {
      result = Self(menu).PageDown();
    });
  }
  AddButtonHandler(u"cursorleft", [](CAdvancedMenu& menu, SkinItem*, int& result) {
    KeyTextBox& edit = Self(menu).Edit();
    edit.SetCursor(edit.GetCursor() - 1);
    result = 1;
  });
  AddButtonHandler(u"cursorright", [](CAdvancedMenu& menu, SkinItem*, int& result) {
    KeyTextBox& edit = Self(menu).Edit();
    edit.SetCursor(edit.GetCursor() + 1);
    result = 1;
  });
  AddButtonHandler(kButtonKbd, [](CAdvancedMenu& menu, SkinItem*, int& result) {
    Self(menu).Expand();
    result = 1;
  });
  // The control starts in plain mode; SetT9Mode switches the control and its query together.
  m_query.SetT9(false);
}

void CVirtKeyboard::SetItems(CSearchEngine* engine, std::u16string_view group,
                             std::vector<uint8_t>* checks) {
  m_source = engine;
  m_checks = checks;
  m_query.SetEngine(engine, group);
  m_edit.SetText(u"");
  m_pending.clear();
  m_firstRow = 0;
  m_hOffset = 0;
  // With a new source, the selection falls on the first result, or on none when nothing matches.
  if (ResultCount() > 0) {
    m_selectedItem = m_query.Results()[0];
    m_selectedPos = 0;
  } else {
    ClearSelection();
  }
}

void CVirtKeyboard::SetText(std::u16string_view text) {
  m_edit.SetText(text);
  m_edit.SetMode(KeyTextBox::kInsertMode);
  m_pending.clear();
  // Refilter clears the selection and searches the new text.
  Refilter();
}

void CVirtKeyboard::SetT9Mode(bool on) {
  m_t9 = on;
  m_query.SetT9(on);
}

void CVirtKeyboard::SetSelection(int32_t item, int32_t position) {
  m_selectedItem = item;
  m_selectedPos = position;
  m_hOffset = 0;
}

void CVirtKeyboard::ClearSelection() { SetSelection(-1, -1); }

SearchItem CVirtKeyboard::GetSelectedItem() const {
  if (m_source == nullptr || m_selectedItem < 0) return {};
  const SearchItem* item = m_source->GetItem(m_selectedItem);
  return item != nullptr ? *item : SearchItem{};
}

int CVirtKeyboard::SetCheck(int32_t item, bool value, bool toggle) {
  if (m_checks == nullptr) return 0;
  if (item < 0) item = m_selectedItem;
  // Item n uses bytes 2n (checked) and 2n+1 (locked); for example, item 3 needs at least 8 bytes,
  // or nothing happens.
  if (item < 0 || static_cast<size_t>(item) * 2 + 1 >= m_checks->size()) return 0;
  uint8_t& checked = (*m_checks)[static_cast<size_t>(item) * 2];
  if ((*m_checks)[static_cast<size_t>(item) * 2 + 1] != 0) return 0;  // locked
  // Toggle flips the current state, otherwise it sets value; the result is 1 only when the byte
  // changes.
  const uint8_t wanted = toggle ? (checked != 0 ? 0 : 1) : (value ? 1 : 0);
  if (wanted == checked) return 0;
  checked = wanted;
  return 1;
}

void CVirtKeyboard::SetTopRow(int32_t row) {
  // Scrolling only applies to a list, so without a source the row is ignored.
  if (m_source != nullptr) m_firstRow = row;
}

void CVirtKeyboard::StepSelection(int32_t step) {
  const int32_t count = ResultCount();
  if (count == 0) return;
  // Wraps both ways: with 5 results, position 4 + 1 gives 0 and position 0 − 1 gives 4; from no
  // selection (−1), a step of +1 gives 0.
  const int32_t position = ((m_selectedPos + step) % count + count) % count;
  SetSelection(m_query.Results()[static_cast<size_t>(position)], position);
  // The top row moves to the start of the selection's page: with 4 rows per page, position 6 gives
  // a top row of 4.
  m_firstRow = position - position % m_rowsPerPage;
}

void CVirtKeyboard::SelectNext() { StepSelection(1); }

void CVirtKeyboard::SelectPrev() { StepSelection(-1); }

int CVirtKeyboard::PageUp() {
  m_firstRow -= m_rowsPerPage;
  if (m_source != nullptr && m_firstRow < 0) {
    // Paging up from the first page wraps to the last one: with 10 results and 4 rows, there are 3
    // pages and the top row becomes 8; with no results it becomes 0.
    const int32_t pages = (ResultCount() + m_rowsPerPage - 1) / m_rowsPerPage;
    m_firstRow = std::max(0, m_rowsPerPage * (pages - 1));
  }
  return 1;
}

int CVirtKeyboard::PageDown() {
  m_firstRow += m_rowsPerPage;
  // Paging down past the last result wraps back to the top.
  if (m_source != nullptr && m_firstRow >= ResultCount()) m_firstRow = 0;
  return 1;
}

int32_t CVirtKeyboard::ScrollStep(bool bySwipe) const {
  // A swipe scrolls by at least a third of the selected text: a 30-character text gives
  // max(m_hStep, 10).
  if (!bySwipe) return m_hStep;
  const SearchItem item = GetSelectedItem();
  const int32_t length =
      item.Text() != nullptr ? static_cast<int32_t>(std::u16string_view(item.Text()).size()) : 0;
  return std::max(m_hStep, length / 3);
}

int CVirtKeyboard::ScrollLeft(bool bySwipe) {
  if (m_source == nullptr) {
    // Without a list, the arrows move the edit cursor, and the result is 1 only if the cursor
    // actually moved.
    const int32_t before = m_edit.GetCursor();
    m_edit.SetCursor(before - 1);
    return m_edit.GetCursor() != before ? 1 : 0;
  }
  const int32_t step = ScrollStep(bySwipe);
  const int32_t before = m_hOffset;
  // The offset stops at 0, and the result is 0 once the left edge is reached.
  m_hOffset = std::max(0, m_hOffset - step);
  return m_hOffset != before ? 1 : 0;
}

int CVirtKeyboard::ScrollRight(bool bySwipe) {
  if (m_source == nullptr) {
    const int32_t before = m_edit.GetCursor();
    m_edit.SetCursor(before + 1);
    return m_edit.GetCursor() != before ? 1 : 0;
  }
  const int32_t step = ScrollStep(bySwipe);
  // Nothing limits the offset on this side, so the result is always 1.
  m_hOffset += step;
  return 1;
}

void CVirtKeyboard::Refilter() {
  // Any selection from the old results is cleared before the new search.
  ClearSelection();
  m_firstRow = 0;
  if (m_source == nullptr) return;
  m_query.Search(m_edit.GetText());
  // Non-empty text selects the first match (SelectNext from −1 goes to 0); an empty text leaves
  // nothing selected.
  if (!m_edit.GetText().empty()) SelectNext();
}

void CVirtKeyboard::CommitPending() {
  // The cycling character sits under the cursor in overwrite mode; moving past it and switching to
  // insert keeps it in the text.
  if (m_pending.empty()) return;
  m_edit.SetMode(KeyTextBox::kInsertMode);
  m_edit.SetCursor(m_edit.GetCursor() + 1);
  m_pending.clear();
}

void CVirtKeyboard::OnDefaultCommand(SkinItem* item, int& result) {
  // The list's extra buttons ("show", "StdButtonClose" ...) are commands for the dialog, not
  // keys to type.
  if (item == nullptr || IsControlButton(item) || item->Element() == nullptr ||
      platform::EqualsNoCase(item->ClassName(), kClassExtra)) {
    return;
  }
  const std::u16string label = item->GetName();
  if (label.empty()) return;
  const uint32_t now = NonZeroNow();
  // Every key press restarts the pause after which OnTimer filters the list.
  m_multiTapStartMs = now;
  MultiTapEntry& entry = m_multiTap[label];
  // In T9 mode, or for a single-character label, the first character is typed at once, and index
  // −1 marks that nothing is cycling.
  if (m_t9 || label.size() < 2) {
    // A character still cycling stays where it is; the new one follows it.
    CommitPending();
    m_edit.SetMode(KeyTextBox::kInsertMode);
    m_edit.TypeChar(label[0]);
    entry.index = -1;
  } else if (m_pending == label && now - entry.pressMs <= kMultiTapTimeoutMs) {
    entry.index = (entry.index + 1) % static_cast<int32_t>(label.size());
    m_edit.SetMode(KeyTextBox::kOverwriteMode);
    m_edit.TypeChar(label[static_cast<size_t>(entry.index)]);
  } else {
    CommitPending();
    m_pending = label;
    m_edit.SetMode(KeyTextBox::kInsertMode);
    m_edit.TypeChar(label[0]);
    // The cursor steps back onto the new character so that the next press of this key overwrites
    // it.
    m_edit.SetCursor(m_edit.GetCursor() - 1);
    m_edit.SetMode(KeyTextBox::kOverwriteMode);
    entry.index = 0;
  }
  for (auto& [name, other] : m_multiTap) {
    // Clearing the other keys' press times means that going back to one of them starts a new
    // character instead of cycling.
    if (name != label) other.pressMs = 0;
  }
  entry.pressMs = now;
  ClearSelection();
  // Caps are adjusted now only for a finished character; a cycling character is finished in
  // OnTimer, which adjusts them there.
  if (entry.index == -1) ApplyOneShotCaps();
  result = 1;
}

int CVirtKeyboard::OnTimer(uint32_t id) {
  // Fires once per pause: the list is refiltered (the pending character is already in the text),
  // the character is committed, and the timer mark is cleared.
  if (m_multiTapStartMs != 0 && platform::TickCountMs() - m_multiTapStartMs > kMultiTapTimeoutMs) {
    Refilter();
    CommitPending();
    m_multiTapStartMs = 0;
    ApplyOneShotCaps();
    return 1;
  }
  return CAdvancedMenuEx::OnTimer(id);
}

void CVirtKeyboard::DoBackspace() {
  // Held past two repeats: the whole text goes.
  if (m_repeatCount > 2) {
    m_edit.SetText(u"");
    m_pending.clear();
  }
  CommitPending();
  m_edit.Backspace();
  m_pending.clear();
  // Filters a third of the multi-tap pause earlier than after a key.
  uint32_t start = platform::TickCountMs() - kMultiTapTimeoutMs / 3;
  m_multiTapStartMs = start == 0 ? 1 : start;
  ClearSelection();
  ApplyOneShotCaps();
}

void CVirtKeyboard::OnBackKey() { DoBackspace(); }

bool CVirtKeyboard::IsAutoRepeat(std::u16string_view name) const {
  return platform::EqualsNoCase(name, u"backspace") || platform::EqualsNoCase(name, u"scrollup") ||
         platform::EqualsNoCase(name, u"scrolldown");
}

void CVirtKeyboard::ApplyOneShotCaps() {
  // Applies only to a plain keyboard, and only until the first letter has been typed shifted.
  if (m_source != nullptr || !m_oneShotCaps) return;
  // A menu name containing "-cap" marks the shifted keyboard. An empty text turns caps on; after
  // one letter, caps go off and stay off.
  const bool capital = GetMenuName().find(u"-cap") != std::u16string::npos;
  const int32_t length = m_edit.GetLength();
  if (length == 0 && !capital) {
    RunHandler(kButtonCaps);
  } else if (length == 1 && capital) {
    // The first letter went in shifted: fall back to small letters, once.
    RunHandler(kButtonCaps);
    m_oneShotCaps = false;
  }
}

void CVirtKeyboard::RunHandler(std::u16string_view name) {
  const auto it = m_handlers.find(std::u16string(name));
  if (it == m_handlers.end()) return;
  // The handler's result is ignored here.
  int result = 1;
  it->second(*this, nullptr, result);
}

int CVirtKeyboard::OnKey(uint32_t key) {
  // Returns 0 while the list has no focus, so the caller handles the key.
  if (!IsListFocused()) return 0;
  switch (key) {
    case platform::fw::kVkLeft:
      return ScrollLeft(false);
    case platform::fw::kVkUp:
      SelectPrev();
      return 1;
    case platform::fw::kVkRight:
      return ScrollRight(false);
    case platform::fw::kVkDown:
      SelectNext();
      return 1;
    default:
      return 0;
  }
}

void CVirtKeyboard::SetListFocus(bool on) {
  CAdvancedMenuEx::SetListFocus(on);
  const int32_t count = ResultCount();
  // Giving the list focus with no valid selection selects the first result.
  if (on && count > 0 && (m_selectedPos < 0 || m_selectedPos >= count)) {
    SetSelection(m_query.Results()[0], 0);
  }
}

int CVirtKeyboard::PressDoneButton() {
  SkinItem* done = FindItem(m_doneButton);
  // Returns 0 if the skin has no done button. Otherwise it records that button as the result and
  // returns 2, which the owner reads as a command.
  if (done == nullptr) return 0;
  SetActivatedItem(done);
  SetResult(m_doneButton, 0);
  return 2;
}

int CVirtKeyboard::OnEditEnter() {
  // In check lists, Enter toggles the selected row. Only when that changes nothing (for example, a
  // locked row) does it fall through to done; with no row selected, it returns 0.
  if (m_checks != nullptr) {
    if (m_selectedItem < 0) return 0;
    if (SetCheck(-1, false, true) != 0) return 1;
  }
  return PressDoneButton();
}

bool CVirtKeyboard::GetListRect(platform::gdi::Rect* rect) const {
  if (rect != nullptr) *rect = m_listRect;
  return true;
}

int CVirtKeyboard::OnLButtonDown(int32_t x, int32_t y) {
  m_pressed = true;
  m_pressX = x;
  m_pressY = y;
  int result = CAdvancedMenuEx::OnLButtonDown(x, y);
  // A press on the edit line's text places the cursor there.
  const int32_t key = m_edit.KeyAtPoint(x, y);
  if (key >= 0) {
    m_edit.SetCursor(key);
    result = 1;
  }
  if (m_source != nullptr || result != 1) return result;
  const SkinItem* pressed = GetCurrentItem();
  const std::u16string name = pressed != nullptr ? pressed->GetName() : std::u16string();
  // A press on the same button that was last released skips the caps check.
  if (name == m_lastActivated) return result;
  // Another button than the last: the first letter's caps may switch the keyboard under the
  // stylus, so the press is taken again on what is there now.
  const std::u16string keyboard = GetMenuName();
  ApplyOneShotCaps();
  m_lastActivated.clear();
  result = CAdvancedMenuEx::OnLButtonDown(x, y);
  // A new keyboard is painted whole, not just its pressed key.
  if (GetMenuName() != keyboard) SetInputMode(kPaintFull);
  return result;
}

int CVirtKeyboard::OnMouseMove(uint32_t keyFlags, int32_t x, int32_t y) {
  if ((keyFlags & kStylusHeld) == 0 || !m_pressed) {
    return CAdvancedMenuEx::OnMouseMove(keyFlags, x, y);
  }
  const int direction = CFullScreenDialog::TestSwipe(m_pressX, m_pressY, x, y);
  if ((direction & (kSwipeUp | kSwipeDown)) != 0) {
    // A list on one page has nothing to scroll.
    if (m_source != nullptr && !NeedsScroll()) return 0;
    m_pressed = false;
    // A vertical swipe collapses a collapsible keyboard first; otherwise a swipe up pages down and
    // a swipe down pages up.
    if (HasKeyboardRect() && m_collapsible && !m_collapsed) {
      Collapse();
    } else if ((direction & kSwipeUp) != 0) {
      PageDown();
      SetInputMode(1);
    } else {
      PageUp();
      SetInputMode(2);
    }
    return 1;
  }
  if ((direction & (kSwipeLeft | kSwipeRight)) != 0) {
    m_pressed = false;
    if ((direction & kSwipeLeft) != 0) {
      // A swipe to the left scrolls the rows to the right, and the reverse.
      ScrollRight(true);
    } else {
      ScrollLeft(true);
    }
    SetInputMode(0);
    return 1;
  }
  return CAdvancedMenuEx::OnMouseMove(keyFlags, x, y);
}

int CVirtKeyboard::OnLButtonUp(int32_t x, int32_t y) {
  // A release with no press recorded, for example after a swipe, returns 0.
  if (!m_pressed) return 0;
  m_pressed = false;
  const int result = CAdvancedMenuEx::OnLButtonUp(x, y);
  if (m_source == nullptr) {
    const SkinItem* activated = GetActivatedItem();
    // A plain keyboard remembers the released button for the next OnLButtonDown.
    if (activated != nullptr) m_lastActivated = activated->GetName();
    return result;
  }
  // In list mode, a release that the menu did not handle is treated as a tap on a row.
  if (result == 0) return ListTap(x, y);
  return result;
}

int CVirtKeyboard::ListTap(int32_t x, int32_t y) {
  int result = 0;
  const int32_t count = ResultCount();
  // The loop also reaches row rowsPerPage, one past the last full row, so a partly shown row below
  // the page can be tapped.
  for (int32_t r = 0; r <= m_rowsPerPage; ++r) {
    const int32_t position = m_firstRow + r;
    if (position >= count) break;
    const int32_t item = m_query.Results()[static_cast<size_t>(position)];
    const int32_t top = m_rowsRect.top + r * m_rowHeight;
    const bool inRow = y >= top && y < top + m_rowHeight;
    bool flipped = false;
    // A tap in the check column toggles that row's check, unless the checks are fixed.
    if (inRow && m_checks != nullptr && !m_checksFixed && x >= m_rowsRect.left &&
        x < m_rowsRect.left + m_checkWidthPx) {
      flipped = SetCheck(item, false, true) != 0;
      if (flipped) result = 1;
    }
    if (inRow && x >= m_rowsRect.left && x < m_rowsRect.right) {
      // A tap on another row, or one that flipped a check, selects the row; a second tap on the
      // selected row presses done and returns 2.
      if (flipped || position != m_selectedPos) {
        SetSelection(item, position);
        return 1;
      }
      // A second tap on the selected row confirms it.
      return PressDoneButton();
    }
  }
  return result;
}

int CVirtKeyboard::OnWheel(int32_t delta) {
  // A negative delta (wheel down) pages down; any other delta pages up.
  if (delta < 0) {
    PageDown();
    SetInputMode(257);
  } else {
    PageUp();
    SetInputMode(258);
  }
  return 1;
}

}  // namespace toolkit
