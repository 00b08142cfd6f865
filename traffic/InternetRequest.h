// The connection manager's request that both traffic conversations make, the update download
// and the jam-report upload alike: the Internet destination at idle background priority, not
// exclusive, waiting at most the configured connection time-out.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/ShellServices.h"

namespace traffic {

inline platform::InternetRequest InternetRequestFor(int connectTimeoutS) {
  platform::InternetRequest request;
  request.destination = platform::kInternetDestination;
  request.priority = platform::kInternetPriorityIdle;
  request.exclusive = false;
  request.timeoutMs = static_cast<uint32_t>(std::max(connectTimeoutS, 0)) * 1000u;
  return request;
}

}  // namespace traffic
