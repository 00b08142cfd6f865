// The one selection screen: a full-screen list with an on-screen keyboard and T9 filtering, in
// which the user ticks any number of entries (check list) or picks one (single choice). Map
// choice ("atlas"), the search's map ("selmap") and the choices of a setting ("atlassel") use it.
//
// The caller owns the entry array, keeps it alive while the screen runs, and afterwards reads the
// chosen text or position and the ticks written back into its entries. The screen copies every
// text it shows, so an entry's text only has to live until SetItems returns.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/OASettings.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/search/SEngine.h"

namespace screens {

// Modal results.
inline constexpr int kAtlasChosen = 1;
inline constexpr int kAtlasClosed = 2;

// One entry: an owner field the screen never reads (callers keep the text there), the text shown
// (a folder, "\" and a name when the caller asks for groups) and the check mark (nonzero: ticked).
struct AtlasEntry {
  std::u16string owner;
  const char16_t* text = nullptr;
  uint8_t checked = 0;
};

class CAtlasDlg : public toolkit::CADMBaseDialog {
 public:
  CAtlasDlg(std::u16string_view menuName, platform::fw::Window* parent);
  ~CAtlasDlg() override;

  // Fills the list before the screen is shown; split puts "folder\name" under its folder's group.
  void SetItems(AtlasEntry* entries, int32_t count, bool singleChoice, bool split);
  // The entry that starts selected (0 unless set; a single choice starts on its last tick).
  void Select(int32_t index) { m_currentIndex = index; }

  // The full text of the chosen entry, else the text of the list's selected item.
  std::u16string GetSelectedText() const;
  // The entry position of the list's selected item; -1 without one.
  int32_t GetSelectedIndex() const;
  // The name of the skin item that closed the screen as a command; empty otherwise.
  const std::u16string& CommandName() const { return m_commandName; }

  // Entries for a setting's choices: each one's text is the current language's text of
  // "@CHOICE_ln", else of "@CHOICE", kept in the entry's own owner field; ticked as the choice.
  static void FillLanguageEntries(const OAChoiceList::Item* choices, int32_t count,
                                  std::vector<AtlasEntry>& entries);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnMenuKey(uint32_t key) override;
  void OnKeyDown(uint32_t key, uint32_t repeatCount) override;
  int OnItemCommand(toolkit::SkinItem* item, int32_t value) override;

  toolkit::CVirtKeyboard& ListControl() { return m_list; }
  const std::vector<uint8_t>& CheckStates() const { return m_checks; }
  const std::deque<std::u16string>& GroupNames() const { return m_groups; }

 private:
  void Toggle();
  void Choose();
  void Close();
  // Each entry's checked byte from its check state, when every entry has one.
  void WriteChecksBack();

  toolkit::CVirtKeyboard m_list;
  std::u16string m_commandName;
  int32_t m_currentIndex = 0;
  uint8_t m_singleChoice = 0;
  toolkit::CSearchEngine m_engine;
  std::vector<uint8_t> m_checks;  // two bytes an entry: checked, locked (always 0 here)
  // The items' group keys point into these: a deque keeps them in place as it grows.
  std::deque<std::u16string> m_groups;
  AtlasEntry* m_entries = nullptr;
  int32_t m_count = 0;
  std::u16string m_resultText;
  std::u16string m_menuName;
};

}  // namespace screens
