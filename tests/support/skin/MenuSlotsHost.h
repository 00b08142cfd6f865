// What the main menu's slot and settings tests share: a document host over a test context that
// records the settings it is asked to apply, the reset of the menu module's process-wide state
// (quick-slot map, dynamic items, options pages, screen list) so that no test sees another's,
// and a scripted run of the menu. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "host/ShellHost.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/QuickMenu.h"
#include "ui/screens/menu/SettingItems.h"

class jGPSContext;

namespace testsupport {

class MenuSlotsHost final : public shellbase::ShellHost {
 public:
  jGPSContext* GetContext() override { return context; }
  bool IsFastFind() override { return false; }
  int ApplySettingsSubset(OASettingRecord* records, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) {
      if (records[i].changed == 0) continue;
      applied.emplace_back(OAFieldText(records[i].name, OASettingRecord::kNameChars));
    }
    return 1;
  }

  jGPSContext* context = nullptr;
  // The names of the changed records applied, in order.
  std::vector<std::u16string> applied;
};

inline void ResetMenuState() {
  screens::QuickSlotMap().clear();
  screens::DynamicItems().clear();
  screens::OptionsPageMap().clear();
  screens::ScreenList().clear();
  for (int n = 0; n < screens::kQuickSlotCount; ++n) {
    screens::SetQuickSlot(n, screens::kEmptySlotText, screens::kEmptySlotImage);
  }
}

// A test on the default pack in English with the host installed and the menu's state fresh.
class MenuSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(skin.Written());
    shellbase::SetShellHost(&host);
    ResetMenuState();
  }
  void TearDown() override {
    ResetMenuState();
    shellbase::SetShellHost(nullptr);
  }

  DefaultSkinSession skin{1252};
  MenuSlotsHost host;
};

// Runs the main menu (its own DoModal, around the framework's) through the runner's script.
inline SkinDialogRun RunMenu(SkinDialogRunner& runner, screens::CMainMenuDlg& menu,
                             std::string_view script) {
  return runner.Run(menu, script, [&menu] { return menu.DoModal(); });
}

}  // namespace testsupport
