/*
 * Tests for CADMBaseDialog and the skin UI helpers, driving a TestDialog over a FakeMenuTarget
 * through a SkinDialogRunner script of waits, taps, keys, wheel turns and named frame captures.
 * Each dialog case checks the run's end code, the counters the fake menu records, or the pixels of
 * captured frames; the golden case also compares against a frame that Expected() draws straight
 * from the menu. The screen size, input mode, key navigation, keyboard rectangle and dialog
 * canvases are global, so tests set them with guards or reset them in DialogRun::TearDown.
 */
#include "ui/toolkit/CADMBaseDialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/graphics.h"
#include "platform/ShellServices.h"
#include "platform/fw/display/Display.h"
#include "tests/support/skin/FakeMenuTarget.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {
namespace {

using platform::gdi::Rect;
using testsupport::FakeMenuTarget;
using testsupport::ScreenSizeGuard;
using testsupport::SkinDialogRunner;

// A dialog over the fake menu; its new screen (PaintScreen) is the menu's full picture.
class TestDialog : public CADMBaseDialog {
 public:
  // The dialog has no parent and keeps only a reference to the menu, so the menu must outlive the
  // dialog.
  explicit TestDialog(FakeMenuTarget& menu) : CADMBaseDialog(nullptr), m_menu(menu) {}
  // ResetMenus runs here, before the base part is torn down.
  ~TestDialog() override { ResetMenus(); }

  // Base setup runs first; then the fake menu becomes active menu 0 and fills the client area.
  // Capture is opt-in so that a tap outside the client, as in the cancel case, still reaches the
  // dialog.
  bool OnInitDialog() override {
    CADMBaseDialog::OnInitDialog();
    SetActiveMenu(&m_menu, 0);
    SetMenuRect(ClientRect());
    if (capture) SetCapture();
    return true;
  }
  void PaintScreen(platform::gdi::Dc& dc, const Rect& rect, GraphicsCanvas* canvas) override {
    m_menu.Draw(dc, rect, canvas);
  }
  // The mode, tick count and slept total are sampled before the base paint. Full and pressed-item
  // paints are not counted; any other mode counts as a transition only when a clock is set. The
  // tick and sleep deltas are kept so a test can check that time passed only through sleeping.
  void PaintSkin(platform::gdi::Dc& dc, CSkinMenuTarget* menu) override {
    const int32_t mode = GetInputMode();
    const uint32_t ticks = platform::TickCountMs();
    const uint64_t slept = clock != nullptr ? clock->sleptMs : 0;
    CADMBaseDialog::PaintSkin(dc, menu);
    if (mode != kPaintFull && mode != kPaintPressedItem && clock != nullptr) {
      transitionTicks = platform::TickCountMs() - ticks;
      transitionSleeps = clock->sleptMs - slept;
      ++transitions;
    }
  }
  // The count is sampled before the base handles the timer, so it excludes the background that the
  // redraw itself paints.
  void OnTimer(uint32_t id) override {
    if (id == kRedrawTimerId) {
      ++redrawTicks;
      backgroundsAtRedraw = m_menu.backgrounds;
    }
    CADMBaseDialog::OnTimer(id);
  }

  bool capture = false;
  // Stays null unless a test sets it, and then no transitions are counted.
  testsupport::FakeClock* clock = nullptr;
  uint32_t transitionTicks = 0;
  uint64_t transitionSleeps = 0;
  int transitions = 0;
  int redrawTicks = 0;
  int backgroundsAtRedraw = 0;

 private:
  FakeMenuTarget& m_menu;
};

struct DialogRun : ::testing::Test {
  // Restores the globals that the dialog cases change, so one test's canvases or paint mode cannot
  // carry into the next.
  void TearDown() override {
    FreeDialogCanvases();
    SetInputMode(kPaintFull);
    SetDialogRect(Rect{});
  }
};

TEST_F(DialogRun, ANegativeTapAndTheCloseButtonEndWithCancel) {
  ScreenSizeGuard screen(240, 320);
  SkinDialogRunner runner({240, 320});
  FakeMenuTarget menu;
  menu.Lay(Rect{0, 0, 240, 320}, 2, 2);
  TestDialog dialog(menu);
  dialog.capture = true;
  // With capture on, a tap at x = -3 lands outside the client and ends the dialog with code 2.
  EXPECT_EQ(runner.Run(dialog, "wait 20\ntap -3 40\nwait 20").endCode, 2);

  FakeMenuTarget closing;
  closing.AddItem(Rect{10, 10, 100, 100}, u"STDBUTTONCLOSE");
  TestDialog second(closing);
  // The upper-case STDBUTTONCLOSE name still matches the close button, which also ends with 2.
  EXPECT_EQ(runner.Run(second, "tap 50 50\nwait 20").endCode, 2);

  FakeMenuTarget plain;
  plain.Lay(Rect{0, 0, 240, 320}, 1, 1);
  TestDialog third(plain);
  // A one-cell menu with no handler keeps the dialog open. The tap falls to the item hook, and the
  // two wheel notches arrive as 2 × kWheelDelta.
  EXPECT_EQ(runner.Run(third, "tap 50 50\nwheel 10 10 2\nwait 250").endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(plain.hooked, std::vector<std::u16string>{u"item0"});  // no handler: the item hook
  EXPECT_EQ(plain.wheel, 2 * platform::fw::kWheelDelta);
  EXPECT_GE(plain.timers.size(), 2u);  // the 100 ms menu timer
}

TEST_F(DialogRun, KeyNavigationTakesBackEnterAndArrowsAndPageButtonsFocusTheFirstItem) {
  ScreenSizeGuard screen(240, 320);
  SkinDialogRunner runner({240, 320});
  FakeMenuTarget menu;
  menu.Lay(Rect{0, 0, 240, 320}, 2, 2);
  menu.AddItem(Rect{0, 0, 1, 1}, u"StdButtonNext");
  TestDialog dialog(menu);
  dialog.AddButtonHandler(u"item0", [](CADMBaseDialog& d) { d.OnOK(); });
  // Key navigation is a global switch, so it is turned off again right after the run.
  SetKeyNavigation(true);
  const auto run = runner.Run(dialog, "wait 20\nkey back\nkey down\nkey 65\nkey enter\nwait 20");
  SetKeyNavigation(false);
  EXPECT_EQ(run.endCode, 1);  // Enter dispatched the focused item0
  EXPECT_EQ(menu.backKeys, 1);
  // Only the down arrow, key code 40, reaches the menu as a move; key 65 does not.
  EXPECT_EQ(menu.moves, std::vector<uint32_t>{40});

  FakeMenuTarget paged;
  paged.AddItem(Rect{0, 0, 100, 100}, u"stdbuttonnext");
  TestDialog second(paged);
  // A lower-case stdbuttonnext pages once and focuses the first item, so the name match ignores
  // case.
  runner.Run(second, "tap 50 50\nwait 20");
  EXPECT_EQ(paged.pageSteps, 1);
  EXPECT_GE(paged.firstFocus, 1);
  // Laid out at a size: the menu rectangle and a build with the dialog's flags.
  second.SetActiveMenu(&paged, 4);
  second.SetBuildFlags(7);
  // A 200 × 100 layout sets the menu rectangle and builds once with flags 7.
  second.LayoutMenus(200, 100);
  EXPECT_EQ(second.MenuRect(), (Rect{0, 0, 200, 100}));
  ASSERT_EQ(paged.builds.size(), 1u);
  EXPECT_EQ(paged.buildFlags, 7);
  // A zero width skips the build, leaving the count at one.
  second.LayoutMenus(0, 100);
  EXPECT_EQ(paged.builds.size(), 1u);
}

TEST_F(DialogRun, FullScreenComesBackAfterDeactivationAndASecondApplyDoesNothing) {
  ScreenSizeGuard screen(240, 320);
  SkinDialogRunner runner({240, 320});
  platform::ResetShellServices();
  FakeMenuTarget menu;
  TestDialog dialog(menu);
  dialog.SetPlacement(Rect{0, 50, 100, 100});
  // The window is created directly instead of through runner.Run, so the shell call log can be
  // read step by step.
  ASSERT_TRUE(dialog.Create(nullptr, Rect{0, 0, 240, 320}));
  runner.App().SetMainWindow(&dialog);
  dialog.OnInitDialog();
  EXPECT_TRUE(dialog.IsFullScreen());
  // The 100-high placement becomes the lower half of the 240 × 320 screen, 160 to 320.
  EXPECT_EQ(dialog.WindowRect(), (Rect{0, 160, 240, 320}));
  const auto& calls = platform::ShellServices().fullScreenCalls;
  ASSERT_EQ(calls.size(), 1u);
  // Applying full screen while already in full screen adds no shell call.
  dialog.ApplyFullScreen(true);
  EXPECT_EQ(calls.size(), 1u);
  // Deactivation switches full screen off, and reactivation switches it back on after the pending
  // work is pumped.
  runner.display.InjectActivate(false);
  runner.display.InjectActivate(true);
  runner.App().PumpPending();
  EXPECT_EQ(calls, (std::vector<uint32_t>{platform::kShellFullScreenOn, platform::kShellFullScreenOff,
                                           platform::kShellFullScreenOn}));
  EXPECT_EQ(dialog.MenuBarsHidden(), 0);  // the shell has none here
  runner.App().SetMainWindow(nullptr);
  dialog.Destroy();
  // Destroy leaves full screen off.
  EXPECT_EQ(calls.back(), platform::kShellFullScreenOff);
  EXPECT_FALSE(dialog.IsFullScreen());
}

TEST(SkinUiState, ScaleRoundingSwipeAndPanel) {
  struct Case {
    int32_t w, h;
    double scale;
  };
  for (const Case c : {Case{240, 320, 1.0}, Case{480, 640, 2.0}, Case{320, 240, 1.0},
                       Case{420, 500, 2.0}, Case{200, 300, 2.0 / 3.0}, Case{100, 100, 1.0 / 3.0},
                       Case{50, 64, 50.0 / 240.0}}) {
    ScreenSizeGuard screen(c.w, c.h);
    EXPECT_DOUBLE_EQ(GetSkinScale(), c.scale) << c.w << "x" << c.h;
  }
  // Halves round away from zero in both directions.
  EXPECT_EQ(SkinRoundToInt(-2.5), -3);
  EXPECT_EQ(SkinRoundToInt(2.5), 3);
  EXPECT_EQ(SkinRoundToInt(-2.4), -2);
  ScreenSizeGuard screen(240, 320);  // threshold 48
  // A 48-pixel move is exactly the threshold and is not a swipe; 49 is.
  EXPECT_EQ(CFullScreenDialog::TestSwipe(100, 100, 148, 100), 0);
  EXPECT_EQ(CFullScreenDialog::TestSwipe(100, 100, 149, 100), kSwipeRight);
  // dx = -49 and dy = +60 both exceed 48, so the flags combine.
  EXPECT_EQ(CFullScreenDialog::TestSwipe(100, 100, 51, 160), kSwipeLeft | kSwipeDown);
  EXPECT_EQ(CFullScreenDialog::TestSwipe(100, 200, 100, 151), kSwipeUp);
  // An end point at x = 300, past the 240-wide screen, gives no swipe.
  EXPECT_EQ(CFullScreenDialog::TestSwipe(100, 200, 300, 200), 0);  // beyond the screen
  EXPECT_EQ(CalcPanelRect(false), (Rect{0, 45, 100, 100}));
  // In portrait the panel spans the full width from y = 144; in landscape it spans the full height
  // from x = 144.
  EXPECT_EQ(CalcPanelRect(true), (Rect{0, 144, 240, 320}));
  ScreenSizeGuard landscape(320, 240);
  EXPECT_EQ(CalcPanelRect(true), (Rect{144, 0, 320, 240}));
  EXPECT_FALSE(HasKeyboardRect());
  // A rectangle of zero width already counts as set; Rect{} clears it.
  SetKeyboardRect(Rect{0, 0, 0, 1});
  EXPECT_TRUE(HasKeyboardRect());
  SetKeyboardRect(Rect{});
}

TEST_F(DialogRun, APressedItemPaintChangesOnlyThatItem) {
  ScreenSizeGuard screen(240, 320);
  SkinDialogRunner runner({240, 320});
  FakeMenuTarget menu;
  menu.Lay(Rect{0, 0, 240, 320}, 3, 4);
  TestDialog dialog(menu);
  const auto run = runner.Run(dialog, "wait 200\nframe before\npress 100 100\nframe pressed\nrelease 5 5\nwait 100\nframe after");
  ASSERT_EQ(run.frames.size(), 3u);
  // With 80-pixel cells, (100, 100) is column 1, row 1, which is item 4.
  ASSERT_EQ(menu.Hit(100, 100), 4);
  const Rect item = menu.items[4].Rect();
  const auto& a = run.frames.at("before");
  const auto& b = run.frames.at("pressed");
  int changed = 0;
  for (int32_t y = 0; y < a.height; ++y) {
    for (int32_t x = 0; x < a.width; ++x) {
      // Row-major index into the packed frame.
      const size_t i = static_cast<size_t>(y * a.width + x);
      if (a.pixels[i] == b.pixels[i]) continue;
      ++changed;
      EXPECT_TRUE(item.Contains(x, y)) << x << "," << y;
    }
  }
  // Every pixel of item 4 changed, and the loop above shows no pixel outside it did.
  EXPECT_EQ(changed, item.Width() * item.Height());
  EXPECT_EQ(run.frames.at("after").pixels, a.pixels);  // a release elsewhere paints it all again
}

TEST_F(DialogRun, TheRedrawTimerRepaintsOnceAfterTheLastPaint) {
  ScreenSizeGuard screen(240, 320);
  SkinDialogRunner runner({240, 320});
  FakeMenuTarget menu;
  menu.Lay(Rect{0, 0, 240, 320}, 2, 2);
  TestDialog dialog(menu);
  runner.Run(dialog, "wait 500");
  // Over 500 ms with no input, the redraw timer fires exactly once.
  EXPECT_EQ(dialog.redrawTicks, 1);
  // The redraw paints the background once more after the timer tick.
  EXPECT_EQ(menu.backgrounds, dialog.backgroundsAtRedraw + 1);
  EXPECT_FALSE(dialog.InitialRedraw());
}

// What the screen must show after a transition: the new screen, or (vertical, full screen) the
// background with the items that stay fixed.
platform::fw::Frame565 Expected(FakeMenuTarget& menu, int32_t w, int32_t h, bool vertical) {
  // Draws the reference into a fresh canvas, then copies each row of w pixels into a packed frame.
  // In the vertical case only the kFilterExtra items are drawn over the background.
  testsupport::TestCanvas t(w, h);
  if (vertical) {
    menu.DrawBackground(t.dc, Rect{0, 0, w, h}, t.canvas);
    menu.DrawItems(t.dc, Rect{0, 0, w, h}, t.canvas, kFilterExtra);
  } else {
    menu.Draw(t.dc, Rect{0, 0, w, h}, t.canvas);
  }
  platform::fw::Frame565 frame{w, h, {}};
  for (int32_t y = 0; y < h; ++y) frame.pixels.insert(frame.pixels.end(), CanvasRow(t.canvas, y), CanvasRow(t.canvas, y) + w);
  return frame;
}

TEST_F(DialogRun, GoldenTransitionsEndOnTheNewScreenMovingTheClockOnlyBySleeping) {
  struct Case {
    int32_t mode;
    const char* name;
  };
  // Bits 1 and 2 are the vertical modes; 512 paints with no motion.
  const Case modes[] = {{4, "left"}, {8, "right"}, {1, "up"}, {2, "down"}, {512, "none"}};
  for (const int32_t width : {50, 240, 480}) {
    // Heights are 66, 320 and 640.
    const int32_t height = width * 4 / 3;
    ScreenSizeGuard screen(width, height);
    SkinDialogRunner runner({width, height});
    for (const Case& c : modes) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
      FakeMenuTarget menu;
      menu.Lay(Rect{0, 0, width, height}, 3, 4);
      menu.extra = 11;
      menu.background = 0x402010;
      TestDialog dialog(menu);
      dialog.clock = &runner.clock;
      const int32_t mode = c.mode;
      dialog.AddButtonHandler(u"item0", [mode](CADMBaseDialog& d) {
        // Setting the mode and invalidating makes the next paint a transition.
        SetInputMode(mode);
        d.Invalidate();
      });
      const auto run = runner.Run(dialog, "wait 200\ntap 8 8\nframe end");
      ASSERT_EQ(dialog.transitions, 1);
      // Ticks advance only through sleeps, so both deltas match.
      EXPECT_EQ(dialog.transitionTicks, dialog.transitionSleeps);
      if (c.mode == 512) {
        EXPECT_EQ(dialog.transitionSleeps, 0u);
      }
      const bool vertical = (c.mode & 3) != 0;
      const auto& end = run.frames.at("end");
      EXPECT_TRUE(end.pixels == Expected(menu, width, height, vertical).pixels);
      // Goldens are compared only at 240 wide and only for moving modes.
      if (width == 240 && c.mode != 512) {
        EXPECT_TRUE(testsupport::MatchesGolden(end, testsupport::GoldenFolderBeside(__FILE__) + u"transition_" +
                                                        std::u16string(c.name, c.name + std::strlen(c.name)) + u".png"));
      }
      // After the transition paint, the mode falls back to a full paint.
      EXPECT_EQ(GetInputMode(), kPaintFull);
    }
    // Canvases are freed before the next screen size.
    FreeDialogCanvases();
  }
}

}  // namespace
}  // namespace toolkit
