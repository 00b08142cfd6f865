/*
 * Formats the local date and time into the caller's buffer; snprintf cuts and terminates the text
 * when capacity is short.
 */
#include "engine/screen/jLogTimeStamp.h"

#include <cstdio>

#include "platform/Clock.h"

char* LogTimeStamp(char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return buffer;
  const platform::LocalDateTime now = platform::LocalNow();
  std::snprintf(buffer, capacity, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute);
  return buffer;
}
