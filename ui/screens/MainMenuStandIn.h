// Stand-ins of the main menu screens until they are built (docs/STANDINS.md): building the main
// menus at start-up and freeing the shared dialog buffers at close do nothing, and every named
// skin menu ("StartUp1" first of all) is one modal window over the map's finished frame with
// the menu's name, closed by a tap, a key or an input script's answer. It chooses no command.
#pragma once

#include <functional>
#include <string>

class jScreenContext;

namespace screens {

// Nothing until the main menu exists.
void BuildMainMenus();
void FreeSharedDialogBuffers();

// Runs the menu name modally over the context's finished frame (shown once mapReady says the
// frame exists; RefreshOpenMenu looks again). 1 when an item chose a command (then in command), else 0;
// -1 when the window could not be made. The stand-in chooses nothing: 0.
int RunMainMenu(std::u16string_view name, jScreenContext* context,
                std::function<bool()> mapReady, std::u16string& command);
// The name of the menu that is open now, empty when none is.
std::u16string OpenMenuName();
// Closes the open menu when its name is name (without regard to case); true when it did.
bool AnswerOpenMenu(std::u16string_view name);
// Asks the open menu to show and paint again (its frame may have become ready).
void RefreshOpenMenu();

}  // namespace screens
