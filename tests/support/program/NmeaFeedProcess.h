// nmea-feed running beside a test: started on a new pseudo-terminal, whose path it prints first,
// and stopped when the test is done with it (a feed whose reader went away would otherwise wait
// for room in the terminal until its own end).
//
// The test holds the terminal's device open until Stop, so that its number is not given to a new
// pseudo-terminal while the test's navigator may still run: a feed that reaches its end closes its
// side, and the navigator, having lost its receiver, keeps opening the device's path again. With
// the number reused at once, it would open and lock another test's receiver, which would then be
// busy to its own navigator.
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

class NmeaFeedProcess {
 public:
  // Runs program with arguments (the output is the default pseudo-terminal); Path() is empty
  // when it did not start or named no terminal.
  NmeaFeedProcess(const std::string& program, const std::string& arguments);
  ~NmeaFeedProcess();
  NmeaFeedProcess(const NmeaFeedProcess&) = delete;
  NmeaFeedProcess& operator=(const NmeaFeedProcess&) = delete;

  const std::string& Path() const { return m_path; }
  // Stops the feed and waits for it; later calls do nothing.
  void Stop();

 private:
  std::FILE* m_pipe = nullptr;
  int m_heldDevice = -1;
  std::string m_pid;
  std::string m_path;
};

}  // namespace testsupport
