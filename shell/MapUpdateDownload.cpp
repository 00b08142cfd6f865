/*
 * Runs the traffic client's update check while drawing is locked. It then unlocks with a done or
 * failed busy-circle result and sets the display byte so that the circle keeps showing that
 * result. Without a context the check still runs, but no lock is taken.
 */
#include "shell/MapUpdateDownload.h"

#include "engine/screen/jScreenContext.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"

namespace shell {

namespace {
// The display byte that makes the busy circle keep the last result.
constexpr uint8_t kKeepResultShown = 1;
}  // namespace

uint32_t DownloadMapUpdates(OrtaviaDoc& doc, const std::u16string& firstMap,
                            const std::u16string& secondMap, std::vector<std::u16string>& notices,
                            int stepTimeoutMs) {
  OrtaviaContext* context = doc.Context();
  if (context != nullptr) context->LockDrawing(1);
  const uint32_t result = traffic::CheckUpdates(
      firstMap.c_str(), secondMap.c_str(), doc.updateServer, doc.updatePort, doc.login,
      doc.password, doc.logConversations, doc.connectTimeoutS, doc.connectAttempts,
      doc.connectWaitS, 0, doc.holdConnection, notices, stepTimeoutMs);
  if (context != nullptr) {
    context->trafficStateDisplay.store(kKeepResultShown);
    // A result of kUpdateNoConnection or higher counts as failed; anything lower shows the circle
    // as done.
    context->LockDrawing(0, result >= traffic::kUpdateNoConnection ? kDrawingBusyFailed : kDrawingBusyDone);
  }
  return result;
}

}  // namespace shell
