/*
 * Plug always unplugs first, so each plug starts with no terminal and no link. Write succeeds only
 * when the whole span goes out within the wait.
 */
#include "tests/support/program/PluggableReceiver.h"

#include <filesystem>
#include <system_error>

namespace testsupport {

namespace {
constexpr uint32_t kWriteWaitMs = 10000;
}  // namespace

bool PluggableReceiver::Plug() {
  Unplug();
  if (!m_pty.Open() || !m_pty.HoldSlaveOpen()) return false;
  std::error_code error;
  // create_symlink fails when the path already exists; the removal in Unplug beforehand keeps a
  // second Plug from failing that way.
  std::filesystem::create_symlink(m_pty.SlavePath(), m_path, error);
  return !error;
}

void PluggableReceiver::Unplug() {
  m_pty.Close();
  std::error_code error;
  std::filesystem::remove(m_path, error);
}

bool PluggableReceiver::Write(std::string_view bytes) {
  return m_pty.Write(bytes.data(), bytes.size(), kWriteWaitMs) == static_cast<long>(bytes.size());
}

}  // namespace testsupport
