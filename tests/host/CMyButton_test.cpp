/*
 * Checks the night colour rule and how a button picks fill, text and background from its focus and
 * selected bits and the shared palette. SetInterfaceColors fills the colour set that Colors() and
 * CMyButton::LookFor read. The installed ShellHost decides whether GetFaceColor gives the day or
 * night face, so each test changes global state that the fixture restores.
 */
#include "host/CMyButton.h"

#include <gtest/gtest.h>

#include "platform/gdi/SysColor.h"
#include "host/InterfaceColors.h"
#include "host/ShellHost.h"

namespace shellbase {
namespace {

struct NightHost : ShellHost {
  bool IsNightPalette() override { return true; }
};

struct CMyButtonTest : ::testing::Test {
  // Clears the host and rebuilds the colours from the system's button face, highlight and active
  // caption, so later tests start from the defaults.
  ~CMyButtonTest() override {
    SetShellHost(nullptr);
    using namespace platform::gdi;
    SetInterfaceColors(GetSysColor(kColorBtnFace), GetSysColor(kColorBtnHighlight),
                       GetSysColor(kColorActiveCaption));
  }
};

TEST_F(CMyButtonTest, NightFormsAreTwoThirdsOfRed) {
  // Only the red byte counts. 0xC0 is 192, and two thirds of it is 128, so every channel becomes
  // 0x80. A red of 1 truncates to 0.
  EXPECT_EQ(NightForm(0xC0C0C0), 0x808080u);
  EXPECT_EQ(NightForm(0x0000FF), 0xAAAAAAu);
  EXPECT_EQ(NightForm(0xFFFF00), 0u);
  EXPECT_EQ(NightForm(0x000001), 0u);
  SetInterfaceColors(0xC0C0C0, 0xFFFFFF, 0x0000FF);
  EXPECT_EQ(Colors().nightFace, 0x808080u);
  EXPECT_EQ(Colors().nightFrame, 0xAAAAAAu);
  EXPECT_EQ(Colors().nightText, 0xAAAAAAu);
  EXPECT_EQ(GetFaceColor(), 0xC0C0C0u);
  NightHost night;
  SetShellHost(&night);
  EXPECT_EQ(GetFaceColor(), 0x808080u);
}

TEST_F(CMyButtonTest, StatesChooseFillAndText) {
  SetInterfaceColors(0xC0C0C0, 0xFFFFFF, 0x0000FF);
  using platform::fw::kOdsFocus;
  using platform::fw::kOdsSelected;
  struct Case {
    uint32_t state;
    bool night;
    uint32_t fill, text;
  } cases[] = {
      {0, false, 0x0000FF, 0xFFFFFF},
      {kOdsSelected, false, 0x0000FF, 0xFFFFFF},  // pressed without focus: frame fill, white
      {kOdsFocus, false, 0xC0C0C0, 0x0000FF},
      {kOdsFocus | kOdsSelected, false, 0x0000FF, 0x0000FF},
      {0, true, 0xAAAAAA, 0xAAAAAA},
      {kOdsFocus, true, 0x808080, 0xAAAAAA},
  };
  for (const auto& c : cases) {
    auto look = CMyButton::LookFor(c.state, c.night);
    EXPECT_EQ(look.fill, c.fill) << c.state << c.night;
    EXPECT_EQ(look.text, c.text) << c.state << c.night;
    EXPECT_EQ(look.background, c.night ? 0x808080u : 0xC0C0C0u);
  }
}

}  // namespace
}  // namespace shellbase
