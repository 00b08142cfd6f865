#include "platform/FreedMemory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

// Sets or clears the variable for the test and puts back what the process had.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (m_old) {
      ::setenv(m_name, m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(FreedMemory, ChildrenAreAskedTheSameUnlessTheUserChoseAlready) {
  {
    ScopedVariable unset("GLIBC_TUNABLES", nullptr);
    EXPECT_EQ(platform::KeepFreedMemoryEnvironment(size_t{32} << 20, size_t{128} << 20),
              "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432"
              ":glibc.malloc.trim_threshold=134217728");
  }
  {
    // Whatever the user set, even an empty setting, stands: the child inherits it as it is.
    for (const char* mine : {"glibc.malloc.arena_max=2", ""}) {
      ScopedVariable set("GLIBC_TUNABLES", mine);
      EXPECT_EQ(platform::KeepFreedMemoryEnvironment(size_t{32} << 20, size_t{128} << 20), "")
          << "\"" << mine << "\"";
    }
  }
}

}  // namespace
