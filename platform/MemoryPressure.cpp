/*
 * Watches for the system's request to free memory on a thread of its own and calls onLow for each
 * request. Start picks one source in this order: a handed-over event descriptor, the kernel's
 * pressure trigger (armed by writing the trigger text to pressurePath), or, when arming fails,
 * timed reads of meminfo judged by MemAvailableLow. It also makes an eventfd that Stop writes to,
 * so that a thread blocked in poll wakes. Run polls the source together with that eventfd, and a
 * trigger the kernel ends falls back to RunAvailable. m_source and m_stopping are atomics shared
 * between the caller and the thread.
 */
#include "platform/MemoryPressure.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Text.h"
#include "platform/files/File.h"

namespace platform {

namespace {

// The value in kB of a "Name:   123 kB" line; false when the line is missing.
bool ReadMeminfoValue(std::string_view text, std::string_view name, uint64_t& value) {
  // Walks the text line by line: at moves past each newline, or to the end for a last line that
  // has none.
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    std::string_view line =
        text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    // The line must begin with name followed at once by a colon. For name "MemTotal" and the line
    // "MemTotal:   16384 kB", the blanks are stripped, 16384 is read, and the " kB" ends the digit
    // loop.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != ':') {
      continue;
    }
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() < '0' || line.front() > '9') return false;
    uint64_t v = 0;
    for (char c : line) {
      if (c < '0' || c > '9') break;
      // Refuses a figure before v * 10 + digit could carry past UINT64_MAX.
      if (v > UINT64_MAX / 10 - 10) return false;
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    value = v;
    return true;
  }
  return false;
}


// The armed trigger's descriptor, or -1 with error set.
int ArmPressureTrigger(const MemoryPressureOptions& options, int& error) {
  // O_CLOEXEC keeps the descriptor out of programs this process starts.
  const int fd = open(options.pressurePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  // The kernel takes the text with its terminating zero.
  const ssize_t n = write(fd, options.trigger.c_str(), options.trigger.size() + 1);
  // When the kernel refuses the trigger text, the write fails with errno; the descriptor is closed
  // so that only an armed trigger is kept.
  if (n < 0) {
    error = errno;
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool MemAvailableLow(std::string_view meminfo, uint32_t percent) {
  uint64_t total = 0;
  uint64_t available = 0;
  if (!ReadMeminfoValue(meminfo, "MemTotal", total) ||
      !ReadMeminfoValue(meminfo, "MemAvailable", available)) {
    return false;
  }
  if (total == 0) return false;
  // Compares whole percents without dividing: with total 16000000 kB, available 700000 kB and
  // percent 5, 70000000 < 80000000 holds, so memory is low.
  return available * 100 < total * percent;
}

MemoryPressureWatch::MemoryPressureWatch(std::function<void()> onLow, MemoryPressureOptions options)
    : m_onLow(std::move(onLow)), m_options(std::move(options)) {}

MemoryPressureWatch::~MemoryPressureWatch() { Stop(); }

bool MemoryPressureWatch::Start() {
  // Already running: a second Start keeps the thread and source it has.
  if (m_thread.joinable()) return true;
  int sourceFd = -1;
  MemoryPressureSource source = MemoryPressureSource::None;
  if (m_options.eventDescriptor >= 0) {
    sourceFd = m_options.eventDescriptor;
    source = MemoryPressureSource::EventDescriptor;
  } else {
    int error = 0;
    sourceFd = ArmPressureTrigger(m_options, error);
    // Recorded whether or not the fallback works, so that TriggerError explains an Available
    // source; it is 0 once the trigger is armed.
    m_triggerError.store(sourceFd < 0 ? error : 0);
    if (sourceFd >= 0) {
      source = MemoryPressureSource::Trigger;
    } else {
      std::string text;
      // Meminfo is read here only to show that it can be; when it cannot, Start fails before any
      // thread starts.
      if (!ReadWholeFile(Utf8ToUtf16(m_options.meminfoPath), text)) return false;
      source = MemoryPressureSource::Available;
    }
  }
  m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wakeFd < 0) {
    // Only the trigger's descriptor belongs to this object; a handed-over descriptor is left open.
    if (source == MemoryPressureSource::Trigger) close(sourceFd);
    return false;
  }
  m_source.store(source);
  m_stopping.store(false);
  m_thread = std::thread([this, sourceFd] { Run(sourceFd); });
  return true;
}

void MemoryPressureWatch::Stop() {
  if (!m_thread.joinable()) return;
  m_stopping.store(true);
  const uint64_t one = 1;
  // Wakes a thread blocked in poll; m_stopping is set first, so the thread ends rather than
  // calling onLow.
  [[maybe_unused]] const ssize_t n = write(m_wakeFd, &one, sizeof one);
  m_thread.join();
  close(m_wakeFd);
  m_wakeFd = -1;
}

void MemoryPressureWatch::Run(int sourceFd) {
  const MemoryPressureSource source = m_source.load();
  if (source == MemoryPressureSource::Available) {
    RunAvailable();
    return;
  }
  // The trigger reports POLLPRI (its file is always readable); a handed-over descriptor reports
  // readability.
  const short wanted = source == MemoryPressureSource::Trigger ? POLLPRI : POLLIN;
  bool sourceEnded = false;
  while (!m_stopping.load()) {
    pollfd fds[2] = {{sourceFd, wanted, 0}, {m_wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Checked again after poll, so a request that arrives together with Stop's wake is not
    // reported.
    if (m_stopping.load()) break;
    if ((fds[0].revents & wanted) != 0) {
      if (source == MemoryPressureSource::EventDescriptor) {
        char buffer[256];
        // Reading drains what arrived, so the descriptor stops polling as ready; a read of 0 bytes
        // is end of file, and the source counts as ended.
        const ssize_t n = read(sourceFd, buffer, sizeof buffer);
        if (n == 0) {
          sourceEnded = true;
          break;
        }
      }
      if (m_onLow) m_onLow();
    } else if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      sourceEnded = true;
      break;
    }
  }
  if (source == MemoryPressureSource::Trigger) close(sourceFd);
  // A trigger the kernel dropped leaves the memory figures.
  if (sourceEnded && source == MemoryPressureSource::Trigger && !m_stopping.load()) {
    m_source.store(MemoryPressureSource::Available);
    RunAvailable();
    return;
  }
  // A handed-over source that ended: wait for the stop.
  while (sourceEnded && !m_stopping.load()) {
    // The wake eventfd is never read here, so once Stop has written it, poll returns at once and
    // the loop sees m_stopping.
    pollfd wake{m_wakeFd, POLLIN, 0};
    if (poll(&wake, 1, -1) < 0 && errno != EINTR) break;
  }
}

void MemoryPressureWatch::RunAvailable() {
  bool wasLow = false;
  std::string text;
  while (!m_stopping.load()) {
    if (ReadWholeFile(Utf8ToUtf16(m_options.meminfoPath), text)) {
      const bool low = MemAvailableLow(text, m_options.lowAvailablePercent);
      // onLow runs only on the step from not low to low; a failed read leaves wasLow as it was.
      if (low && !wasLow && m_onLow) m_onLow();
      wasLow = low;
    }
    ++m_readings;
    pollfd wake{m_wakeFd, POLLIN, 0};
    // A period of 0 becomes 1 ms, because poll with 0 returns at once and the loop would spin.
    const int period = m_options.periodMs == 0 ? 1 : static_cast<int>(m_options.periodMs);
    if (poll(&wake, 1, period) < 0 && errno != EINTR) break;
  }
}

}  // namespace platform
