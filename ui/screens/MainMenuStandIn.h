// Stand-ins of the main menu screens until they are built (docs/STANDINS.md): building the main
// menus at start-up and freeing the shared dialog buffers at close do nothing, and every named
// skin menu ("StartUp1" first of all) is one modal window over the map's finished frame with
// the menu's name, closed by a tap, a key or an input script's answer. Only a script's answer
// chooses a command: a command name, or a settings record set to a value (applied at once, as
// the menu's own items do; a switch then closes the menu with the record's name).
#pragma once

#include <functional>
#include <string>

class OASettings;
class jScreenContext;

namespace screens {

// Nothing until the main menu exists.
void BuildMainMenus();
void FreeSharedDialogBuffers();

// Runs the menu name modally over the context's finished frame (shown once mapReady says the
// frame exists; RefreshOpenMenu looks again). 1 when an item chose a command (then in command), else 0;
// -1 when the window could not be made.
int RunMainMenu(std::u16string_view name, jScreenContext* context,
                std::function<bool()> mapReady, std::u16string& command);
// The settings records the next menus show (the opener's; null: none).
void SetMainMenuSettings(OASettings* records);
// The name of the menu that is open now, empty when none is.
std::u16string OpenMenuName();
// Closes the open menu when its name is name (without regard to case), choosing command when
// one is given; true when it did.
bool AnswerOpenMenu(std::u16string_view name, std::u16string_view command = {});
// Sets the open menu's settings record name from value (OASettings::SetFromText: "1" is on for
// a switch, a choice's text for a list) and applies it; a switch then closes the menu with the
// record's name as its command. False (nothing changed) when no menu with records is open or
// no record has that name.
bool AnswerOpenMenuRecord(std::u16string_view name, std::u16string_view value);
// Asks the open menu to show and paint again (its frame may have become ready).
void RefreshOpenMenu();

}  // namespace screens
