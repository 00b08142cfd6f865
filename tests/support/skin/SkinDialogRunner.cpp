/*
 * Runs a dialog's modal loop while a script player, hooked into the application's idle step, feeds
 * in the input. Run parses the script first, starts the player on the dialog, and runs the modal
 * call. It then picks the end code: a script that ran out replaces the dialog's result with
 * kDialogStillOpen, and a player error replaces both with kScriptError. Finally it stops the
 * player.
 */
#include "tests/support/skin/SkinDialogRunner.h"

#include "platform/fw/ScriptPlayer.h"

namespace testsupport {

// The modal loop's idle step plays the script.
class SkinDialogRunner::ScriptApplication final : public platform::fw::Application {
 public:
  // Each waited slice moves the runner's shared fake clock on; the clock member is declared before
  // m_app, so it is built first.
  ScriptApplication(platform::fw::HeadlessDisplay& display, FakeClock& clock)
      : Application(display), player(display, [&clock](uint32_t ms) { clock.Advance(ms); }) {}

  bool OnIdle(int) override { return player.Step(); }

  platform::fw::ScriptPlayer player;
};

SkinDialogRunner::SkinDialogRunner(const platform::fw::DisplayConfig& config)
    : display(config), m_app(std::make_unique<ScriptApplication>(display, clock)) {}

SkinDialogRunner::~SkinDialogRunner() = default;

platform::fw::Application& SkinDialogRunner::App() { return *m_app; }

SkinDialogRun SkinDialogRunner::Run(platform::fw::Dialog& dialog, std::string_view script) {
  return Run(dialog, script, [&dialog] { return dialog.DoModal(); });
}

SkinDialogRun SkinDialogRunner::Run(platform::fw::Dialog& dialog, std::string_view script,
                                    const std::function<int()>& modal) {
  SkinDialogRun run;
  platform::fw::InputScript parsed;
  // A parse error returns before the dialog is ever shown.
  if (!platform::fw::ParseInputScript(script, parsed, run.error)) {
    run.endCode = kScriptError;
    return run;
  }
  m_app->player.Start(dialog, parsed, run.frames, kDialogStillOpen);
  const int result = modal();
  run.endCode = m_app->player.RanOut() ? kDialogStillOpen : result;
  if (!m_app->player.Error().empty()) {
    run.error = m_app->player.Error();
    run.endCode = kScriptError;
  }
  m_app->player.Stop();
  return run;
}

}  // namespace testsupport
