/*
 * Builds NMEA sentences as text. NmeaSentence wraps any body with "$", "*" and the XOR checksum.
 * RmcSentence and GgaSentence assemble their bodies from the field structs and use NmeaPosition
 * for the position fields.
 */
#include "tests/support/builders/NmeaBuilder.h"

#include <cmath>
#include <cstdio>

namespace testsupport {

namespace {

std::string Angle(double degrees, int degreeDigits, int minuteDecimals) {
  const double magnitude = std::fabs(degrees);
  int whole = static_cast<int>(magnitude);
  double minutes = (magnitude - whole) * 60.0;
  // Rounding the minutes may carry into the degrees (59.99996 -> 60.0000).
  const double scale = std::pow(10.0, minuteDecimals);
  minutes = std::round(minutes * scale) / scale;
  if (minutes >= 60.0) {
    minutes -= 60.0;
    ++whole;
  }
  char text[48];
  // The minute width is two integer digits, the point and the decimals, so minutes under 10 get a
  // leading zero. With no decimals the width is just 2.
  std::snprintf(text, sizeof text, "%0*d%0*.*f", degreeDigits, whole,
                minuteDecimals > 0 ? minuteDecimals + 3 : 2, minuteDecimals, minutes);
  return text;
}

}  // namespace

std::string NmeaSentence(std::string_view body) {
  unsigned sum = 0;
  // The XOR of the bytes stays below 256, so two hex digits and a NUL fit in checksum.
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char checksum[4];
  std::snprintf(checksum, sizeof checksum, "%02X", sum);
  return "$" + std::string(body) + "*" + checksum;
}

std::string NmeaPosition(double latitudeDeg, double longitudeDeg, int minuteDecimals) {
  return Angle(latitudeDeg, 2, minuteDecimals) + (latitudeDeg < 0 ? ",S," : ",N,") +
         Angle(longitudeDeg, 3, minuteDecimals) + (longitudeDeg < 0 ? ",W" : ",E");
}

std::string RmcSentence(const RmcFields& f) {
  char numbers[64];
  // Speed and course are written with one decimal each, between the position and the date.
  std::snprintf(numbers, sizeof numbers, ",%.1f,%.1f,", f.speedKnots, f.courseDeg);
  return NmeaSentence(f.talker + "RMC," + f.time + "," + std::string(1, f.status) + "," +
                      NmeaPosition(f.latitudeDeg, f.longitudeDeg) + numbers + f.date + ",,,A");
}

std::string GgaSentence(const GgaFields& f) {
  // The fields after the dilution are fixed text that does not depend on GgaFields.
  return NmeaSentence(f.talker + "GGA," + f.time + "," +
                      NmeaPosition(f.latitudeDeg, f.longitudeDeg) + "," +
                      std::to_string(f.quality) + "," + std::to_string(f.satellites) + "," +
                      f.dilution + ",545.4,M,46.9,M,,");
}

}  // namespace testsupport
