// "Button Setting": takes one hardware key for one action. The dialog shows the action
// ("Operation <%s>") and the captured key's name in edit 228; its key filter sees every key
// before the controls do: Enter and the arrows are taken at once; a key that "KeyScanDisabled"
// lists is passed on untouched; one that "KeyScanEnabled" lists, an application key or a
// function key is taken; any other key is swallowed. "Clear" (513) empties the capture. OK
// stores the capture at the action and clears it from every other action. Template 226
// (English) or 227 (Russian); it lives for one capture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/files/SettingsStore.h"
#include "platform/fw/Dialog.h"
#include "shell/commands/HardwareKeys.h"

namespace shell {

inline constexpr int kKeyCaptureTemplate = 226;
inline constexpr int kKeyCaptureTemplateRussian = 227;
inline constexpr uint32_t kIdcCaptureCode = 228;
inline constexpr uint32_t kIdcCaptureOperation = 229;
inline constexpr uint32_t kIdcCaptureClear = 513;

class CKeyCaptureDlg final : public platform::fw::Dialog {
 public:
  // count is the table's size (kHardwareActionCount), index the edited action. settings gives
  // the key-scan lists (none: both empty); it and the table outlive the dialog.
  CKeyCaptureDlg(int templateId, int count, int index, const HardwareKeySlots& table,
                 platform::fw::Window* parent, const platform::SettingsStore* settings);

  uint32_t CapturedCode() const { return m_code; }
  const std::vector<uint32_t>& AllowedCodes() const { return m_allowed; }
  const std::vector<uint32_t>& RefusedCodes() const { return m_refused; }

  bool OnInitDialog() override;
  bool PreTranslateMessage(platform::fw::Message& message) override;
  bool OnCommand(uint32_t id) override;
  void OnOK() override;
  void OnPaint(platform::gdi::Dc& dc) override;

 private:
  void ShowCode();

  const HardwareKeySlots& m_table;
  int m_count;
  int m_index;
  const platform::SettingsStore* m_settings;
  uint32_t m_code = 0;
  std::vector<uint32_t> m_allowed;
  std::vector<uint32_t> m_refused;
};

// The template of an id (226 or 227); English for any other.
const platform::fw::DialogTemplate& KeyCaptureTemplate(int templateId);

}  // namespace shell
