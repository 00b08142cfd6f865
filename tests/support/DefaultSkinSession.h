// The default skin pack the build wrote (DEFAULT_LANGPACK_PATH: the program folder's
// "LangPack.rsr") started as the application starts its skin, in a program folder of its own,
// English, with the QWERTY setting off; the end puts back the skin, styles, dialog canvases and
// shared dialog state for the next test. Header-only: the toolkit is the test's own dependency.
#pragma once

#include <filesystem>
#include <string>

#include "platform/Text.h"
#include "shell/base/DeviceDependent.h"
#include "tests/support/TempFolder.h"
#include "ui/toolkit/CAdvancedMenu.h"
#include "ui/toolkit/LangManager.h"
#include "ui/toolkit/ResourcePackage.h"
#include "ui/toolkit/SkinPack.h"
#include "ui/toolkit/SkinStyle.h"
#include "ui/toolkit/SkinUiState.h"

namespace testsupport {

// Puts back the skin, styles, dialog canvases and shared dialog state a skin session changed.
inline void ResetSkinSessionState() {
  toolkit::ClearSkinStyles();
  toolkit::FreeDialogCanvases();
  toolkit::SetInputMode(toolkit::kPaintFull);
  toolkit::SetDialogRect({});
  toolkit::SetKeyboardRect({});
  toolkit::ClearSkin();
  toolkit::CloseResourcePackage();
  shellbase::SetQwertyKeyboard(true);
}

class DefaultSkinSession {
 public:
  // languageId: 1252 English, 1251 Russian.
  explicit DefaultSkinSession(const std::string& packPath, int32_t languageId = 1252) {
    shellbase::SetQwertyKeyboard(false);
    std::error_code error;
    std::filesystem::copy_file(
        packPath, platform::Utf16ToUtf8(m_folder.File(toolkit::kLangPackName)),
        std::filesystem::copy_options::overwrite_existing, error);
    m_loaded = !error && toolkit::InitSkin() == 1 &&
               toolkit::CLangManager::Instance()->DocumentCount() > 0;
    if (m_loaded) toolkit::CLangManager::Instance()->SetLanguage(languageId);
  }
  ~DefaultSkinSession() { ResetSkinSessionState(); }
  DefaultSkinSession(const DefaultSkinSession&) = delete;
  DefaultSkinSession& operator=(const DefaultSkinSession&) = delete;

  bool Loaded() const { return m_loaded; }

 private:
  ScopedProgramFolder m_folder;
  bool m_loaded = false;
};

// The script step that taps the centre of a named item of a menu as it was last laid out
// (run the screen once to lay it out); empty when the menu has no such item.
inline std::string TapStepOn(toolkit::CAdvancedMenu& menu, std::u16string_view name) {
  const toolkit::SkinItem* item = menu.FindItem(name);
  if (item == nullptr) return "";
  const platform::gdi::Rect r = item->Rect();
  return "tap " + std::to_string((r.left + r.right) / 2) + " " +
         std::to_string((r.top + r.bottom) / 2) + "\n";
}

}  // namespace testsupport
