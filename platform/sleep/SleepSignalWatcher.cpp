/*
 * Turns the login manager's PrepareForSleep signals on the system bus into power notifications.
 * Start connects, subscribes to owner changes of the login name, reads its current owner,
 * subscribes to PrepareForSleep and starts Run on a worker thread; the callbacks run on that
 * thread inside sd_bus_process and share the Bus state, whose loginOwner decides which senders
 * count. Stop wakes Run through an eventfd it polls next to the bus, joins the thread and only
 * then frees the connection.
 */
#include "platform/sleep/SleepSignalWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/Power.h"

namespace platform {
namespace {

constexpr const char* kLoginName = "org.freedesktop.login1";
constexpr const char* kBusName = "org.freedesktop.DBus";
// A daemon that does not answer must not hold the program's start for long.
constexpr uint64_t kCallTimeoutUs = 5'000'000;

// sd-bus reports failures as negative errno values, hence the negation.
std::string ErrorText(int negativeErrno) { return std::strerror(-negativeErrno); }

// CLOCK_MONOTONIC in microseconds, the clock and unit of the deadline sd_bus_get_timeout returns.
uint64_t MonotonicNowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000u +
         static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace

struct SleepSignalWatcher::Bus {
  sd_bus* bus = nullptr;
  std::string loginOwner;  // the unique name owning kLoginName; empty when none

  ~Bus() {
    if (bus != nullptr) sd_bus_close_unref(bus);
  }

  static int OnNameOwnerChanged(sd_bus_message* message, void* self, sd_bus_error*) {
    // A signal sent straight to this connection by a peer would match too; only the daemon's
    // own tell who owns a name.
    const char* sender = sd_bus_message_get_sender(message);
    if (sender == nullptr || std::strcmp(sender, kBusName) != 0) return 0;
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
    // When the name is released the new owner is the empty string, so loginOwner empties and every
    // PrepareForSleep is ignored until a new owner appears.
    if (std::strcmp(name, kLoginName) == 0) static_cast<Bus*>(self)->loginOwner = newOwner;
    return 0;
  }

  static int OnPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error*) {
    const Bus& state = *static_cast<Bus*>(self);
    const char* sender = sd_bus_message_get_sender(message);
    if (sender == nullptr || state.loginOwner.empty() || state.loginOwner != sender) return 0;
    int sleeping = 0;
    if (sd_bus_message_read(message, "b", &sleeping) < 0) return 0;
    // True is the announcement before sleeping, false the one after waking.
    if (sleeping != 0) {
      DeliverPowerNotification({PowerNotificationKind::Transition, kPowerStateSuspend});
    } else {
      DeliverPowerNotification({PowerNotificationKind::Resume, 0});
    }
    return 0;
  }

  // The owner now; the NameOwnerChanged match is in place first, so no change is missed.
  int ReadLoginOwner() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // A blocking call, bounded by the method-call time-out set in Start.
    int r = sd_bus_call_method(bus, kBusName, "/org/freedesktop/DBus", kBusName, "GetNameOwner",
                               &error, &reply, "s", kLoginName);
    if (r >= 0) {
      const char* owner = nullptr;
      r = sd_bus_message_read(reply, "s", &owner);
      if (r >= 0) loginOwner = owner;
    } else if (sd_bus_error_has_name(&error, "org.freedesktop.DBus.Error.NameHasNoOwner")) {
      r = 0;  // the login manager may start later
    }
    // Both are freed on every path; a failed call leaves reply null, which sd_bus_message_unref
    // accepts.
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return r;
  }
};

SleepSignalWatcher::SleepSignalWatcher() = default;

SleepSignalWatcher::~SleepSignalWatcher() { Stop(); }

bool SleepSignalWatcher::Start(std::string& why) {
  if (m_started) {
    why = "already started";
    return false;
  }
  // Set before any step can fail, so any call after a first one, even a failed first one, gets
  // "already started".
  m_started = true;
  auto state = std::make_unique<Bus>();
  int r = sd_bus_open_system(&state->bus);
  if (r < 0) {
    why = "no system bus: " + ErrorText(r);
    return false;
  }
  // Bounds the GetNameOwner call, the one method call Start makes.
  sd_bus_set_method_call_timeout(state->bus, kCallTimeoutUs);
  r = sd_bus_add_match(state->bus, nullptr,
                       "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                       "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                       "arg0='org.freedesktop.login1'",
                       &Bus::OnNameOwnerChanged, state.get());
  if (r >= 0) r = state->ReadLoginOwner();
  if (r >= 0) {
    r = sd_bus_match_signal(state->bus, nullptr, kLoginName, "/org/freedesktop/login1",
                            "org.freedesktop.login1.Manager", "PrepareForSleep",
                            &Bus::OnPrepareForSleep, state.get());
  }
  if (r < 0) {
    why = "the system bus refused the sleep signal's subscription: " + ErrorText(r);
    return false;
  }
  // Non-blocking and never read: once written it stays readable, so every later poll in Run sees
  // the stop.
  m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_stopFd < 0) {
    why = "cannot watch the system bus: " + ErrorText(-errno);
    return false;
  }
  // Moving the unique_ptr keeps the Bus at the same address, so the state.get() pointers given to
  // both callbacks stay valid.
  m_bus = std::move(state);
  if (!m_thread.Start([this] { Run(); })) {
    why = "cannot start the system bus thread";
    m_bus.reset();
    close(m_stopFd);
    m_stopFd = -1;
    return false;
  }
  return true;
}

void SleepSignalWatcher::Stop() {
  if (m_stopFd >= 0) {
    const uint64_t one = 1;
    // An eventfd write of 1 fails only when the counter would overflow: it is then set anyway.
    [[maybe_unused]] const ssize_t written = write(m_stopFd, &one, sizeof one);
  }
  m_thread.Join(kWaitForever);
  // Only after the join, because Run and the callbacks use the connection and the Bus state until
  // the thread ends.
  m_bus.reset();
  if (m_stopFd >= 0) {
    close(m_stopFd);
    m_stopFd = -1;
  }
}

void SleepSignalWatcher::Run() {
  sd_bus* bus = m_bus->bus;
  for (;;) {
    int r;
    // sd_bus_process returns a positive value while it handled something; all queued messages are
    // handled before waiting, or poll could sleep with messages already read into the connection.
    do {
      r = sd_bus_process(bus, nullptr);
    } while (r > 0);
    if (r < 0) {
      DebugOutput("Power: lost the system bus (" + ErrorText(r) +
                  "); suspend and resume go unnoticed");
      return;
    }
    pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0},
                     {m_stopFd, POLLIN, 0}};
    uint64_t until = UINT64_MAX;
    int timeoutMs = -1;
    // Deadline 2,500,400 µs at now 2,000,000 µs gives (500,400 + 999) / 1000 = 501 ms, rounded up
    // so poll does not wake before the deadline, and capped at 60 s to fit an int.
    if (sd_bus_get_timeout(bus, &until) >= 0 && until != UINT64_MAX) {
      const uint64_t now = MonotonicNowUs();
      timeoutMs = until <= now
                      ? 0
                      : static_cast<int>(std::min<uint64_t>((until - now + 999) / 1000, 60'000));
    }
    // An interrupted poll goes round the loop again.
    if (poll(fds, 2, timeoutMs) < 0 && errno != EINTR) {
      DebugOutput("Power: cannot wait on the system bus; suspend and resume go unnoticed");
      return;
    }
    // Bus events that came with the stop are left unprocessed; the thread just ends.
    if ((fds[1].revents & POLLIN) != 0) return;
  }
}

}  // namespace platform
