/*
 * Formats the local date and time, to the minute and in parentheses, into a byte buffer. Each byte
 * is then widened to one UTF-16 unit, and the loop never reads past the buffer.
 */
#include "engine/core/points/jPointLabel.h"

#include <cstdio>

#include "engine/core/text/jErrorLog.h"

std::u16string DatedPointLabel() {
  const jLocalDateTime now = GetLocalDateTime();
  char text[48];
  const int n = std::snprintf(text, sizeof text, "(%04d-%02d-%02d %02d:%02d)", now.year,
                              now.month, now.day, now.hour, now.minute);
  std::u16string label;
  for (int i = 0; i < n && i < static_cast<int>(sizeof text) - 1; ++i) {
    label += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  }
  return label;
}
