// A Settings key in a fresh temporary folder for one test: Open reads it anew, as a program
// start would.
#pragma once

#include <memory>

#include "platform/files/SettingsStore.h"
#include "tests/support/program/TempFolder.h"

namespace testsupport {

class TempProfile {
 public:
  TempProfile() : m_path(m_folder.File(u"Settings.reg")) {}
  const std::u16string& Path() const { return m_path; }
  // A store over the key's current file.
  std::unique_ptr<platform::SettingsStore> Open() const {
    return std::make_unique<platform::SettingsStore>(m_path);
  }

 private:
  TempFolder m_folder;
  std::u16string m_path;
};

}  // namespace testsupport
