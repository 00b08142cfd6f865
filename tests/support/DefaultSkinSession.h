// The default skin pack the build wrote (LangPack.rsr of the program folder) started as the
// application starts its skin, in a program folder of its own, in the interface language of the
// code page given and with the QWERTY setting off; the end puts back the skin, styles, layouts,
// dialog canvases, shared dialog state and the code page. Header-only: the toolkit is the test's
// own dependency.
#pragma once

#include <filesystem>
#include <string>

#include "platform/Text.h"
#include "shell/base/DeviceDependent.h"
#include "tests/support/KeyboardSkinSession.h"
#include "tests/support/TempFolder.h"
#include "ui/toolkit/CLayoutManager.h"
#include "ui/toolkit/LangManager.h"
#include "ui/toolkit/SkinPack.h"

namespace testsupport {

class DefaultSkinSession {
 public:
  // packPath: the LangPack.rsr the build wrote.
  DefaultSkinSession(const std::string& packPath, int codePage)
      : m_codePage(shellbase::GetUiCodePage()) {
    shellbase::SetQwertyKeyboard(false);
    shellbase::SetUiCodePage(codePage);
    std::error_code error;
    std::filesystem::copy_file(packPath, m_folder.NativePath() + "LangPack.rsr", error);
    m_copied = !error;
    m_started = m_copied && toolkit::InitSkin() == 1;
  }
  ~DefaultSkinSession() {
    toolkit::ClearLayoutCache();
    EndSkinSession();
    shellbase::SetUiCodePage(m_codePage);
  }
  DefaultSkinSession(const DefaultSkinSession&) = delete;
  DefaultSkinSession& operator=(const DefaultSkinSession&) = delete;

  bool Started() const { return m_started; }
  // Switches the interface language of the running skin.
  static void SetLanguage(int codePage) {
    shellbase::SetUiCodePage(codePage);
    toolkit::CLangManager::Instance()->SetLanguage(codePage);
  }

 private:
  ScopedProgramFolder m_folder;
  int m_codePage;
  bool m_copied = false;
  bool m_started = false;
};

}  // namespace testsupport
