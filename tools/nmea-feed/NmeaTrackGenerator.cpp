/*
 * Turns a list of points into timed NMEA fixes along a constant-speed, flat-earth drive.
 * ParseTrackPoints fills the point list from text. NmeaTrackGenerator keeps its segment index, its
 * distance into that segment and the count of fixes between calls, so each NextFix moves on by
 * exactly one fix. NmeaFixLines formats a fix as a GGA line followed by an RMC line. Next wraps
 * NextFix and derives the due time from the fix count.
 */
#include "tools/nmea-feed/NmeaTrackGenerator.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/geometry/jTrig.h"

namespace {

constexpr double kKnotsPerMps = 1.0 / 0.5144444444444445;
constexpr double kFixIntervalS = 1.0;
// Below this a segment has no direction of its own.
constexpr double kMinSegmentM = 0.01;
// Minutes are written with this many decimals (about 2 cm).
constexpr int64_t kMinuteScale = 100000;

struct SegmentGeometry {
  double dLatDeg;
  double dLonDeg;  // shortest way round
  double lengthM;
  double courseDeg;
};

// Brings any value into [-180, 180): 190 becomes -170, and 180 becomes -180.
double NormalizeLongitude(double degrees) {
  while (degrees >= 180.0) degrees -= 360.0;
  while (degrees < -180.0) degrees += 360.0;
  return degrees;
}

// Example: a=(0,179), b=(0,-179) gives dLon -358, normalised to 2, so east is 2*cos(0)=2 degrees,
// length is 2*kEarthMetresPerDegree and the course is atan2(2,0)=90.
SegmentGeometry Geometry(const TrackPoint& a, const TrackPoint& b) {
  SegmentGeometry g;
  g.dLatDeg = b.latitudeDeg - a.latitudeDeg;
  g.dLonDeg = NormalizeLongitude(b.longitudeDeg - a.longitudeDeg);
  const double midLatRad = (a.latitudeDeg + b.latitudeDeg) * 0.5 * kRadiansPerDegree;
  const double eastDeg = g.dLonDeg * std::cos(midLatRad);
  g.lengthM = std::hypot(g.dLatDeg, eastDeg) * kEarthMetresPerDegree;
  // atan2(east, north) measures clockwise from north; a westward -90 becomes 270.
  double course = std::atan2(eastDeg, g.dLatDeg) * kDegreesPerRadian;
  if (course < 0.0) course += 360.0;
  g.courseDeg = course;
  return g;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// from_chars rejects a leading '+', so it is dropped first; the whole text must be consumed, and
// isfinite rejects "inf" and "nan".
bool ParseNumber(std::string_view text, double* value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(*value);
}

// "ddmm.mmmmm" / "dddmm.mmmmm" of the magnitude, rounded so that 59.999999' carries.
std::string DegreesMinutes(double degrees, int degreeDigits) {
  // Counts in 1/100000 minute. For 12.5 degrees: 75,000,000 units, whole 12, minuteUnits
  // 3,000,000, which gives "1230.00000". A value that rounds up to a full 60 minutes carries into
  // the degrees instead of printing "60".
  const int64_t units = std::llround(std::fabs(degrees) * 60.0 * kMinuteScale);
  const int64_t whole = units / (60 * kMinuteScale);
  const int64_t minuteUnits = units % (60 * kMinuteScale);
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld%02lld.%05lld", degreeDigits, static_cast<long long>(whole),
                static_cast<long long>(minuteUnits / kMinuteScale),
                static_cast<long long>(minuteUnits % kMinuteScale));
  return text;
}

}  // namespace

// lineNumber counts skipped lines too, so a message names the line as it stands in the file. Trim
// drops a '\r', so CRLF files parse.
bool ParseTrackPoints(std::string_view text, std::vector<TrackPoint>* points, std::string* error) {
  points->clear();
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    // "LAT LON", "LAT,LON" or "LAT, LON": one comma at most between the two.
    const size_t split = line.find_first_of(", \t");
    double latitude = 0.0;
    double longitude = 0.0;
    bool ok = split != std::string_view::npos;
    if (ok) {
      std::string_view rest = Trim(line.substr(split));
      // Drops at most one comma, so "1,,2" fails when ",2" reaches ParseNumber.
      if (!rest.empty() && rest.front() == ',') rest = Trim(rest.substr(1));
      ok = ParseNumber(line.substr(0, split), &latitude) && ParseNumber(rest, &longitude);
    }
    if (!ok || std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0) {
      if (error != nullptr) {
        *error = "line " + std::to_string(lineNumber) + ": not a point \"" + std::string(line) +
                 "\" (want LAT LON in degrees)";
      }
      return false;
    }
    // Checked before the push, so at most kMaxTrackPoints are kept.
    if (points->size() >= kMaxTrackPoints) {
      if (error != nullptr) *error = "more than " + std::to_string(kMaxTrackPoints) + " points";
      return false;
    }
    points->push_back({latitude, longitude});
  }
  if (points->empty()) {
    if (error != nullptr) *error = "no points";
    return false;
  }
  return true;
}

std::string NmeaPositionFields(double latitudeDeg, double longitudeDeg) {
  return DegreesMinutes(latitudeDeg, 2) + (latitudeDeg < 0.0 ? ",S," : ",N,") +
         DegreesMinutes(longitudeDeg, 3) + (longitudeDeg < 0.0 ? ",W" : ",E");
}

std::string NmeaFixLines(const TrackFix& fix) {
  using namespace std::chrono;
  // floor<days> splits the seconds into a date and a time of day; the year is taken mod 100 and
  // kept non-negative.
  const sys_seconds when{seconds(fix.utcS)};
  const sys_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{when - day};
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02d%02d%02d.00", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  char dateText[16];
  std::snprintf(dateText, sizeof dateText, "%02u%02u%02d", unsigned(date.day()),
                unsigned(date.month()), (int(date.year()) % 100 + 100) % 100);
  const std::string position = NmeaPositionFields(fix.latitudeDeg, fix.longitudeDeg);

  std::string gga = std::string("GPGGA,") + clock + "," + position + ",1,08,0.9,50.0,M,0.0,M,,";
  char motion[32];
  std::snprintf(motion, sizeof motion, "%.1f,%.1f", fix.speedMps * kKnotsPerMps, fix.courseDeg);
  std::string rmc =
      std::string("GPRMC,") + clock + ",A," + position + "," + motion + "," + dateText + ",,,A";
  return NmeaSentenceLine(gga) + NmeaSentenceLine(rmc);
}

// Step in metres per fix: 36 km/h gives 10 m. A non-positive or NaN speed fails !(m_stepM > 0) and
// ends the generator before its first fix.
NmeaTrackGenerator::NmeaTrackGenerator(std::vector<TrackPoint> points, double speedKmh,
                                       int64_t startUtcS)
    : m_points(std::move(points)),
      m_stepM(speedKmh / 3.6 * kFixIntervalS),
      m_startUtcS(startUtcS),
      m_done(m_points.empty() || !(m_stepM > 0.0)) {
  // The first fix already faces along the first segment that goes anywhere.
  for (size_t i = 0; i + 1 < m_points.size(); ++i) {
    const SegmentGeometry g = Geometry(m_points[i], m_points[i + 1]);
    if (g.lengthM >= kMinSegmentM) {
      m_courseDeg = g.courseDeg;
      break;
    }
  }
}

bool NmeaTrackGenerator::NextFix(TrackFix& fix) {
  if (m_done) return false;
  // Skip segments that are used up (or have no length).
  while (m_segment + 1 < m_points.size()) {
    const SegmentGeometry g = Geometry(m_points[m_segment], m_points[m_segment + 1]);
    if (g.lengthM >= kMinSegmentM && m_alongM < g.lengthM) break;
    // What is left of the step carries into the next segment; a point repeated adds nothing.
    if (g.lengthM >= kMinSegmentM) m_alongM -= g.lengthM;
    if (m_alongM < 0.0) m_alongM = 0.0;
    ++m_segment;
  }
  fix.utcS = m_startUtcS + m_fixIndex * static_cast<int64_t>(kFixIntervalS);
  // With one point the loop never runs and this branch gives the single, standing fix, with course
  // 0. Otherwise the fix keeps the course of the last segment that had a length. m_done makes the
  // next call return false.
  if (m_segment + 1 >= m_points.size()) {
    // Arrived: the last point, standing.
    fix.latitudeDeg = m_points.back().latitudeDeg;
    fix.longitudeDeg = NormalizeLongitude(m_points.back().longitudeDeg);
    fix.speedMps = 0.0;
    fix.courseDeg = m_courseDeg;
    m_done = true;
  } else {
    const TrackPoint& a = m_points[m_segment];
    const SegmentGeometry g = Geometry(a, m_points[m_segment + 1]);
    // t lies in [0,1), because m_alongM < lengthM and lengthM >= kMinSegmentM, so there is no
    // division by zero.
    const double t = m_alongM / g.lengthM;
    fix.latitudeDeg = a.latitudeDeg + g.dLatDeg * t;
    // Interpolates along the shortest longitude difference, then normalises, so a segment across
    // ±180 stays short.
    fix.longitudeDeg = NormalizeLongitude(a.longitudeDeg + g.dLonDeg * t);
    fix.speedMps = m_stepM / kFixIntervalS;
    fix.courseDeg = g.courseDeg;
    m_courseDeg = g.courseDeg;
    m_alongM += m_stepM;
  }
  ++m_fixIndex;
  return true;
}

bool NmeaTrackGenerator::Next(NmeaFeedItem& item) {
  TrackFix fix;
  if (!NextFix(fix)) return false;
  // m_fixIndex was already advanced by NextFix, hence the minus one: the first fix is due at 0.
  item.dueS = static_cast<double>(m_fixIndex - 1) * kFixIntervalS;
  item.bytes = NmeaFixLines(fix);
  return true;
}
