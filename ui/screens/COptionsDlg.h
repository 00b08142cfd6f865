// An options page: one row per settings record of the caller's page, a check box for on-off
// records and the current value for text and choice records. Toggling a row flips its switch;
// "edit" opens the editor of the record's type: the on-screen keyboard for a text, the check-list
// or single-choice screen for choices. The dialog works on the caller's copy of the page and
// tells through IsChanged whether anything changed; the caller writes the copy back.
//
// Two controls share the screen: the row list (the list state, mode 17) and the text keyboard
// (the keyboard state, mode 4). The text-entry dialog CEditDlg is built on this class with an
// empty menu name and uses only the keyboard half.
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

// The longest text a text record takes from the keyboard.
inline constexpr size_t kMaxOptionTextChars = 127;
inline constexpr std::u16string_view kChoiceSeparator = u"; ";
// The skin menus of an options page: every record an on-off switch, or not.
inline constexpr std::u16string_view kOptionsMenu = u"options";
inline constexpr std::u16string_view kOptionsCheckOnlyMenu = u"options_checkonly";
inline constexpr std::u16string_view kChoiceMenu = u"atlassel";

// The caller's page: its records (not owned) and their count.
struct OptionsPage {
  OASettingRecord* records = nullptr;
  int32_t count = 0;
};

struct OptionsEditorState {
  int32_t kind = 0;
  int32_t length = 0;
};

// The skin menu that shows a page: "options_checkonly" when every record is an on-off switch.
std::u16string_view OptionsMenuFor(const OASettingRecord* records, int32_t count);

class COptionsDlg : public toolkit::CADMBaseDialog {
 public:
  COptionsDlg(std::u16string_view menuName, platform::fw::Window* parent);
  ~COptionsDlg() override;

  // Set after construction, before the run; the caller keeps the records.
  void SetPage(OASettingRecord* records, int32_t count) { m_page = {records, count}; }
  bool IsChanged() const { return m_changed != 0; }
  // 0 after construction; the options page itself never sets it.
  int32_t EndCode() const { return m_endCode; }

  bool PreTranslateMessage(platform::fw::Message& message) override;
  bool OnInitDialog() override;
  // Edits the selected row as "edit" does; the dialog stays open.
  void OnOK() override;
  void OnMenuKey(uint32_t key) override;
  void OnPointerUp(int32_t x, int32_t y) override;

  virtual void EditSetting();
  // Rebuilds the rows from the page; 0 without a page or a language manager.
  virtual int FillList();
  virtual void ShowTextKeyboard(std::u16string_view text);
  virtual void ReturnToList();
  // Stores typed text into the selected record when it is a text record.
  virtual void CommitText(std::u16string_view text);
  // The "setcheck" handler: the selected row's check flips and becomes the record's switch.
  void ToggleSetting();
  // A text keyboard command: "Button_Done" commits the typed text and returns to the list,
  // "Button1" returns without committing.
  virtual void OnKeyboardButton(std::u16string_view command);

  // The record of the selected row; null without a page or a row inside it.
  OASettingRecord* SelectedRecord() const;
  // The selected row's item index; -1 without a selection.
  int32_t SelectedRow() const;

  toolkit::CVirtKeyboard& ListControl() { return m_rowList; }
  toolkit::CVirtKeyboard& KeyboardControl() { return m_keyboard; }
  const std::vector<uint8_t>& Checks() const { return m_checks; }
  // Two per row: key text, then text.
  const std::deque<std::u16string>& RowTexts() const { return m_rowTexts; }
  const std::u16string& TitleText() const { return m_title; }
  const OptionsEditorState& EditorState() const { return m_editor; }
  const std::u16string& MenuName() const { return m_menuName; }

 protected:
  void SetTitleText(std::u16string_view title) { m_title.assign(title); }
  OptionsEditorState& MutableEditorState() { return m_editor; }

 private:
  // The choice screen over a record's choices; true when it ended with a choice made.
  bool EditChoices(OASettingRecord& record, bool single);
  // Puts the rebuilt rows into the list and walks the selection back to where it was.
  void ReapplyRows();
  void LayoutClient();

  toolkit::CVirtKeyboard m_rowList;
  toolkit::CVirtKeyboard m_keyboard;
  toolkit::CSearchEngine m_rowEngine;
  int32_t m_endCode = 0;
  uint8_t m_changed = 0;
  // The items point into these: a deque keeps them in place as it grows.
  std::deque<std::u16string> m_rowTexts;
  std::u16string m_menuName;
  OptionsPage m_page;
  std::vector<uint8_t> m_checks;  // two bytes a row: checked, locked (no check box)
  std::u16string m_title;
  OptionsEditorState m_editor;
};

}  // namespace screens
