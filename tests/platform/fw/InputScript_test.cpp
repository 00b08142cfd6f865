/*
 * Tests the text input script and the code that replays it. ParseInputScript turns lines such as
 * "tap x y" or "key enter" into InputStep records that keep their source line numbers; on the
 * first bad line it fails with a message naming that line and leaves no steps. ExpandScriptStep
 * turns item taps and typing into concrete steps by asking the ScriptTargetResolver installed with
 * SetScriptTargetResolver. InjectInputStep feeds steps into the display as input events that reach
 * windows once the app pumps. The last two tests cover ScrollPixels and the fake clock behind
 * SleepMs.
 */
#include "platform/fw/InputScript.h"

#include <gtest/gtest.h>

#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/program/FwTestKit.h"

namespace {

using platform::fw::InputScript;
using platform::fw::InputStepKind;
using platform::fw::ParseInputScript;

TEST(InputScript, ParsesEveryActionWithCommentsAndBlankLines) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(ParseInputScript("# start\n\ntap 1 2\npress 3 4\nmove 5 6\nrelease 7 8\n"
                               "drag 0 0 100 50 4\nhold 10 20 750\nkey app3\nkey 0x25\nkey enter\n"
                               "wheel 9 9 -2\nwait 250\r\nframe menu_1.a",
                               script, error))
      << error;
  ASSERT_EQ(script.steps.size(), 12u);
  EXPECT_EQ(script.steps[0].kind, InputStepKind::Tap);
  EXPECT_EQ(script.steps[0].line, 3);
  EXPECT_EQ(script.steps[4].kind, InputStepKind::Drag);
  EXPECT_EQ(script.steps[4].x1, 100);
  EXPECT_EQ(script.steps[4].count, 4);
  EXPECT_EQ(script.steps[5].ms, 750u);
  EXPECT_EQ(script.steps[6].key, 0xC3u);
  // A hex number is taken as the virtual key itself, so 0x25 equals kVkLeft.
  EXPECT_EQ(script.steps[7].key, platform::fw::kVkLeft);
  EXPECT_EQ(script.steps[8].key, platform::fw::kVkReturn);
  EXPECT_EQ(script.steps[9].count, -2);
  EXPECT_EQ(script.steps[10].ms, 250u);
  EXPECT_EQ(script.steps[11].name, "menu_1.a");
}

TEST(InputScript, ABadLineStopsTheScriptAndNamesItsNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Points are limited to plus or minus 1048576. An 11-digit number gets the same range message,
  // and a wheel count of 0 fails even though it lies inside its range.
  const Case cases[] = {
      {"tap 1 2\nfly 3 4", "line 2: unknown action \"fly\""},
      {"tap 1", "line 1: \"tap\" takes 2 arguments, not 1"},
      {"\n\ntap x 2", "line 3: bad point \"x\" (from -1048576 to 1048576)"},
      {"tap 2 y", "line 1: bad point \"y\" (from -1048576 to 1048576)"},
      {"drag 0 0 5 5 0", "line 1: bad move count \"0\" (from 1 to 1000)"},
      {"drag 0 0 5 y", "line 1: bad end point \"y\" (from -1048576 to 1048576)"},
      {"key app0", "line 1: unknown key \"app0\""},
      {"wheel 1 1 0", "line 1: bad notch count \"0\" (from -100 to 100), not 0"},
      {"wait -5", "line 1: bad time \"-5\" (from 0 to 3600000)"},
      {"hold 1 1 x", "line 1: bad time \"x\" (from 0 to 3600000)"},
      {"frame ../x", "line 1: bad frame name \"../x\""},
      {"tap 99999999999 1", "line 1: bad point \"99999999999\" (from -1048576 to 1048576)"},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // A failed parse leaves no partial script behind.
    EXPECT_TRUE(script.steps.empty()) << c.text;
  }
}

TEST(InputScript, ItemTapsAndTypingKeepTheRestOfTheLine) {
  InputScript script;
  std::string error;
  // "tap item" and "type" take the rest of the line as one name, trimmed at both ends, so "Дом 12"
  // keeps its inner space.
  ASSERT_TRUE(ParseInputScript("tap item  StdButtonClose \ntype Дом 12\ntap 1 2", script, error))
      << error;
  ASSERT_EQ(script.steps.size(), 3u);
  EXPECT_EQ(script.steps[0].kind, InputStepKind::TapItem);
  EXPECT_EQ(script.steps[0].name, "StdButtonClose");
  EXPECT_EQ(script.steps[1].kind, InputStepKind::Type);
  EXPECT_EQ(script.steps[1].name, "Дом 12");
  EXPECT_EQ(script.steps[2].kind, InputStepKind::Tap);
  // A name that is missing, or that is not valid UTF-8, fails to parse.
  for (const char* bad : {"type", "tap item", "type \xff\xfe"}) {
    EXPECT_FALSE(ParseInputScript(bad, script, error)) << bad;
  }
}

// Answers from a fixed table, as a skinned screen would.
struct TableResolver : platform::fw::ScriptTargetResolver {
  bool LocateItem(std::u16string_view name, int32_t& x, int32_t& y) override {
    // Only "ok" is known here, at (5,6); any other name is reported as missing.
    if (name != u"ok") return false;
    x = 5;
    y = 6;
    return true;
  }
  // Appends one tap for the first character and returns how many characters it consumed. 0 means
  // it switched the keyboard and consumed none, and -1 means the character cannot be typed.
  int32_t TypeSteps(std::u16string_view text, std::vector<platform::fw::InputStep>& steps) override {
    platform::fw::InputStep tap;
    tap.x = text[0] == u'a' ? 1 : 2;
    steps.push_back(tap);
    // "A" needs the capitals first; "?" is on no keyboard.
    if (text[0] == u'A') return 0;
    return text[0] == u'?' ? -1 : 1;
  }
};

TEST(InputScript, ExpandingAStepAsksTheScreenAndKeepsTheRestOfTheText) {
  TableResolver resolver;
  platform::fw::SetScriptTargetResolver(&resolver);
  InputScript script;
  std::string error;
  ASSERT_TRUE(ParseInputScript("tap item ok\ntap item gone\ntype ab\ntype ?\ntype A", script,
                               error));
  std::vector<platform::fw::InputStep> out;
  // An item tap becomes a plain Tap at the resolver's point.
  ASSERT_TRUE(platform::fw::ExpandScriptStep(script.steps[0], out, error));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, InputStepKind::Tap);
  EXPECT_EQ(out[0].y, 6);
  EXPECT_FALSE(platform::fw::ExpandScriptStep(script.steps[1], out, error));
  EXPECT_EQ(error, "line 2: no item \"gone\"");
  out.clear();
  // "ab": the tap for 'a' (x 1) consumes one character, so ExpandScriptStep appends a Type step
  // holding the remaining "b".
  ASSERT_TRUE(platform::fw::ExpandScriptStep(script.steps[2], out, error));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].x, 1);
  EXPECT_EQ(out[1].kind, InputStepKind::Type);
  EXPECT_EQ(out[1].name, "b");
  EXPECT_FALSE(platform::fw::ExpandScriptStep(script.steps[3], out, error));
  EXPECT_EQ(error, "line 4: cannot type \"?\" here");
  // A character that only ever switches the keyboard stops after a bounded number of switches.
  platform::fw::InputStep step = script.steps[4];
  int switches = 0;
  // 'A' always returns 0, so each expansion hands back a Type step with "A" again until
  // ExpandScriptStep refuses.
  for (;;) {
    out.clear();
    if (!platform::fw::ExpandScriptStep(step, out, error)) break;
    ASSERT_EQ(out.back().kind, InputStepKind::Type);
    step = out.back();
    ++switches;
  }
  EXPECT_EQ(switches, platform::fw::kMaxTypingSwitches);
  // The resolver is a local variable, so it is uninstalled before it goes out of scope.
  platform::fw::SetScriptTargetResolver(nullptr);
}

struct WheelWindow : testsupport::RecordingWindow {
  bool OnWheel(int32_t delta, int32_t x, int32_t y) override {
    wheels.push_back({delta, x, y});
    return true;
  }
  struct Turn {
    int32_t delta, x, y;
  };
  std::vector<Turn> wheels;
};

struct InputScriptRun : testsupport::FwFixture {};

TEST_F(InputScriptRun, DragAndWheelReachTheWindow) {
  WheelWindow w;
  ASSERT_TRUE(w.Create(nullptr, platform::gdi::Rect{20, 10, 220, 310}));
  InputScript script;
  std::string error;
  // The window's origin is at (20,10): the drag presses once at (30,30), which is x 10 in the
  // window. The wheel point (40,50) becomes (20,40), and one notch down gives -kWheelDelta.
  ASSERT_TRUE(ParseInputScript("drag 30 30 70 30 2\nwheel 40 50 -1", script, error));
  for (const auto& step : script.steps) platform::fw::InjectInputStep(display, step);
  app.PumpPending();
  ASSERT_EQ(w.taps.size(), 1u);
  EXPECT_EQ(w.taps[0].x, 10);
  ASSERT_EQ(w.wheels.size(), 1u);
  EXPECT_EQ(w.wheels[0].delta, -platform::fw::kWheelDelta);
  EXPECT_EQ(w.wheels[0].x, 20);
  EXPECT_EQ(w.wheels[0].y, 40);
}

// A window that takes double clicks, beside one that does not (it sees a second press).
struct DoubleClickWindow : testsupport::RecordingWindow {
  void OnPointerDoubleClick(int32_t x, int32_t y) override { doubleClicks.push_back({x, y}); }
  std::vector<platform::gdi::Point> doubleClicks;
};

TEST_F(InputScriptRun, ADoubleTapIsAPressThenADoubleClickForWhoTakesIt) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(ParseInputScript("doubletap 40 50", script, error)) << error;
  ASSERT_EQ(script.steps.size(), 1u);
  EXPECT_EQ(script.steps[0].kind, InputStepKind::DoubleTap);
  // doubletap needs both coordinates.
  EXPECT_FALSE(ParseInputScript("doubletap 40", script, error));

  DoubleClickWindow taker;
  ASSERT_TRUE(taker.Create(nullptr, platform::gdi::Rect{0, 0, 120, 320}));
  testsupport::RecordingWindow plain;
  ASSERT_TRUE(plain.Create(nullptr, platform::gdi::Rect{120, 0, 240, 320}));
  ASSERT_TRUE(ParseInputScript("doubletap 40 50\ndoubletap 150 60", script, error)) << error;
  for (const auto& step : script.steps) platform::fw::InjectInputStep(display, step);
  app.PumpPending();
  // The taker sees a single press and then a double click at (40,50), since its origin is (0,0).
  ASSERT_EQ(taker.taps.size(), 1u);
  ASSERT_EQ(taker.doubleClicks.size(), 1u);
  EXPECT_EQ(taker.doubleClicks[0].x, 40);
  EXPECT_EQ(taker.doubleClicks[0].y, 50);
  ASSERT_EQ(plain.taps.size(), 2u);
  // The window without a double-click handler gets a second press instead, at 150 - 120 = 30 in
  // its own coordinates.
  EXPECT_EQ(plain.taps[1].x, 30);
  EXPECT_EQ(plain.taps[1].y, 60);
}

TEST_F(InputScriptRun, ScrollPixelsMovesARectangleOfTheWindowAndShowsIt) {
  testsupport::RecordingWindow w(0x000000);
  ASSERT_TRUE(w.Create(nullptr, platform::gdi::Rect{0, 0, 240, 320}));
  w.UpdateWindow();
  {
    platform::gdi::Dc dc = w.WindowDc();
    platform::gdi::FillRect(dc, platform::gdi::Rect{10, 10, 20, 20}, 0xFFFFFF);
  }
  // The white square from (10,10) to (20,20) moves by (-5,+3) to cover (5..15, 13..23) and shows
  // on the display without a pump.
  w.ScrollPixels(platform::gdi::Rect{0, 0, 100, 100}, -5, 3);
  const uint16_t white = platform::gdi::ToRgb565(0xFFFFFF);
  EXPECT_EQ(display.PixelAt(5, 13), white);
  EXPECT_EQ(display.PixelAt(14, 22), white);
  // (4,13) is just left of the moved square and stays black.
  EXPECT_EQ(display.PixelAt(4, 13), 0);
}

TEST_F(InputScriptRun, SleepMsMovesTheFakeClock) {
  const uint32_t before = platform::TickCountMs();
  platform::SleepMs(37);
  // SleepMs advances the fake clock by exactly the requested 37 ms, and sleptMs records the time
  // slept.
  EXPECT_EQ(platform::TickCountMs() - before, 37u);
  EXPECT_EQ(clock.sleptMs, 37u);
}

}  // namespace
