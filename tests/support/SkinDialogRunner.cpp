/*
 * Runs a modal dialog under a scripted input. Run parses the script, Start arms the application
 * with it, and DoModal's idle callback then plays one step per call. Waits move the fake clock on
 * in slices, a hold is pressed and released after its wait, and each frame step stores the display
 * under its name in the run. When the steps run out, the dialog is ended with kDialogStillOpen.
 */
#include "tests/support/SkinDialogRunner.h"

#include <algorithm>

namespace testsupport {

// The modal loop's idle step plays the script.
class SkinDialogRunner::ScriptApplication final : public platform::fw::Application {
 public:
  ScriptApplication(platform::fw::HeadlessDisplay& display, FakeClock& clock)
      : Application(display), m_display(display), m_clock(clock) {}

  void Start(platform::fw::Dialog& dialog, const platform::fw::InputScript& script,
             SkinDialogRun& run) {
    m_dialog = &dialog;
    m_script = &script;
    m_run = &run;
    m_next = 0;
    m_waitMs = 0;
    m_holdPending = false;
    m_ranOut = false;
  }
  void Stop() { m_script = nullptr; }
  bool RanOut() const { return m_ranOut; }

  bool OnIdle(int) override {
    if (m_script == nullptr) return false;
    // Only a slice of the wait is taken per idle call, and returning true keeps the loop going, so
    // the dialog gets control between slices.
    if (m_waitMs > 0) {
      const uint32_t slice = std::min(m_waitMs, kRunnerSliceMs);
      m_clock.Advance(slice);
      m_waitMs -= slice;
      return true;
    }
    // The release comes only after the hold's wait has drained; m_next was already advanced, so
    // m_next - 1 is the hold step.
    if (m_holdPending) {
      m_holdPending = false;
      platform::fw::InjectHoldRelease(m_display, m_script->steps[m_next - 1]);
      return true;
    }
    if (m_next >= m_script->steps.size()) {
      m_ranOut = true;
      // The script ran out without the dialog closing itself, so it is ended with
      // kDialogStillOpen.
      m_dialog->EndDialog(kDialogStillOpen);
      return false;
    }
    const platform::fw::InputStep& step = m_script->steps[m_next++];
    switch (step.kind) {
      case platform::fw::InputStepKind::Wait: m_waitMs = step.ms; break;
      case platform::fw::InputStepKind::Frame: {
        platform::fw::Frame565 frame;
        m_display.ReadFrame(frame);
        m_run->frames[step.name] = std::move(frame);
        break;
      }
      case platform::fw::InputStepKind::Hold:
        platform::fw::InjectInputStep(m_display, step);
        m_waitMs = step.ms;
        m_holdPending = true;
        break;
      default: platform::fw::InjectInputStep(m_display, step); break;
    }
    return true;
  }

 private:
  platform::fw::HeadlessDisplay& m_display;
  FakeClock& m_clock;
  platform::fw::Dialog* m_dialog = nullptr;
  const platform::fw::InputScript* m_script = nullptr;
  SkinDialogRun* m_run = nullptr;
  size_t m_next = 0;
  uint32_t m_waitMs = 0;
  bool m_holdPending = false;
  bool m_ranOut = false;
};

SkinDialogRunner::SkinDialogRunner(const platform::fw::DisplayConfig& config)
    : display(config), m_app(std::make_unique<ScriptApplication>(display, clock)) {}

SkinDialogRunner::~SkinDialogRunner() = default;

platform::fw::Application& SkinDialogRunner::App() { return *m_app; }

SkinDialogRun SkinDialogRunner::Run(platform::fw::Dialog& dialog, std::string_view script) {
  SkinDialogRun run;
  platform::fw::InputScript parsed;
  // On a parse failure no dialog is shown: endCode is kScriptError and run.error holds the
  // parser's message.
  if (!platform::fw::ParseInputScript(script, parsed, run.error)) {
    run.endCode = kScriptError;
    return run;
  }
  m_app->Start(dialog, parsed, run);
  const int result = dialog.DoModal();
  // A run that ran out reports kDialogStillOpen whatever DoModal returned; Stop then clears the
  // script so later idle calls do nothing.
  run.endCode = m_app->RanOut() ? kDialogStillOpen : result;
  m_app->Stop();
  return run;
}

}  // namespace testsupport
