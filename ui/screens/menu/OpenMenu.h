// The opener of the main menu and the menu open now. The opener builds nothing itself: the
// caller hands it the settings records it built and runs the command it gives back. Input
// scripts answer the open menu by name: a tap on one of its items or a chosen command, or a
// settings record set and applied as the menu's own items do.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class OASettings;

namespace screens {

class CMainMenuDlg;

// Runs the main menu at screen name ("StartUp1" when empty) with the records as its settings
// store: DoModal's answer (0 nothing shown, 1 a command to run, 3 back to the map) and the
// command. ready says when the picture behind the menu is drawn (script answers that change
// settings wait for it); unset: at once.
int RunMainMenu(std::u16string_view name, OASettings* records, std::u16string& command,
                std::function<bool()> ready = {});

// Notes the menu as open for the scope of its modal run.
class OpenMenuScope {
 public:
  explicit OpenMenuScope(CMainMenuDlg& menu);
  ~OpenMenuScope();
  OpenMenuScope(const OpenMenuScope&) = delete;
  OpenMenuScope& operator=(const OpenMenuScope&) = delete;

 private:
  CMainMenuDlg* m_outer;
};

// The open menu's current screen, empty when no menu is open.
std::u16string OpenMenuName();
// When the open menu's current screen or the screen it was opened at is name (any case):
// without a command it is closed with nothing chosen; a command naming an item of the screen
// taps it; any other command is chosen as the menu's command and closes it. True when answered.
bool AnswerOpenMenu(std::u16string_view name, std::u16string_view command = {});
// Sets the open menu's settings record name from value ("1" is on for a switch, a choice's text
// for a list) and applies it; a switch then closes the menu with the record's name as its
// command, anything else refreshes the items that show it. False (nothing changed) when no menu
// with records is open, the picture behind it is not drawn yet, or no record has that name.
bool AnswerOpenMenuRecord(std::u16string_view name, std::u16string_view value);
// Paints the open menu again.
void RefreshOpenMenu();

}  // namespace screens
