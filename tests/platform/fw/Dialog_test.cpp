/*
 * Exercises Dialog, command routing and dialog font scaling on the FwFixture harness. A
 * DialogTemplate gives the dialog's screen frame and its controls in coordinates relative to that
 * frame. DoModal creates the dialog, calls OnInitDialog, runs a modal loop whose onIdle hook
 * injects input, and returns the code passed to EndDialog (OnOK returns kIdOk), with the dialog
 * and its controls gone by the time it returns. A SingleDocTemplate builds a document, a frame and
 * a view, and a command reaches the view, the document, the frame and the application in that
 * order.
 */
#include "platform/fw/Dialog.h"

#include <gtest/gtest.h>

#include "platform/fw/DocTemplate.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/program/FwTestKit.h"

namespace dialog_test {

using namespace platform::fw;

using platform::gdi::Rect;
using testsupport::FwFixture;

namespace {

constexpr uint32_t kStaticId = 1087;
// The id of the Cancel button, which OnInitDialog hides.
constexpr uint32_t kHiddenId = 1084;

// The frame sits at (20,40) on the screen, so the Yes button at (10,100)-(90,130) is hit at screen
// (70,155) in the test below.
const DialogTemplate kQuestion{
    103,
    u"Send Jam?",
    Rect{20, 40, 220, 200},
    {
        {kStaticId, ControlKind::Static, u"Send traffic jam notification?", Rect{10, 10, 190, 50}},
        {kIdOk, ControlKind::Button, u"Yes", Rect{10, 100, 90, 130}},
        {kHiddenId, ControlKind::Button, u"Cancel", Rect{100, 100, 190, 130}},
    }};

// Swallows every key but Return and records what it let through.
class QuestionDialog final : public Dialog {
 public:
  QuestionDialog() : Dialog(kQuestion, nullptr) {}
  bool OnInitDialog() override {
    SetDlgItemText(kStaticId, u"Changed");
    ShowItem(kHiddenId, false);
    initialised = true;
    return true;
  }
  // Returning true consumes the message before it reaches the dialog. A and Escape are both
  // consumed, so Escape never cancels and swallowed reaches 2.
  bool PreTranslateMessage(Message& m) override {
    if (m.message == kWmKeyDown && m.wParam != kVkReturn) {
      ++swallowed;
      return true;
    }
    return false;
  }
  void OnKeyDown(uint32_t key, uint32_t) override {
    if (key == kVkReturn) OnOK();
  }
  // A green static background, which reads back as 0x07E0 in RGB565.
  platform::gdi::ColorRef OnCtlColorStatic(DialogItem&) override { return 0x00FF00; }

  bool initialised = false;
  int swallowed = 0;
};


}  // namespace

TEST_F(FwFixture, RunsModallyWithItsControlsFilterAndStaticColour) {
  QuestionDialog dialog;
  int step = 0;
  uint16_t staticPixel = 0;
  bool hidden = false;
  std::u16string text;
  app.onIdle = [&] {
    if (step++ != 0) return;
    // The static spans x 30..210 and y 50..90 on screen, so (205,85) falls inside it but past its
    // text.
    staticPixel = display.PixelAt(20 + 185, 40 + 45);  // inside the static, right of its text
    hidden = !dialog.GetDlgItem(kHiddenId)->IsVisible();
    text = dialog.GetDlgItem(kStaticId)->Text();
    display.InjectKeyDown(kVkA);
    display.InjectKeyDown(kVkEscape);
    display.InjectPointerDown(20 + 50, 40 + 115);  // "Yes"
    display.InjectPointerUp(20 + 50, 40 + 115);
  };
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_TRUE(dialog.initialised);
  EXPECT_EQ(dialog.swallowed, 2);
  EXPECT_EQ(staticPixel, 0x07E0);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(text, u"Changed");
  EXPECT_FALSE(dialog.IsCreated());
  // Once DoModal has returned, the controls no longer exist.
  EXPECT_EQ(dialog.GetDlgItem(kStaticId), nullptr);

  QuestionDialog byKey;
  step = 0;
  app.onIdle = [&] {
    // Return gets past the filter and OnKeyDown turns it into OnOK.
    if (step++ == 0) display.InjectKeyDown(kVkReturn);
  };
  EXPECT_EQ(byKey.DoModal(), kIdOk);
}

namespace {

// The handlers are captureless lambdas, so they record into this global; each check clears it
// first.
std::vector<std::string> g_route;

class Doc final : public Document {
 public:
  Doc() {
    OnCommandId(1, [] { g_route.push_back("document"); });
    OnCommandId(2, [] { g_route.push_back("document"); });
  }
  bool OnOpenDocument(const std::u16string& path) override {
    opened = path;
    return true;
  }
  std::u16string opened;
};

class Frame final : public FrameWindow {
 public:
  Frame() {
    for (uint32_t id : {1u, 2u, 3u}) OnCommandId(id, [] { g_route.push_back("frame"); });
  }
};

class TheView final : public View {
 public:
  TheView() {
    // The second lambda is the update rule for command 1 and marks it checked.
    OnCommandId(1, [] { g_route.push_back("view"); }, [](CmdUI& ui) { ui.SetCheck(1); });
  }
};

}  // namespace

TEST_F(FwFixture, CommandsRouteViewDocumentFrameApplicationAndTheFileArgumentOpens) {
  app.OnCommandId(4, [] { g_route.push_back("application"); });
  SingleDocTemplate docTemplate([] { return std::make_unique<Doc>(); },
                                [] { return std::make_unique<Frame>(); },
                                [] { return std::make_unique<TheView>(); });
  // The document is opened with the path argument, not with the --verbose option.
  ASSERT_TRUE(docTemplate.ProcessShellCommand({u"--verbose", u"/maps/demo.zip"}));
  EXPECT_EQ(static_cast<Doc*>(docTemplate.GetDocument())->opened, u"/maps/demo.zip");
  EXPECT_EQ(app.MainWindow(), docTemplate.Frame());
  EXPECT_EQ(docTemplate.GetDocument()->Views().size(), 1u);

  g_route.clear();
  // Trace: the view takes 1, and 2 falls through the view to the document. 3 reaches the frame and
  // 4 the application. Nothing handles 5, so that OnCommand returns false.
  for (uint32_t id : {1u, 2u, 3u, 4u}) EXPECT_TRUE(docTemplate.Frame()->OnCommand(id));
  EXPECT_FALSE(docTemplate.Frame()->OnCommand(5));
  EXPECT_EQ(g_route, (std::vector<std::string>{"view", "document", "frame", "application"}));
  // The update rule is found on the same route.
  CmdUI ui(1);
  EXPECT_TRUE(docTemplate.GetView()->RouteCommand(1, &ui));
  EXPECT_TRUE(ui.Checked());
  // A posted command arrives through the loop.
  g_route.clear();
  // A posted kWmCommand carries the command id in wParam and follows the same route, so 2 reaches
  // the document.
  docTemplate.Frame()->PostMessage(kWmCommand, 2, 0);
  app.PumpPending();
  EXPECT_EQ(g_route, std::vector<std::string>{"document"});
}

TEST_F(FwFixture, ADialogEndingInItsInitialisationEndsWithoutALoop) {
  struct Refusing final : Dialog {
    Refusing() : Dialog(kQuestion, nullptr) {}
    bool OnInitDialog() override {
      EndDialog(kIdCancel);
      // DoModal returns kIdCancel, so the later EndDialog does not replace the first code.
      EndDialog(kIdOk);  // the first end counts
      return false;
    }
  } dialog;
  int idles = 0;
  app.onIdle = [&] { ++idles; };
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  // No idle call ever ran, so ending inside OnInitDialog skipped the modal loop entirely.
  EXPECT_EQ(idles, 0);
  EXPECT_FALSE(dialog.IsCreated());
}

TEST_F(FwFixture, TheWindowThatHadTheKeysHasThemAgainAfterADialog) {
  // A frame with a view inside, the view focused, as the map view is under its frame.
  Window frame;
  ASSERT_TRUE(frame.Create(nullptr, Rect{0, 0, 240, 320}, u"frame"));
  Window view;
  ASSERT_TRUE(view.Create(&frame, Rect{0, 0, 240, 300}, u"view"));
  view.SetFocus();
  ASSERT_TRUE(view.HasFocus());
  QuestionDialog dialog;
  int step = 0;
  app.onIdle = [&] {
    if (step++ == 0) display.InjectKeyDown(kVkReturn);
  };
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  // Not the frame, the next top-level window down: keys go on reaching the view.
  EXPECT_TRUE(view.HasFocus());
}

}  // namespace dialog_test

namespace platform::fw {
namespace {

TEST(DialogFontTest, GrowsWithTheScaleAndBackToTheLayoutsSize) {
  const int32_t plain = DialogControlFont()->Spec().height;
  SetDialogFontScale(2.0);
  EXPECT_EQ(DialogControlFont()->Spec().height, 2 * plain);
  // The height's sign is kept while it scales: -12 becomes -24 and 14 becomes 28.
  EXPECT_EQ(ScaledDialogFontHeight(-12), -24);
  EXPECT_EQ(ScaledDialogFontHeight(14), 28);
  SetDialogFontScale(0.0);  // no scale: the layout's size
  EXPECT_EQ(DialogControlFont()->Spec().height, plain);
  // Restores a scale of 1.0 so that tests running later in the process see unscaled fonts.
  SetDialogFontScale(1.0);
}

}  // namespace
}  // namespace platform::fw
