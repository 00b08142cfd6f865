// Asks for one line of text on an on-screen keyboard: OK leaves the typed text and whether it
// differs from the text given; Cancel leaves both as they were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/screens/COptionsDlg.h"

namespace screens {

class CEditDlg : public COptionsDlg {
 public:
  // A non-zero mode asks for the numeric keyboard.
  CEditDlg(std::u16string_view prompt, std::u16string_view text, int32_t mode,
           platform::fw::Window* parent);

  bool OnInitDialog() override;
  void OnPointerUp(int32_t x, int32_t y) override;
  void ShowEditor(std::u16string_view text);
  void ApplyText(std::u16string_view text);
  // The keyboard's confirmed text is this dialog's text.
  void CommitText(std::u16string_view text) override { ApplyText(text); }

  const std::u16string& GetText() const { return m_text; }
  bool IsChanged() const { return m_changed; }
  // The keyboard menu OnInitDialog loads for the mode.
  std::u16string KeyboardName() const;

  // The keyboard's command: "Button_Done" ends with OK, "Button1" with Cancel.
  void OnEditorCommand(std::u16string_view command);

 private:
  std::u16string m_text;
  std::u16string m_initialText;
  std::u16string m_prompt;
  int32_t m_mode = 0;
  bool m_changed = false;
};

}  // namespace screens
