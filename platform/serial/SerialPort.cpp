/*
 * Opens, configures, reads and writes one serial device as a raw 8N1 line, with an eventfd that
 * lets another thread interrupt a waiting reader. OpenDevice takes an exclusive flock (and the
 * terminal's exclusive mode) before it stores the descriptor under the unique lock. Configure,
 * reads and writes hold the shared lock, so they can run together while Close waits for them to
 * leave. Close raises m_closing and signals the eventfd so that a reader blocked in poll returns
 * kWoken and releases its lock. It then closes under the unique lock and drains any wake that is
 * left.
 */
#include "platform/serial/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/DebugOutput.h"
#include "platform/PollDeadline.h"
#include "platform/serial/SerialPortRate.h"
#include "platform/serial/SerialPortTable.h"

namespace platform {
namespace {

// Pairs a rate in baud with the termios speed constant for it.
struct StandardSpeed {
  uint32_t rate;
  speed_t code;
};

// The speeds the C library has constants for; every other rate goes through the kernel's
// arbitrary-rate interface.
constexpr StandardSpeed kStandardSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

// A linear search; a rate with no constant, such as 14400, gives false and is later set through
// SetLineRate.
bool StandardSpeedCode(uint32_t rate, speed_t* code) {
  for (const StandardSpeed& s : kStandardSpeeds) {
    if (s.rate == rate) {
      *code = s.code;
      return true;
    }
  }
  return false;
}

// 0 means the code is not in the table; callers use this only when GetLineRate fails.
uint32_t RateOfSpeedCode(speed_t code) {
  for (const StandardSpeed& s : kStandardSpeeds) {
    if (s.code == code) return s.rate;
  }
  return 0;
}

constexpr tcflag_t kRawInputOff =
    IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK;
constexpr tcflag_t kRawLocalOff = ECHO | ECHONL | ICANON | ISIG | IEXTEN;

// With VMIN and VTIME at 0, read returns at once with whatever is queued, so all waiting happens
// in poll. CLOCAL ignores the modem lines and CREAD enables the receiver.
void MakeRaw8N1(termios& t) {
  t.c_iflag &= ~kRawInputOff;
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~kRawLocalOff;
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

// Checks the flags MakeRaw8N1 clears except CRTSCTS, and does not check CREAD or CLOCAL, so a
// driver that keeps only those unchanged still counts as raw.
bool IsRaw8N1(const termios& t) {
  return (t.c_iflag & kRawInputOff) == 0 && (t.c_oflag & OPOST) == 0 &&
         (t.c_lflag & kRawLocalOff) == 0 && (t.c_cflag & CSIZE) == CS8 &&
         (t.c_cflag & (PARENB | CSTOPB)) == 0 && t.c_cc[VMIN] == 0 && t.c_cc[VTIME] == 0;
}

// Compares difference*100 with asked*percent to avoid division, in 64 bits so rates near 2^32
// cannot overflow. For example, asking 9600 and getting 9615 gives 1500 against 9600 times the
// percentage, which passes for any percentage of at least 1.
bool RateWithinTolerance(uint32_t asked, uint32_t actual) {
  const uint64_t difference = asked > actual ? asked - actual : actual - asked;
  return difference * 100 <= uint64_t{asked} * kBaudRateTolerancePercent;
}

}  // namespace

// Index 0 keeps the current rate and indexes 1 to 8 pick from the table (5 gives 14400). An index
// of 9 or more is returned unchanged as the rate, so 200 means 200 baud.
uint32_t BaudRateForIndex(uint8_t index) {
  static constexpr uint32_t kRates[] = {kKeepBaudRate, 1200, 2400, 4800, 9600,
                                        14400,         38400, 57600, 115200};
  if (index < std::size(kRates)) return kRates[index];
  return index;
}

const char* SerialResultName(SerialResult result) {
  switch (result) {
    case SerialResult::kOk: return "ok";
    case SerialResult::kNoDevice: return "no device";
    case SerialResult::kOpenFailed: return "cannot open";
    case SerialResult::kBusy: return "busy";
    case SerialResult::kNotOpen: return "not open";
    case SerialResult::kNotATerminal: return "not a terminal";
    case SerialResult::kGetStateFailed: return "cannot get state";
    case SerialResult::kSetStateFailed: return "cannot set state";
    case SerialResult::kUnsupportedRate: return "unsupported rate";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

// If eventfd fails, m_wakeFd stays -1; reads and writes then poll the device alone, and Wake does
// nothing.
SerialPort::SerialPort() { m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

SerialPort::~SerialPort() {
  Close();
  if (m_wakeFd >= 0) close(m_wakeFd);
}

SerialResult SerialPort::Open(int portNumber) {
  const std::string path = SerialPortDevice(portNumber);
  // An empty path means the table has no device for this number. The current port is still closed
  // and m_lastError cleared, as OpenDevice would do.
  if (path.empty()) {
    Close();
    m_lastError = 0;
    return SerialResult::kNoDevice;
  }
  return OpenDevice(path);
}

SerialResult SerialPort::OpenDevice(std::string_view path) {
  Close();
  // An embedded NUL would cut the path short at c_str and open a different device.
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    m_lastError = ENOENT;
    return SerialResult::kNoDevice;
  }
  const std::string native(path);
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = open(native.c_str(), O_RDWR | kFlags);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    // A receiver only has to be read; a port we may not write to still serves.
    fd = open(native.c_str(), O_RDONLY | kFlags);
  }
  if (fd < 0) {
    m_lastError = errno;
    return errno == EBUSY ? SerialResult::kBusy : SerialResult::kOpenFailed;
  }
  // LOCK_NB makes a second opener fail at once with EWOULDBLOCK, reported as kBusy, instead of
  // waiting for the lock.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    m_lastError = error;
    return error == EWOULDBLOCK ? SerialResult::kBusy : SerialResult::kOpenFailed;
  }
  const bool terminal = isatty(fd) == 1;
  // Not fatal where refused: the lock above already keeps our own kind out.
  if (terminal) ioctl(fd, TIOCEXCL);

  // Taking the unique lock means no reader or writer sees a half-set state; the descriptor is
  // published last.
  std::unique_lock lock(m_mutex);
  m_isTerminal = terminal;
  m_path = native;
  m_lastError = 0;
  m_fd = fd;
  return SerialResult::kOk;
}

SerialResult SerialPort::Configure(uint32_t baudRate) {
  std::shared_lock lock(m_mutex);
  // The descriptor is copied under the shared lock; Close cannot change it until this lock is
  // released.
  const int fd = m_fd;
  if (fd < 0) return SerialResult::kNotOpen;
  if (!m_isTerminal) {
    m_lastError = ENOTTY;
    return SerialResult::kNotATerminal;
  }
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    m_lastError = errno;
    return errno == ENOTTY ? SerialResult::kNotATerminal : SerialResult::kGetStateFailed;
  }
  MakeRaw8N1(settings);
  speed_t code = 0;
  // kKeepBaudRate leaves the speed untouched. A rate without a constant skips cfset*speed here and
  // is set after tcsetattr through SetLineRate.
  const bool standard = baudRate != kKeepBaudRate && StandardSpeedCode(baudRate, &code);
  if (standard && (cfsetispeed(&settings, code) != 0 || cfsetospeed(&settings, code) != 0)) {
    m_lastError = errno;
    return SerialResult::kSetStateFailed;
  }
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    m_lastError = errno;
    return SerialResult::kSetStateFailed;
  }
  // tcsetattr succeeds when any part of the change took: check that the line is really raw.
  termios applied{};
  if (tcgetattr(fd, &applied) != 0) {
    m_lastError = errno;
    return SerialResult::kGetStateFailed;
  }
  if (!IsRaw8N1(applied)) {
    m_lastError = EINVAL;
    return SerialResult::kSetStateFailed;
  }

  if (baudRate != kKeepBaudRate) {
    // A failure here leaves the line raw at its old speed.
    if (!standard && !detail::SetLineRate(fd, baudRate)) {
      m_lastError = errno;
      DebugOutput("serial port " + m_path + ": cannot run at " + std::to_string(baudRate) +
                  " baud (" + std::strerror(errno) + ")");
      return SerialResult::kUnsupportedRate;
    }
    uint32_t actual = 0;
    // If the kernel rate cannot be read, the output speed code is used instead; that gives 0 for a
    // code missing from the table.
    if (!detail::GetLineRate(fd, &actual)) actual = RateOfSpeedCode(cfgetospeed(&applied));
    // A standard rate whose actual rate is unknown (0) skips the check. A non-standard rate with
    // actual 0 fails it: asking 14400 gives a difference of 14400, so 1440000 exceeds 14400 times
    // any percentage below 100.
    if (!standard || actual != 0) {
      if (!RateWithinTolerance(baudRate, actual)) {
        m_lastError = EINVAL;
        DebugOutput("serial port " + m_path + ": cannot run at " + std::to_string(baudRate) +
                    " baud (the device runs at " + std::to_string(actual) + ")");
        return SerialResult::kUnsupportedRate;
      }
    }
  }

  // Receivers powered from the modem lines need DTR and RTS; many devices (pseudo-terminals,
  // some adapters) have no modem lines and refuse, which is fine.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &lines);
  m_lastError = 0;
  return SerialResult::kOk;
}

// Reads the line as it is, without changing it, and turns each termios flag group into a field.
// This needs an open terminal and leaves m_lastError untouched.
SerialResult SerialPort::ReadLineSettings(SerialLineSettings* out) const {
  std::shared_lock lock(m_mutex);
  const int fd = m_fd;
  if (fd < 0) return SerialResult::kNotOpen;
  if (!m_isTerminal) return SerialResult::kNotATerminal;
  termios t{};
  if (tcgetattr(fd, &t) != 0) return SerialResult::kGetStateFailed;
  SerialLineSettings s;
  if (!detail::GetLineRate(fd, &s.baudRate)) s.baudRate = RateOfSpeedCode(cfgetospeed(&t));
  switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
  }
  s.parity = (t.c_cflag & PARENB) != 0;
  s.twoStopBits = (t.c_cflag & CSTOPB) != 0;
  s.hardwareFlowControl = (t.c_cflag & CRTSCTS) != 0;
  s.softwareFlowControl = (t.c_iflag & (IXON | IXOFF)) != 0;
  s.canonical = (t.c_lflag & ICANON) != 0;
  s.echo = (t.c_lflag & (ECHO | ECHONL)) != 0;
  s.signals = (t.c_lflag & ISIG) != 0;
  s.inputTranslation = (t.c_iflag & (INLCR | IGNCR | ICRNL | ISTRIP)) != 0;
  s.outputProcessing = (t.c_oflag & OPOST) != 0;
  s.ignoresModemLines = (t.c_cflag & CLOCAL) != 0;
  s.receiverEnabled = (t.c_cflag & CREAD) != 0;
  s.minBytes = t.c_cc[VMIN];
  s.timeTenths = t.c_cc[VTIME];
  *out = s;
  return SerialResult::kOk;
}

SerialRead SerialPort::Read(void* buffer, size_t capacity, uint32_t timeoutMs) {
  // A zero capacity turns Read into a wait that consumes nothing, like WaitReadable.
  return WaitAndRead(buffer, capacity, timeoutMs, capacity > 0);
}

SerialReadStatus SerialPort::WaitReadable(uint32_t timeoutMs) {
  return WaitAndRead(nullptr, 0, timeoutMs, false).status;
}

size_t SerialPort::InputWaiting() const {
  std::shared_lock lock(m_mutex);
  const int fd = m_fd;
  int pending = 0;
  // 0 covers both "nothing waiting" and a closed port, a non-terminal, or a failed query.
  if (fd < 0 || !m_isTerminal || ioctl(fd, FIONREAD, &pending) != 0 || pending < 0) return 0;
  return static_cast<size_t>(pending);
}

SerialRead SerialPort::WaitAndRead(void* buffer, size_t capacity, uint32_t timeoutMs,
                                   bool consume) {
  // While Close runs, this returns at once instead of waiting on the lock that Close is taking.
  if (m_closing) return {SerialReadStatus::kNotOpen, 0};
  std::shared_lock lock(m_mutex);
  const int fd = m_fd;
  if (fd < 0) return {SerialReadStatus::kNotOpen, 0};

  const PollDeadline deadline(timeoutMs);
  bool emptyReadSeen = false;
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const nfds_t count = m_wakeFd >= 0 ? 2 : 1;
    // The remaining time is recomputed on each pass, so retries after EINTR or an empty read all
    // share the original timeout.
    const int ready = poll(fds, count, deadline.RemainingMs());
    if (ready < 0) {
      if (errno == EINTR) continue;
      m_lastError = errno;
      return {SerialReadStatus::kError, 0};
    }
    // A wake takes precedence over ready data, and it is drained so that it counts only once.
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
      DrainWake();
      return {SerialReadStatus::kWoken, 0};
    }
    if (ready == 0) return {SerialReadStatus::kTimedOut, 0};

    const short events = fds[0].revents;
    if ((events & POLLNVAL) != 0) {
      m_lastError = EBADF;
      return {SerialReadStatus::kError, 0};
    }
    const bool hungUp = (events & (POLLHUP | POLLERR)) != 0;
    // When only waiting, a hang-up with bytes still queued reports data first, so the caller reads
    // them before it sees the end; only terminals are asked with FIONREAD.
    if (!consume) {
      if (!hungUp) return {SerialReadStatus::kData, 0};
      int pending = 0;
      const bool dataLeft = m_isTerminal && ioctl(fd, FIONREAD, &pending) == 0 && pending > 0;
      return {dataLeft ? SerialReadStatus::kData : SerialReadStatus::kHangUp, 0};
    }

    const ssize_t got = read(fd, buffer, capacity);
    if (got > 0) return {SerialReadStatus::kData, static_cast<size_t>(got)};
    // On a terminal, EIO from read means the line has hung up.
    if (got < 0 && errno == EIO) return {SerialReadStatus::kHangUp, 0};
    if (got < 0 && errno != EAGAIN && errno != EINTR) {
      m_lastError = errno;
      return {SerialReadStatus::kError, 0};
    }
    // A terminal answers "nothing now" with 0 as well as at its end; only the poll's hang-up
    // tells them apart. Anything else that reads 0 is at its end.
    if (got == 0 && (!m_isTerminal || hungUp)) return {SerialReadStatus::kHangUp, 0};
    // Reached after EAGAIN or EINTR; a hang-up flagged by poll still ends the stream.
    if (hungUp) return {SerialReadStatus::kHangUp, 0};
    // Readable but nothing came: once may be a race with another reader; twice would spin.
    if (emptyReadSeen) return {SerialReadStatus::kTimedOut, 0};
    emptyReadSeen = true;
  }
}

// Writes until every byte is out, the deadline passes, a wake arrives or the device fails. It
// returns the count written, or -1 when a failure happens before anything was written.
long SerialPort::Write(const void* data, size_t size, uint32_t timeoutMs) {
  if (m_closing) return -1;
  std::shared_lock lock(m_mutex);
  const int fd = m_fd;
  if (fd < 0) {
    m_lastError = EBADF;
    return -1;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  const PollDeadline deadline(timeoutMs);
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, bytes + written, size - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      m_lastError = errno;
      return written > 0 ? static_cast<long>(written) : -1;
    }
    const int waitMs = deadline.RemainingMs();
    if (waitMs == 0) break;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
    const nfds_t count = m_wakeFd >= 0 ? 2 : 1;
    const int ready = poll(fds, count, waitMs);
    if (ready < 0 && errno != EINTR) {
      m_lastError = errno;
      break;
    }
    // A wake is meant for the reader: leave it for the next read and stop waiting here.
    if (count == 2 && (fds[1].revents & POLLIN) != 0) break;
    // A hang-up or error while waiting for room means the device is gone; bytes already written
    // are still counted.
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      m_lastError = EIO;
      return written > 0 ? static_cast<long>(written) : -1;
    }
  }
  return static_cast<long>(written);
}

void SerialPort::Wake() {
  if (m_wakeFd < 0) return;
  // The eventfd counter adds up repeated wakes into one readable state, which a single read in
  // DrainWake clears.
  const uint64_t one = 1;
  // Fails only when the counter is full, and then a wake is pending anyway.
  [[maybe_unused]] const ssize_t ignored = write(m_wakeFd, &one, sizeof one);
}

void SerialPort::DrainWake() {
  if (m_wakeFd < 0) return;
  uint64_t value = 0;
  [[maybe_unused]] const ssize_t ignored = read(m_wakeFd, &value, sizeof value);
}

void SerialPort::Close() {
  // An atomic read without the lock lets Close on a closed port return without touching m_closing.
  if (m_fd.load() < 0) return;
  m_closing = true;
  Wake();  // a read waiting on another thread lets go of the descriptor
  {
    std::unique_lock lock(m_mutex);
    CloseLocked();
  }
  // Drained after closing because no reader may have taken the wake; a leftover wake would make
  // the next read return kWoken for nothing.
  DrainWake();
  m_closing = false;
}

void SerialPort::CloseLocked() {
  // exchange publishes -1 at once, so a second call returns without closing twice.
  const int fd = m_fd.exchange(-1);
  if (fd < 0) return;
  // The exclusive mode belongs to the terminal, not to this descriptor: lift it, or the next
  // program would find the port refused while another descriptor keeps the terminal alive.
  if (m_isTerminal) ioctl(fd, TIOCNXCL);
  close(fd);
  m_path.clear();
  m_isTerminal = false;
}

}  // namespace platform
