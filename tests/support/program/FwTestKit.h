// Framework tests on the headless display and the fake clock: an application whose idle step
// runs the test's script (inject input, check state) and then moves the clock on, so modal
// loops and timers run without real waiting; and windows that record what reached them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/fw/Application.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/Window.h"
#include "platform/gdi/Shapes.h"
#include "tests/support/fakes/FakeClock.h"

namespace testsupport {

class ScriptedApplication : public platform::fw::Application {
 public:
  ScriptedApplication(platform::fw::Display& display, FakeClock& clock)
      : Application(display), m_clock(clock) {}

  // Runs at every idle step before the clock moves on by StepMs.
  std::function<void()> onIdle;
  uint32_t stepMs = 10;
  // A bound on idle steps, so that a broken loop fails instead of hanging.
  int maxIdleSteps = 100000;
  int idleSteps = 0;

  bool OnIdle(int) override {
    if (++idleSteps > maxIdleSteps) {
      PostQuitMessage(-1);
      return false;
    }
    if (onIdle) onIdle();
    m_clock.Advance(stepMs);
    return true;
  }

 private:
  FakeClock& m_clock;
};

// A window that fills itself with one colour and records paints, timers and messages.
class RecordingWindow : public platform::fw::Window {
 public:
  explicit RecordingWindow(platform::gdi::ColorRef fill = 0xFFFFFF) : m_fill(fill) {}
  ~RecordingWindow() override { Destroy(); }

  void OnPaint(platform::gdi::Dc& dc) override {
    ++paints;
    platform::gdi::FillRect(dc, ClientRect(), m_fill);
  }
  void OnTimer(uint32_t id) override {
    timers.push_back(id);
    if (onTimer) onTimer(id);
  }
  bool OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    messages.push_back({message, wParam, lParam});
    return true;
  }
  void OnPointerDown(int32_t x, int32_t y) override { taps.push_back({x, y}); }
  void OnKeyDown(uint32_t key, uint32_t) override { keys.push_back(key); }

  struct Posted {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  int paints = 0;
  std::vector<uint32_t> timers;
  std::vector<Posted> messages;
  std::vector<platform::gdi::Point> taps;
  std::vector<uint32_t> keys;
  std::function<void(uint32_t)> onTimer;

 private:
  platform::gdi::ColorRef m_fill;
};

// A headless 240 x 320 display, the fake clock and the scripted application over them.
struct FwFixture : ::testing::Test {
  FakeClock clock;
  platform::fw::HeadlessDisplay display{platform::fw::DisplayConfig{240, 320}};
  ScriptedApplication app{display, clock};
};

}  // namespace testsupport
