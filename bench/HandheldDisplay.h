// Shared by the screen benchmarks: the double-density handheld's display, 480 x 640 pixels at
// 192 dots per inch, as a headless display is configured with it.
#pragma once

#include <cstdint>

#include "platform/fw/display/Display.h"

namespace bench {

inline constexpr int32_t kHandheldWidth = 480;
inline constexpr int32_t kHandheldHeight = 640;

inline platform::fw::DisplayConfig HandheldDisplayConfig() {
  platform::fw::DisplayConfig config;
  config.widthPx = kHandheldWidth;
  config.heightPx = kHandheldHeight;
  config.dpi = 192;
  return config;
}

}  // namespace bench
