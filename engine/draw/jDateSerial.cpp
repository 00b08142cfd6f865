#include "engine/draw/jDateSerial.h"

#include <cmath>
#include <cstdint>

namespace {

// Added before the serial is split: a stored time of day that lands a hair below its second
// reads as that second.
constexpr double kSerialNudge = 1e-6;
constexpr int kSecondsPerDay = 86400;

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian; eras of 400
// years of 146097 days, years starting in March so the leap day falls last).
void CivilFromDays(int64_t days, jDateFields& fields) {
  days += 719468;  // days from 0000-03-01 to 1970-01-01
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
  fields.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  fields.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  fields.year = static_cast<int>(yearOfEra + era * 400 + (fields.month <= 2 ? 1 : 0));
}

}  // namespace

int DateSerialToFields(double serial, jDateFields& fields) {
  fields = jDateFields{};
  const double nudged = serial + kSerialNudge;
  if (!(nudged >= kDateSerialEpoch1970) || !(nudged < kDateSerialEnd)) return 0;

  const double wholeDays = std::floor(nudged);
  int seconds = static_cast<int>(std::floor((nudged - wholeDays) * kSecondsPerDay));
  if (seconds >= kSecondsPerDay) seconds = kSecondsPerDay - 1;

  CivilFromDays(static_cast<int64_t>(wholeDays - kDateSerialEpoch1970), fields);
  fields.hour = seconds / 3600;
  fields.minute = seconds / 60 % 60;
  fields.second = seconds % 60;
  return 1;
}
