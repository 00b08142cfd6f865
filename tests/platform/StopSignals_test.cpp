/*
 * Checks that, once InstallStopSignals has run, raising either SIGINT or SIGTERM sets the request
 * that StopRequested reports and ClearStopRequest resets.
 */
#include "platform/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace platform {
namespace {

TEST(StopSignalsTest, InterruptAndTerminateRequestTheStop) {
  InstallStopSignals();
  for (int signal : {SIGINT, SIGTERM}) {
    ClearStopRequest();
    ASSERT_FALSE(StopRequested());
    std::raise(signal);
    EXPECT_TRUE(StopRequested()) << signal;
  }
  ClearStopRequest();
}

}  // namespace
}  // namespace platform
