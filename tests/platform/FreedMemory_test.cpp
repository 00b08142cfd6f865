#include "platform/FreedMemory.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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
              ":glibc.malloc.trim_threshold=134217728:glibc.malloc.hugetlb=1");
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

constexpr char kReportVariable[] = "FREED_MEMORY_TEST_REPORT";

// Run by the test below in a process of its own: each start of the process appends its id and
// the setting it found to the report, then the first asks to be started again with the setting.
TEST(FreedMemory, DISABLED_StartedAgainWithTheSetting) {
  const char* report = std::getenv(kReportVariable);
  ASSERT_NE(report, nullptr);
  const char* found = std::getenv("GLIBC_TUNABLES");
  {
    std::ofstream out(report, std::ios::app);
    out << ::getpid() << " " << (found != nullptr ? found : "(none)") << "\n";
  }
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  platform::RestartKeepingFreedMemory(argv.data(), size_t{32} << 20, size_t{128} << 20);
  // Here only when the process is not started again: the user's setting stood.
}

TEST(FreedMemory, TheProcessStartsAgainOnceWithTheSettingUnlessTheUserChoseAlready) {
  struct Case {
    const char* users;                  // the setting the process is given, or none
    std::vector<std::string> expected;  // what each start found
  };
  const std::string ours =
      "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=134217728"
      ":glibc.malloc.hugetlb=1";
  const Case cases[] = {
      {nullptr, {"(none)", ours}},
      {"glibc.malloc.arena_max=2", {"glibc.malloc.arena_max=2"}},
  };
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string report =
      std::filesystem::temp_directory_path() / ("freed-memory-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.users != nullptr ? c.users : "(none)");
    std::remove(report.c_str());
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string e = *entry;
      // The test runner's sharding would leave the child's one test to another shard.
      if (e.rfind("GLIBC_TUNABLES=", 0) != 0 && e.rfind(kReportVariable, 0) != 0 &&
          e.rfind("GTEST_", 0) != 0) {
        env.push_back(e);
      }
    }
    env.push_back(std::string(kReportVariable) + "=" + report);
    if (c.users != nullptr) env.push_back(std::string("GLIBC_TUNABLES=") + c.users);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* run[] = {self.c_str(), "--gtest_also_run_disabled_tests",
                         "--gtest_filter=FreedMemory.DISABLED_StartedAgainWithTheSetting", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(run), envp.data()), 0);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(report);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      pid_t started = 0;
      std::string setting;
      words >> started >> setting;
      EXPECT_EQ(started, pid) << "started again as another process: " << line;
      found.push_back(setting);
    }
    EXPECT_EQ(found, c.expected);
  }
  std::remove(report.c_str());
}

}  // namespace
