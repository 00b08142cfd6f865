/*
 * Drives the hardware-keys settings page on a headless display through scripted taps and key
 * presses, then checks the key table, the game-input state, the messages shown and the rendered
 * frames. Each scenario queues steps in DialogSteps, which the application's idle hook advances
 * while DoModal blocks, and most checks run after DoModal returns from values the steps recorded.
 * The page writes new keys into the KeyTable arrays through the slots built from them. It also
 * writes into the gameInput integer, which these tests read as 0 for unused, 1 for wanted but not
 * held, and 2 for held.
 */
#include "shell/commands/CHardwareKeysPage.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ShellServices.h"
#include "platform/fw/controls/CheckBoxControl.h"
#include "platform/fw/controls/ListBoxControl.h"
#include "shell/commands/CKeyCaptureDlg.h"
#include "host/MessageBoxes.h"
#include "host/ShellHost.h"
#include "tests/support/skin/DialogSteps.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/program/TempProfile.h"

namespace shell {
namespace {

using platform::fw::CheckBoxControl;
using platform::fw::Dialog;
using platform::fw::kIdOk;
using platform::fw::ListBoxControl;
using testsupport::DialogSteps;
using testsupport::PressKey;
using testsupport::TapAt;
using testsupport::TapCentre;

// Row indices in the page's operation list, which also index the buttons array: row 0 is Zoom In
// and row 6 is Find.
constexpr int kZoomIn = 0;
constexpr int kFind = 6;

// The document's message function, as the page reaches it.
class RecordingHost final : public shellbase::ShellHost {
 public:
  // Installs itself as the shell host for its lifetime, so messages the page shows land in the
  // vectors below; the destructor clears the host so later tests never reach a destroyed object.
  RecordingHost() { shellbase::SetShellHost(this); }
  ~RecordingHost() override { shellbase::SetShellHost(nullptr); }
  int ShowMessage(std::u16string_view text, uint32_t flags) override {
    messages.emplace_back(text);
    this->flags.push_back(flags);
    return 1;
  }
  std::vector<std::u16string> messages;
  std::vector<uint32_t> flags;
};

struct KeyTable {
  // The first four operations, Zoom In among them, start with keys 0xC1 to 0xC4; the rest start
  // unassigned.
  std::array<uint32_t, 17> buttons{0xC1, 0xC2, 0xC3, 0xC4};
  std::array<uint32_t, 8> buttons2{};
  std::array<uint32_t, 5> joystick{13, 37, 38, 39, 40};
  // Declared after the arrays, so they are constructed before slots is built from them; the tests
  // read the arrays afterwards to see what the page assigned.
  HardwareKeySlots slots = MapHardwareKeys(buttons, buttons2, joystick);
};

struct HardwareKeysPageTest : testsupport::FwFixture, KeyTable {
  HardwareKeysPageTest() {
    // Shell services are global, so they are reset before and after each test to keep hold counts
    // and forced results from leaking between tests.
    platform::ResetShellServices();
    // Each idle pass of the modal loop advances the scripted steps.
    app.onIdle = [this] { steps(); };
  }
  ~HardwareKeysPageTest() override { platform::ResetShellServices(); }

  // Taps row of the page's list (a row in view).
  void TapRow(const Dialog& page, int row) {
    const auto* list = page.GetControl<ListBoxControl>(kIdcOperations);
    const platform::gdi::Rect r = list->ScreenRect();
    // The y offset counts rows from the first visible one and adds a few pixels to land inside the
    // row; x sits 20 pixels into the list.
    TapAt(display, r.left + 20, r.top + 1 + (row - list->TopIndex()) * list->RowHeightPx() + 2);
  }
  static std::u16string Row(const Dialog& page, int row) {
    return page.GetControl<ListBoxControl>(kIdcOperations)->Text(row);
  }
  // The capture dialog on top of the page, or null.
  Dialog* Capture() { return dynamic_cast<CKeyCaptureDlg*>(app.TopModal()); }

  testsupport::TempProfile profile;
  std::unique_ptr<platform::SettingsStore> settings = profile.Open();
  DialogSteps steps;
  int32_t gameInput = 0;
};

TEST_F(HardwareKeysPageTest, AssignsAKeyHoldingTheGameInputForTheCaptureOnly) {
  CHardwareKeysPage page(kHardwareKeysTemplate, slots, gameInput, settings.get(), nullptr);
  // Each flag starts opposite to its expected value, so a step that never ran fails its check.
  bool checkedAtStart = true, listEnabledAtStart = true, captureWhileDisabled = true;
  int holdsDuringCapture = 0, stateDuringCapture = 0;
  std::u16string findBefore, findAfter, zoomAfter;
  steps.Then([&] {
         checkedAtStart = page.GetControl<CheckBoxControl>(kIdcUseHotkeys)->IsChecked();
         listEnabledAtStart = page.GetControl<ListBoxControl>(kIdcOperations)->IsEnabled();
         findBefore = Row(page, kFind);
         TapRow(page, kFind);  // the list is disabled: nothing happens
       })
      .Then([&] {
        captureWhileDisabled = Capture() != nullptr;
        // Checking the box enables the list for the next tap.
        TapCentre(display, page.GetControl(kIdcUseHotkeys));
      })
      .Then([&] { TapRow(page, kFind); })
      .Then([&] {
        ASSERT_NE(Capture(), nullptr);
        // Read while the capture dialog is open: opening it holds the game input once and marks it
        // held (2).
        holdsDuringCapture = platform::ShellServices().gameKeyHolds;
        stateDuringCapture = gameInput;
        PressKey(display, 0xC1);  // "Zoom In"'s key
      })
      .Then([&] { TapCentre(display, Capture()->GetControl(kIdOk)); })
      .Then([&] {
        findAfter = Row(page, kFind);
        zoomAfter = Row(page, kZoomIn);
        TapCentre(display, page.GetControl(kIdOk));
      });
  EXPECT_EQ(page.DoModal(), kIdOk);
  EXPECT_TRUE(steps.Done());
  EXPECT_FALSE(checkedAtStart);
  EXPECT_FALSE(listEnabledAtStart);
  EXPECT_FALSE(captureWhileDisabled);
  EXPECT_EQ(findBefore, u"Find");
  EXPECT_EQ(holdsDuringCapture, 1);
  EXPECT_EQ(stateDuringCapture, 2);
  EXPECT_EQ(findAfter, u"Find [C1]");
  EXPECT_EQ(zoomAfter, u"Zoom In");
  // The captured key was taken from Zoom In, which held it by default, and given to Find.
  EXPECT_EQ(buttons[kFind], 0xC1u);
  EXPECT_EQ(buttons[kZoomIn], 0u);
  // Checked on OK: the game input is held from now on.
  EXPECT_EQ(gameInput, 2);
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 1);
}

TEST_F(HardwareKeysPageTest, ClearThenOkShowsTheBareName) {
  gameInput = 2;  // already held: the capture neither takes nor gives it back
  platform::HoldGameKeys(true);
  CHardwareKeysPage page(kHardwareKeysTemplate, slots, gameInput, settings.get(), nullptr);
  std::u16string before, after;
  steps.Then([&] {
         before = Row(page, kZoomIn);
         TapRow(page, kZoomIn);
       })
      .Then([&] { TapCentre(display, Capture()->GetControl(kIdcCaptureClear)); })
      .Then([&] { TapCentre(display, Capture()->GetControl(kIdOk)); })
      .Then([&] {
        after = Row(page, kZoomIn);
        TapCentre(display, page.GetControl(kIdcUseHotkeys));  // unchecked
      })
      .Then([&] { TapCentre(display, page.GetControl(kIdOk)); });
  EXPECT_EQ(page.DoModal(), kIdOk);
  // Zoom In's key comes from the KeyTable defaults.
  EXPECT_EQ(before, u"Zoom In [C1]");
  EXPECT_EQ(after, u"Zoom In");
  EXPECT_EQ(buttons[kZoomIn], 0u);
  // Unchecked on OK: the held input is given back and not used.
  EXPECT_EQ(gameInput, 0);
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 0);
}

TEST_F(HardwareKeysPageTest, AFailedGameInputOpenShowsCannotSetHardwareKey) {
  RecordingHost host;
  // Forces the game-input open to fail, so tapping a row shows an error instead of the capture
  // dialog.
  platform::ShellServices().gameKeysResult = false;
  gameInput = 1;
  CHardwareKeysPage page(kHardwareKeysTemplate, slots, gameInput, settings.get(), nullptr);
  bool captureShown = true;
  steps.Then([&] { TapRow(page, kFind); })
      .Then([&] {
        captureShown = Capture() != nullptr;
        TapCentre(display, page.GetControl(kIdOk));
      });
  EXPECT_EQ(page.DoModal(), kIdOk);
  EXPECT_FALSE(captureShown);
  EXPECT_EQ(host.messages, std::vector<std::u16string>{u"Cannot set hardware key"});
  EXPECT_EQ(host.flags, std::vector<uint32_t>{shellbase::kMbIconError});
  EXPECT_EQ(buttons[kFind], 0u);
  // Checked on OK and still refused: wanted but closed.
  EXPECT_EQ(gameInput, 1);
}

TEST(HardwareKeysPageTemplates, ChosenByLanguageAndScreenShape) {
  // Code page 1252 chooses the English template and 1251 the Russian one; width greater than
  // height chooses the wide layout.
  EXPECT_EQ(HardwareKeysTemplateId(1252, 240, 320), kHardwareKeysTemplate);
  EXPECT_EQ(HardwareKeysTemplateId(1251, 240, 320), kHardwareKeysTemplateRussian);
  EXPECT_EQ(HardwareKeysTemplateId(1252, 320, 240), kHardwareKeysTemplateWide);
  EXPECT_EQ(HardwareKeysTemplateId(1251, 320, 240), kHardwareKeysTemplateWideRussian);
  EXPECT_EQ(HardwareKeysTemplateId(1252, 240, 240), kHardwareKeysTemplate);  // square: upright
  // The wide template is 320 pixels across, matching the landscape screen.
  EXPECT_EQ(HardwareKeysTemplate(kHardwareKeysTemplateWideRussian).rect.Width(), 320);
  EXPECT_EQ(HardwareKeysTemplate(kHardwareKeysTemplateRussian).caption, u"Настройка клавиш");
}

// The page and the capture dialog as they look, upright and wide.
struct PagePicture {
  int32_t width;
  int32_t height;
  int codePage;
  int32_t gameInput;  // 0: the list starts disabled
  const char16_t* pageGolden;
  const char16_t* captureGolden;
};

TEST(HardwareKeysPagePicture, PageAndCaptureDialog) {
  const PagePicture pictures[] = {
      {240, 320, 1252, 1, u"keys_page_en_240x320.png", u"key_capture_en_240x320.png"},
      {320, 240, 1251, 0, u"keys_page_ru_320x240.png", u"key_capture_ru_320x240.png"},
      {240, 320, 1251, 1, u"keys_page_ru_240x320.png", u"key_capture_ru_240x320.png"},
  };
  // Each picture gets its own display, clock, application and key table, so one screen shape
  // carries nothing into the next.
  for (const PagePicture& p : pictures) {
    platform::ResetShellServices();
    testsupport::FakeClock clock;
    platform::fw::HeadlessDisplay display{platform::fw::DisplayConfig{p.width, p.height}};
    testsupport::ScriptedApplication app{display, clock};
    KeyTable keys;
    int32_t gameInput = p.gameInput;
    const int id = HardwareKeysTemplateId(p.codePage, p.width, p.height);
    CHardwareKeysPage page(id, keys.slots, gameInput, nullptr, nullptr);
    platform::fw::Frame565 pageFrame, captureFrame;
    DialogSteps steps;
    steps.Then([&] {
           // The page is captured before any tap, as it first appears; with gameInput 0 the box is
           // then checked so the list accepts the row tap.
           display.ReadFrame(pageFrame);
           if (gameInput == 0) TapCentre(display, page.GetControl(kIdcUseHotkeys));
         })
        .Then([&] {
           const auto* list = page.GetControl<ListBoxControl>(kIdcOperations);
           const platform::gdi::Rect r = list->ScreenRect();
           // Taps the fourth row, relying on the list being unscrolled as on first display.
           TapAt(display, r.left + 20, r.top + 1 + 3 * list->RowHeightPx() + 2);
         })
        .Then([&] { PressKey(display, 0xC5); })
        .Then([&] {
          // Captured after 0xC5 is pressed, so the picture includes the dialog's response to a
          // key; Cancel then closes the capture without OK.
          display.ReadFrame(captureFrame);
          TapCentre(display, dynamic_cast<Dialog*>(app.TopModal())->GetControl(platform::fw::kIdCancel));
        })
        .Then([&] { TapCentre(display, page.GetControl(kIdOk)); });
    // Set after the steps are queued; DoModal then runs them from its idle passes.
    app.onIdle = [&] { steps(); };
    EXPECT_EQ(page.DoModal(), kIdOk);
    EXPECT_TRUE(steps.Done());
    // Golden images are looked up in a folder beside this source file.
    const std::u16string folder = testsupport::GoldenFolderBeside(__FILE__);
    EXPECT_TRUE(testsupport::MatchesGolden(pageFrame, folder + p.pageGolden));
    EXPECT_TRUE(testsupport::MatchesGolden(captureFrame, folder + p.captureGolden));
  }
  // Reset once more so the last picture's service state does not reach later tests.
  platform::ResetShellServices();
}

}  // namespace
}  // namespace shell
