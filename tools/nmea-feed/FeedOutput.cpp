/*
 * Three FeedOutput kinds sit behind the factories: a pseudo-terminal, a named device or file, and
 * standard output. Send on the first two writes in one-second slices until every byte is out or a
 * write fails. Only the pseudo-terminal can see whether the reader took the bytes, so the other
 * two answer WaitUntilTaken with true at once.
 */
#include "tools/nmea-feed/FeedOutput.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/SerialPort.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Each wait for room is this long; Send keeps waiting while the far side is slow.
constexpr uint32_t kWriteSliceMs = 1000;
// How often WaitUntilTaken looks, and how many empty looks in a row count as taken: bytes
// just written may need a moment to reach the reader's queue.
constexpr auto kTakenPollInterval = std::chrono::milliseconds(20);
// With a 20 ms poll, the queue must look empty twice in a row, about 20 ms apart, before the bytes
// count as taken.
constexpr int kEmptyLooksNeeded = 2;

class PtyOutput : public FeedOutput {
 public:
  // Both steps must succeed. message is only written on failure.
  bool Open(std::string* message) {
    if (!m_pty.Open() || !m_pty.HoldSlaveOpen()) {
      *message = "cannot open a pseudo-terminal";
      return false;
    }
    return true;
  }
  std::string Where() const override { return m_pty.SlavePath(); }

  // n counts the bytes taken in one slice. A slice with no room returns to the loop, so Send keeps
  // waiting on a reader that does not read.
  bool Send(std::string_view bytes) override {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const long n = m_pty.Write(bytes.data() + sent, bytes.size() - sent, kWriteSliceMs);
      if (n < 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  bool WaitUntilTaken(uint32_t timeoutMs) override {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    int emptyLooks = 0;
    for (;;) {
      const long pending = m_pty.PendingInput();
      // A negative count means the queue cannot be read, which the contract answers with true.
      if (pending < 0) return true;
      emptyLooks = pending == 0 ? emptyLooks + 1 : 0;
      if (emptyLooks >= kEmptyLooksNeeded) return true;
      // The deadline is checked only after a look, so a timeout of 0 still looks once.
      if (timeoutMs != kWaitWithoutEnd && SteadyClock::now() >= deadline) return false;
      std::this_thread::sleep_for(kTakenPollInterval);
    }
  }

 private:
  platform::PseudoTerminal m_pty;
};

class DeviceOutput : public FeedOutput {
 public:
  // A configure result of kNotATerminal counts as success. Any other non-kOk result closes nothing
  // here but fails the open.
  bool Open(std::string_view path, uint32_t baudRate, std::string* message) {
    const platform::SerialResult opened = m_port.OpenDevice(path);
    if (opened != platform::SerialResult::kOk) {
      *message = "cannot open " + std::string(path) + ": " + platform::SerialResultName(opened);
      return false;
    }
    const platform::SerialResult configured = m_port.Configure(baudRate);
    // A FIFO or a plain file takes bytes without line settings.
    if (configured != platform::SerialResult::kOk &&
        configured != platform::SerialResult::kNotATerminal) {
      *message = "cannot configure " + std::string(path) + ": " +
                 platform::SerialResultName(configured);
      return false;
    }
    return true;
  }
  std::string Where() const override { return m_port.DevicePath(); }

  bool Send(std::string_view bytes) override {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const long n = m_port.Write(bytes.data() + sent, bytes.size() - sent, kWriteSliceMs);
      if (n < 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Bytes in a device's queue cannot be seen, so this returns true at once.
  bool WaitUntilTaken(uint32_t) override { return true; }

 private:
  platform::SerialPort m_port;
};

class StdoutOutput : public FeedOutput {
 public:
  std::string Where() const override { return "standard output"; }
  // The flush after each piece makes the bytes leave when they are due, not when the stdio buffer
  // fills.
  bool Send(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fflush(stdout) == 0;
  }
  bool WaitUntilTaken(uint32_t) override { return true; }
};

}  // namespace

// On failure the factory drops the half-opened output and returns null, with the message set by
// Open.
std::unique_ptr<FeedOutput> FeedOutput::OpenPseudoTerminal(std::string* message) {
  auto output = std::make_unique<PtyOutput>();
  if (!output->Open(message)) return nullptr;
  return output;
}

std::unique_ptr<FeedOutput> FeedOutput::OpenDevice(std::string_view path, uint32_t baudRate,
                                                   std::string* message) {
  auto output = std::make_unique<DeviceOutput>();
  if (!output->Open(path, baudRate, message)) return nullptr;
  return output;
}

std::unique_ptr<FeedOutput> FeedOutput::StandardOutput() { return std::make_unique<StdoutOutput>(); }
