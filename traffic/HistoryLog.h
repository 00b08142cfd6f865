// The traffic client's history log: time-stamped lines of its conversations in "History.txt"
// in the program folder (UTF-8, LF line ends). One stream is shared by the whole process through
// reference-counted handles; one lock guards the stream, the count and every line. Whenever the
// file is opened while no handle holds it and it is larger than kHistoryTrimAboveBytes, it is
// replaced by its last kHistoryKeepBytes bytes less the part up to their first LF (without an
// LF the tail is kept whole). Lines reach the file through the stream's own buffering, at the
// latest when the last handle closes it. Nothing here reports a failure: an unopened log drops
// its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 0 = not open, 1 = open (the holder has one reference).
using HistoryLog = int32_t;

constexpr int64_t kHistoryTrimAboveBytes = 0x8FFF;
constexpr int64_t kHistoryKeepBytes = 0x7FFF;
// A message is cut to this many bytes, never inside a UTF-8 character.
constexpr size_t kMaxHistoryMessageBytes = 1023;

// Returns the handle: 1 when the log is open for it, 0 when the file cannot be opened.
int OpenHistoryLog(HistoryLog& handle);
// Releases the handle's reference (the last one closes the file); returns 1.
int CloseHistoryLog(HistoryLog& handle);
// One line "YYYY-MM-DD hh:mm:ss message" with the local time of the write. Control characters
// in the message are written as '?', so outside texts cannot forge lines. Returns 0 (nothing
// written) when the handle is 0, else 1.
int LogLine(HistoryLog handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
// As LogLine with a wide format whose text arguments are wide too (jWideFormat.h).
int LogLineW(HistoryLog handle, const char16_t* format, ...);

std::u16string HistoryLogPath();
