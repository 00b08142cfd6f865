// A small skin pack for the list and text-entry dialogs: phone-style English and Russian
// keyboards (small and capital letters, in the language lists that the layout and caps buttons
// walk), a T9 keypad that is also the list menu "names", the control-button set "fullkeyboard",
// a scroll-button column, and day and night palettes beside the menu "finish".
//
// The keyboards are 4 rows of 3 keys; KeyboardKeys names them in order. The pack's keyboards
// are not the QWERTY ones: tests set the QWERTY setting off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace testsupport {

inline constexpr int32_t kKeyboardRows = 4;
inline constexpr int32_t kKeyboardCols = 3;

// The keys of a keyboard menu of the pack in grid order ("alpha-en", "alpha-ru-cap", "names"...).
std::vector<std::u16string> KeyboardKeys(std::u16string_view menu);
// The keyboards' control strip ("fullkeyboard") in order; the list's strip is Button_Abc,
// Backspace and Button_Done. The T9 keypad's keys are all characters: a key such as
// "Backspace" would put its letters on the keypad.
std::vector<std::u16string> KeyboardStrip();

// Writes the pack to path (the program folder's "LangPack.rsr"); false when it cannot.
bool WriteKeyboardSkinPack(std::u16string_view path);

// Where the list keyboard of a w x h screen puts a key of its grid and a strip button (centres).
platform::gdi::Point KeyCentre(int32_t widthPx, int32_t heightPx, int32_t index);
platform::gdi::Point StripCentre(int32_t widthPx, int32_t heightPx, int32_t index,
                                 int32_t buttons);

// The input-script step that taps a point ("tap X Y" and a new line).
std::string TapStep(platform::gdi::Point point);

// 200 place names: ten first syllables times twenty endings.
std::vector<std::u16string> PlaceNames();

}  // namespace testsupport
