// The program's own skin and language pack (the build's "LangPack.rsr" from data/skin) started as
// the application starts it, in a program folder of its own (or in the test's program folder when
// one is given, so a document's files and the skin share it), in the interface language asked
// for and with the QWERTY setting off; the end puts back the code page, the skin, styles,
// layouts, dialog canvases and shared dialog state. Header-only; the test target defines
// ORTNAV_PROGRAM_FOLDER_DIR and depends on the pack.
#pragma once

#include <optional>
#include <string>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/SkinSessionEnd.h"
#include "tests/support/program/TempFolder.h"
#include "ui/toolkit/menus/CAdvancedMenu.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinPack.h"

namespace testsupport {

class DefaultSkinSession {
 public:
  explicit DefaultSkinSession(int codePage = 1252) : m_codePage(shellbase::GetUiCodePage()) {
    Start(m_ownFolder.emplace(), codePage);
  }
  // In programFolder, which is already the program folder and outlives the session.
  explicit DefaultSkinSession(const ScopedProgramFolder& programFolder, int codePage = 1252)
      : m_codePage(shellbase::GetUiCodePage()) {
    Start(programFolder, codePage);
  }
  ~DefaultSkinSession() {
    toolkit::ClearLayoutCache();
    EndSkinSession();
    shellbase::SetUiCodePage(m_codePage);
  }
  DefaultSkinSession(const DefaultSkinSession&) = delete;
  DefaultSkinSession& operator=(const DefaultSkinSession&) = delete;

  // The pack copied into the session's program folder and the skin started on it.
  bool Written() const { return m_started; }
  // Switches the interface language of the running skin.
  static void SetLanguage(int codePage) {
    shellbase::SetUiCodePage(codePage);
    toolkit::CLangManager::Instance()->SetLanguage(codePage);
  }

 private:
  void Start(const ScopedProgramFolder& folder, int codePage) {
    shellbase::SetUiCodePage(codePage);
    shellbase::SetQwertyKeyboard(false);
    std::string bytes;
    const std::u16string built =
        platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR).append("/LangPack.rsr"));
    m_written = platform::ReadWholeFile(built, bytes) &&
                platform::WriteFileAtomically(folder.File(toolkit::kLangPackName), bytes);
    m_started = m_written && toolkit::InitSkin() == 1;
  }

  int m_codePage;
  std::optional<ScopedProgramFolder> m_ownFolder;
  bool m_written = false;
  bool m_started = false;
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
