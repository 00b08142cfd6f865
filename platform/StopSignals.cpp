/*
 * Catches SIGINT and SIGTERM with a handler that only stores true in a lock-free atomic flag;
 * StopRequested reads the flag and ClearStopRequest lowers it.
 */
#include "platform/StopSignals.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> g_stop{false};
// The flag must be lock-free so that storing to it from a signal handler cannot block.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) { g_stop.store(true); }

}  // namespace

void InstallStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return g_stop.load(); }
void ClearStopRequest() { g_stop.store(false); }

}  // namespace platform
