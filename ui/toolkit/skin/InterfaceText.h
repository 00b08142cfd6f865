// The program's own interface texts (status lines, message boxes, the shell's menus and command
// bar) in the interface language, from the language pack's string table. They are asked from
// every thread (a status line from the GPS thread) and before the skin is read (the start-up
// status lines), so they are read from a copy of the pack's string table of their own, loaded
// on first use and kept while the program folder stays the same, behind its own lock; the
// skin's CLangManager (user-interface thread only) is not touched. A key the pack lacks shows as
// its name. Loading this file's object installs the lookup as host's text source.
#pragma once

#include <string>
#include <string_view>

namespace platform::fw {
class Menu;
}

namespace toolkit {

// key "@name" in language codePage (1251 or 1252).
std::u16string InterfaceText(std::u16string_view key, int codePage);
// Tests: the texts of the pack in folder (absolute) instead of the program folder's; empty
// puts the program folder back.
void UseInterfaceTextsOf(std::u16string_view folder);
// key's text in the interface language with its first conversion replaced by value (the skin's
// format rule, SkinTextFormat.h).
std::u16string FormatInterfaceText(std::u16string_view key, std::u16string_view value);

// Menus written with "@name" texts (the shell's compiled-in menus) shown in language codePage:
// every item and sub-menu title whose text starts with "@" gets the pack's text.
void TranslateMenu(platform::fw::Menu& menu, int codePage);

}  // namespace toolkit
