// Runs a dialog modally on a headless display and a fake clock, driven by an input script
// (platform/fw/InputScript.h): each idle step of the modal loop takes the next script step, a
// wait moves the clock on in small slices so that due timers fire in their order, and a frame
// keeps what the screen shows. When the script ends with the dialog still open, the dialog is
// closed and the run reports kDialogStillOpen.
//
//   SkinDialogRunner runner({480, 640});
//   CMyDialog dialog(nullptr);
//   const SkinDialogRun run = runner.Run(dialog, "tap 10 10\nwait 200\nframe after");
//   EXPECT_EQ(run.endCode, 2);
//   EXPECT_TRUE(MatchesGolden(run.frames.at("after"), folder + u"after.png"));
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/fw/Application.h"
#include "platform/fw/Dialog.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/InputScript.h"
#include "platform/fw/ScriptPlayer.h"
#include "tests/support/fakes/FakeClock.h"

namespace testsupport {

inline constexpr int kDialogStillOpen = -2;
inline constexpr int kScriptError = -3;
// The clock's slice while a script waits.
inline constexpr uint32_t kRunnerSliceMs = platform::fw::kScriptSliceMs;

struct SkinDialogRun {
  int endCode = kDialogStillOpen;
  std::map<std::string, platform::fw::Frame565> frames;
  // The script's parse error, or an item or key it did not find (endCode kScriptError).
  std::string error;
};

class SkinDialogRunner {
 public:
  explicit SkinDialogRunner(const platform::fw::DisplayConfig& config = {});
  ~SkinDialogRunner();

  SkinDialogRun Run(platform::fw::Dialog& dialog, std::string_view script);
  // The same for a dialog with a modal run of its own (its DoModal wraps the framework's).
  SkinDialogRun Run(platform::fw::Dialog& dialog, std::string_view script,
                    const std::function<int()>& modal);

  FakeClock clock;
  platform::fw::HeadlessDisplay display;

 private:
  class ScriptApplication;
  std::unique_ptr<ScriptApplication> m_app;

 public:
  platform::fw::Application& App();
};

}  // namespace testsupport
