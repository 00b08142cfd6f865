// Plays an input script into a headless display, one step per idle call of a modal loop: a wait
// moves the caller's clock on in small slices (so due timers fire in their order), a frame keeps
// what the screen shows, a hold releases after its time. When the script has run out, the dialog
// is ended with the caller's still-open code. Item taps and typing are expanded when reached; one
// that finds no item or key ends the dialog with the still-open code and keeps the reason
// (Error). The headless dialog runner of the tests and the skin viewer's headless mode play their
// scripts through it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/fw/Dialog.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/InputScript.h"

namespace platform::fw {

inline constexpr uint32_t kScriptSliceMs = 10;

class ScriptPlayer {
 public:
  using AdvanceClock = std::function<void(uint32_t ms)>;

  ScriptPlayer(HeadlessDisplay& display, AdvanceClock advance)
      : m_display(display), m_advance(std::move(advance)) {}

  void Start(Dialog& dialog, const InputScript& script, std::map<std::string, Frame565>& frames,
             int stillOpenCode);
  void Stop() { m_script = nullptr; }
  bool RanOut() const { return m_ranOut; }
  const std::string& Error() const { return m_error; }
  // One idle step; false when there is nothing to play.
  bool Step();

 private:
  void Play(const InputStep& step);

  HeadlessDisplay& m_display;
  AdvanceClock m_advance;
  Dialog* m_dialog = nullptr;
  const InputScript* m_script = nullptr;
  std::map<std::string, Frame565>* m_frames = nullptr;
  int m_stillOpenCode = 0;
  size_t m_next = 0;
  uint32_t m_waitMs = 0;
  bool m_holdPending = false;
  bool m_ranOut = false;
  std::deque<InputStep> m_expanded;  // steps an item tap or a typed text stands for, not yet run
  InputStep m_holding;
  std::string m_error;
};

}  // namespace platform::fw
