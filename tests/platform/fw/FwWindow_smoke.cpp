// The framework on a real window: a main window with a dialog over it and a pop-up menu over
// both reads back from the window system equal to the same scene's headless frame. Runs only
// where a display exists (CTest provides a virtual one).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/fw/Application.h"
#include "platform/fw/Dialog.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/controls/Menu.h"
#include "platform/fw/sdl/SdlDisplay.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "tests/support/program/DisplayPresence.h"

namespace fw_window_smoke {

using namespace platform::fw;

using platform::gdi::Rect;

namespace {

constexpr uint32_t kShowTimeoutMs = 10000;

class SceneApplication final : public Application {
 public:
  using Application::Application;
  std::function<void()> onIdle;
  bool OnIdle(int) override {
    if (onIdle) onIdle();
    return false;
  }
};

class MainWindow final : public Window {
 public:
  ~MainWindow() override { Destroy(); }
  void OnPaint(platform::gdi::Dc& dc) override {
    platform::gdi::FillRect(dc, ClientRect(), 0x804020);
    dc.SetBkMode(platform::gdi::BkMode::Transparent);
    dc.SetTextColor(0xFFFFFF);
    Rect r{0, 0, ClientRect().right, 40};
    platform::gdi::DrawText(dc, u"Ortnav", r, platform::gdi::kDtCenter | platform::gdi::kDtVCenter |
                                                  platform::gdi::kDtSingleLine);
  }
};

const DialogTemplate kDialog{1, u"Question", Rect{20, 60, 220, 220},
                             {{10, ControlKind::Static, u"Send traffic jam notification?",
                               Rect{8, 8, 192, 60}},
                              {kIdOk, ControlKind::Button, u"Yes", Rect{8, 110, 92, 140}},
                              {kIdCancel, ControlKind::Button, u"No", Rect{108, 110, 192, 140}}}};

// Runs the scene on display and returns the frame read while the pop-up is open.
Frame565 RunScene(Display& display) {
  SceneApplication app(display);
  MainWindow main;
  main.Create(nullptr, Rect{0, 0, display.ScreenWidth(), display.ScreenHeight()});
  app.SetMainWindow(&main);
  main.OnCommandId(100, [] {});
  main.OnCommandId(101, [] {}, [](CmdUI& ui) { ui.SetCheck(1); });
  Menu menu = Menu::FromTable({{0, 100, u"&Zoom In"}, {0, 101, u"Night Palette"},
                               {0, 102, u"Greyed"}, {0, 0, u""}, {0, 0, u"Route"},
                               {1, 100, u"Overview"}});
  Dialog dialog(kDialog, &main);
  // A hidden helper window opens the pop-up when the dialog's loop has started.
  struct Opener final : Window {
    std::function<void()> open;
    ~Opener() override { Destroy(); }
    bool OnMessage(uint32_t, uintptr_t, intptr_t) override {
      open();
      return true;
    }
  } opener;
  opener.Create(nullptr, Rect{0, 0, 1, 1}, u"", false);
  opener.open = [&] { TrackPopupMenu(menu, 60, 100, main); };
  Frame565 frame;
  bool popupAsked = false;
  app.onIdle = [&] {
    if (app.ModalDepth() == 1 && !popupAsked) {
      popupAsked = true;
      opener.PostMessage(kWmUser);
    } else if (app.ModalDepth() == 2 && frame.pixels.empty()) {
      display.ReadFrame(frame);
      app.EndModal(*app.TopModal(), 0);
      dialog.EndDialog(kIdCancel);
    }
  };
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  return frame;
}

}  // namespace

TEST(FwWindowSmoke, PopUpAndDialogReadBackEqualToTheHeadlessFrame) {
  if (!testsupport::HaveDisplay()) GTEST_SKIP() << "no display";
  DisplayConfig config;
  config.widthPx = 240;
  config.heightPx = 320;
  config.title = u"Ortnav framework smoke test";
  HeadlessDisplay headless(config);
  const Frame565 expected = RunScene(headless);
  ASSERT_EQ(expected.width, 240);

  std::unique_ptr<SdlDisplay> window = SdlDisplay::Create(config);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->WaitUntilShown(kShowTimeoutMs));
  const Frame565 shown = RunScene(*window);
  ASSERT_EQ(shown.width, expected.width);
  ASSERT_EQ(shown.height, expected.height);
  size_t differing = 0;
  for (size_t i = 0; i < expected.pixels.size(); ++i) differing += shown.pixels[i] != expected.pixels[i];
  EXPECT_EQ(differing, 0u);
  // The scene is not trivially empty: the pop-up's face colour and the dialog's are there.
  EXPECT_NE(expected.pixels[static_cast<size_t>(150) * 240 + 25], expected.pixels[5]);
}

}  // namespace fw_window_smoke
