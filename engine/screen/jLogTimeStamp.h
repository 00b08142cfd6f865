// The local-time prefix of the engine's error-log lines: "YYYY-MM-DD hh:mm", read from the
// platform clock (a test's fake clock when one is installed).
#pragma once

#include <cstddef>

// Characters of a stamp, terminator included.
inline constexpr size_t kLogTimeStampChars = 17;

// Writes the stamp into buffer (capacity characters, cut to fit and always terminated) and
// returns buffer; nothing is written for a null buffer or a capacity of 0.
char* LogTimeStamp(char* buffer, size_t capacity);
