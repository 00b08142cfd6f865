// The engine's error log: a text file beside the program (the executable's path without its
// extension, plus ".errors.txt") that collects one line per failure worth a developer's look.
// Each call opens the file for appending, writes one whole line ending in '\n' with a single
// write, and closes it again, so a crash loses at most the line being written (the process's
// own appends are serialised only for the trimming below). Nothing here fails visibly: when
// the file cannot be opened the line is dropped.
// Lines longer than kMaxErrorLineBytes are cut (never past a UTF-8 character's start). A log
// that grows past kMaxErrorLogBytes keeps only its newest whole lines, about kKeptErrorLogBytes,
// so a failure repeated all session long cannot fill the device's storage.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kMaxErrorLineBytes = 2048;  // a whole line, its '\n' included
constexpr size_t kMaxWideFormatBytes = 255;  // a wide format after its conversion to 8-bit text
constexpr uint64_t kMaxErrorLogBytes = 256 * 1024;  // a longer log is cut back
constexpr uint64_t kKeptErrorLogBytes = kMaxErrorLogBytes / 2;  // about what a cut keeps

// The local calendar time as the log's dated lines print it.
struct jLocalDateTime {
  int32_t year = 0;
  int32_t month = 0;  // 1-12
  int32_t day = 0;    // 1-31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};
jLocalDateTime GetLocalDateTime();

// The log file's path (follows the program-folder override), and the rule it follows:
// "/opt/nav/X.exe" -> "/opt/nav/X.errors.txt", "/opt/nav/ortnav" -> "/opt/nav/ortnav.errors.txt".
std::u16string jErrorLogPath();
std::u16string jErrorLogPathFor(std::u16string_view executablePath);

// One printf-style line of 8-bit (UTF-8) text; the '\n' is added here.
void jErrorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void jErrorLogV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// As jErrorLog, with the local time "YYYY-MM-DD hh:mm -- " in front of the message, the form
// most engine failure lines take: jErrorLogDated("cannot save %s", path).
void jErrorLogDated(const char* format, ...) __attribute__((format(printf, 1, 2)));
void jErrorLogDatedV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// A wide format (see jWideFormat.h: its text arguments are wide too), converted to UTF-8 (the
// format at most kMaxWideFormatBytes bytes) and then written as jErrorLog writes.
void jErrorLogW(const char16_t* format, ...);
