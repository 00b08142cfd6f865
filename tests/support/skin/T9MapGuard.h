// Empties the process's T9 character map on construction and again on destruction, so a test
// that loads a keypad leaves nothing behind for the next.
#pragma once

#include "ui/toolkit/search/T9CharMap.h"

namespace testsupport {

class T9MapGuard {
 public:
  T9MapGuard() { toolkit::ClearT9CharMap(); }
  ~T9MapGuard() { toolkit::ClearT9CharMap(); }
  T9MapGuard(const T9MapGuard&) = delete;
  T9MapGuard& operator=(const T9MapGuard&) = delete;
};

}  // namespace testsupport
