// A deadline for loops that wait in poll: set once, asked before each wait how long is left.
#pragma once

#include <chrono>
#include <climits>
#include <cstdint>

namespace platform {

class PollDeadline {
 public:
  explicit PollDeadline(uint32_t timeoutMs)
      : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}

  // Milliseconds left, rounded up, within what poll takes; 0 once the deadline has passed.
  int RemainingMs() const {
    const auto left = m_end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
  }

 private:
  std::chrono::steady_clock::time_point m_end;
};

}  // namespace platform
