// The program's own interface texts (menus, status lines, message boxes) read from the build's
// language pack while the guard lives, whatever the program folder; for tests that show them
// outside a program run. The test target defines ORTNAV_PROGRAM_FOLDER_DIR and depends on the
// pack. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Text.h"
#include "ui/toolkit/skin/InterfaceText.h"

namespace testsupport {

class ScopedInterfaceTexts {
 public:
  ScopedInterfaceTexts() {
    toolkit::UseInterfaceTextsOf(platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR)));
  }
  ~ScopedInterfaceTexts() { toolkit::UseInterfaceTextsOf(u""); }
  ScopedInterfaceTexts(const ScopedInterfaceTexts&) = delete;
  ScopedInterfaceTexts& operator=(const ScopedInterfaceTexts&) = delete;
};

// The guard for a whole test program: its tests show the texts outside a program run too, in
// program folders without a pack. Register with ::testing::AddGlobalTestEnvironment.
class BuildPackTextsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { m_texts.emplace(); }
  void TearDown() override { m_texts.reset(); }

 private:
  std::optional<ScopedInterfaceTexts> m_texts;
};

}  // namespace testsupport
