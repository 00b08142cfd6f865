/*
 * Tests CJamSendDlg, a modal dialog run by a scripted application on a headless display.
 * JamSendMode turns the flags into a mode, which sets the visible buttons, their titles, the
 * result each returns and their layout. Each test sets onIdle to inspect the dialog once it exists
 * and then press a button or end it, while DoModal runs the loop and returns the result. Beeps and
 * full-screen calls are recorded by the shell-services fake and reset around each test. Texts come
 * from KeyAndLanguage, and the last tests check scaling from a 240-pixel reference side.
 */
#include "host/CJamSendDlg.h"

#include <gtest/gtest.h>

#include "platform/ShellServices.h"
#include "host/DeviceDependent.h"
#include "platform/gdi/SysColor.h"
#include "host/InterfaceColors.h"
#include "host/ShellHost.h"
#include "platform/Text.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/program/FwTestKit.h"

namespace shellbase {
namespace {

using platform::gdi::Rect;

// The language pack's texts stand in as the last word of their keys and the language asked for
// (short enough that the buttons' probed fill stays clear of them).
std::u16string KeyAndLanguage(std::u16string_view key, int codePage) {
  // The text is the key's part after its last underscore plus the language, so a key ending in
  // "_cancel" under code page 1251 gives "cancel ru". A key with no underscore stays whole,
  // because npos + 1 wraps to 0.
  return std::u16string(key.substr(key.rfind(u'_') + 1)) + (codePage == 1251 ? u" ru" : u" en");
}

struct JamSendTest : testsupport::FwFixture {
  // The constructor clears the recorded shell services and installs the text source. The
  // destructor undoes both, so later tests see neither.
  JamSendTest() {
    platform::ResetShellServices();
    SetUiTextSource(&KeyAndLanguage);
  }
  ~JamSendTest() override {
    platform::ResetShellServices();
    SetUiTextSource(nullptr);
  }
};

TEST(JamSendModeTest, FlagsChooseTheMode) {
  struct Case {
    uint32_t flags;
    int mode;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {4, 4}, {5, 0}, {0x21, 1}, {0xF, 0}};
  for (const auto& c : cases) EXPECT_EQ(JamSendMode(c.flags), c.mode) << c.flags;
}

TEST_F(JamSendTest, TheRussianTemplateSpeaksRussian) {
  // The Russian template asks for texts in code page 1251, so each text ends in " ru". onIdle
  // reads the text and then ends the dialog with Cancel.
  CJamSendDlg dialog(kJamSendTemplateRussian, nullptr, 0, 3, u"");
  std::u16string text;
  app.onIdle = [&] {
    text = dialog.GetDlgItem(kIdcJamText)->Text();
    dialog.EndDialog(platform::fw::kIdCancel);
  };
  dialog.DoModal();
  EXPECT_EQ(text, u"question ru");
  EXPECT_EQ(dialog.Title(), u"caption ru");
  EXPECT_EQ(dialog.Button(kIdcJamNo).Title(), u"no ru");
  EXPECT_EQ(dialog.Button(kIdcJamCancel).Title(), u"cancel ru");
}

TEST_F(JamSendTest, NobodyAnswersCancelsOnThe21stTickWithOneBeep) {
  CJamSendDlg dialog(kJamSendTemplate, nullptr, 0, 4, u"");
  std::vector<int> positions;
  size_t beepsAtOpen = 99;
  std::u16string text;
  bool cancelShown = true;
  // Each idle step advances the fake clock by 100 ms, so 21 seconds take about 210 steps.
  app.stepMs = 100;
  app.onIdle = [&] {
    // 99 marks the first idle pass. Only that pass records the beeps, the text and whether Cancel
    // shows, before the dialog runs on.
    if (beepsAtOpen == 99) {
      beepsAtOpen = platform::ShellServices().beeps.size();
      text = dialog.GetDlgItem(kIdcJamText)->Text();
      cancelShown = dialog.Button(kIdcJamCancel).IsVisible();
    }
    // A position is recorded only when it changes, so the list holds each distinct value in order:
    // 0 to 20, 21 values in all.
    if (positions.empty() || positions.back() != dialog.Progress().Pos()) {
      positions.push_back(dialog.Progress().Pos());
    }
  };
  EXPECT_EQ(dialog.DoModal(), platform::fw::kIdCancel);
  EXPECT_EQ(beepsAtOpen, 0u);
  EXPECT_EQ(platform::ShellServices().beeps, (std::vector<uint32_t>{platform::kBeepQuestion}));
  EXPECT_EQ(text, u"question en");
  EXPECT_EQ(dialog.Title(), u"caption en");
  EXPECT_FALSE(cancelShown);
  EXPECT_EQ(positions.front(), 0);
  EXPECT_EQ(positions.back(), 20);
  EXPECT_EQ(positions.size(), 21u);
  EXPECT_EQ(platform::ShellServices().fullScreenCalls, (std::vector<uint32_t>{42, 21}));
  // About 21 s of the fake clock went by.
  EXPECT_GE(app.idleSteps, 210);
  EXPECT_LE(app.idleSteps, 225);
}

TEST_F(JamSendTest, ButtonsAnswerByModeAndLayOutOverTheScreen) {
  // The one button of mode 0 reads "OK" but answers Yes, as the dialog always did.
  struct Case {
    uint32_t flags;
    uint32_t press;
    int result;
  } cases[] = {{2, kIdcJamYes, 6},  {5, kIdcJamYes, 6}, {1, kIdcJamYes, 1},
               {1, kIdcJamNo, 2},   {3, kIdcJamYes, 6}, {3, kIdcJamNo, 7},
               {3, kIdcJamCancel, 2}, {4, kIdcJamNo, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.press);
    CJamSendDlg dialog(kJamSendTemplate, nullptr, 0, c.flags, u"Hello");
    std::vector<uint32_t> shown;
    std::u16string yesText, text;
    Rect yes, no, cancel, dialogRect;
    uint16_t background = 0, buttonFill = 0, buttonEdge = 0;
    app.onIdle = [&] {
      // The body runs once, on the first idle pass after creation; shown is never empty
      // afterwards.
      if (!shown.empty() || !dialog.IsCreated()) return;
      Rect y = dialog.Button(kIdcJamYes).WindowRect();
      // Three pixels are sampled: (2, 2) for the background, 6 pixels into the Yes button at
      // mid-height for its fill, and its top-left corner for its edge.
      background = display.PixelAt(2, 2);
      buttonFill = display.PixelAt(y.left + 6, (y.top + y.bottom) / 2);
      buttonEdge = display.PixelAt(y.left, y.top);
      for (uint32_t id : {kIdcJamYes, kIdcJamNo, kIdcJamCancel}) {
        if (dialog.Button(id).IsVisible()) shown.push_back(id);
      }
      yesText = dialog.Button(kIdcJamYes).Title();
      text = dialog.GetDlgItem(kIdcJamText)->Text();
      yes = dialog.Button(kIdcJamYes).WindowRect();
      no = dialog.Button(kIdcJamNo).WindowRect();
      cancel = dialog.Button(kIdcJamCancel).WindowRect();
      dialogRect = dialog.WindowRect();
      Rect b = dialog.Button(c.press).WindowRect();
      // Pointer down then up, 3 pixels inside the button's top-left corner, makes one click.
      display.InjectPointerDown(b.left + 3, b.top + 3);
      display.InjectPointerUp(b.left + 3, b.top + 3);
    };
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(text, u"Hello");
    EXPECT_EQ(dialogRect, (Rect{0, 0, 240, 320}));
    // By day without focus: face-coloured around, filled with the frame colour.
    auto to565 = [](uint32_t c) { return testsupport::Rgb565(c & 0xFF, (c >> 8) & 0xFF, c >> 16); };
    EXPECT_EQ(background, to565(GetFaceColor()));
    EXPECT_EQ(buttonEdge, to565(GetFaceColor()));
    EXPECT_EQ(buttonFill, to565(Colors().frame));
    const int mode = JamSendMode(c.flags);
    if (mode == 0) {
      EXPECT_EQ(shown, (std::vector<uint32_t>{kIdcJamYes}));
      EXPECT_EQ(yesText, u"OK");
      EXPECT_EQ(yes, (Rect{62, 120, 178, 150}));  // x = (8 + 240) / 4, width 240 - 2x
    } else if (mode == 1) {
      EXPECT_EQ(shown, (std::vector<uint32_t>{kIdcJamYes, kIdcJamNo}));
      EXPECT_EQ(yesText, u"OK");
      // Two halves of 108 pixels each, with 8-pixel margins and an 8-pixel gap between them.
      EXPECT_EQ(yes, (Rect{8, 120, 116, 150}));
      EXPECT_EQ(no, (Rect{124, 120, 232, 150}));
    } else if (mode == 3) {
      EXPECT_EQ(shown.size(), 3u);
      EXPECT_EQ(yesText, u"yes en");
      EXPECT_EQ(yes, (Rect{8, 120, 77, 150}));
      EXPECT_EQ(no, (Rect{82, 120, 158, 150}));
      EXPECT_EQ(cancel, (Rect{165, 120, 232, 150}));
    } else {
      EXPECT_EQ(shown, (std::vector<uint32_t>{kIdcJamYes, kIdcJamNo}));
    }
    EXPECT_EQ(platform::ShellServices().fullScreenCalls.back(), platform::kShellFullScreenOff);
    EXPECT_TRUE(platform::ShellServices().beeps.empty());
    // Shell services are reset after each case, so each case's beeps and full-screen calls start
    // empty.
    platform::ResetShellServices();
  }
}

// A screen twice the reference size gets every rectangle doubled; a second size change of the
// same size moves nothing (the one-button layout does not creep).
struct JamSendLargeScreenTest : ::testing::Test {
  testsupport::FakeClock clock;
  // 480 x 640 is twice the 240 x 320 screen used by the other tests.
  platform::fw::HeadlessDisplay display{platform::fw::DisplayConfig{480, 640}};
  testsupport::ScriptedApplication app{display, clock};
  ~JamSendLargeScreenTest() override { platform::ResetShellServices(); }
};

TEST_F(JamSendLargeScreenTest, RectanglesScaleFromTheReferenceScreen) {
  struct Case {
    uint32_t flags;
    Rect yes, no, cancel;
  } cases[] = {
      {0, {124, 240, 356, 300}, {}, {}},
      {1, {16, 240, 232, 300}, {248, 240, 464, 300}, {}},
      {3, {16, 240, 154, 300}, {165, 240, 315, 300}, {330, 240, 464, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    CJamSendDlg dialog(kJamSendTemplate, nullptr, 0, c.flags, u"");
    Rect text, progress, first[3], second[3];
    app.onIdle = [&] {
      if (!dialog.IsCreated()) return;
      text = dialog.GetDlgItem(kIdcJamText)->WindowRect();
      progress = dialog.Progress().WindowRect();
      const uint32_t ids[] = {kIdcJamYes, kIdcJamNo, kIdcJamCancel};
      for (int i = 0; i < 3; ++i) first[i] = dialog.Button(ids[i]).WindowRect();
      // A second size change to the same size must leave every button where it was.
      dialog.OnSize(480, 640);
      for (int i = 0; i < 3; ++i) second[i] = dialog.Button(ids[i]).WindowRect();
      dialog.OnCancel();
    };
    EXPECT_EQ(dialog.DoModal(), platform::fw::kIdCancel);
    EXPECT_EQ(text, (Rect{16, 80, 464, 160}));
    EXPECT_EQ(progress, (Rect{16, 180, 464, 208}));
    EXPECT_EQ(first[0], c.yes);
    if (c.flags != 0) {
      EXPECT_EQ(first[1], c.no);
    }
    if (c.flags == 3) {
      EXPECT_EQ(first[2], c.cancel);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(second[i], first[i]) << i;
  }
}

// The notice form: a box across the middle of the screen with its text and an OK button, no
// bar and no beep, the screen's full-screen state untouched; it closes itself as OK after three
// seconds, or at once on OK.
class NoticeNightHost : public ShellHost {
 public:
  // Reports the night flag, which each case sets.
  bool IsNightPalette() override { return night; }
  bool night = false;
};

TEST(JamSendNoticeTest, ANoticeIsABoxThatClosesItselfAsOk) {
  struct Case {
    int32_t width, height;
    bool night;
    bool pressOk;
    Rect box;
    const char* golden;
  } cases[] = {
      {240, 320, false, false, {12, 108, 228, 212}, "notice_day_240"},
      {240, 320, true, true, {12, 108, 228, 212}, "notice_night_240"},
      {480, 640, false, true, {24, 216, 456, 424}, "notice_day_480"},
      {480, 640, true, false, {24, 216, 456, 424}, "notice_night_480"},
  };
  NoticeNightHost host;
  // The host stays installed for every case and is removed after the loop.
  SetShellHost(&host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    platform::ResetShellServices();
    host.night = c.night;
    testsupport::FakeClock clock;
    platform::fw::HeadlessDisplay display{platform::fw::DisplayConfig{c.width, c.height}};
    testsupport::ScriptedApplication app{display, clock};
    app.stepMs = 100;
    CJamSendDlg dialog(kJamSendTemplate, nullptr, c.night ? 1 : 0, 0,
                       u"Bookmark added: 2026-12-14 16:23:53");
    dialog.SetNotice();
    Rect box, ok, text;
    bool okShown = false, othersShown = true;
    platform::fw::Frame565 frame;
    app.onIdle = [&] {
      // Only the first idle pass after creation records anything; box is non-empty afterwards.
      if (!dialog.IsCreated() || !box.IsEmpty()) return;
      box = dialog.WindowRect();
      ok = dialog.Button(kIdcJamYes).WindowRect();
      text = dialog.GetDlgItem(kIdcJamText)->WindowRect();
      okShown = dialog.Button(kIdcJamYes).IsVisible();
      othersShown =
          dialog.Button(kIdcJamNo).IsVisible() || dialog.Button(kIdcJamCancel).IsVisible();
      // The frame is captured before any press, and it is compared with the golden image at the
      // end.
      display.ReadFrame(frame);
      if (c.pressOk) {
        // Child rectangles are relative to the dialog, so the box's origin is added to reach
        // screen coordinates.
        display.InjectPointerDown(box.left + ok.left + 3, box.top + ok.top + 3);
        display.InjectPointerUp(box.left + ok.left + 3, box.top + ok.top + 3);
      }
    };
    EXPECT_EQ(dialog.DoModal(), platform::fw::kIdOk);
    EXPECT_EQ(box, c.box);
    EXPECT_TRUE(okShown);
    EXPECT_FALSE(othersShown);
    EXPECT_FALSE(dialog.Progress().IsCreated());
    // The text and the button lie inside the box, the button below the text.
    EXPECT_LE(text.right, box.Width());
    EXPECT_LE(ok.bottom, box.Height());
    EXPECT_GE(ok.top, text.bottom);
    EXPECT_TRUE(platform::ShellServices().beeps.empty());
    EXPECT_TRUE(platform::ShellServices().fullScreenCalls.empty());
    if (c.pressOk) {
      // A pressed OK closes the dialog in under 10 steps, which is less than one second at 100 ms
      // per step.
      EXPECT_LT(app.idleSteps, 10);
    } else {
      // About three seconds of the fake clock.
      EXPECT_GE(app.idleSteps, 30);
      EXPECT_LE(app.idleSteps, 40);
    }
    // The golden image is the PNG named after the case, in the golden folder beside this source
    // file.
    EXPECT_TRUE(testsupport::MatchesGolden(
        frame, testsupport::GoldenFolderBeside(__FILE__) +
                   platform::Utf8ToUtf16(std::string(c.golden) + ".png")));
  }
  SetShellHost(nullptr);
  platform::ResetShellServices();
}

TEST(ReferenceScaleTest, ShorterSideScalesTruncating) {
  // The base is the shorter side of the screen.
  EXPECT_EQ(ReferenceScaleBase(640, 480), 480);
  EXPECT_EQ(ReferenceScaleBase(240, 320), 240);
  EXPECT_EQ(ScaleFromReference(8, 240), 8);
  EXPECT_EQ(ScaleFromReference(8, 480), 16);
  // A length is scaled by base / 240 and truncated: 7 * 320 / 240 = 9.33 gives 9. Each rectangle
  // coordinate is scaled the same way, so 360 multiplies by 1.5 and 8 becomes 12.
  EXPECT_EQ(ScaleFromReference(7, 320), 9);  // 9.33 truncated
  EXPECT_EQ(ScaleFromReference(Rect{8, 40, 232, 80}, 360), (Rect{12, 60, 348, 120}));
}

}  // namespace
}  // namespace shellbase
