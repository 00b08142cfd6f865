// Input scripts: a text of one action a line that drives the user interface without a person,
// for headless runs of the program and for the dialog tests. Blank lines and lines starting with
// '#' are skipped; numbers are decimal integers, coordinates screen pixels.
//
//   tap X Y              press and release at one point
//   doubletap X Y        a double click: press, release, the double click's press, release
//   press X Y            pointer down          move X Y    pointer move
//   release X Y          pointer up
//   drag X0 Y0 X1 Y1 [N] press, N moves (default 8) along the line, release at the end
//   hold X Y MS          press, wait MS milliseconds, release
//   key K                key down and up: a code (decimal or 0x hex), app1..app9 (the device's
//                        application keys 0xC1..0xC9), or a name: left up right down enter back
//                        escape space
//   wheel X Y N          N notches of the wheel at (X, Y), positive away from the user
//   wait MS              let MS milliseconds of the clock pass
//   frame NAME           keep what the screen shows under NAME (letters, digits, '_', '-', '.')
//   tap item NAME        a tap at the centre of the named item of the top skinned screen
//   type TEXT            the on-screen keyboard's key presses that type TEXT (the rest of the
//                        line, UTF-8)
//
// Parsing is all or nothing: a bad line stops the whole script before it runs, and the error
// names the line's number. Running a step injects it into a headless display; waits and frames
// belong to whoever runs the script, as only it knows its clock and where pictures go. Item taps
// and typing are turned into plain steps when they are reached (ExpandScriptStep), as only the
// screen shown then knows where its items and keys are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/display/HeadlessDisplay.h"

namespace platform::fw {

enum class InputStepKind : uint8_t {
  Tap, Press, Move, Release, Drag, Hold, Key, Wheel, Wait, Frame, DoubleTap, TapItem, Type
};

struct InputStep {
  InputStepKind kind = InputStepKind::Tap;
  int32_t x = 0;
  int32_t y = 0;
  int32_t x1 = 0;  // drag: the end point
  int32_t y1 = 0;
  int32_t count = 0;   // drag: moves; wheel: notches
  uint32_t ms = 0;     // hold, wait
  uint32_t key = 0;
  std::string name;    // frame; tap item: the item's name; type: the text
  int line = 0;        // where it stood in the script
};

struct InputScript {
  std::vector<InputStep> steps;
};

inline constexpr size_t kMaxInputScriptLines = 100000;
inline constexpr uint32_t kMaxInputScriptWaitMs = 3600000;
inline constexpr int32_t kMaxDragMoves = 1000;
inline constexpr int32_t kDefaultDragMoves = 8;
inline constexpr int32_t kMaxWheelNotches = 100;
inline constexpr size_t kMaxFrameNameLength = 64;
inline constexpr size_t kMaxScriptTextBytes = 1024;
// Keyboard switches (capitals, layouts) tried in a row before a character counts as untypable.
inline constexpr int32_t kMaxTypingSwitches = 8;

// False with error "line N: reason" on the first bad line (script then empty).
bool ParseInputScript(std::string_view text, InputScript& script, std::string& error);
// A key's code from its script spelling; 0 when it names none.
uint32_t ParseScriptKey(std::string_view word);

// Injects an input step (tap, press, move, release, drag, key, wheel). A hold injects its press
// only: the runner waits and then calls InjectHoldRelease. Waits and frames inject nothing.
void InjectInputStep(HeadlessDisplay& display, const InputStep& step);
void InjectHoldRelease(HeadlessDisplay& display, const InputStep& step);

// What the skinned screens answer for item taps and typing; the toolkit installs it.
class ScriptTargetResolver {
 public:
  virtual ~ScriptTargetResolver() = default;
  // The screen point at the centre of the named item of the top screen; false without one.
  virtual bool LocateItem(std::u16string_view name, int32_t& x, int32_t& y) = 0;
  // The steps that type the start of text on the keyboard shown now: the number of characters
  // they type, 0 when they only switch the keyboard (capitals, layout) and the same text is to be
  // typed again afterwards, -1 when the text cannot be typed here.
  virtual int32_t TypeSteps(std::u16string_view text, std::vector<InputStep>& steps) = 0;
  // False while the top screen still has work from the input it took (typed text its list has
  // not filtered yet).
  virtual bool Settled() { return true; }
};
// Not owned; null removes it.
void SetScriptTargetResolver(ScriptTargetResolver* resolver);

// A tap item or type step as the plain steps it stands for now, in order (a type step leaves the
// rest of its text as a last type step). Other steps come back as they are. False with error
// "line N: reason" when the item or a key is not found.
// The installed resolver's Settled; true without one.
bool ScriptTargetsSettled();

bool ExpandScriptStep(const InputStep& step, std::vector<InputStep>& out, std::string& error);

}  // namespace platform::fw
