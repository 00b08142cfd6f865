#include "traffic/HistoryLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/text/jWideFormat.h"
#include "platform/Clock.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"

namespace {

constexpr unsigned kHistoryFileMode = 0600;
// A wide format is cut to this many bytes of UTF-8 before it is applied.
constexpr size_t kMaxHistoryFormatBytes = 4096;

struct SharedLog {
  std::mutex lock;
  std::FILE* stream = nullptr;
  int count = 0;  // never below 0
};

SharedLog& Shared() {
  static SharedLog log;
  return log;
}

// Replaces an overlong log by its tail from the first line start on. A failure leaves the long
// log as it was.
void TrimHistoryFile(const std::u16string& path) {
  const int64_t size = platform::FileSize(path);
  if (size < 0) {
    // Created here, not by the append stream, so that it is private from the start.
    platform::WriteFileAtomically(path, "", kHistoryFileMode);
    return;
  }
  if (size <= kHistoryTrimAboveBytes) return;
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return;
  std::string tail(static_cast<size_t>(kHistoryKeepBytes), '\0');
  const bool read = std::fseek(file, static_cast<long>(size - kHistoryKeepBytes), SEEK_SET) == 0 &&
                    std::fread(tail.data(), 1, tail.size(), file) == tail.size();
  std::fclose(file);
  if (!read) return;
  const size_t lineBreak = tail.find('\n');
  const std::string_view kept =
      lineBreak == std::string::npos ? std::string_view(tail)
                                     : std::string_view(tail).substr(lineBreak + 1);
  platform::WriteFileAtomically(path, kept, kHistoryFileMode);
}

void ReplaceControlCharacters(std::string& message) {
  for (char& c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
}

void AppendLine(std::string message) {
  ReplaceControlCharacters(message);
  SharedLog& log = Shared();
  std::lock_guard guard(log.lock);
  if (log.stream == nullptr) return;
  const platform::LocalDateTime now = platform::LocalNow();
  std::fprintf(log.stream, "%04d-%02d-%02d %02d:%02d:%02d %s\n", now.year, now.month, now.day,
               now.hour, now.minute, now.second, message.c_str());
}

}  // namespace

std::u16string HistoryLogPath() { return platform::ProgramFolder() + u"History.txt"; }

int OpenHistoryLog(HistoryLog& handle) {
  if (handle == 1) return 1;
  SharedLog& log = Shared();
  std::lock_guard guard(log.lock);
  if (log.stream == nullptr) {
    try {
      const std::u16string path = HistoryLogPath();
      TrimHistoryFile(path);
      log.stream = platform::OpenFile(path, "a");
    } catch (...) {
      // No memory for the path: the log stays closed.
    }
    if (log.stream == nullptr) return handle;
  }
  ++log.count;
  handle = 1;
  return handle;
}

int CloseHistoryLog(HistoryLog& handle) {
  if (handle == 0) return 1;
  SharedLog& log = Shared();
  std::lock_guard guard(log.lock);
  if (log.count > 0 && --log.count == 0 && log.stream != nullptr) {
    std::fclose(log.stream);
    log.stream = nullptr;
  }
  handle = 0;
  return 1;
}

int LogLine(HistoryLog handle, const char* format, ...) {
  if (handle == 0) return 0;
  if (format == nullptr) return 1;
  char message[kMaxHistoryMessageBytes + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (n < 0) return 1;
  const size_t length = static_cast<size_t>(n) < sizeof message
                            ? static_cast<size_t>(n)
                            : jWholeUtf8Prefix(message, kMaxHistoryMessageBytes);
  try {
    AppendLine(std::string(message, length));
  } catch (...) {
    // Out of memory: the line is lost, the conversation goes on.
  }
  return 1;
}

int LogLineW(HistoryLog handle, const char16_t* format, ...) {
  if (handle == 0) return 0;
  va_list args;
  va_start(args, format);
  try {
    AppendLine(jFormatWide(format, &args, kMaxHistoryFormatBytes, kMaxHistoryMessageBytes));
  } catch (...) {
    // Out of memory: the line is lost, the conversation goes on.
  }
  va_end(args);
  return 1;
}
