/*
 * Converts between local calendar fields and program time (signed seconds from 1970-01-01 00:00)
 * and reads the platform clock on that scale. MakeTime folds the month into the year and adds day,
 * hour, minute and second as plain offsets, so out-of-range fields carry. SplitTime floor-divides
 * by the day length and turns the day count back into a date. Both date helpers count years from
 * March within 400-year eras, and FloorDiv keeps negative values correct.
 */
#include "engine/core/jTime.h"

#include "platform/Clock.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysPerEra = 146097;  // 400 Gregorian years

// Floor division: the carries of out-of-range fields go the right way for negative values.
int64_t FloorDiv(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  // Truncating division rounds toward zero, so a nonzero remainder with mixed signs steps the
  // quotient down by one: FloorDiv(-1, 12) gives -1, not 0.
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Days from 1970-01-01 to year-month-01 (proleptic Gregorian; years counted from March so
// the leap day falls last).
int64_t DaysFromCivil(int64_t year, int64_t month) {
  year += FloorDiv(month - 1, 12);
  // Month 13 becomes January of year+1, and month 0 becomes December of year-1.
  month = month - 1 - FloorDiv(month - 1, 12) * 12 + 1;  // 1..12
  // January and February count as the end of the previous March-based year, which puts the leap
  // day last.
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yearOfEra = y - era * 400;
  const int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
  const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPerEra + dayOfEra - 719468;  // 719468: 0000-03-01 to 1970-01-01
}

void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  days += 719468;
  const int64_t era = FloorDiv(days, kDaysPerEra);
  const int64_t dayOfEra = days - era * kDaysPerEra;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

jTimeT MakeTime(int year, int month, int day, int hour, int minute, int second) {
  // Day 0 steps back into the previous month. For January 1970, DaysFromCivil gives 0, so
  // MakeTime(1970, 1, 1, 0, 0, 0) is 0.
  const int64_t days = DaysFromCivil(year, month) + (static_cast<int64_t>(day) - 1);
  return days * kSecondsPerDay + static_cast<int64_t>(hour) * 3600 +
         static_cast<int64_t>(minute) * 60 + second;
}

void SplitTime(jTimeT time, int* year, int* month, int* day, int* hour, int* minute,
               int* second) {
  // Floor division keeps secondOfDay within 0..86399 for negative times: time -1 gives day -1 and
  // second 86399, which is 1969-12-31 23:59:59.
  const int64_t days = FloorDiv(time, kSecondsPerDay);
  const int64_t secondOfDay = time - days * kSecondsPerDay;
  int64_t y = 0;
  int m = 0;
  int d = 0;
  CivilFromDays(days, y, m, d);
  if (year != nullptr) *year = static_cast<int>(y);
  if (month != nullptr) *month = m;
  if (day != nullptr) *day = d;
  if (hour != nullptr) *hour = static_cast<int>(secondOfDay / 3600);
  if (minute != nullptr) *minute = static_cast<int>(secondOfDay / 60 % 60);
  if (second != nullptr) *second = static_cast<int>(secondOfDay % 60);
}

jTimeT GetLocalTimeT() {
  const platform::LocalDateTime now = platform::LocalNow();
  return MakeTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

uint32_t TicksSince(uint32_t start) { return TicksBetween(start, platform::TickCountMs()); }
