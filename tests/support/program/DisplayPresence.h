// Whether a window system is reachable, for the tests that show a real window and skip without
// one.
#pragma once

#include <cstdlib>

namespace testsupport {

inline bool HaveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace testsupport
