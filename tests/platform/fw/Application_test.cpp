/*
 * Drives the framework's Application through FwFixture, whose app, clock and display members let
 * each test advance time, inject input and pump messages from the test thread. Each test covers
 * one behaviour: timer replacement and ordering, timers inside nested modal loops, cross-thread
 * post ordering, dropping of messages for destroyed windows, paints and presents under covering
 * windows, input capture by the top modal window, activation and close, and per-section profile
 * storage. A RecordingWindow's constructor colour is in 0x00BBGGRR order: 0x0000FF shows as
 * kRed565 and 0x00FF00 as kGreen565.
 */
#include "platform/fw/Application.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Sync.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/images/TestColours.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/program/FwTestKit.h"

namespace application_test {

using namespace platform::fw;

using platform::gdi::Rect;
using testsupport::RecordingWindow;
using testsupport::FwFixture;

namespace {

using testsupport::kBlue565;
using testsupport::kGreen565;
using testsupport::kRed565;

}  // namespace

TEST_F(FwFixture, SettingATimerAgainReplacesItAndDueTimersComeInOrder) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(nullptr, Rect{0, 0, 240, 320}));
  w.SetTimer(1, 100);
  w.SetTimer(2, 50);
  w.SetTimer(1, 30);  // replaces the 100 ms timer
  // At time 0 nothing is due yet, so this pump delivers no timer.
  app.PumpPending();
  clock.Advance(30);
  app.PumpPending();
  clock.Advance(20);
  app.PumpPending();
  clock.Advance(10);
  app.PumpPending();
  // At 30 timer 1 fires and is next due at 60. At 50 timer 2 fires and is next due at 100. At 60
  // timer 1 fires again and is next due at 90.
  EXPECT_EQ(w.timers, (std::vector<uint32_t>{1, 2, 1}));
  // Both fall due at once: the earlier due first.
  w.timers.clear();
  clock.Advance(200);
  app.PumpPending();
  // Late ticks fold into one each; timer 1 (due at 90) comes before timer 2 (due at 100).
  EXPECT_EQ(w.timers, (std::vector<uint32_t>{1, 2}));
  // Timers die with their window.
  w.Destroy();
  clock.Advance(1000);
  app.PumpPending();
  // These are still the two ticks recorded before Destroy; the 1000 ms that followed added none.
  EXPECT_EQ(w.timers.size(), 2u);
}

TEST_F(FwFixture, TimersFireInsideTwoNestedModalLoops) {
  RecordingWindow main;
  ASSERT_TRUE(main.Create(nullptr, Rect{0, 0, 240, 320}));
  main.SetTimer(7, 100);
  RecordingWindow outer(0x0000FF);
  RecordingWindow inner(0x00FF00);
  int callbackTicks = 0;
  // A callback timer belongs to no window; the returned id is what KillCallbackTimer takes below.
  const uint32_t callback = app.SetCallbackTimer(40, [&] { ++callbackTicks; });
  std::vector<size_t> mainTickDepths;
  main.onTimer = [&](uint32_t) { mainTickDepths.push_back(app.ModalDepth()); };
  int innerResult = 0;
  outer.onTimer = [&](uint32_t) {
    // The outer timer keeps ticking at depth 2 while the inner loop runs, so only a tick at depth
    // 1 opens the inner window.
    if (app.ModalDepth() != 1 || inner.IsCreated()) return;
    ASSERT_TRUE(inner.Create(nullptr, Rect{20, 20, 100, 100}));
    inner.SetTimer(3, 50);
    // RunModal blocks here, nesting a second loop inside the outer loop's timer handler, and
    // returns the code passed to EndModal.
    innerResult = app.RunModal(inner);
    inner.Destroy();
    app.EndModal(outer, 11);
  };
  inner.onTimer = [&](uint32_t) {
    // The sixth tick of the 50 ms timer comes 300 ms into the inner loop and ends it with 22.
    if (inner.timers.size() == 6) app.EndModal(inner, 22);
  };
  ASSERT_TRUE(outer.Create(nullptr, Rect{10, 10, 200, 200}));
  outer.SetTimer(5, 20);
  EXPECT_EQ(app.RunModal(outer), 11);
  EXPECT_EQ(innerResult, 22);
  EXPECT_EQ(inner.timers.size(), 6u);
  // 300 ms inside the inner loop: the main window's timer ticked there, at depth 2.
  EXPECT_NE(std::count(mainTickDepths.begin(), mainTickDepths.end(), 2u), 0);
  // The 40 ms callback ran during those 300 ms of the inner loop alone, which is 300 / 40 = 7
  // whole periods.
  EXPECT_GE(callbackTicks, 7);
  EXPECT_TRUE(app.KillCallbackTimer(callback));
  const int before = callbackTicks;
  clock.Advance(1000);
  app.PumpPending();
  // Once killed, the callback timer does not fire, even after 1000 ms.
  EXPECT_EQ(callbackTicks, before);
}

// Eight threads post 1000 messages each; wParam carries the thread number and lParam the sequence
// number within that thread.
TEST_F(FwFixture, PostsFromEightThreadsArriveInPerThreadOrder) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(nullptr, Rect{0, 0, 240, 320}));
  constexpr int kThreads = 8;
  constexpr int kPosts = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&w, t] {
      for (int i = 0; i < kPosts; ++i) EXPECT_TRUE(w.PostMessage(kWmUser + 1, t, i));
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The main thread pumps while the threads are still posting. The deadline keeps a lost message
  // from hanging the test, and the size assertion below then reports the loss.
  while (w.messages.size() < kThreads * kPosts && std::chrono::steady_clock::now() < deadline) {
    app.PumpOne(50);
  }
  for (std::thread& t : threads) t.join();
  // After the joins nothing more is posted, so one last PumpPending drains whatever remains.
  app.PumpPending();
  ASSERT_EQ(w.messages.size(), static_cast<size_t>(kThreads * kPosts));
  // next[t] is the sequence number expected next from thread t. Messages from different threads
  // may interleave in any way, but each thread's own must arrive as 0, 1, 2 and so on.
  std::array<intptr_t, kThreads> next{};
  for (const auto& m : w.messages) {
    ASSERT_LT(m.wParam, static_cast<uintptr_t>(kThreads));
    EXPECT_EQ(m.lParam, next[m.wParam]) << "thread " << m.wParam;
    next[m.wParam] = m.lParam + 1;
  }
}

TEST_F(FwFixture, MessagesForADestroyedWindowAreDropped) {
  auto gone = std::make_unique<RecordingWindow>();
  ASSERT_TRUE(gone->Create(nullptr, Rect{0, 0, 10, 10}));
  const uint32_t handle = gone->Handle();
  for (int i = 0; i < 5; ++i) gone->PostMessage(kWmUser, i, 0);
  gone->Invalidate();
  // The window is destroyed by its destructor while five posts and a paint are still queued for
  // it.
  gone.reset();
  RecordingWindow next;  // a new window never gets the old handle
  ASSERT_TRUE(next.Create(nullptr, Rect{0, 0, 10, 10}));
  EXPECT_NE(next.Handle(), handle);
  // Posting to the stale handle is still accepted, yet nothing reaches the new window and the
  // handle no longer resolves.
  EXPECT_TRUE(app.PostWindowMessage(handle, kWmUser, 9, 9));
  app.PumpPending();
  EXPECT_TRUE(next.messages.empty());
  EXPECT_EQ(app.FromHandle(handle), nullptr);
}

TEST_F(FwFixture, NothingIsPaintedUnderAFullScreenWindow) {
  RecordingWindow below(0x0000FF);
  RecordingWindow cover(0x00FF00);
  ASSERT_TRUE(below.Create(nullptr, Rect{10, 10, 110, 110}));
  ASSERT_TRUE(cover.Create(nullptr, Rect{0, 0, 240, 320}));
  app.PumpPending();
  // The cover spans the whole 240 by 320 screen, so the window below it gets no paint at all.
  EXPECT_EQ(below.paints, 0);
  below.Invalidate();
  app.PumpPending();
  EXPECT_EQ(below.paints, 0);
  EXPECT_EQ(display.PixelAt(50, 50), kGreen565);
  cover.Show(false);
  app.PumpPending();
  // Hiding the cover exposes the window below, which paints exactly once.
  EXPECT_EQ(below.paints, 1);
  EXPECT_EQ(display.PixelAt(50, 50), kRed565);
  // Raised again, the cover hides it; minimised, it uncovers it.
  cover.Show(true);
  // The cover is shown and at once minimised, so the pixel keeps the colour of the window below.
  cover.Minimise();
  app.PumpPending();
  EXPECT_EQ(display.PixelAt(50, 50), kRed565);
  cover.Raise();
  app.PumpPending();
  EXPECT_EQ(display.PixelAt(50, 50), kGreen565);
}

TEST_F(FwFixture, APresentUnderADialogLeavesTheDialogsPixels) {
  RecordingWindow view(0xFF0000);
  RecordingWindow dialog(0x0000FF);
  ASSERT_TRUE(view.Create(nullptr, Rect{0, 0, 240, 320}));
  ASSERT_TRUE(dialog.Create(nullptr, Rect{70, 110, 170, 210}));
  app.PumpPending();
  // (100,150) lies inside the dialog's rectangle from (70,110) to (170,210), and (10,10) lies only
  // in the view.
  ASSERT_EQ(display.PixelAt(100, 150), kRed565);
  ASSERT_EQ(display.PixelAt(10, 10), kBlue565);
  std::vector<uint16_t> green(240 * 320, kGreen565);
  // A full-screen green canvas that the view presents over its own pixels.
  const Canvas565 canvas{green.data(), 240, 320, 240};
  EXPECT_TRUE(view.Present(canvas, nullptr));
  EXPECT_EQ(display.PixelAt(10, 10), kGreen565);
  EXPECT_EQ(display.PixelAt(100, 150), kRed565);
  // x 69 is one pixel left of the dialog's left edge at 70, so the present reaches it while the
  // dialog's pixels keep red.
  EXPECT_EQ(display.PixelAt(69, 150), kGreen565);
  // A present from another thread waits for the next paint.
  RecordingWindow* target = &view;
  const uint32_t presents = display.PresentCount();
  // The thread is joined at once, so the present count below is read after Present has returned on
  // the other thread.
  std::thread([&] { EXPECT_TRUE(target->Present(canvas, nullptr)); }).join();
  EXPECT_EQ(display.PresentCount(), presents);
  const int paints = view.paints;
  app.PumpPending();
  EXPECT_EQ(view.paints, paints + 1);
}

TEST_F(FwFixture, UpdateWindowPaintsAtOnceAndInputGoesToTheTopModalWindow) {
  RecordingWindow main;
  ASSERT_TRUE(main.Create(nullptr, Rect{0, 0, 240, 320}));
  main.UpdateWindow();
  EXPECT_EQ(main.paints, 1);
  // UpdateWindow paints without pumping, and the default RecordingWindow fills white, 0xFFFF in
  // RGB565.
  EXPECT_EQ(display.PixelAt(5, 5), 0xFFFF);

  RecordingWindow modal(0x0000FF);
  ASSERT_TRUE(modal.Create(nullptr, Rect{50, 50, 150, 150}));
  int step = 0;
  app.onIdle = [&] {
    switch (step++) {
      case 0:
        // Step 0 injects the input and step 1 ends the modal loop on a later idle call.
        display.InjectPointerDown(10, 10);  // outside the modal window
        display.InjectPointerUp(10, 10);
        display.InjectPointerDown(60, 70);
        display.InjectKeyDown(kVkA);
        break;
      case 1: app.EndModal(modal, 3); break;
      default: break;
    }
  };
  EXPECT_EQ(app.RunModal(modal), 3);
  EXPECT_TRUE(main.taps.empty());
  EXPECT_TRUE(main.keys.empty());
  // taps records the two presses; the release at (10,10) adds none.
  ASSERT_EQ(modal.taps.size(), 2u);
  EXPECT_EQ(modal.taps[0].x, -40);  // outside taps reach it in its own coordinates
  // (60,70) minus the modal window's origin at (50,50) gives (10,20), just as (10,10) gives -40 in
  // x.
  EXPECT_EQ(modal.taps[1].x, 10);
  EXPECT_EQ(modal.taps[1].y, 20);
  EXPECT_EQ(modal.keys, std::vector<uint32_t>{kVkA});
}

TEST_F(FwFixture, ActivationAndCloseReachTheMainWindow) {
  struct Main : RecordingWindow {
    std::vector<bool> activations;
    bool closed = false;
    void OnActivate(bool active) override { activations.push_back(active); }
    void OnClose() override { closed = true; }
  } main;
  ASSERT_TRUE(main.Create(nullptr, Rect{0, 0, 240, 320}));
  // Once it is the main window, it receives the display's activation changes and its close
  // request.
  app.SetMainWindow(&main);
  display.Minimise();
  EXPECT_TRUE(display.IsMinimised());
  display.Raise();
  display.InjectClose();
  app.PumpPending();
  // Minimising reports deactivation and raising reports activation, in that order.
  EXPECT_EQ(main.activations, (std::vector<bool>{false, true}));
  EXPECT_TRUE(main.closed);
  main.Destroy();
  EXPECT_TRUE(app.QuitRequested());  // the main window's end ends the loop
}

TEST_F(FwFixture, ProfileCallsGoToThePerSectionStore) {
  testsupport::TempFolder folder;
  app.SetRegistryKey(u"Zandro");
  app.SetAppName(u"Trafeo@Brevmo");
  app.SetProfilePath("Settings", folder.File(u"profile.reg"));
  EXPECT_EQ(app.GetProfileInt("Settings", "Scale", 5000), 5000);
  // Section names match regardless of case: a write to "settings" is read back through "Settings"
  // and "SETTINGS".
  EXPECT_TRUE(app.WriteProfileInt("settings", "Scale", 20000));
  EXPECT_TRUE(app.WriteProfileString("Settings", "RecentFile", u"demo.zip"));
  // The value is read straight from the override file, which shows that the write went to that
  // path.
  EXPECT_EQ(platform::SettingsStore(folder.File(u"profile.reg")).GetInt("Scale", 0), 20000);
  // Key names also match regardless of case, so "recentfile" finds "RecentFile".
  EXPECT_EQ(app.GetProfileString("SETTINGS", "recentfile", u""), u"demo.zip");
  // Without an override a section lives under the configuration folder.
  const std::u16string other = app.ProfilePath("Buttons");
  // The default path for a section is built from the registry key, the app name and the section
  // name with ".reg".
  EXPECT_NE(other.find(u"Zandro/Trafeo@Brevmo/Buttons.reg"), std::u16string::npos);
}

}  // namespace application_test
