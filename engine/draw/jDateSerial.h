// Day serials: a date and time as a double counting days since 1899-12-30, the fraction being
// the time of day (the form jam files carry their expiry times in). DateSerialToFields turns one
// into calendar fields for the program's own time arithmetic.
#pragma once

// Serials of 1970-01-01 00:00 and of the first day after 9999-12-31.
inline constexpr double kDateSerialEpoch1970 = 25569.0;
inline constexpr double kDateSerialEnd = 2958466.0;

struct jDateFields {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// 1 with the fields of the serial (a microsecond-scale nudge first, so a serial written as a
// whole second just below it still reads as that second); 0 with every field 0 for a serial
// before 1970-01-01, at or after kDateSerialEnd, or not a number. Dates follow the Gregorian
// calendar.
int DateSerialToFields(double serial, jDateFields& fields);
