// The hardware-key actions: the 29 map actions a device key can be bound to, in the order the
// key page lists them, with their names in both interface languages; the names of the keys as
// the page and the capture dialog show them; where each action's code lives among the
// document's key lists ("Buttons", "Buttons2", "Joystick"); and the capture rules (which key a
// capture takes, and that one key drives at most one action). A code of 0 is unassigned.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr int kHardwareActionCount = 29;
// The key codes the settings keep: "Buttons", "Buttons2" and "Joystick".
inline constexpr int kHardwareKeyCount = 17;
inline constexpr int kHardwareKey2Count = 8;
inline constexpr int kJoystickKeyCount = 5;
// Actions whose code lives in "Buttons", then in "Buttons2" (the rest of the 8 is kept unused),
// then the joystick's four directions and its action key.
inline constexpr int kButtonsActions = 17;
inline constexpr int kButtons2Actions = 7;
inline constexpr int kFirstScrollAction = 24;  // left, up, right, down
inline constexpr int kCursorAction = 28;

// Named keys: Enter ("Action") and the four arrows.
inline constexpr uint32_t kActionKey = 13;
inline constexpr uint32_t kFirstArrowKey = 37;
inline constexpr uint32_t kLastArrowKey = 40;
// The device's application keys and the function keys, taken without being listed.
inline constexpr uint32_t kFirstApplicationKey = 0xC1;
inline constexpr uint32_t kLastApplicationKey = 0xD7;
inline constexpr uint32_t kFirstFunctionKey = 0x70;
inline constexpr uint32_t kLastFunctionKey = 0x7B;
// At most this many codes are read from a key-scan list.
inline constexpr size_t kMaxKeyScanCodes = 256;

// The action's name in the interface language of codePage (1251 Russian, else English); empty
// outside 0..28.
std::u16string HardwareActionName(int action, int codePage);
// "Action", "Left", "Up", "Right", "Down" (or their Russian names) for the named keys, "[%X]"
// for any other code, empty for 0.
std::u16string HardwareKeyName(uint32_t code, int codePage);
// A line of the key page's list: the bare name for 0, else the name, a blank and the key in
// brackets ("Find [C1]", "Position [Left]").
std::u16string HardwareKeyListEntry(int action, uint32_t code, int codePage);

// Where the 29 actions' codes live: "Buttons"[i] serves action i (0-16), "Buttons2"[i] action
// 17 + i (17-23), "Joystick" holds the action key (28) and then left, up, right, down (24-27).
using HardwareKeySlots = std::array<uint32_t*, kHardwareActionCount>;
HardwareKeySlots MapHardwareKeys(std::span<uint32_t, kHardwareKeyCount> buttons,
                                 std::span<uint32_t, kHardwareKey2Count> buttons2,
                                 std::span<uint32_t, kJoystickKeyCount> joystick);

// "KeyScanEnabled" / "KeyScanDisabled": hexadecimal codes separated by blanks; zeros are
// skipped; reading stops at the first word that is not hexadecimal, after kMaxKeyScanCodes
// codes, or at a code that does not fit 32 bits.
std::vector<uint32_t> DecodeKeyScanList(std::u16string_view text);

// What the capture dialog does with a key going down.
enum class KeyCapture : uint8_t {
  Take,     // the key becomes the captured code
  PassOn,   // refused by "KeyScanDisabled": handled as if no filter were there
  Swallow,  // ignored
};
KeyCapture ClassifyCaptureKey(uint32_t code, std::span<const uint32_t> allowed,
                              std::span<const uint32_t> refused);

// Stores code for action and clears every other action with the same code, so one key drives
// at most one action. Nothing for an action outside the table.
void AssignHardwareKey(const HardwareKeySlots& slots, int action, uint32_t code);

}  // namespace shell
