/*
 * Checks that Beep always records its sound in ShellServices().beeps and passes it to an output
 * only while SetBeepOutput has one set. The guard sets HearBeep for one inner scope, and g_heard
 * shows what reached it.
 */
#include "platform/ShellServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

std::vector<uint32_t> g_heard;

bool HearBeep(uint32_t sound) {
  g_heard.push_back(sound);
  return true;
}

// Puts back the silent default whatever the test does.
struct BeepOutputGuard {
  explicit BeepOutputGuard(BeepOutput output) { SetBeepOutput(output); }
  ~BeepOutputGuard() { SetBeepOutput(nullptr); }
  BeepOutputGuard(const BeepOutputGuard&) = delete;
  BeepOutputGuard& operator=(const BeepOutputGuard&) = delete;
};

TEST(ShellServicesBeep, RecordedAlwaysAndSoundedOnlyThroughASetOutput) {
  // Reset first, so beeps left by other tests do not show up in the recorded list.
  ResetShellServices();
  g_heard.clear();
  Beep(kBeepQuestion);  // no output set: recorded only
  {
    const BeepOutputGuard guard(&HearBeep);
    Beep(kBeepExclamation);
  }
  Beep(kBeepQuestion);
  EXPECT_EQ(ShellServices().beeps,
            (std::vector<uint32_t>{kBeepQuestion, kBeepExclamation, kBeepQuestion}));
  // Only the beep made while the guard lived reached HearBeep, and the two beeps made without an
  // output were recorded only.
  EXPECT_EQ(g_heard, std::vector<uint32_t>{kBeepExclamation});
  ResetShellServices();
}

}  // namespace
}  // namespace platform
