/*
 * Plays a parsed script against a dialog, one Step call at a time. Each call does one thing, in
 * this priority: advance the clock by a slice of a pending wait, release a pending hold, expand an
 * item tap or typing into queued steps, or play the next step. Running out of steps, or a failed
 * expansion with its reason in m_error, ends the dialog with the still-open code.
 */
#include "platform/fw/ScriptPlayer.h"

#include <algorithm>

namespace platform::fw {

// Resets all playback state. The dialog, script and frames are kept by pointer and must outlive
// playback.
void ScriptPlayer::Start(Dialog& dialog, const InputScript& script,
                         std::map<std::string, Frame565>& frames, int stillOpenCode) {
  m_dialog = &dialog;
  m_script = &script;
  m_frames = &frames;
  m_stillOpenCode = stillOpenCode;
  m_next = 0;
  m_waitMs = 0;
  m_holdPending = false;
  m_ranOut = false;
  m_expanded.clear();
  m_error.clear();
}

bool ScriptPlayer::Step() {
  if (m_script == nullptr) return false;
  // A wait or hold spreads over several calls, each advancing at most kScriptSliceMs, so the
  // dialog runs between slices.
  if (m_waitMs > 0) {
    const uint32_t slice = std::min(m_waitMs, kScriptSliceMs);
    m_advance(slice);
    m_waitMs -= slice;
    return true;
  }
  // Checked after the wait, so the release comes only once the hold's time has fully passed.
  if (m_holdPending) {
    m_holdPending = false;
    InjectHoldRelease(m_display, m_holding);
    return true;
  }
  if (m_expanded.empty() && m_next >= m_script->steps.size()) {
    m_ranOut = true;
    m_dialog->EndDialog(m_stillOpenCode);
    return false;
  }
  InputStep step;
  if (!m_expanded.empty()) {
    step = std::move(m_expanded.front());
    m_expanded.pop_front();
  } else {
    step = m_script->steps[m_next++];
  }
  if (step.kind == InputStepKind::TapItem || step.kind == InputStepKind::Type) {
    std::vector<InputStep> steps;
    if (!ExpandScriptStep(step, steps, m_error)) {
      m_ranOut = true;
      m_dialog->EndDialog(m_stillOpenCode);
      return false;
    }
    // Inserted at the front so they run before anything queued earlier. The expansion itself uses
    // up a call without injecting anything.
    m_expanded.insert(m_expanded.begin(), steps.begin(), steps.end());
    return true;
  }
  Play(step);
  return true;
}

void ScriptPlayer::Play(const InputStep& step) {
  switch (step.kind) {
    case InputStepKind::Wait: m_waitMs = step.ms; break;
    case InputStepKind::Frame: {
      Frame565 frame;
      m_display.ReadFrame(frame);
      (*m_frames)[step.name] = std::move(frame);
      break;
    }
    case InputStepKind::Hold:
      InjectInputStep(m_display, step);
      m_waitMs = step.ms;
      m_holdPending = true;
      m_holding = step;
      break;
    default: InjectInputStep(m_display, step); break;
  }
}

}  // namespace platform::fw
