/*
 * Stores the screen rectangle that each rebuild is asked at, for the layout code's next
 * orientation comparison, and counts the rebuilds atomically.
 */
#include "ui/screens/MainScreensStandIn.h"

#include <atomic>

#include "shell/base/DeviceDependent.h"
#include "ui/toolkit/CLayoutManager.h"

namespace screens {
namespace {
std::atomic<int> g_builds{0};
}  // namespace

void BuildMainScreens() {
  toolkit::SetBuiltScreenRect(0, 0, shellbase::GetScreenWidth(), shellbase::GetScreenHeight());
  ++g_builds;
}

int MainScreensBuilds() { return g_builds.load(); }

}  // namespace screens
