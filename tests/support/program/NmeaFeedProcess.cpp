#include "tests/support/program/NmeaFeedProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

namespace {

// One line of the pipe without its line break; empty at the end.
std::string ReadLine(std::FILE* pipe) {
  char line[512] = {};
  if (std::fgets(line, sizeof line, pipe) == nullptr) return {};
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

NmeaFeedProcess::NmeaFeedProcess(const std::string& program, const std::string& arguments) {
  // The shell names its own process, which then becomes the feed: the number to stop it by.
  // The time limit ends a feed that a crashed test left behind.
  const std::string command =
      "echo $$; exec timeout 120 " + program + " " + arguments + " 2>/dev/null";
  m_pipe = popen(command.c_str(), "r");
  if (m_pipe == nullptr) return;
  m_pid = ReadLine(m_pipe);
  m_path = ReadLine(m_pipe);
  if (m_path.rfind("/dev/", 0) != 0) {
    m_path.clear();
    return;
  }
  // Only held, never read or locked: the navigator's reads and its lock are unaffected.
  m_heldDevice = open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

NmeaFeedProcess::~NmeaFeedProcess() { Stop(); }

void NmeaFeedProcess::Stop() {
  if (m_pipe == nullptr) return;
  if (!m_pid.empty() && m_pid.find_first_not_of("0123456789") == std::string::npos) {
    // timeout passes the signal on to the feed.
    const std::string kill = "kill -TERM " + m_pid + " 2>/dev/null";
    [[maybe_unused]] const int ignored = std::system(kill.c_str());
  }
  pclose(m_pipe);
  m_pipe = nullptr;
  if (m_heldDevice >= 0) {
    close(m_heldDevice);
    m_heldDevice = -1;
  }
}

}  // namespace testsupport
