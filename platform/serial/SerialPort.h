// A serial port for the GPS receiver: a terminal device (USB or Bluetooth serial link, UART,
// pseudo-terminal) opened exclusively and read without ever blocking past a bound.
//
// Opening takes the port for this process alone: the terminal's exclusive mode (other opens are
// refused, except for the superuser) and an exclusive lock on the open file (which binds every
// process that opens the port through this class, the superuser too). Configuring always makes
// the line raw 8N1: no echo, no line editing, no translation of CR or LF, no parity, one stop
// bit, no hardware or software flow control, modem lines ignored, reads that return at once
// with what is buffered; DTR and RTS are raised where the device has them. A speed of
// kKeepBaudRate leaves the speed as it is (and still makes the line raw). Speeds without a
// standard constant go through the kernel's arbitrary-rate interface; a device that cannot run
// at the speed asked (refuses it, or reports another speed back) is refused with
// kUnsupportedRate and a debug-output line.
//
// Reads wait at most their time-out and return early when Wake is called from another thread,
// so a reader thread never outlives a stop request by more than one system call. A device that
// went away (the far end of a pseudo-terminal closed, a USB adapter pulled) reads as kHangUp,
// again at once on every later read, so a reader stops instead of spinning.
//
// Threads: one thread reads (Read, WaitReadable) and may write; Wake may be called from any
// thread at any time; Open, Configure and Close belong to the owner. Close is safe while a read
// is waiting on another thread: it wakes the reader and closes once the reader has left the
// device.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace platform {

inline constexpr uint32_t kKeepBaudRate = 0;
// A speed read back this far (in per cent) from the one asked means the device cannot do it.
inline constexpr uint32_t kBaudRateTolerancePercent = 3;

// The GPS baud index: 0 keeps the speed (kKeepBaudRate); 1 1200, 2 2400, 3 4800, 4 9600,
// 5 14400, 6 38400, 7 57600, 8 115200 (there is no 19200); any other index is the rate itself.
uint32_t BaudRateForIndex(uint8_t index);

enum class SerialResult : uint8_t {
  kOk,
  kNoDevice,         // port 0, a number outside the table, or a port with no device
  kOpenFailed,       // the device could not be opened (missing, no permission ...)
  kBusy,             // another holder has the port
  kNotOpen,
  kNotATerminal,     // open, but not a terminal: it cannot be configured
  kGetStateFailed,   // the line settings could not be read
  kSetStateFailed,   // the line settings could not be written (or did not hold)
  kUnsupportedRate,  // the device cannot run at the speed asked
};
const char* SerialResultName(SerialResult result);

enum class SerialReadStatus : uint8_t {
  kData,      // count bytes were read (WaitReadable: bytes are waiting)
  kTimedOut,  // nothing came within the time-out
  kWoken,     // Wake was called (the wake is used up)
  kHangUp,    // the device is gone or at its end
  kError,     // the read failed; LastError tells why
  kNotOpen,
};

struct SerialRead {
  SerialReadStatus status = SerialReadStatus::kNotOpen;
  size_t count = 0;
};

// The line settings as the device reports them (tcgetattr), for checks and diagnostics.
struct SerialLineSettings {
  uint32_t baudRate = 0;  // output speed, bits per second
  int dataBits = 0;       // 5..8
  bool parity = false;
  bool twoStopBits = false;
  bool hardwareFlowControl = false;  // RTS/CTS
  bool softwareFlowControl = false;  // XON/XOFF on input or output
  bool canonical = false;            // line editing
  bool echo = false;
  bool signals = false;              // interrupt characters raise signals
  bool inputTranslation = false;     // CR/LF translated or dropped, bytes stripped to 7 bits
  bool outputProcessing = false;
  bool ignoresModemLines = false;    // CLOCAL
  bool receiverEnabled = false;      // CREAD
  int minBytes = 0;                  // VMIN
  int timeTenths = 0;                // VTIME
};

class SerialPort {
 public:
  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Port n through the port table (platform/serial/SerialPortTable.h).
  SerialResult Open(int portNumber);
  // A device by its path. An open port is closed first.
  SerialResult OpenDevice(std::string_view path);
  // Raw 8N1 at baudRate (kKeepBaudRate: the speed stays).
  SerialResult Configure(uint32_t baudRate);
  SerialResult ReadLineSettings(SerialLineSettings* settings) const;

  // Up to capacity bytes, waiting at most timeoutMs for the first (0: only what is there now).
  SerialRead Read(void* buffer, size_t capacity, uint32_t timeoutMs);
  // Waits as Read does but leaves the bytes where they are (kData: bytes are waiting).
  SerialReadStatus WaitReadable(uint32_t timeoutMs);
  // Bytes received and not read yet (0 when closed or not a terminal). Any thread.
  size_t InputWaiting() const;
  // Writes size bytes, waiting at most timeoutMs for room; the count written, -1 on failure.
  long Write(const void* data, size_t size, uint32_t timeoutMs);

  // Makes the waiting read (or, when none waits, the next one) return kWoken. Any thread.
  void Wake();
  void Close();

  bool IsOpen() const { return m_fd.load() >= 0; }
  // The device path of the open port (empty when closed).
  const std::string& DevicePath() const { return m_path; }
  // The system error number of the last failure (0 when none).
  int LastError() const { return m_lastError.load(); }

 private:
  SerialRead WaitAndRead(void* buffer, size_t capacity, uint32_t timeoutMs, bool consume);
  void DrainWake();
  void CloseLocked();

  mutable std::shared_mutex m_mutex;  // shared: using the descriptor; exclusive: replacing it
  std::atomic<int> m_fd{-1};
  int m_wakeFd = -1;
  bool m_isTerminal = false;
  std::atomic<bool> m_closing{false};
  std::atomic<int> m_lastError{0};
  std::string m_path;
};

}  // namespace platform
