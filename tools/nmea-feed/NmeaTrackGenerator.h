// Generated NMEA along a list of points, for driving the navigator in tests and by hand.
//
// The points file holds one point a line, "LAT LON" or "LAT,LON" in decimal degrees (south and
// west negative); '#' starts a comment line and empty lines are skipped. The generator drives
// along the straight segments between consecutive points at a constant speed and reports one
// fix a second: a "GGA" (fix quality 1, 8 satellites, dilution 0.9) followed by an "RMC"
// (status A, speed in knots, the course of the segment, the UTC date), both from talker "GP"
// with their checksums. The first fix is at the first point; the last is at the last point with
// speed 0. Distances are flat-earth, as the navigator's guidance measures them: degree
// differences, the longitude's scaled by the cosine of the latitude, 111120 m a degree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "tools/nmea-feed/NmeaFeedItem.h"

struct TrackPoint {
  double latitudeDeg = 0.0;
  double longitudeDeg = 0.0;
};

inline constexpr size_t kMaxTrackPoints = 100000;
inline constexpr double kMinTrackSpeedKmh = 0.1;
inline constexpr double kMaxTrackSpeedKmh = 1000.0;

// False (with a message naming the line) on a malformed point, a latitude outside +-90, a
// longitude outside +-180, more than kMaxTrackPoints points, or no point at all.
bool ParseTrackPoints(std::string_view text, std::vector<TrackPoint>* points, std::string* error);

// "ddmm.mmmmm,N,dddmm.mmmmm,E" for a position in degrees.
std::string NmeaPositionFields(double latitudeDeg, double longitudeDeg);

struct TrackFix {
  double latitudeDeg = 0.0;
  double longitudeDeg = 0.0;
  double speedMps = 0.0;
  double courseDeg = 0.0;
  int64_t utcS = 0;  // seconds since 1970-01-01 UTC
};

// The "GGA" and "RMC" lines of one fix.
std::string NmeaFixLines(const TrackFix& fix);

class NmeaTrackGenerator {
 public:
  // points must not be empty; speedKmh within [kMinTrackSpeedKmh, kMaxTrackSpeedKmh];
  // startUtcS is the time of the first fix.
  NmeaTrackGenerator(std::vector<TrackPoint> points, double speedKmh, int64_t startUtcS);

  // The next fix (dueS counts its seconds from the first); false after the last.
  bool Next(NmeaFeedItem& item);
  // The same, as numbers (for checks).
  bool NextFix(TrackFix& fix);

 private:
  std::vector<TrackPoint> m_points;
  double m_stepM;
  int64_t m_startUtcS;
  size_t m_segment = 0;      // from point m_segment to m_segment + 1
  double m_alongM = 0.0;     // metres into the segment
  double m_courseDeg = 0.0;  // of the last segment with a length
  int64_t m_fixIndex = 0;
  bool m_done = false;
};
