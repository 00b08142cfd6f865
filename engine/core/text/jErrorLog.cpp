#include "engine/core/text/jErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/text/jErrorLogSubject.h"
#include "engine/core/text/jWideFormat.h"
#include "platform/Clock.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"

namespace {

constexpr size_t kDatePrefixBytes = 32;  // "YYYY-MM-DD hh:mm -- " with room for odd years

// Serialises the trimming of the log with the appends of this process: a line appended while
// the trimmed copy is written would be lost with the old file.
std::mutex g_logMutex;

// Keeps the newest kKeptErrorLogBytes of the log, cut at a line's start, replacing the file
// whole; on any failure the log stays as it was.
void TrimLog(const std::u16string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes) || bytes.size() <= kKeptErrorLogBytes) return;
  size_t start = bytes.size() - kKeptErrorLogBytes;
  const size_t lineStart = bytes.find('\n', start);
  start = lineStart == std::string::npos ? bytes.size() : lineStart + 1;
  platform::WriteFileAtomically(path, std::string_view(bytes).substr(start));
}

// Appends text plus '\n' to the log file. A line is shorter than the stream's buffer (a
// file-system block), so it reaches the file in one append when the stream closes.
void WriteLine(std::string_view text) {
  try {
    std::lock_guard lock(g_logMutex);
    const std::u16string path = jErrorLogPath();
    std::FILE* file = platform::OpenFile(path, "a");
    if (file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
    const long size = std::ftell(file);
    std::fclose(file);
    if (size > 0 && static_cast<uint64_t>(size) > kMaxErrorLogBytes) TrimLog(path);
  } catch (...) {
    // Out of memory while logging: the line is lost, the caller goes on.
  }
}

size_t FormatDatePrefix(char* buffer, size_t capacity) {
  const jLocalDateTime now = GetLocalDateTime();
  const int n = std::snprintf(buffer, capacity, "%04d-%02d-%02d %02d:%02d -- ", now.year,
                              now.month, now.day, now.hour, now.minute);
  if (n < 0) return 0;
  return static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity - 1;
}

// The innermost subject of this thread's lines, null when none.
thread_local jErrorLogSubject* t_subject = nullptr;

// Room for the date and the subject in front of a message.
constexpr size_t kPrefixBytes = kDatePrefixBytes + jErrorLogSubject::kTextBytes + 2;

// Formats prefix + message into a bounded buffer and writes it as one line.
void FormatAndWrite(const char* prefix, size_t prefixBytes, const char* format, va_list args) {
  char line[kMaxErrorLineBytes];
  // One byte of the line is its '\n', added by WriteLine.
  constexpr size_t kTextCapacity = kMaxErrorLineBytes - 1;
  std::memcpy(line, prefix, prefixBytes);
  if (t_subject != nullptr && prefixBytes + 2 < kPrefixBytes) {
    const int n = std::snprintf(line + prefixBytes, kPrefixBytes - prefixBytes, "%s: ",
                                t_subject->Text());
    if (n > 0) prefixBytes += std::min(static_cast<size_t>(n), kPrefixBytes - prefixBytes - 1);
    t_subject->MarkLogged();
  }
  const size_t room = kTextCapacity - prefixBytes;  // the terminator included
  const int n = std::vsnprintf(line + prefixBytes, room, format, args);
  if (n < 0) return;
  size_t length = prefixBytes;
  if (static_cast<size_t>(n) < room) {
    length += static_cast<size_t>(n);
  } else {
    length = jWholeUtf8Prefix(line, prefixBytes + room - 1);
  }
  WriteLine(std::string_view(line, length));
}

}  // namespace

jLocalDateTime GetLocalDateTime() {
  const platform::LocalDateTime now = platform::LocalNow();
  jLocalDateTime out;
  out.year = now.year;
  out.month = now.month;
  out.day = now.day;
  out.hour = now.hour;
  out.minute = now.minute;
  out.second = now.second;
  return out;
}

std::u16string jErrorLogPathFor(std::u16string_view executablePath) {
  return std::u16string(platform::WithoutExtension(executablePath)) + u".errors.txt";
}

std::u16string jErrorLogPath() { return jErrorLogPathFor(platform::ExecutablePath()); }

std::string jLogQuote(std::string_view text, size_t maxBytes) noexcept {
  try {
    const bool cut = text.size() > maxBytes;
    std::string out(text.substr(0, cut ? jWholeUtf8Prefix(text.data(), maxBytes) : text.size()));
    for (char& c : out) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (cut) out += "...";
    return out;
  } catch (...) {
    return {};  // no memory: the quote is left out, the line still names the rest
  }
}

void jErrorLogSubject::MarkLogged() {
  for (jErrorLogSubject* s = this; s != nullptr; s = s->m_outer) s->m_logged = true;
}

jErrorLogSubject::jErrorLogSubject(const char* format, ...) : m_outer(t_subject) {
  m_text[0] = '\0';
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(m_text, sizeof m_text, format, args);
    va_end(args);
    if (n < 0) {
      m_text[0] = '\0';
    } else if (static_cast<size_t>(n) >= sizeof m_text) {
      m_text[jWholeUtf8Prefix(m_text, sizeof m_text - 1)] = '\0';
    }
  }
  t_subject = this;
}

jErrorLogSubject::~jErrorLogSubject() { t_subject = m_outer; }

void jErrorLogV(const char* format, va_list args) {
  if (format == nullptr) return;
  FormatAndWrite("", 0, format, args);
}

void jErrorLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  jErrorLogV(format, args);
  va_end(args);
}

void jErrorLogDatedV(const char* format, va_list args) {
  if (format == nullptr) return;
  char prefix[kDatePrefixBytes];
  const size_t prefixBytes = FormatDatePrefix(prefix, sizeof prefix);
  FormatAndWrite(prefix, prefixBytes, format, args);
}

void jErrorLogDated(const char* format, ...) {
  va_list args;
  va_start(args, format);
  jErrorLogDatedV(format, args);
  va_end(args);
}

void jErrorLogW(const char16_t* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  try {
    WriteLine(jFormatWide(format, &args, kMaxWideFormatBytes, kMaxErrorLineBytes - 1));
  } catch (...) {
    // Out of memory while formatting: the line is lost.
  }
  va_end(args);
}
