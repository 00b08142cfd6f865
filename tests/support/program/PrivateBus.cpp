/*
 * PrivateBus writes a configuration into its temporary folder, spawns dbus-daemon with its
 * standard output on a pipe, and takes the first printed line as the address; when no address
 * comes, it stops the daemon again. BusPeer is a separate client connection to that address. Its
 * signals are built by hand, and each is followed by a round trip, so the daemon has routed the
 * signal before the send returns.
 */
#include "tests/support/program/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace testsupport {
namespace {

// Generous: a loaded machine under a sanitizer may take its time starting the daemon.
constexpr int kDaemonStartMs = 30000;

// EXTERNAL authentication checks the connecting process's credentials over the Unix socket, and
// the daemon listens only on the socket file given.
std::string Config(const std::string& socketPath) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <listen>unix:path=" +
         socketPath +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
}

// The daemon's first line of output, the bus address, read within a bound.
std::string ReadAddress(int fd) {
  std::string text;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kDaemonStartMs);
  // A poll that times out or fails does not read; it loops back to the deadline check, which ends
  // the wait once the bound is spent.
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // End of file (the daemon exited) or a read error gives up with no address.
    if (n <= 0) return {};
    text.append(buffer, static_cast<size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

PrivateBus::PrivateBus() {
  const std::string folder = m_folder.NativePath();
  const std::string configPath = folder + "bus.conf";
  std::ofstream(configPath) << Config(folder + "bus");
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the daemon. Only the dup2 copy of the write end reaches
  // it, as standard output, because a dup2 copy does not inherit the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // Its complaints about limits it may not raise here are no news to a test.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string configArg = "--config-file=" + configPath;
  char* argv[] = {const_cast<char*>("dbus-daemon"),     const_cast<char*>(configArg.c_str()),
                  const_cast<char*>("--nofork"),        const_cast<char*>("--nopidfile"),
                  const_cast<char*>("--print-address"), nullptr};
  pid_t pid = -1;
  // --nofork keeps the spawned process itself the daemon, so m_pid is the process that Stop
  // signals and waits for.
  const int spawned = posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end at once. Otherwise a daemon that died before printing would
  // never cause end of file, and ReadAddress would wait out the whole bound.
  close(pipeFds[1]);
  if (spawned == 0) {
    m_pid = pid;
    m_address = ReadAddress(pipeFds[0]);
  }
  close(pipeFds[0]);
  // A daemon that started but printed no address in time is killed and reaped here, leaving
  // Address() empty.
  if (m_address.empty()) Stop();
}

PrivateBus::~PrivateBus() {
  Stop();
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

void PrivateBus::UseAsSystemBus() const { setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1); }

void PrivateBus::Stop() {
  // m_pid stays -1 when the spawn failed and is reset after the wait, so these cases return here.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

BusPeer::BusPeer(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return;
  // With bus-client set, the start says Hello and gets a unique name. Any failing step releases
  // the half-built connection and leaves m_bus null.
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
      sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return;
  }
  m_bus = bus;
}

BusPeer::~BusPeer() {
  if (m_bus != nullptr) sd_bus_flush_close_unref(m_bus);
}

std::string BusPeer::UniqueName() const {
  const char* name = nullptr;
  if (m_bus == nullptr || sd_bus_get_unique_name(m_bus, &name) < 0) return {};
  return name;
}

bool BusPeer::OwnName(const char* name) {
  return m_bus != nullptr && sd_bus_request_name(m_bus, name, 0) >= 0;
}

bool BusPeer::ReleaseName(const char* name) {
  return m_bus != nullptr && sd_bus_release_name(m_bus, name) >= 0;
}

std::vector<std::string> BusPeer::UniqueNames() {
  std::vector<std::string> names;
  char** acquired = nullptr;
  if (m_bus == nullptr || sd_bus_list_names(m_bus, &acquired, nullptr) < 0) return names;
  for (char** name = acquired; *name != nullptr; ++name) {
    // Only unique names, which begin with ':', are kept. Every string and the array itself belong
    // to the caller and are freed here.
    if ((*name)[0] == ':') names.emplace_back(*name);
    std::free(*name);
  }
  std::free(static_cast<void*>(acquired));
  return names;
}

bool BusPeer::SendAndSync(sd_bus_message* message) {
  int r = sd_bus_send(m_bus, message, nullptr);
  // The message is released whether or not the send worked, so the caller hands over its only
  // reference.
  sd_bus_message_unref(message);
  if (r < 0) return false;
  // The daemon handles one connection's messages in order: its answer to this call means the
  // signal before it has been routed.
  sd_bus_error error = SD_BUS_ERROR_NULL;
  r = sd_bus_call_method(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetId", &error, nullptr, "");
  sd_bus_error_free(&error);
  return r >= 0;
}

bool BusPeer::SendPrepareForSleep(bool sleeping, const char* destination) {
  if (m_bus == nullptr) return false;
  sd_bus_message* message = nullptr;
  if (sd_bus_message_new_signal(m_bus, &message, "/org/freedesktop/login1",
                                "org.freedesktop.login1.Manager", "PrepareForSleep") < 0) {
    return false;
  }
  // The flag goes in as type "b" with 1 or 0, and a null destination leaves the signal broadcast.
  if (sd_bus_message_append(message, "b", sleeping ? 1 : 0) < 0 ||
      (destination != nullptr && sd_bus_message_set_destination(message, destination) < 0)) {
    sd_bus_message_unref(message);
    return false;
  }
  return SendAndSync(message);
}

bool BusPeer::SendNameOwnerChanged(const char* destination, const char* name,
                                   const char* newOwner) {
  if (m_bus == nullptr) return false;
  sd_bus_message* message = nullptr;
  if (sd_bus_message_new_signal(m_bus, &message, "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "NameOwnerChanged") < 0) {
    return false;
  }
  // The old owner is always empty, so the signal reads as name newly taken by newOwner, or
  // released when newOwner is empty.
  if (sd_bus_message_append(message, "sss", name, "", newOwner) < 0 ||
      sd_bus_message_set_destination(message, destination) < 0) {
    sd_bus_message_unref(message);
    return false;
  }
  return SendAndSync(message);
}

}  // namespace testsupport
