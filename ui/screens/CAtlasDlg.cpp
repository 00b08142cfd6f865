/*
 * Runs the selection screen over a caller's entry array. SetItems copies each entry's text into
 * the search engine, with an optional group taken from the part before a backslash, and builds the
 * check states. OnInitDialog then loads the list menu and points it at the engine. Keys and
 * buttons toggle ticks or end the dialog through Choose and Close, both of which copy the ticks
 * back into the entries; the chosen text and index are read afterwards. SetItems must come before
 * the dialog is shown.
 */
#include "ui/screens/CAtlasDlg.h"

#include "platform/fw/VirtualKeys.h"
#include "ui/screens/ListButtons.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/search/WordList.h"

namespace screens {

namespace {

constexpr std::u16string_view kSetCheck = u"setcheck";

const char16_t* EntryText(const AtlasEntry& entry) {
  return entry.text != nullptr ? entry.text : u"";
}

}  // namespace

CAtlasDlg::CAtlasDlg(std::u16string_view menuName, platform::fw::Window* parent)
    : toolkit::CADMBaseDialog(parent), m_menuName(menuName) {
  // "load" and "select" both end the screen as a choice.
  const auto choose = [](toolkit::CADMBaseDialog& d) { static_cast<CAtlasDlg&>(d).Choose(); };
  AddButtonHandler(u"load", choose);
  AddButtonHandler(u"select", choose);
  AddButtonHandler(u"StdButtonClose", [](toolkit::CADMBaseDialog& d) {
    static_cast<CAtlasDlg&>(d).Close();
  });
  AddButtonHandler(kSetCheck, [](toolkit::CADMBaseDialog& d) { static_cast<CAtlasDlg&>(d).Toggle(); });
  PassButtonsToDialog(m_list, {u"load", u"select", u"StdButtonClose", kSetCheck});
}

CAtlasDlg::~CAtlasDlg() {
  // The targets point at the list, which goes before the base.
  ResetMenus();
}

void CAtlasDlg::SetItems(AtlasEntry* entries, int32_t count, bool singleChoice, bool split) {
  m_singleChoice = singleChoice ? 1 : 0;
  m_entries = entries;
  // A null array, or a count of zero or less, leaves an empty list.
  m_count = entries != nullptr && count > 0 ? count : 0;
  m_engine.Clear();
  m_groups.clear();
  m_checks.clear();
  // Every entry goes into the unnamed group, which is also the group the word index is built over.
  toolkit::SearchGroup& all = *m_engine.GetGroup(u"", true);
  const toolkit::CWordList noWords;
  for (int32_t i = 0; i < m_count; ++i) {
    const std::u16string_view text = EntryText(entries[i]);
    // With split, "Europe\Paris" yields the group "Europe" and the shown name "Paris". Without a
    // backslash the group is empty and the whole text is the name.
    const size_t slash = split ? text.find(u'\\') : std::u16string_view::npos;
    m_groups.emplace_back(slash == std::u16string_view::npos ? std::u16string_view()
                                                              : text.substr(0, slash));
    const std::u16string name(slash == std::u16string_view::npos ? text : text.substr(slash + 1));
    // The item's value is the entry position i, which GetSelectedIndex reads back.
    m_engine.SetItem(i, toolkit::SearchItem(m_groups.back().c_str(), name.c_str(), i, nullptr, false));
    all.push_back(i);
    m_engine.SetWords(toolkit::WordKind::kPlain, i, noWords);
    m_engine.SetWords(toolkit::WordKind::kT9, i, noWords);
    // A check list gets two state bytes per entry. A single choice gets none and starts on its
    // last ticked entry instead.
    if (!singleChoice) {
      m_checks.push_back(entries[i].checked != 0 ? 1 : 0);
      m_checks.push_back(0);
    } else if (entries[i].checked != 0) {
      m_currentIndex = i;
    }
  }
  m_engine.BuildWordIndex(*m_engine.GetGroup(u"", true));
}

bool CAtlasDlg::OnInitDialog() {
  toolkit::CADMBaseDialog::OnInitDialog();
  m_list.SetImageStore(toolkit::CSkinImageStore::Instance());
  // When the menu cannot be loaded, the screen ends at once as closed.
  if (m_list.Load(m_menuName.c_str(), false) != toolkit::S_OK) {
    EndDialog(kAtlasClosed);
    return false;
  }
  // Only a check list hands its states to the list, so a single choice shows no ticks.
  m_list.SetItems(&m_engine, u"", m_singleChoice != 0 ? nullptr : &m_checks);
  m_list.SetT9Mode(true);
  m_list.SetDoneButton(kSetCheck);
  SetActiveMenu(&m_list, toolkit::kListMenuMode);
  toolkit::SetDialogRect(ClientRect());
  const platform::gdi::Rect client = ClientRect();
  LayoutMenus(client.Width(), client.Height());
  m_resultText.clear();
  // The list shows every entry in entry order, so the entry's position is its row.
  if (m_currentIndex >= 0 && m_currentIndex < m_count) {
    m_list.SetSelection(m_currentIndex, m_currentIndex);
    // The top row is rounded down to a page start: position 17 with 8 rows a page puts row 16 on
    // top.
    m_list.SetTopRow(m_currentIndex - m_currentIndex % m_list.GetRowsPerPage());
  }
  OnActivate(true);
  return true;
}

void CAtlasDlg::Toggle() {
  m_list.SetCheck(-1, false, true);
  if (IsCreated()) Repaint();
}

// In a check list OK only toggles the current entry; only a single choice ends here.
void CAtlasDlg::OnOK() {
  Toggle();
  if (m_singleChoice != 0) EndDialog(kAtlasChosen);
}

void CAtlasDlg::OnKeyDown(uint32_t key, uint32_t) {
  namespace fw = platform::fw;
  switch (key) {
    // Toggle repaints itself, so Return returns at once. Keys not listed here are ignored without
    // a repaint.
    case fw::kVkReturn: Toggle(); return;
    case fw::kVkLeft: m_list.ScrollLeft(false); break;
    case fw::kVkRight: m_list.ScrollRight(false); break;
    case fw::kVkUp: m_list.SelectPrev(); break;
    case fw::kVkDown: m_list.SelectNext(); break;
    default: return;
  }
  if (IsCreated()) Repaint();
}

void CAtlasDlg::OnMenuKey(uint32_t key) {
  // A result of 1 means the list under the pointer handled the key, and the base dialog is not
  // asked.
  if (MouseTarget() == &m_list && m_list.ActivateCurrent() == 1) {
    if (IsCreated()) Repaint();
    return;
  }
  toolkit::CADMBaseDialog::OnMenuKey(key);
}

void CAtlasDlg::WriteChecksBack() {
  // Only the checked byte of each pair is copied. A single choice, which has no states, leaves its
  // entries untouched.
  if (m_entries == nullptr || m_checks.size() != static_cast<size_t>(m_count) * 2) return;
  for (int32_t i = 0; i < m_count; ++i) m_entries[i].checked = m_checks[static_cast<size_t>(i) * 2];
}

void CAtlasDlg::Choose() {
  if (m_entries == nullptr) {
    EndDialog(kAtlasClosed);
    return;
  }
  const int32_t selected = GetSelectedIndex();
  // The kept text is the entry's full text, folder part included, not the shown name.
  if (selected >= 0 && selected < m_count) m_resultText = EntryText(m_entries[selected]);
  WriteChecksBack();
  EndDialog(kAtlasChosen);
}

void CAtlasDlg::Close() {
  // Closing also keeps the ticks, so the caller can read them after either result.
  WriteChecksBack();
  EndDialog(kAtlasClosed);
}

int CAtlasDlg::OnItemCommand(toolkit::SkinItem* item, int32_t) {
  if (item == nullptr) return 0;
  m_commandName = item->GetName();
  // Any skin item command ends the screen as chosen; CommandName then tells which item it was.
  EndDialog(kAtlasChosen);
  return 1;
}

std::u16string CAtlasDlg::GetSelectedText() const {
  // After Choose the full entry text wins; otherwise the list's item gives only its shown name.
  if (!m_resultText.empty()) return m_resultText;
  return m_list.GetSelectedItem().Text();
}

int32_t CAtlasDlg::GetSelectedIndex() const {
  if (m_list.GetSelectedIndex() < 0) return -1;
  return m_list.GetSelectedItem().Value();
}

void CAtlasDlg::FillLanguageEntries(const OAChoiceList::Item* choices, int32_t count,
                                    std::vector<AtlasEntry>& entries) {
  // The vector is sized once, before any text pointer is taken. A later copy or growth of it would
  // leave text pointing at the old strings.
  entries.clear();
  entries.resize(choices != nullptr && count > 0 ? static_cast<size_t>(count) : 0);
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  for (size_t i = 0; i < entries.size(); ++i) {
    const OAChoiceList::Item& choice = choices[i];
    const std::u16string id(OAFieldText(choice.text, OAChoiceList::kTextChars));
    AtlasEntry& entry = entries[i];
    if (lang != nullptr) {
      // The lookup gives the key back without its "@" when the table has no text for it.
      const std::u16string languageKey = id + u"_ln";
      entry.owner = lang->GetText(u"@" + languageKey);
      // Example: the id "DAY" looks up "@DAY_ln". It gets "DAY_ln" back when that text is missing,
      // which sends the lookup on to "@DAY".
      if (entry.owner == languageKey) entry.owner = lang->GetText(u"@" + id);
    } else {
      entry.owner = id;
    }
    entry.checked = choice.selected;
  }
  // Pointers last: the array no longer grows.
  for (AtlasEntry& entry : entries) entry.text = entry.owner.c_str();
}

}  // namespace screens
