// NMEA 0183 sentences for tests and benchmarks, written from the format's description: "$",
// the body (talker, type, comma-separated fields), "*" and two upper-case hexadecimal digits of
// the XOR of the body's bytes. Positions are written ddmm.mmmm / dddmm.mmmm with their
// hemisphere letters.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// "$" + body + "*" + checksum (no line end).
std::string NmeaSentence(std::string_view body);

// "ddmm.mmmm,N,dddmm.mmmm,E" for a position in degrees (south and west negative), minutes with
// minuteDecimals decimals.
std::string NmeaPosition(double latitudeDeg, double longitudeDeg, int minuteDecimals = 4);

struct RmcFields {
  std::string talker = "GP";
  std::string time = "123519.00";
  char status = 'A';
  double latitudeDeg = 48.1173;
  double longitudeDeg = 11.516666666666667;
  double speedKnots = 22.4;
  double courseDeg = 84.4;
  std::string date = "230394";
};
std::string RmcSentence(const RmcFields& fields);

struct GgaFields {
  std::string talker = "GP";
  std::string time = "123519.00";
  double latitudeDeg = 48.1173;
  double longitudeDeg = 11.516666666666667;
  int quality = 1;
  int satellites = 8;
  std::string dilution = "0.9";
};
std::string GgaSentence(const GgaFields& fields);

}  // namespace testsupport
