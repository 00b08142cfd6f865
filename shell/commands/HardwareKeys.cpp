/*
 * Turns hardware-key codes into display text, places the 29 actions' codes in the document's three
 * key lists, reads key-scan lists, and decides what a key capture does. Texts come from the
 * interface-text table for the code page through Pick. Enter and the four arrows have named texts,
 * and every other code shows as bracketed hexadecimal. MapHardwareKeys hands out pointers into the
 * caller's arrays, so AssignHardwareKey writes straight into those lists, and the slots are usable
 * only while the arrays live.
 */
#include "shell/commands/HardwareKeys.h"

#include <algorithm>
#include <cstdio>

#include "platform/Text.h"
#include "ui/toolkit/skin/InterfaceText.h"

namespace shell {
namespace hardware_keys {

// The actions' names in the language pack, by action.
constexpr std::array<const char16_t*, kHardwareActionCount> kActions{{
    u"@key_action_zoom_in",
    u"@key_action_zoom_out",
    u"@key_action_step_back",
    u"@key_action_position",
    u"@key_action_bookmarks",
    u"@key_action_add_bookmark",
    u"@key_action_find",
    u"@key_action_highlight_off",
    u"@key_action_route_overview",
    u"@key_action_legend",
    u"@key_action_edit_route",
    u"@key_action_load_route",
    u"@key_action_save_route",
    u"@key_action_remove_route",
    u"@key_action_gps_on_off",
    u"@key_action_parking",
    u"@key_action_update",
    u"@key_action_jams",
    u"@key_action_full_screen",
    u"@key_action_night_palette",
    u"@key_action_minimize",
    u"@key_action_switch_screen",
    u"@key_action_screenshot",
    u"@key_action_exit",
    u"@key_action_left",
    u"@key_action_up",
    u"@key_action_right",
    u"@key_action_down",
    u"@key_action_cursor",
}};

// Enter, then the arrows from kFirstArrowKey on.
constexpr const char16_t* kActionKeyName = u"@key_action";
// Indexed by code minus kFirstArrowKey, so the order has to match codes 37 to 40.
constexpr std::array<const char16_t*, 4> kArrowNames{{u"@key_left", u"@key_up", u"@key_right",
                                                      u"@key_down"}};

std::u16string Pick(const char16_t* key, int codePage) {
  return toolkit::InterfaceText(key, codePage);
}

// A null result tells callers to fall back to the hexadecimal form.
const char16_t* NamedKey(uint32_t code) {
  if (code == kActionKey) return kActionKeyName;
  if (code >= kFirstArrowKey && code <= kLastArrowKey) return kArrowNames[code - kFirstArrowKey];
  return nullptr;
}

// For example, 193 gives "[C1]". Sixteen bytes hold the brackets, up to eight digits and the
// terminator.
std::u16string HexCode(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "[%X]", code);
  return platform::Utf8ToUtf16(text);
}

// Accepts both letter cases; -1 marks a character that is not a hexadecimal digit.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool Contains(std::span<const uint32_t> codes, uint32_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace hardware_keys

// The range check comes before indexing, so -1 or 29 yields an empty string.
std::u16string HardwareActionName(int action, int codePage) {
  if (action < 0 || action >= kHardwareActionCount) return {};
  return hardware_keys::Pick(hardware_keys::kActions[static_cast<size_t>(action)], codePage);
}

// Named keys come back without brackets, while the hexadecimal form carries its own.
std::u16string HardwareKeyName(uint32_t code, int codePage) {
  if (code == 0) return {};
  if (const char16_t* named = hardware_keys::NamedKey(code))
    return hardware_keys::Pick(named, codePage);
  return hardware_keys::HexCode(code);
}

// Code 0 leaves the bare action name. Code 37 appends a blank and the left-arrow text in added
// brackets. Code 0xC1 appends a blank and "[C1]", whose brackets come from HexCode.
std::u16string HardwareKeyListEntry(int action, uint32_t code, int codePage) {
  std::u16string entry(HardwareActionName(action, codePage));
  if (code == 0) return entry;
  entry += u' ';
  if (const char16_t* named = hardware_keys::NamedKey(code)) {
    entry += u'[';
    entry += hardware_keys::Pick(named, codePage);
    entry += u']';
  } else {
    entry += hardware_keys::HexCode(code);
  }
  return entry;
}

// Fills every slot: all 17 Buttons for actions 0 to 16, the first 7 of Buttons2 for 17 to 23,
// joystick[1..4] for 24 to 27, and joystick[0] for 28.
HardwareKeySlots MapHardwareKeys(std::span<uint32_t, kHardwareKeyCount> buttons,
                                 std::span<uint32_t, kHardwareKey2Count> buttons2,
                                 std::span<uint32_t, kJoystickKeyCount> joystick) {
  HardwareKeySlots slots{};
  for (int i = 0; i < kButtonsActions; ++i) slots[static_cast<size_t>(i)] = &buttons[static_cast<size_t>(i)];
  for (int i = 0; i < kButtons2Actions; ++i) {
    slots[static_cast<size_t>(kButtonsActions + i)] = &buttons2[static_cast<size_t>(i)];
  }
  for (int i = 0; i < 4; ++i) {
    slots[static_cast<size_t>(kFirstScrollAction + i)] = &joystick[static_cast<size_t>(1 + i)];
  }
  slots[kCursorAction] = &joystick[0];
  return slots;
}

// Each pass skips blanks and tabs, then reads one run of hexadecimal digits. "C1 0 70" gives
// {0xC1, 0x70}, and "C1,70" gives {0xC1}, because the comma yields no digits and ends the loop.
std::vector<uint32_t> DecodeKeyScanList(std::u16string_view text) {
  std::vector<uint32_t> codes;
  size_t at = 0;
  while (codes.size() < kMaxKeyScanCodes) {
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
    uint64_t value = 0;
    size_t digits = 0;
    for (; at < text.size() && hardware_keys::HexDigit(text[at]) >= 0; ++at, ++digits) {
      value = value * 16 + static_cast<uint64_t>(hardware_keys::HexDigit(text[at]));
      // Returns the codes read so far without the word that overflows. For example, "100000000"
      // exceeds 32 bits.
      if (value > UINT32_MAX) return codes;
    }
    // This is reached at the end of the text or at a character that is neither a blank nor a
    // digit.
    if (digits == 0) break;
    if (value != 0) codes.push_back(static_cast<uint32_t>(value));
  }
  return codes;
}

// The order of the tests decides the result. A named key is taken even if it is refused. A code
// found in both lists passes on, because refused is tested first. Application and function keys
// are taken without being listed. Anything else is swallowed.
KeyCapture ClassifyCaptureKey(uint32_t code, std::span<const uint32_t> allowed,
                              std::span<const uint32_t> refused) {
  if (hardware_keys::NamedKey(code) != nullptr) return KeyCapture::Take;
  if (hardware_keys::Contains(refused, code)) return KeyCapture::PassOn;
  if (hardware_keys::Contains(allowed, code) ||
      (code >= kFirstApplicationKey && code <= kLastApplicationKey) ||
      (code >= kFirstFunctionKey && code <= kLastFunctionKey)) {
    return KeyCapture::Take;
  }
  return KeyCapture::Swallow;
}

// Every slot is dereferenced, so all of them must point somewhere, as MapHardwareKeys ensures.
void AssignHardwareKey(const HardwareKeySlots& slots, int action, uint32_t code) {
  if (action < 0 || action >= kHardwareActionCount) return;
  *slots[static_cast<size_t>(action)] = code;
  // Assigning 0 clears only this action.
  if (code == 0) return;
  // If the key was already bound elsewhere, it is moved. For example, if zoom in held 0x70 and
  // 0x70 is assigned to find, then find gets 0x70 and zoom in becomes 0.
  for (int other = 0; other < kHardwareActionCount; ++other) {
    if (other != action && *slots[static_cast<size_t>(other)] == code) {
      *slots[static_cast<size_t>(other)] = 0;
    }
  }
}

}  // namespace shell
