// The screens' tests show the program's own texts (route legend units, group names) in program
// folders without a language pack too: they read them from the build's pack.
#include <gtest/gtest.h>

#include "tests/support/skin/InterfaceTexts.h"

namespace {

[[maybe_unused]] const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new testsupport::BuildPackTextsEnvironment);

}  // namespace
