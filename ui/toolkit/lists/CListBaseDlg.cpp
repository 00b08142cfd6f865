/*
 * Holds a search engine, a list control and a keyboard control, and switches the dialog between
 * the list and the keyboard. OnInitDialog loads both controls from the skin and binds the list to
 * the engine. Derived screens add rows with AddListItem, whose texts sit in a deque so that the
 * engine's items can point at them. RefreshList then indexes the words of the new items and
 * rebuilds the list. The keyboard's done command hands its text to OnTextEntered and goes back to
 * the list. Keys and pointer events go to whichever of the two controls is the mouse target, and
 * otherwise to the base dialog.
 */
#include "ui/toolkit/lists/CListBaseDlg.h"

#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/lists/PreTranslateListKey.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/search/WordList.h"

namespace toolkit {

std::u16string InterfaceKeyboardName() {
  const CLangManager* lang = CLangManager::Instance();
  return lang->GetKeyboardName(lang->GetLanguage(), true, shellbase::IsQwertyKeyboard());
}

std::u16string FullKeyboardControls() {
  // The name of the control strip depends only on whether the device keyboard is QWERTY.
  return shellbase::IsQwertyKeyboard() ? u"fullkeyboard_qwerty" : u"fullkeyboard";
}

CListBaseDlg::CListBaseDlg(std::u16string_view menuName, platform::fw::Window* parent)
    : CADMBaseDialog(parent), m_menuName(menuName) {}

CListBaseDlg::~CListBaseDlg() {
  // The targets point at the controls, which go before the base.
  ResetMenus();
}

bool CListBaseDlg::OnInitDialog() {
  CADMBaseDialog::OnInitDialog();
  m_list.SetImageStore(CSkinImageStore::Instance());
  // Any result other than S_OK cancels the dialog, so a skin without this menu never reaches the
  // setup below.
  if (m_list.Load(m_menuName.c_str(), false) != S_OK) {
    OnCancel();
    return false;
  }
  // The list is bound before any item exists; RefreshList binds it again once items have been
  // added.
  m_list.SetItems(&m_engine, u"", nullptr);
  m_list.SetRowImages(&m_rowImages);
  m_list.SetT9Mode(true);
  SetActiveMenu(&m_list, kListMenuMode);
  SetDialogRect(ClientRect());
  LayoutClient();
  m_keyboard.SetImageStore(CSkinImageStore::Instance());
  m_keyboard.Load(InterfaceKeyboardName().c_str(), false);
  m_keyboard.SetControlButtonsRef(FullKeyboardControls());
  return true;
}

void CListBaseDlg::LayoutClient() {
  const platform::gdi::Rect client = ClientRect();
  LayoutMenus(client.Width(), client.bottom - client.top);
}

int32_t CListBaseDlg::AddListItem(int32_t /*value*/, std::u16string_view text,
                                  std::u16string_view secondText, std::u16string_view image) {
  // Each item pushes two texts. For the third item (index 2), the first text lands at deque
  // position 4 and the second at position 5.
  m_itemTexts.emplace_back(text);
  m_itemTexts.emplace_back(secondText);
  m_rowImages.emplace_back(image);
  // Items are numbered 0, 1, 2 … in the order they are added; the value argument is not used.
  const int32_t index = m_engine.GetItemCount();
  // The item keeps its own text; its key points at the second text, which the dialog keeps in
  // place for the engine's life.
  const std::u16string& second = m_itemTexts.back();
  const std::u16string& first = m_itemTexts[m_itemTexts.size() - 2];
  m_engine.SetItem(index, SearchItem(second.c_str(), first.c_str(), index, nullptr, false));
  // Every item joins the same group the list is bound to, so every item can show.
  m_engine.GetGroup(u"", true)->push_back(index);
  const CWordList empty;
  // The word lists start empty until RefreshList builds the index for this item.
  m_engine.SetWords(WordKind::kPlain, index, empty);
  m_engine.SetWords(WordKind::kT9, index, empty);
  return index;
}

void CListBaseDlg::ClearListItems() {
  // The engine's items point into the texts: they go first.
  m_engine.Clear();
  m_itemTexts.clear();
  m_rowImages.clear();
  // Resetting the counter makes the next RefreshList index again from item 0.
  m_indexedItems = 0;
}

void CListBaseDlg::RefreshList() {
  // Typing finds nothing in items without words: index the items added since the last time,
  // the others keep theirs (items are numbered in the order they are added).
  const int32_t count = m_engine.GetItemCount();
  if (m_indexedItems < count) {
    SearchGroup added;
    // For example, with 3 items indexed and 5 in the engine, the group is {3, 4} and the counter
    // becomes 5.
    added.reserve(static_cast<size_t>(count - m_indexedItems));
    for (int32_t index = m_indexedItems; index < count; ++index) added.push_back(index);
    m_engine.BuildWordIndex(added);
    m_indexedItems = count;
  }
  // Binding again resets the typed text, the scroll position and the selection to the first
  // result.
  m_list.SetItems(&m_engine, u"", nullptr);
  m_list.Rebuild();
}

void CListBaseDlg::ShowList() {
  SetActiveMenu(&m_list, kListMenuMode);
  // Read before RefreshList, which moves the selection back to the first result.
  const int32_t selection = m_list.GetSelection();
  RefreshList();
  LayoutClient();
  // From the first item (position 0) to where the user was.
  for (int32_t i = 0; i < selection; ++i) m_list.SelectNext();
  if (IsCreated()) Repaint();
}

void CListBaseDlg::ShowKeyboard(std::u16string_view text) {
  m_keyboard.SetText(text);
  SetActiveMenu(&m_keyboard, kKeyboardMenuMode);
  LayoutClient();
}

void CListBaseDlg::OnKeyboardCommand() {
  const std::u16string command = m_keyboard.GetResult();
  // Done passes the typed text on and returns to the list; Button1 returns to the list without any
  // text.
  if (command == kButtonDone) {
    OnTextEntered(m_keyboard.GetText());
    ShowList();
  } else if (command == u"Button1") {
    ShowList();
  }
  if (IsCreated()) Repaint();
}

void CListBaseDlg::OnMenuKey(uint32_t key) {
  CSkinMenuTarget* active = MouseTarget();
  // Only the dialog's own two controls are asked to act on the key.
  CVirtKeyboard* control = active == &m_list       ? &m_list
                           : active == &m_keyboard ? &m_keyboard
                                                   : nullptr;
  if (control != nullptr) {
    const int answer = control->ActivateCurrent();
    // An answer of 1 only needs a repaint. An answer of 2 from the keyboard carries a command.
    // Every other answer, including a 2 from the list, falls through to the base dialog.
    if (answer == 1) {
      if (IsCreated()) Repaint();
      return;
    }
    if (answer == 2 && control == &m_keyboard) {
      OnKeyboardCommand();
      return;
    }
  }
  CADMBaseDialog::OnMenuKey(key);
}

void CListBaseDlg::OnPointerUp(int32_t x, int32_t y) {
  if (MouseTarget() != &m_keyboard) {
    CADMBaseDialog::OnPointerUp(x, y);
    return;
  }
  // The keyboard returns 2 when a release sets a command result, as PressDoneButton does.
  if (m_keyboard.OnLButtonUp(x, y) == 2) {
    OnKeyboardCommand();
    return;
  }
  if (IsCreated()) Repaint();
}

bool CListBaseDlg::PreTranslateMessage(platform::fw::Message& message) {
  // A key that the list helper consumes is not passed on to the base dialog.
  if (PreTranslateListKey(m_list, MouseTarget(), message.message,
                          static_cast<uint32_t>(message.wParam))) {
    if (IsCreated()) Repaint();
    return true;
  }
  return CADMBaseDialog::PreTranslateMessage(message);
}

}  // namespace toolkit
