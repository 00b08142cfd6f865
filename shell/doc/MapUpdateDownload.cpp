/*
 * Snapshots the document's service settings and runs the traffic client's update download with
 * them. The download runs inside a drawing lock on the context; afterwards the display byte is set
 * and the lock is released with the busy circle's outcome. The document overload only builds the
 * settings copy and forwards to the context overload.
 */
#include "shell/doc/MapUpdateDownload.h"

#include "engine/screen/jScreenContext.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"

namespace shell {

namespace {
// The display byte that makes the busy circle keep the last result.
constexpr uint8_t kKeepResultShown = 1;
}  // namespace

// Copies each field by value, so later edits to doc do not reach a download already given this
// copy.
MapUpdateSettings MapUpdateSettingsOf(const OrtaviaDoc& doc) {
  MapUpdateSettings settings;
  settings.server = doc.updateServer;
  settings.port = doc.updatePort;
  settings.login = doc.login;
  settings.password = doc.password;
  settings.logConversations = doc.logConversations;
  settings.connectTimeoutS = doc.connectTimeoutS;
  settings.connectAttempts = doc.connectAttempts;
  settings.connectWaitS = doc.connectWaitS;
  settings.holdConnection = doc.holdConnection;
  return settings;
}

uint32_t DownloadMapUpdates(OrtaviaDoc& doc, const std::u16string& firstMap,
                            const std::u16string& secondMap, std::vector<std::u16string>& notices,
                            int stepTimeoutMs) {
  return DownloadMapUpdates(doc.Context(), MapUpdateSettingsOf(doc), firstMap, secondMap, notices,
                            stepTimeoutMs);
}

uint32_t DownloadMapUpdates(OrtaviaContext* context, const MapUpdateSettings& settings,
                            const std::u16string& firstMap, const std::u16string& secondMap,
                            std::vector<std::u16string>& notices, int stepTimeoutMs) {
  // With a null context the download still runs, but nothing is locked or shown.
  if (context != nullptr) context->LockDrawing(1);
  const uint32_t result = traffic::CheckUpdates(
      firstMap.c_str(), secondMap.c_str(), settings.server, settings.port, settings.login,
      settings.password, settings.logConversations, settings.connectTimeoutS,
      settings.connectAttempts, settings.connectWaitS, 0, settings.holdConnection, notices,
      stepTimeoutMs);
  if (context != nullptr) {
    // Stored before the lock is released, so the first drawing after it already finds the byte.
    context->trafficStateDisplay.store(kKeepResultShown);
    // kUpdateNoConnection itself and any larger result count as failed; smaller results count as
    // done.
    context->LockDrawing(0, result >= traffic::kUpdateNoConnection ? kDrawingBusyFailed : kDrawingBusyDone);
  }
  return result;
}

}  // namespace shell
