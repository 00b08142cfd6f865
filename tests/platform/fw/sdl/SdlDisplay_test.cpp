// The key translation needs no window. SDL's key codes are written as their numbers: a letter
// or digit is its lower-case character, other keys are their scan code with bit 30 set.
#include "platform/fw/sdl/SdlDisplay.h"

#include <gtest/gtest.h>

#include "platform/fw/VirtualKeys.h"

namespace sdl_display_test {

using namespace platform::fw;

namespace {

// Sets bit 30 on a scan code to give SDL's key code for a key with no character, e.g. 80 becomes
// 0x40000000 | 0x50 = 0x40000050.
constexpr int32_t SdlScancodeKey(int32_t scancode) { return scancode | (1 << 30); }

}  // namespace

// Each case pairs an SDL key code with the virtual key the translation must return, and 0 means
// the key has none, as for F13, Caps Lock and '@'. Letters come back as their upper-case
// character, while digits keep their own. '=' and '+' both give kVkOemPlus. Keypad 1 to 9 give a
// run that starts at kVkApp1, so keypad 9 is kVkApp1 + 8.
TEST(SdlDisplay, TranslatesKeysToVirtualKeyCodes) {
  struct Case {
    const char* label;
    int32_t sdlKeycode;
    uint32_t expected;
  };
  const Case cases[] = {
      {"Enter", '\r', 13},
      {"keypad Enter", SdlScancodeKey(88), 13},
      {"Left", SdlScancodeKey(80), 37},
      {"Up", SdlScancodeKey(82), 38},
      {"Right", SdlScancodeKey(79), 39},
      {"Down", SdlScancodeKey(81), 40},
      {"F1", SdlScancodeKey(58), 112},
      {"F12", SdlScancodeKey(69), 123},
      {"a", 'a', 'A'},
      {"z", 'z', 'Z'},
      {"0", '0', '0'},
      {"9", '9', '9'},
      {"keypad 0", SdlScancodeKey(98), 96},
      {"keypad 1 is application key 1", SdlScancodeKey(89), kVkApp1},
      {"keypad 9 is application key 9", SdlScancodeKey(97), kVkApp1 + 8},
      {"Escape", 27, kVkEscape},
      {"plus", '+', kVkOemPlus},
      {"equals (unshifted plus)", '=', kVkOemPlus},
      {"minus", '-', kVkOemMinus},
      {"keypad plus", SdlScancodeKey(87), kVkAdd},
      {"keypad minus", SdlScancodeKey(86), kVkSubtract},
      {"Backspace", 8, kVkBack},
      {"Page Down", SdlScancodeKey(78), kVkNext},
      {"F13 has no code", SdlScancodeKey(104), 0},
      {"Caps Lock has no code", SdlScancodeKey(57), 0},
      {"a symbol has no code", '@', 0},
  };
  for (const Case& c : cases) {
    // The label goes into the failure message, so a failing row can be told apart within the one
    // loop.
    EXPECT_EQ(VirtualKeyFromSdlKeycode(c.sdlKeycode), c.expected) << c.label;
  }
}

// IsDoubleClickPress takes the count of clicks in a run. Only counts 2 and 4 are double clicks,
// while 0, 1, 3 and 5 are not, so the third press starts a new pair.
TEST(SdlDisplay, EverySecondPressOfAClickRunIsADoubleClick) {
  const bool expected[] = {false, false, true, false, true, false};
  for (uint32_t clicks = 0; clicks < 6; ++clicks) {
    EXPECT_EQ(IsDoubleClickPress(clicks), expected[clicks]) << clicks << " clicks";
  }
}

}  // namespace sdl_display_test
