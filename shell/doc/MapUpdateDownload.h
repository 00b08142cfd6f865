// The download step of the map-update thread: the traffic client's update and jam download with
// the document's service settings, run under the context's drawing lock so that no drawing
// reads a map file while its jams or updates are replaced. The lock is left with the busy
// circle's result (done, or failed from kUpdateNoConnection on), and the traffic-state display
// byte is set so that the circle keeps showing that result. The document's map-update thread
// (OrtaviaDocUpdate.cpp) runs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "traffic/CheckUpdates.h"

namespace shell {

class OrtaviaContext;
class OrtaviaDoc;

// The document's service settings a download uses, copied on the user-interface thread so that
// the thread reads no field the settings screens may change meanwhile.
struct MapUpdateSettings {
  std::u16string server;
  uint16_t port = 0;
  std::u16string login;
  std::u16string password;
  bool logConversations = false;
  uint16_t connectTimeoutS = 0;
  int32_t connectAttempts = 0;
  uint16_t connectWaitS = 0;
  bool holdConnection = false;
};
MapUpdateSettings MapUpdateSettingsOf(const OrtaviaDoc& doc);

// firstMap: the current map file; secondMap: the map file that holds the current chart's
// reference point (empty: none). context may be null. Returns CheckUpdates' result.
uint32_t DownloadMapUpdates(OrtaviaContext* context, const MapUpdateSettings& settings,
                            const std::u16string& firstMap, const std::u16string& secondMap,
                            std::vector<std::u16string>& notices,
                            int stepTimeoutMs = traffic::kDefaultUpdateStepTimeoutMs);
// The same with the document's settings as they are now.
uint32_t DownloadMapUpdates(OrtaviaDoc& doc, const std::u16string& firstMap,
                            const std::u16string& secondMap, std::vector<std::u16string>& notices,
                            int stepTimeoutMs = traffic::kDefaultUpdateStepTimeoutMs);

}  // namespace shell
