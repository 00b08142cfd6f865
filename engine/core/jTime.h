// The program's time scale and tick arithmetic, on the injectable clock (platform/Clock.h).
//
// Program time counts the seconds of the local calendar from 1970-01-01 00:00 local, with no
// time-zone or daylight-saving shift: MakeTime of the local clock's reading is "now", and the
// times the traffic server writes (local dates and times) land on the same scale, so the two
// compare directly and a test's fake clock gives the same answer on every machine. Fields out
// of their range carry over as in mktime (second 75 is the next minute's 15, month 13 is the
// next January, day 0 the last day of the month before). The scale reaches far beyond 32 bits;
// the engine's 32-bit time fields (jam expiry, user jam marks) hold it until 2106.
//
// Tick counts are milliseconds that wrap at 2^32; compare them only through the helpers below,
// which stay right across the wrap as long as the two ticks lie less than 2^31 ms (24.8 days)
// apart.
#pragma once

#include <cstdint>

using jTimeT = int64_t;  // program time, seconds

// Program time of a local date and time. Every field may lie outside its range (see above).
jTimeT MakeTime(int year, int month, int day, int hour, int minute, int second);

// The local date and time of a program time; any out pointer may be null.
void SplitTime(jTimeT time, int* year, int* month, int* day, int* hour, int* minute,
               int* second);

// The current local time on the program's scale.
jTimeT GetLocalTimeT();

// Milliseconds from tick `from` to tick `to`, across the wrap of the tick count.
inline uint32_t TicksBetween(uint32_t from, uint32_t to) { return to - from; }

// Milliseconds since tick `start` by the current clock.
uint32_t TicksSince(uint32_t start);

// True when tick `now` is at or after tick `deadline` (less than 2^31 ms apart).
inline bool TickReached(uint32_t now, uint32_t deadline) {
  return static_cast<int32_t>(now - deadline) >= 0;
}
