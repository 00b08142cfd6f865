// The keyboard test pack (KeyboardSkinPack.h) started as the application starts its skin, in a
// program folder of its own, with the QWERTY setting off; the end puts back the skin, styles,
// dialog canvases and shared dialog state for the next test. Header-only: the toolkit is the
// test's own dependency.
#pragma once

#include <string>

#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/skin/KeyboardSkinPack.h"
#include "tests/support/skin/SkinSessionEnd.h"
#include "tests/support/program/TempFolder.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinPack.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace testsupport {

class KeyboardSkinSession {
 public:
  KeyboardSkinSession() {
    shellbase::SetQwertyKeyboard(false);
    m_written = WriteKeyboardSkinPack(m_folder.File(toolkit::kLangPackName));
    toolkit::InitSkin();
  }
  ~KeyboardSkinSession() { EndSkinSession(); }
  KeyboardSkinSession(const KeyboardSkinSession&) = delete;
  KeyboardSkinSession& operator=(const KeyboardSkinSession&) = delete;

  bool Written() const { return m_written; }

 private:
  ScopedProgramFolder m_folder;
  bool m_written = false;
};

// The golden picture NAME_day_W.png or NAME_night_W.png beside a test source (pass __FILE__).
inline std::u16string PaletteGolden(const char* sourceFile, const std::string& name, bool night,
                                    int width) {
  return GoldenFolderBeside(sourceFile) +
         platform::Utf8ToUtf16(name + (night ? "_night_" : "_day_") + std::to_string(width) +
                               ".png");
}

}  // namespace testsupport
