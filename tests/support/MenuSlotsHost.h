// What the main menu's slot and settings tests share: a document host over a test context that
// records the settings it is asked to apply, and the reset of the menu module's process-wide
// state (quick-slot map, dynamic items, options pages, screen list) so that no test sees
// another's. Header-only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "shell/base/ShellHost.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/QuickMenu.h"
#include "ui/screens/menu/SettingItems.h"

class jGPSContext;

namespace testsupport {

class MenuSlotsHost final : public shellbase::ShellHost {
 public:
  explicit MenuSlotsHost(jGPSContext* context = nullptr) : m_context(context) {}
  jGPSContext* GetContext() override { return m_context; }
  bool IsFastFind() override { return false; }
  int ApplySettingsSubset(OASettingRecord* records, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) {
      if (records[i].changed == 0) continue;
      applied.emplace_back(OAFieldText(records[i].name, OASettingRecord::kNameChars));
    }
    return 1;
  }

  // The names of the changed records applied, in order.
  std::vector<std::u16string> applied;

 private:
  jGPSContext* m_context;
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

}  // namespace testsupport
