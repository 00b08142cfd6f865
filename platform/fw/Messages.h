// Message numbers of the window system the program was written for, kept so that posted
// messages (the main frame's 0x401..0x403) and the dialogs' filters read the same here.
#pragma once

#include <cstdint>

namespace platform::fw {

inline constexpr uint32_t kWmSize = 0x0005;
inline constexpr uint32_t kWmActivate = 0x0006;
inline constexpr uint32_t kWmPaint = 0x000F;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uint32_t kWmTimer = 0x0113;
inline constexpr uint32_t kWmPointerMove = 0x0200;
inline constexpr uint32_t kWmPointerDown = 0x0201;
inline constexpr uint32_t kWmPointerUp = 0x0202;
// The second press of a double click, in place of its kWmPointerDown.
inline constexpr uint32_t kWmPointerDoubleClick = 0x0203;
inline constexpr uint32_t kWmMouseWheel = 0x020A;
// One notch of a wheel: a positive delta turns away from the user.
inline constexpr int32_t kWheelDelta = 120;
inline constexpr uint32_t kWmUser = 0x0400;

// One message on its way to a window: for input, the key (wParam) and repeat count (lParam), or
// the pointer in the target's client pixels (x, y); a wheel turn carries its delta in lParam.
struct Message {
  uint32_t window = 0;  // the target's handle
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  int32_t x = 0;
  int32_t y = 0;
};

}  // namespace platform::fw
