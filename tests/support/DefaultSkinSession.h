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
#include "ui/toolkit/LangManager.h"
#include "ui/toolkit/ResourcePackage.h"
#include "ui/toolkit/SkinPack.h"
#include "ui/toolkit/SkinStyle.h"
#include "ui/toolkit/SkinUiState.h"

namespace testsupport {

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
  ~DefaultSkinSession() {
    toolkit::ClearSkinStyles();
    toolkit::FreeDialogCanvases();
    toolkit::SetInputMode(toolkit::kPaintFull);
    toolkit::SetDialogRect({});
    toolkit::SetKeyboardRect({});
    toolkit::ClearSkin();
    toolkit::CloseResourcePackage();
    shellbase::SetQwertyKeyboard(true);
  }
  DefaultSkinSession(const DefaultSkinSession&) = delete;
  DefaultSkinSession& operator=(const DefaultSkinSession&) = delete;

  bool Loaded() const { return m_loaded; }

 private:
  ScopedProgramFolder m_folder;
  bool m_loaded = false;
};

}  // namespace testsupport
