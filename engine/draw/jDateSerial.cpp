#include "engine/draw/jDateSerial.h"

#include <cmath>

#include "engine/core/jTime.h"

namespace {

// Added before the serial is split: a stored time of day that lands a hair below its second
// reads as that second.
constexpr double kSerialNudge = 1e-6;
constexpr int kSecondsPerDay = 86400;

}  // namespace

int DateSerialToFields(double serial, jDateFields& fields) {
  fields = jDateFields{};
  const double nudged = serial + kSerialNudge;
  if (!(nudged >= kDateSerialEpoch1970) || !(nudged < kDateSerialEnd)) return 0;

  const double wholeDays = std::floor(nudged);
  int seconds = static_cast<int>(std::floor((nudged - wholeDays) * kSecondsPerDay));
  if (seconds >= kSecondsPerDay) seconds = kSecondsPerDay - 1;

  // Program time is the local calendar's seconds from 1970-01-01, so splitting it gives the
  // serial's fields.
  const jTimeT time =
      static_cast<jTimeT>(wholeDays - kDateSerialEpoch1970) * kSecondsPerDay + seconds;
  SplitTime(time, &fields.year, &fields.month, &fields.day, &fields.hour, &fields.minute,
            &fields.second);
  return 1;
}
