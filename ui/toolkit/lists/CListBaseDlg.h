// The searchable list dialog: a list control filtered by typing (T9 on by default) and a full
// on-screen keyboard it switches to when the user wants to type. Derived screens fill it through
// AddListItem and act on a confirmed text in OnTextEntered.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/search/SEngine.h"

namespace toolkit {

inline constexpr int32_t kListMenuMode = 17;
inline constexpr int32_t kKeyboardMenuMode = 4;

// The language keyboard and its control strip for the current interface language.
std::u16string InterfaceKeyboardName();
std::u16string FullKeyboardControls();

class CListBaseDlg : public CADMBaseDialog {
 public:
  CListBaseDlg(std::u16string_view menuName, platform::fw::Window* parent);
  ~CListBaseDlg() override;

  virtual void ShowKeyboard(std::u16string_view text);
  virtual void ShowList();
  virtual void OnTextEntered(std::u16string_view) {}

  bool OnInitDialog() override;
  void OnMenuKey(uint32_t key) override;
  void OnPointerUp(int32_t x, int32_t y) override;
  bool PreTranslateMessage(platform::fw::Message& message) override;

  // Returns the item's index, which becomes its value.
  int32_t AddListItem(int32_t value, std::u16string_view text, std::u16string_view secondText,
                      std::u16string_view image);
  void RefreshList();
  // Empties the rows (items, texts, images) before a screen fills them again.
  void ClearListItems();

  CVirtKeyboard& ListControl() { return m_list; }
  // Lists whose rows say more than a line holds and that are never typed into: rows of two
  // lines, and no letter keys below them.
  void ShowRowsWhole() {
    m_list.SetTwoLineRows(true);
    m_list.SetKeysHidden(true);
  }
  CVirtKeyboard& KeyboardControl() { return m_keyboard; }
  CSearchEngine& Engine() { return m_engine; }

 protected:
  // Lays the menus out for the client area.
  void LayoutClient();

 private:
  // The keyboard's confirm ("Button_Done") or leave ("Button1") command.
  void OnKeyboardCommand();

  std::deque<std::u16string> m_itemTexts;  // two per item; a deque keeps them in place
  std::vector<std::u16string> m_rowImages;
  std::u16string m_menuName;
  int32_t m_indexedItems = 0;  // items below this number have their words in the index
  // After the texts: the engine points into them and goes first.
  CSearchEngine m_engine;
  CVirtKeyboard m_list;
  CVirtKeyboard m_keyboard;
};

}  // namespace toolkit
