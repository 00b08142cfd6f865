// The device's screen the tests draw frames and dialogs for: portrait, 240 x 320 pixels.
#pragma once

#include <cstdint>

namespace testsupport {

inline constexpr int32_t kScreenWidth = 240;
inline constexpr int32_t kScreenHeight = 320;

}  // namespace testsupport
