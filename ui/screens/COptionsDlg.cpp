/*
 * Shows a page of setting records as a list and edits them in place. FillList gives record i the
 * item value i and its check at m_checks[i*2]; SelectedRecord and ToggleSetting rely on that
 * layout. Switches toggle directly, and choice records go through a modal CAtlasDlg. Text records
 * swap the active menu to the on-screen keyboard, where Done commits and Button1 discards. Each
 * edit sets the record's changed byte and m_changed, and ReapplyRows rebuilds the rows while
 * keeping the scroll position and selection.
 */
#include "ui/screens/COptionsDlg.h"

#include <algorithm>
#include <iterator>

#include "engine/core/jAlloc.h"
#include "host/DeviceDependent.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/ListButtons.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/lists/PreTranslateListKey.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/search/WordList.h"

namespace screens {

namespace options_dlg {

// Name of the button that toggles a row's check; the list uses it as its done button and the
// dialog handles it.
constexpr std::u16string_view kSetCheck = u"setcheck";

// The language text of "@" + name; the name itself when the pack has none.
std::u16string LanguageText(toolkit::CLangManager& lang, std::u16string_view name) {
  return lang.GetText(u"@" + std::u16string(name));
}

// A choice's text field, cut at kTextChars, is used as a language key.
std::u16string ChoiceText(toolkit::CLangManager& lang, const OAChoiceList::Item& choice) {
  return LanguageText(lang, OAFieldText(choice.text, OAChoiceList::kTextChars));
}

// What a record's row shows after its title: the value of a text or choice record.
std::u16string RowValue(toolkit::CLangManager& lang, OASettingRecord& record) {
  const OAChoiceList choices = record.Choices();
  // A check list joins every selected choice with kChoiceSeparator, or gives an empty string when
  // none is selected; a single choice shows its first selected item; switches and other types show
  // nothing.
  switch (record.type) {
    case kOASettingText: return std::u16string(OAFieldText(record.text, OASettingRecord::kTextChars));
    case kOASettingCheckList: {
      std::u16string joined;
      for (int32_t i = 0; i < choices.Count(); ++i) {
        if (choices.Items()[i].selected == 0) continue;
        if (!joined.empty()) joined += kChoiceSeparator;
        joined += ChoiceText(lang, choices.Items()[i]);
      }
      return joined;
    }
    case kOASettingSingleChoice: {
      const OAChoiceList::Item* first = choices.FirstSelected();
      return first != nullptr ? ChoiceText(lang, *first) : std::u16string();
    }
    default: return {};
  }
}

}  // namespace options_dlg

// The full menu as soon as one record is not a switch; a page of switches only, no records, or a
// count of 0 gets the check-only menu.
std::u16string_view OptionsMenuFor(const OASettingRecord* records, int32_t count) {
  for (int32_t i = 0; records != nullptr && i < count; ++i) {
    if (records[i].type != kOASettingSwitch) return kOptionsMenu;
  }
  return kOptionsCheckOnlyMenu;
}

COptionsDlg::COptionsDlg(std::u16string_view menuName, platform::fw::Window* parent)
    : toolkit::CADMBaseDialog(parent), m_menuName(menuName) {
  AddButtonHandler(u"edit", [](toolkit::CADMBaseDialog& d) { static_cast<COptionsDlg&>(d).EditSetting(); });
  AddButtonHandler(u"StdButtonClose", [](toolkit::CADMBaseDialog& d) {
    // The page is handed back whichever way the dialog ends: closing is OK.
    static_cast<COptionsDlg&>(d).EndDialog(platform::fw::kIdOk);
  });
  AddButtonHandler(options_dlg::kSetCheck, [](toolkit::CADMBaseDialog& d) {
    static_cast<COptionsDlg&>(d).ToggleSetting();
  });
  // The three buttons pressed inside the row list go to the handlers above.
  PassButtonsToDialog(m_rowList, {u"edit", u"StdButtonClose", options_dlg::kSetCheck});
  m_changed = 0;
}

COptionsDlg::~COptionsDlg() {
  // The targets point at the controls, which go before the base.
  ResetMenus();
}

int COptionsDlg::FillList() {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  // All three stores are emptied first, so a refill replaces the rows rather than appending to
  // them.
  m_checks.clear();
  m_rowTexts.clear();
  m_rowEngine.Clear();
  // A return of 0 makes OnInitDialog cancel the dialog.
  if (m_page.records == nullptr || lang == nullptr) return 0;
  toolkit::SearchGroup& all = *m_rowEngine.GetGroup(u"", true);
  const toolkit::CWordList noWords;
  for (int32_t i = 0; i < m_page.count; ++i) {
    OASettingRecord& record = m_page.records[i];
    const std::u16string title =
        options_dlg::LanguageText(*lang, OAFieldText(record.name, OASettingRecord::kNameChars));
    const bool isSwitch = record.type == kOASettingSwitch;
    // Two check entries per record: a switch puts its value first and 0 second, while other
    // records put 0 and 1.
    m_checks.push_back(isSwitch ? record.switchValue : 0);
    m_checks.push_back(isSwitch ? 0 : 1);
    // A switch shows its title as the row text with an empty key; other records show the title as
    // key and their value as text.
    m_rowTexts.push_back(isSwitch ? std::u16string() : title);
    const std::u16string& key = m_rowTexts.back();
    m_rowTexts.push_back(isSwitch ? title : options_dlg::RowValue(*lang, record));
    const std::u16string& text = m_rowTexts.back();
    m_rowEngine.SetItem(i, toolkit::SearchItem(key.c_str(), text.c_str(), i, nullptr, false));
    // Every row joins the unnamed group that SetItems shows, with empty word lists for plain and
    // T9 input.
    all.push_back(i);
    m_rowEngine.SetWords(toolkit::WordKind::kPlain, i, noWords);
    m_rowEngine.SetWords(toolkit::WordKind::kT9, i, noWords);
  }
  return 1;
}

void COptionsDlg::LayoutClient() {
  const platform::gdi::Rect client = ClientRect();
  LayoutMenus(client.Width(), client.Height());
}

bool COptionsDlg::OnInitDialog() {
  toolkit::CADMBaseDialog::OnInitDialog();
  if (FillList() == 0) {
    OnCancel();
    return false;
  }
  m_rowList.SetImageStore(toolkit::CSkinImageStore::Instance());
  // A menu name that the skin cannot load cancels the dialog, just like an empty page.
  if (m_rowList.Load(m_menuName.c_str(), false) != toolkit::S_OK) {
    OnCancel();
    return false;
  }
  m_rowList.SetItems(&m_rowEngine, u"", &m_checks);
  m_rowList.SetT9Mode(true);
  // A setting's name and value take more than a line, and the rows are never typed into.
  m_rowList.SetTwoLineRows(true);
  m_rowList.SetKeysHidden(true);
  // Every toggle goes through ToggleSetting, so the record follows its row.
  m_rowList.SetChecksFixed(true);
  m_rowList.SetDoneButton(options_dlg::kSetCheck);
  SetActiveMenu(&m_rowList, toolkit::kListMenuMode);
  toolkit::SetDialogRect(ClientRect());
  LayoutClient();
  // The keyboard is loaded now but only shows once ShowTextKeyboard makes it the active menu.
  m_keyboard.SetImageStore(toolkit::CSkinImageStore::Instance());
  m_keyboard.Load(toolkit::InterfaceKeyboardName().c_str(), false);
  m_keyboard.SetControlButtonsRef(toolkit::FullKeyboardControls());
  return true;
}

int32_t COptionsDlg::SelectedRow() const { return m_rowList.GetSelectedIndex(); }

OASettingRecord* COptionsDlg::SelectedRecord() const {
  if (m_page.records == nullptr || m_rowList.GetSelectedIndex() < 0) return nullptr;
  // The item value is the record index FillList gave it, checked again against the page count.
  const int32_t position = m_rowList.GetSelectedItem().Value();
  if (position < 0 || position >= m_page.count) return nullptr;
  return &m_page.records[position];
}

void COptionsDlg::ToggleSetting() {
  OASettingRecord* record = SelectedRecord();
  if (record == nullptr) return;
  m_rowList.SetCheck(-1, false, true);
  m_changed = 1;
  record->changed = 1;
  // Not checked against the type: a row without a check box keeps its check (0), which still
  // becomes the record's switch byte.
  const int32_t row = SelectedRow();
  // The row's check is entry row*2; the guard skips a row beyond the built checks.
  if (row >= 0 && static_cast<size_t>(row) * 2 < m_checks.size()) {
    record->switchValue = m_checks[static_cast<size_t>(row) * 2];
    if (IsCreated()) Repaint();
  }
}

bool COptionsDlg::EditChoices(OASettingRecord& record, bool single) {
  OAChoiceList choices = record.Choices();
  std::vector<AtlasEntry> entries;
  CAtlasDlg::FillLanguageEntries(choices.Items(), choices.Count(), entries);
  CAtlasDlg dialog(kChoiceMenu, this);
  dialog.SetItems(entries.data(), static_cast<int32_t>(entries.size()), single, false);
  // Any result other than kAtlasChosen leaves the record untouched and reports no change.
  if (dialog.DoModal() != kAtlasChosen) return false;
  if (single) {
    const int32_t index = dialog.GetSelectedIndex();
    if (index < 0) return false;
    choices.SelectIndices(&index, 1);
    return true;
  }
  int32_t ticked = 0;
  for (const AtlasEntry& entry : entries) ticked += entry.checked != 0 ? 1 : 0;
  // Unticking every entry clears the selection and still counts as a change.
  if (ticked == 0) {
    choices.SelectIndices(nullptr, 0);
    return true;
  }
  auto* indices = static_cast<int32_t*>(
      jAlloc(static_cast<uint32_t>(ticked) * sizeof(int32_t), __FILE__, __LINE__));
  // A failed allocation reports no change.
  if (indices == nullptr) return false;
  int32_t n = 0;
  // Entry positions are taken as choice indices: ticks on entries 0 and 2 select {0, 2}.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].checked != 0) indices[n++] = static_cast<int32_t>(i);
  }
  choices.SelectIndices(indices, n);
  jFree(indices, __FILE__, __LINE__);
  return true;
}

void COptionsDlg::ReapplyRows() {
  // The scroll position and selection are read before the refill so they can be restored after
  // SetItems.
  const int32_t firstRow = m_rowList.GetTopRow();
  const int32_t selection = m_rowList.GetSelection();
  FillList();
  m_changed = 1;
  m_rowList.SetItems(&m_rowEngine, u"", &m_checks);
  m_rowList.SetTopRow(firstRow);
  // The selection is restored by stepping: a selection of 3 means three SelectNext calls.
  for (int32_t i = 0; i < selection; ++i) m_rowList.SelectNext();
}

void COptionsDlg::EditSetting() {
  OASettingRecord* record = SelectedRecord();
  if (record == nullptr) return;
  bool changed = false;
  switch (record->type) {
    case kOASettingSwitch:
      ToggleSetting();
      changed = true;
      break;
    // A text record leaves changed false here; CommitText records its change later, when Done is
    // pressed.
    case kOASettingText:
      ShowTextKeyboard(std::u16string(OAFieldText(record->text, OASettingRecord::kTextChars)));
      break;
    case kOASettingCheckList:
    case kOASettingSingleChoice:
      changed = EditChoices(*record, record->type == kOASettingSingleChoice);
      break;
    default: break;
  }
  if (!changed) return;
  m_changed = 1;
  record->changed = 1;
  // Only choice records need a rebuild here, because their row text shows the selection;
  // ToggleSetting already updated a switch.
  if (record->type == kOASettingCheckList || record->type == kOASettingSingleChoice) {
    ReapplyRows();
    if (IsCreated()) Repaint();
  }
}

// OK edits the selected setting instead of closing; the dialog closes through StdButtonClose.
void COptionsDlg::OnOK() { EditSetting(); }

void COptionsDlg::ShowTextKeyboard(std::u16string_view text) {
  m_keyboard.SetText(text);
  SetActiveMenu(&m_keyboard, toolkit::kKeyboardMenuMode);
  LayoutClient();
  if (IsCreated()) Repaint();
}

void COptionsDlg::ReturnToList() {
  // Ends the keyboard session: the editor state resets and the row list becomes active again, with
  // the selection restored by stepping as in ReapplyRows.
  m_editor = {};
  SetActiveMenu(&m_rowList, toolkit::kListMenuMode);
  const int32_t selection = m_rowList.GetSelection();
  m_rowList.SetItems(&m_rowEngine, u"", &m_checks);
  LayoutClient();
  for (int32_t i = 0; i < selection; ++i) m_rowList.SelectNext();
  if (IsCreated()) Repaint();
}

void COptionsDlg::CommitText(std::u16string_view text) {
  OASettingRecord* record = SelectedRecord();
  if (record == nullptr || record->type != kOASettingText) return;
  record->changed = 1;
  // A longer text is cut to kMaxOptionTextChars, and the whole field is zeroed first so no old
  // characters remain after the new text.
  const size_t length = std::min(text.size(), kMaxOptionTextChars);
  std::fill(std::begin(record->text), std::end(record->text), u'\0');
  std::copy_n(text.data(), length, record->text);
  // ReapplyRows also sets m_changed and puts the new text into the row.
  ReapplyRows();
}

void COptionsDlg::OnKeyboardButton(std::u16string_view command) {
  // Done commits the typed text before returning to the list; Button1 returns and discards it; any
  // other command does nothing.
  if (command == toolkit::kButtonDone) {
    CommitText(m_keyboard.GetText());
    ReturnToList();
  } else if (command == u"Button1") {
    ReturnToList();
  }
}

void COptionsDlg::OnMenuKey(uint32_t key) {
  if (MouseTarget() == &m_keyboard) {
    // A result of 2 carries a command: Done and Button1 end the edit, and any other command goes
    // to the base key handling.
    if (m_keyboard.ActivateCurrent() == 2) {
      const std::u16string command = m_keyboard.GetResult();
      if (command == toolkit::kButtonDone || command == u"Button1") {
        OnKeyboardButton(command);
        if (IsCreated()) Repaint();
        return;
      }
      toolkit::CADMBaseDialog::OnMenuKey(key);
    }
    if (IsCreated()) Repaint();
    return;
  }
  // A result of 1 from the row list means the key was used there, so the base never sees it.
  if (MouseTarget() == &m_rowList && m_rowList.ActivateCurrent() == 1) {
    if (IsCreated()) Repaint();
    return;
  }
  toolkit::CADMBaseDialog::OnMenuKey(key);
}

void COptionsDlg::OnPointerUp(int32_t x, int32_t y) {
  if (MouseTarget() != &m_keyboard) {
    toolkit::CADMBaseDialog::OnPointerUp(x, y);
    return;
  }
  // A release that yields 2 carries a command; commands other than Done and Button1 are dispatched
  // as the activated item.
  if (m_keyboard.OnLButtonUp(x, y) == 2) {
    const std::u16string command = m_keyboard.GetResult();
    if (command == toolkit::kButtonDone || command == u"Button1") {
      OnKeyboardButton(command);
    } else {
      DispatchItem(m_keyboard.GetActivatedItem());
    }
  }
  if (IsCreated()) Repaint();
}

bool COptionsDlg::PreTranslateMessage(platform::fw::Message& message) {
  // Repaints only when the list key helper reports that it handled the key.
  if (PreTranslateListKey(m_rowList, MouseTarget(), message.message,
                          static_cast<uint32_t>(message.wParam)) &&
      IsCreated()) {
    Repaint();
  }
  // The base translation always follows, as key navigation may want the same key.
  return toolkit::CADMBaseDialog::PreTranslateMessage(message);
}

}  // namespace screens
