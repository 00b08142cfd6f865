// A message bus of the test's own: a dbus-daemon started on a socket in a temporary folder, with a
// policy that lets everyone own any name and send anything, and stopped with the test. BusPeer is a
// connection to it that plays another program on the bus: owning a name, sending signals.
// The watcher under test finds the bus through DBUS_SYSTEM_BUS_ADDRESS, which UseAsSystemBus sets
// (and the destructor unsets).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/program/TempFolder.h"

struct sd_bus;
struct sd_bus_message;

namespace testsupport {

class PrivateBus {
 public:
  PrivateBus();  // Address() is empty when the daemon did not start
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& Address() const { return m_address; }
  void UseAsSystemBus() const;
  // Ends the daemon (its connections see the bus go) and waits for it; later calls do nothing.
  void Stop();

 private:
  TempFolder m_folder;
  std::string m_address;
  pid_t m_pid = -1;
};

class BusPeer {
 public:
  explicit BusPeer(const std::string& address);  // Connected() false when it failed
  ~BusPeer();
  BusPeer(const BusPeer&) = delete;
  BusPeer& operator=(const BusPeer&) = delete;

  bool Connected() const { return m_bus != nullptr; }
  std::string UniqueName() const;
  bool OwnName(const char* name);
  bool ReleaseName(const char* name);
  // The unique names on the bus (the daemon's answer to ListNames).
  std::vector<std::string> UniqueNames();
  // The login manager's PrepareForSleep(sleeping), to everyone or to destination alone. Returns
  // once the daemon has routed it (a round trip follows it), so what a peer sends later reaches
  // listeners after it.
  bool SendPrepareForSleep(bool sleeping, const char* destination = nullptr);
  // A NameOwnerChanged as the daemon sends it, from this peer instead, to destination alone.
  bool SendNameOwnerChanged(const char* destination, const char* name, const char* newOwner);

 private:
  bool SendAndSync(sd_bus_message* message);

  sd_bus* m_bus = nullptr;
};

}  // namespace testsupport
