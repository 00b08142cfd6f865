// The key codes the program sees: the handheld platform's virtual-key numbers, whatever
// keyboard the backend reads. The view compares them with the arrow keys and Enter, and the
// hardware-key assignment stores them in the settings, so the numbers are fixed.
#pragma once

#include <cstdint>

namespace platform::fw {

inline constexpr uint32_t kVkBack = 8;
inline constexpr uint32_t kVkTab = 9;
inline constexpr uint32_t kVkReturn = 13;
inline constexpr uint32_t kVkShift = 16;
inline constexpr uint32_t kVkControl = 17;
inline constexpr uint32_t kVkMenu = 18;  // Alt
inline constexpr uint32_t kVkEscape = 27;
inline constexpr uint32_t kVkSpace = 32;
inline constexpr uint32_t kVkAdd = 0x6B;        // keypad +
inline constexpr uint32_t kVkSubtract = 0x6D;   // keypad -
inline constexpr uint32_t kVkOemPlus = 0xBB;     // '=' / '+' key
inline constexpr uint32_t kVkOemMinus = 0xBD;    // '-' key
inline constexpr uint32_t kVkPrior = 33;  // Page Up
inline constexpr uint32_t kVkNext = 34;   // Page Down
inline constexpr uint32_t kVkEnd = 35;
inline constexpr uint32_t kVkHome = 36;
inline constexpr uint32_t kVkLeft = 37;
inline constexpr uint32_t kVkUp = 38;
inline constexpr uint32_t kVkRight = 39;
inline constexpr uint32_t kVkDown = 40;
inline constexpr uint32_t kVkInsert = 45;
inline constexpr uint32_t kVkDelete = 46;
inline constexpr uint32_t kVk0 = 48;  // '0'..'9' are 48..57
inline constexpr uint32_t kVkA = 65;  // 'A'..'Z' are 65..90
inline constexpr uint32_t kVkNumpad0 = 96;  // numeric keypad 0..9 are 96..105
// The handheld's application keys 1..9 are 0xC1..0xC9.
inline constexpr uint32_t kVkApp1 = 0xC1;
inline constexpr uint32_t kVkF1 = 112;      // F1..F12 are 112..123
inline constexpr uint32_t kVkF12 = 123;

}  // namespace platform::fw
