#include "ui/screens/menu/OpenMenu.h"

#include "engine/core/OASettings.h"
#include "platform/Text.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/toolkit/menus/CLayoutItem.h"
#include "ui/toolkit/ScriptTargets.h"
#include "ui/toolkit/skin/SkinItemCell.h"

namespace screens {
namespace {

CMainMenuDlg* g_open = nullptr;
std::function<bool()> g_ready;

bool Ready() { return !g_ready || g_ready(); }

// The menu on show and on top: a screen it opened answers its own script steps.
bool Answerable() {
  return g_open != nullptr && g_open->IsCreated() && toolkit::TopSkinnedDialog() == g_open;
}

// The command of the active layout's cell that name names; empty when none.
std::u16string CellCommand(CMainMenuDlg& menu, std::u16string_view name) {
  toolkit::CLayoutItem* layout = menu.GetActiveLayout();
  if (layout == nullptr) return {};
  for (const toolkit::SkinItemCell& cell : layout->Cells()) {
    std::u16string invoke;
    if (cell.IsNamed(name, invoke) && !invoke.empty()) return invoke;
  }
  return {};
}

}  // namespace

int RunMainMenu(std::u16string_view name, OASettings* records, std::u16string& command,
                std::function<bool()> ready) {
  command.clear();
  CMainMenuDlg menu(0, name.empty() ? kStartScreen : name);
  menu.SetSettingsStore(records);
  std::function<bool()> outerReady = std::move(g_ready);
  g_ready = std::move(ready);
  const int result = menu.DoModal();
  g_ready = std::move(outerReady);
  command = menu.GetCommand();
  return result;
}

OpenMenuScope::OpenMenuScope(CMainMenuDlg& menu) : m_outer(g_open) { g_open = &menu; }
OpenMenuScope::~OpenMenuScope() { g_open = m_outer; }

std::u16string OpenMenuName() { return g_open != nullptr ? g_open->GetParam() : std::u16string(); }

bool AnswerOpenMenu(std::u16string_view name, std::u16string_view command) {
  // Only a menu on show: until its window exists there is nothing to tap or close.
  if (!Answerable()) return false;
  if (!platform::EqualsNoCase(g_open->GetParam(), name) &&
      !platform::EqualsNoCase(g_open->ScreenName(), name)) {
    return false;
  }
  CMainMenuDlg& menu = *g_open;
  if (command.empty()) {
    menu.SetCommand({});
    menu.OnCancel();
    return true;
  }
  const std::u16string cell = CellCommand(menu, command);
  const std::u16string chosen = cell.empty() ? std::u16string(command) : cell;
  if (!cell.empty()) {
    menu.SetCommand(chosen);
    menu.OnCommand(chosen);
    return true;
  }
  menu.SetCommand(chosen);
  menu.OnOK();
  return true;
}

bool AnswerOpenMenuRecord(std::u16string_view name, std::u16string_view value) {
  if (!Answerable() || !Ready()) return false;
  OASettings* store = g_open->SettingsStore();
  if (store == nullptr) return false;
  const std::u16string key(name);
  const std::u16string text(value);
  OASettingRecord* record = store->Find(key.c_str());
  if (record == nullptr || store->SetFromText(key.c_str(), text.c_str()) == 0) return false;
  // A switch closes the menu with its name as the command, as a tap on its item does.
  if (record->type == kOASettingSwitch) g_open->SetCommand(record->name);
  g_open->SettingChanged(*record);
  return true;
}

void RefreshOpenMenu() {
  if (g_open != nullptr && g_open->IsCreated()) g_open->Invalidate();
}

}  // namespace screens
