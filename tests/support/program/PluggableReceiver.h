// A GPS receiver on a device path that stays the same while the receiver comes and goes, as a
// USB or Bluetooth receiver's stable link does: plugged in, the path is a symbolic link to a
// fresh pseudo-terminal (its slave held open, so bytes written before a reader opens it wait
// for the reader); unplugged, the pseudo-terminal is closed (a reader of it sees the hang-up)
// and the path is gone.
#pragma once

#include <string>
#include <string_view>

#include "platform/serial/PseudoTerminal.h"

namespace testsupport {

class PluggableReceiver {
 public:
  // path: where the device appears (in a test's own folder); nothing is there yet.
  explicit PluggableReceiver(std::string path) : m_path(std::move(path)) {}
  ~PluggableReceiver() { Unplug(); }
  PluggableReceiver(const PluggableReceiver&) = delete;
  PluggableReceiver& operator=(const PluggableReceiver&) = delete;

  const std::string& Path() const { return m_path; }
  // A new pseudo-terminal behind the path; false when none could be made or linked.
  bool Plug();
  void Unplug();
  bool Plugged() const { return m_pty.IsOpen(); }
  // All of bytes written to the receiver's side within a generous time; false otherwise.
  bool Write(std::string_view bytes);

 private:
  std::string m_path;
  platform::PseudoTerminal m_pty;
};

}  // namespace testsupport
