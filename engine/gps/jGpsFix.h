// The GPS fix record: what the receiver (or a synthetic source) last said about the position,
// and the few bytes that tell the guidance step whether anything new arrived.
//
// The record is plain data. The NMEA parser and the dead reckoning change it through the store
// operations below, which keep its rules in one place: a whole fix carries its tick time, the fix
// state passes through single precision (it is shown and compared as a float), and every store
// marks new data. jGpsFixRecord publishes the record between threads; this struct is what a
// reader gets, whole.
//
// Fix state: a positive value is the horizontal dilution of precision of the last "GGA" (or 1.0
// and up from the synthetic sources); 0.0 a fix of unknown precision; -1.0 no fix; -1.5 no
// signal; -3.0 reset (never received).
#pragma once

#include <cstdint>

#include "platform/SystemClock.h"

// A course value meaning "no course".
inline constexpr double kGpsNoCourse = -7200.0;

inline constexpr double kFixStateUnknownPrecision = 0.0;
inline constexpr double kFixStateNoFix = -1.0;
inline constexpr double kFixStateNoSignal = -1.5;
inline constexpr double kFixStateReset = -3.0;

// No "RMC" or "GGA" and no byte at all for this long after the last accepted fix is silence.
inline constexpr uint32_t kGpsSilenceLimitMs = 15000;

// Values of the new-data byte.
inline constexpr uint8_t kNoNewData = 0;
inline constexpr uint8_t kNewPredictedData = 1;  // dead reckoning or simulated intermediate
inline constexpr uint8_t kNewReceiverData = 2;   // a fix or a state from the receiver

// One knot in metres per second.
inline constexpr double kMpsPerKnot = 0.5144444444444445;

// A field added here is carried by jGpsFixRecord::Publish too.
struct jGpsFix {
  double latitude = 0.0;   // radians, north positive
  double longitude = 0.0;  // radians, east positive
  double speedMps = 0.0;
  double courseDeg = kGpsNoCourse;  // clockwise from north
  // Written by the guidance step when it takes a fix (its last one and the one before).
  uint32_t acceptedFixMs = 0;
  uint32_t silenceLimitMs = kGpsSilenceLimitMs;
  uint32_t previousAcceptedFixMs = 0;
  uint32_t fixTickMs = 0;  // tick count at which SetFix stored the last whole fix
  double fixState = kFixStateReset;
  double shownState = kFixStateReset;  // the guidance step's copy for the navigation panel
  // The receiver's UTC of the last "RMC" that carried a date: ddmmyy as a decimal number and
  // hhmmss.sss in milliseconds (hhmmss * 1000 + ms); both 0 until one came.
  int32_t utcDate = 0;
  int32_t utcTimeMs = 0;
  uint8_t newData = kNoNewData;
  uint8_t hadFix = 0;         // a valid "RMC" or "GGA" was used since the last reset
  uint8_t receiverTalks = 0;  // one of "RMC", "GGA", "GSA", "GSV" arrived since the last reset

  // Position, speed, course and the fix time; new data from the receiver.
  void SetFix(double lat, double lon, double speed, double course, uint32_t tickMs) {
    latitude = lat;
    longitude = lon;
    speedMps = speed;
    courseDeg = course;
    fixTickMs = tickMs;
    newData = kNewReceiverData;
  }
  // Position only; the fix time stays.
  void SetFixPosition(double lat, double lon) {
    latitude = lat;
    longitude = lon;
    newData = kNewReceiverData;
  }
  void SetFixState(double value) {
    fixState = static_cast<double>(static_cast<float>(value));
    newData = kNewReceiverData;
  }
  bool HasFix() const { return fixState >= 0.0; }
  bool HasCourse() const { return courseDeg != kGpsNoCourse; }
};

// The receiver's UTC of the record as a calendar time, in the form the system clock is set
// with. Two-digit years 80-99 are 1980-1999 (the first GPS week began in 1980), the others
// 2000-2079.
using jGpsUtc = platform::UtcDateTime;

inline constexpr int kGpsFirstCenturyYear = 80;

inline jGpsUtc SplitGpsUtc(int32_t dateDdmmyy, int32_t timeMs) {
  jGpsUtc utc;
  const int32_t yy = dateDdmmyy % 100;
  utc.year = (yy >= kGpsFirstCenturyYear ? 1900 : 2000) + yy;
  utc.month = dateDdmmyy / 100 % 100;
  utc.day = dateDdmmyy / 10000;
  utc.hour = timeMs / 10000000;
  utc.minute = timeMs / 100000 % 100;
  utc.second = timeMs / 1000 % 100;
  utc.millisecond = timeMs % 1000;
  return utc;
}
