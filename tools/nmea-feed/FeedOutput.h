// Where nmea-feed writes: a pseudo-terminal of its own (the reader opens the slave path that
// nmea-feed prints), a device the user names (a serial port, another program's
// pseudo-terminal, a FIFO), or standard output (to make log files).
//
// The pseudo-terminal keeps its slave side open, so bytes sent before a reader comes wait for
// it, and closing never throws away bytes the reader has not taken yet: WaitUntilTaken watches
// them go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

inline constexpr uint32_t kWaitWithoutEnd = 0xFFFFFFFFu;

class FeedOutput {
 public:
  virtual ~FeedOutput() = default;
  // Where the bytes go, for the user.
  virtual std::string Where() const = 0;
  // All of bytes, waiting as long as the far side needs; false when the output broke.
  virtual bool Send(std::string_view bytes) = 0;
  // Waits until a reader has taken everything sent (at most timeoutMs; kWaitWithoutEnd: no
  // limit); true when it has, or when the output cannot tell.
  virtual bool WaitUntilTaken(uint32_t timeoutMs) = 0;

  // Null with message set on failure.
  static std::unique_ptr<FeedOutput> OpenPseudoTerminal(std::string* message);
  // baudRate 0 keeps the device's speed.
  static std::unique_ptr<FeedOutput> OpenDevice(std::string_view path, uint32_t baudRate,
                                                std::string* message);
  static std::unique_ptr<FeedOutput> StandardOutput();
};
