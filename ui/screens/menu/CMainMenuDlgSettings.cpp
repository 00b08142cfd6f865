// The main menu's settings commands: an item named after a settings record switches it (and
// closes the menu) or lets the user choose its values (the menu stays); an item named after an
// options page opens that page on a copy of its records. Changes are applied at once.
#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "platform/Text.h"
#include "host/ShellHost.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/COptionsDlg.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/screens/menu/SettingItems.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace screens {
namespace {

constexpr int32_t kKeyNavigationInput = 128;

// The indices of the checked entries, in ascending order.
std::vector<int32_t> CheckedIndices(const std::vector<AtlasEntry>& entries) {
  std::vector<int32_t> indices;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].checked != 0) indices.push_back(static_cast<int32_t>(i));
  }
  return indices;
}

}  // namespace

int CMainMenuDlg::OnSetting(std::u16string_view command) {
  if (m_settings == nullptr) return 0;
  OASettingRecord* record = m_settings->Find(std::u16string(command).c_str());
  if (record == nullptr) return 0;

  if (record->type == kOASettingSwitch) {
    // A null text toggles; the menu closes with the record's name as its command.
    record->changed = static_cast<uint8_t>(m_settings->SetFromText(record->name, nullptr));
    if (record->changed != 0) SettingChanged(*record);
    return 1;
  }
  if (record->type != kOASettingCheckList && record->type != kOASettingSingleChoice) return 1;

  const bool single = record->type == kOASettingSingleChoice;
  std::vector<AtlasEntry> entries;
  CAtlasDlg::FillLanguageEntries(record->choices, record->choiceCount, entries);
  CAtlasDlg atlas(kChoiceMenu, nullptr);
  atlas.SetItems(entries.data(), static_cast<int32_t>(entries.size()), single, false);
  // A cancelled screen changes nothing.
  if (RunAtlas(atlas) != kAtlasChosen) return 1;
  OAChoiceList choices = record->Choices();
  if (single) {
    const int32_t index = atlas.GetSelectedIndex();
    if (index == -1) return 1;
    choices.SelectIndices(&index, 1);
  } else {
    const std::vector<int32_t> indices = CheckedIndices(entries);
    choices.SelectIndices(indices.data(), static_cast<int32_t>(indices.size()));
  }
  record->changed = 1;
  SettingChanged(*record);
  return 1;
}

void CMainMenuDlg::SettingChanged(OASettingRecord& record) {
  shellbase::Host().ApplySettingsSubset(&record, 1);
  if (record.type == kOASettingSwitch) {
    OnOK();
    return;
  }
  RefreshSettingItems();
  LoadLayout(GetParam());
  Invalidate();
}

int CMainMenuDlg::OnOptionsPage(std::u16string_view command) {
  const std::u16string* page = nullptr;
  for (const auto& [name, records] : OptionsPageMap()) {
    if (platform::EqualsNoCase(name, command)) {
      page = &name;
      break;
    }
  }
  if (page == nullptr) return 0;
  // The page's own name: an item that differs from it in case still gets its records.
  PageSettingsCopy copy = CopyPageSettings(m_settings, *page);
  COptionsDlg options(copy.allSwitches ? kOptionsCheckOnlyMenu : kOptionsMenu, nullptr);
  options.SetPage(copy.records, copy.count);
  RunOptions(options);
  if (options.IsChanged()) {
    CopyBackSettings(m_settings, copy.records, copy.count);
    shellbase::Host().ApplySettingsSubset(copy.records, copy.count);
  }
  FreePageSettings(copy);
  if (toolkit::IsKeyNavigation()) toolkit::SetInputMode(kKeyNavigationInput);
  return 1;
}

void CMainMenuDlg::RefreshSettingItems() {
  for (const DynamicItem& dynamic : DynamicItems()) {
    RefreshSettingItem(m_settings, dynamic.menu, dynamic.item);
  }
  if (toolkit::CLayoutItem* layout = GetActiveLayout()) layout->Update();
}

}  // namespace screens
