/*
 * Unit-checks the key tables: action names in two code pages, key names and list entries, the
 * mapping of actions onto the three key arrays, the parsing of hex scan lists, the capture
 * dialog's key classification, and assignment that keeps each key on at most one action. Every
 * function here is called directly with no document or dialog.
 */
#include "shell/commands/HardwareKeys.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/Text.h"

namespace shell {
namespace {

// Converts to UTF-8 only so that failure messages show the text.
std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

TEST(HardwareKeysTest, ActionTableInBothLanguages) {
  EXPECT_EQ(HardwareActionName(0, 1252), u"Zoom In");
  EXPECT_EQ(HardwareActionName(6, 1252), u"Find");
  EXPECT_EQ(HardwareActionName(17, 1252), u"Jams");
  EXPECT_EQ(HardwareActionName(17, 1251), u"Пробки");
  EXPECT_EQ(HardwareActionName(28, 1252), u"Cursor");
  EXPECT_EQ(HardwareActionName(28, 1251), u"Курсор");
  // Indices outside the table give an empty name.
  EXPECT_EQ(HardwareActionName(-1, 1252), u"");
  EXPECT_EQ(HardwareActionName(kHardwareActionCount, 1251), u"");
  // Every action has a non-empty name in both code pages.
  for (int action = 0; action < kHardwareActionCount; ++action) {
    EXPECT_FALSE(HardwareActionName(action, 1252).empty()) << action;
    EXPECT_FALSE(HardwareActionName(action, 1251).empty()) << action;
  }
}

TEST(HardwareKeysTest, KeyNamesAndListEntries) {
  struct Case {
    uint32_t code;
    int codePage;
    std::u16string_view name;
    std::u16string_view entry;  // for "Find"
  };
  const Case cases[] = {
      {0, 1252, u"", u"Find"},
      {13, 1252, u"Action", u"Find [Action]"},
      {13, 1251, u"Ввод", u"Искать на карте [Ввод]"},
      {37, 1252, u"Left", u"Find [Left]"},
      {38, 1252, u"Up", u"Find [Up]"},
      {39, 1251, u"Вправо", u"Искать на карте [Вправо]"},
      {40, 1252, u"Down", u"Find [Down]"},
      {0xC1, 1252, u"[C1]", u"Find [C1]"},
      {0x41, 1251, u"[41]", u"Искать на карте [41]"},
      {0xDEADBEEF, 1252, u"[DEADBEEF]", u"Find [DEADBEEF]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HardwareKeyName(c.code, c.codePage), c.name) << c.code;
    EXPECT_EQ(HardwareKeyListEntry(6, c.code, c.codePage), c.entry) << Utf8(c.entry);
  }
}

TEST(HardwareKeysTest, ActionsMapOntoTheThreeKeyLists) {
  std::array<uint32_t, 17> buttons{};
  std::array<uint32_t, 8> buttons2{};
  std::array<uint32_t, 5> joystick{};
  const HardwareKeySlots slots = MapHardwareKeys(buttons, buttons2, joystick);
  // Writing 100 plus the action into each slot shows where every action lands.
  for (int action = 0; action < kHardwareActionCount; ++action) *slots[action] = 100 + action;
  for (int i = 0; i < 17; ++i) EXPECT_EQ(buttons[i], 100u + i);
  // Actions 17 to 23 land in the second array's first seven entries.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(buttons2[i], 117u + i);
  EXPECT_EQ(buttons2[7], 0u);  // kept, serves no action
  // The joystick's action key, then left, up, right, down.
  EXPECT_EQ(joystick, (std::array<uint32_t, 5>{128, 124, 125, 126, 127}));
}

TEST(HardwareKeysTest, KeyScanListsReadHexCodesSkippingZeros) {
  struct Case {
    std::u16string_view text;
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {u"", {}},
      {u"41", {0x41}},
      {u"41 c2 0 7b", {0x41, 0xC2, 0x7B}},
      {u"  a1\tB2  ", {0xA1, 0xB2}},
      {u"41 zz 42", {0x41}},             // reading stops at a word that is not a code
      {u"ffffffff 100000000 5", {0xFFFFFFFF}},  // past 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeKeyScanList(c.text), c.codes) << Utf8(c.text);

  std::u16string many;
  for (int i = 0; i < 1000; ++i) many += u"c1 ";
  // A thousand codes are cut to kMaxKeyScanCodes.
  EXPECT_EQ(DecodeKeyScanList(many).size(), kMaxKeyScanCodes);
}

TEST(HardwareKeysTest, CaptureTakesNamedApplicationFunctionAndListedKeys) {
  const std::vector<uint32_t> none;
  const std::vector<uint32_t> enabled{0x41};
  const std::vector<uint32_t> disabled{0xC2, 0x70, 0x0D};
  struct Case {
    uint32_t code;
    const std::vector<uint32_t>& allowed;
    const std::vector<uint32_t>& refused;
    KeyCapture expected;
  };
  // Enter and the arrows are taken even when refused. Any other refused code passes on, even one
  // in the application range, an F key or a listed one. 0xC1 to 0xD7 and F1 to F12 are taken
  // without a list, and other codes are taken only when listed, else swallowed.
  const Case cases[] = {
      {0xC1, none, none, KeyCapture::Take},       // an application key needs no listing
      {0xD7, none, none, KeyCapture::Take},
      {0xD8, none, none, KeyCapture::Swallow},
      {0x70, none, none, KeyCapture::Take},       // F1
      {0x7B, none, none, KeyCapture::Take},       // F12
      {0x41, none, none, KeyCapture::Swallow},    // 'A' only when listed
      {0x41, enabled, none, KeyCapture::Take},
      {0xC2, none, disabled, KeyCapture::PassOn},  // refused although in the range
      {0x70, enabled, disabled, KeyCapture::PassOn},
      {0x41, enabled, enabled, KeyCapture::PassOn},
      {13, none, disabled, KeyCapture::Take},      // Enter and the arrows come first
      {37, none, none, KeyCapture::Take},
      {40, none, none, KeyCapture::Take},
      {27, none, none, KeyCapture::Swallow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyCaptureKey(c.code, c.allowed, c.refused), c.expected) << c.code;
  }
}

TEST(HardwareKeysTest, OneKeyDrivesAtMostOneAction) {
  std::array<uint32_t, 17> buttons{0xC1, 0xC2, 0xC3, 0xC4};
  std::array<uint32_t, 8> buttons2{};
  std::array<uint32_t, 5> joystick{13, 37, 38, 39, 40};
  const HardwareKeySlots slots = MapHardwareKeys(buttons, buttons2, joystick);
  // "Zoom In"'s key taken for "Find": "Zoom In" is unassigned.
  AssignHardwareKey(slots, 6, 0xC1);
  EXPECT_EQ(buttons[6], 0xC1u);
  EXPECT_EQ(buttons[0], 0u);
  EXPECT_EQ(buttons[1], 0xC2u);
  // An arrow taken from the joystick for "Jams".
  AssignHardwareKey(slots, 17, 37);
  EXPECT_EQ(buttons2[0], 37u);
  EXPECT_EQ(joystick[1], 0u);
  // Clearing one action leaves the other unassigned ones alone.
  AssignHardwareKey(slots, 1, 0);
  EXPECT_EQ(buttons[1], 0u);
  EXPECT_EQ(buttons[2], 0xC3u);
  // An action index past the table changes nothing.
  AssignHardwareKey(slots, kHardwareActionCount, 0xC3);  // outside the table: nothing
  EXPECT_EQ(buttons[2], 0xC3u);
}

}  // namespace
}  // namespace shell
