// Fake system tables (the mount table, the memory figures) that a watcher polls: their text is
// replaced whole, as the kernel's tables change, and the test waits, with a generous bound, for
// what the watcher makes of it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

// Waits up to a generous deadline for done() to hold.
template <typename Done>
bool WaitFor(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Gives the table at path the new text in one step (a reader never sees half of it).
inline void ReplaceTableText(const std::string& path, const std::string& text) {
  const std::string temp = path + ".new";
  std::ofstream(temp, std::ios::binary | std::ios::trunc) << text;
  ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
}

}  // namespace testsupport
