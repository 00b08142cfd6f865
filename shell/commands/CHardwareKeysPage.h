// "Hotkeys settings": the list of the 29 actions with their keys, and the switch that makes the
// program hold the device's keys. Choosing an action runs the capture dialog for it, holding
// the game input for the capture when the program does not hold it already ("Cannot set
// hardware key" when the device refuses). OK applies the switch to the document's game-input
// state (0 not used, 1 wanted but closed, 2 open). Templates 514 (English) and 515 (Russian)
// upright, 516 and 517 on a screen wider than high.
#pragma once

#include <cstdint>

#include "platform/files/SettingsStore.h"
#include "platform/fw/Dialog.h"
#include "shell/commands/HardwareKeys.h"

namespace shell {

inline constexpr int kHardwareKeysTemplate = 514;
inline constexpr int kHardwareKeysTemplateRussian = 515;
inline constexpr int kHardwareKeysTemplateWide = 516;
inline constexpr int kHardwareKeysTemplateWideRussian = 517;
inline constexpr uint32_t kIdcUseHotkeys = 230;
inline constexpr uint32_t kIdcOperations = 231;

// The page's template for the interface language and the screen's shape.
int HardwareKeysTemplateId(int codePage, int32_t screenWidthPx, int32_t screenHeightPx);
const platform::fw::DialogTemplate& HardwareKeysTemplate(int templateId);
// The message when the game input cannot be held, in the interface language.
std::u16string CannotSetHardwareKeyText(int codePage);

class CHardwareKeysPage final : public platform::fw::Dialog {
 public:
  // table, gameInputState and settings (the key-scan lists; may be null) outlive the page.
  CHardwareKeysPage(int templateId, const HardwareKeySlots& table, int32_t& gameInputState,
                    const platform::SettingsStore* settings, platform::fw::Window* parent);

  bool OnInitDialog() override;
  bool OnCommand(uint32_t id) override;
  bool PreTranslateMessage(platform::fw::Message& message) override;
  void OnOK() override;

 private:
  int CodePage() const;
  bool Checked() const;
  void FillList();
  void SelectAction(int action);

  const HardwareKeySlots& m_table;
  int32_t& m_gameInputState;
  const platform::SettingsStore* m_settings;
};

}  // namespace shell
