// The system's own suspend and resume: the login manager announces both on the system bus with
// its PrepareForSleep(b) signal (true before sleeping, false after waking). The watcher listens
// for it on a thread of its own and hands each one on as a power notification (platform/Power.h):
// true as a transition into the suspend state, false as a resume.
//
// Only the login manager is believed: a signal counts when its sender is the connection that owns
// the name "org.freedesktop.login1" at that moment. The bus daemon sends broadcasts only from the
// name's owner to a match rule naming it, but anyone on the bus may send a signal straight to this
// connection, so the owner is followed here (the daemon's NameOwnerChanged) and checked per signal.
//
// The bus is the system bus as sd-bus finds it: DBUS_SYSTEM_BUS_ADDRESS when set (tests point it
// at a private bus), else the system's socket. Without a bus the program runs on without the
// notifications; Start says why, for the caller's log.
#pragma once

#include <memory>
#include <string>

#include "platform/Sync.h"

namespace platform {

class SleepSignalWatcher {
 public:
  SleepSignalWatcher();
  ~SleepSignalWatcher();  // Stop
  SleepSignalWatcher(const SleepSignalWatcher&) = delete;
  SleepSignalWatcher& operator=(const SleepSignalWatcher&) = delete;

  // Connects, subscribes and starts the thread; once it returns true a signal sent is seen.
  // False with why (one line, for the log) when the bus cannot be reached or refuses the
  // subscription, or when the watcher was started before.
  bool Start(std::string& why);
  // Ends the thread promptly and closes the connection; safe to call repeatedly.
  void Stop();
  // False once the thread has ended, after Stop or a lost connection.
  bool Running() const { return m_thread.IsRunning(); }

 private:
  struct Bus;
  void Run();

  std::unique_ptr<Bus> m_bus;
  WorkerThread m_thread;
  int m_stopFd = -1;  // an eventfd: written once to end the thread
  bool m_started = false;
};

}  // namespace platform
