// The download step of the map-update thread: the traffic client's update and jam download with
// the document's service settings, run under the context's drawing lock so that no drawing
// reads a map file while its jams or updates are replaced. The lock is left with the busy
// circle's result (done, or failed from kUpdateNoConnection on), and the traffic-state display
// byte is set so that the circle keeps showing that result. The thread that waits for download
// requests and posts the notices comes with the application's start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "traffic/CheckUpdates.h"

namespace shell {

class OrtaviaDoc;

// firstMap: the current map file; secondMap: the map file that holds the current chart's
// reference point (empty: none). Returns CheckUpdates' result.
uint32_t DownloadMapUpdates(OrtaviaDoc& doc, const std::u16string& firstMap,
                            const std::u16string& secondMap, std::vector<std::u16string>& notices,
                            int stepTimeoutMs = traffic::kDefaultUpdateStepTimeoutMs);

}  // namespace shell
