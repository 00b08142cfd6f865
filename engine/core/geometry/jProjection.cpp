/*
 * Implements the projection base and the ellipsoidal Mercator projection. The base stores the
 * scale, anchor, rotation and pixel box, and it derives the geographic box from the pixel box
 * through the virtual Inverse. The Mercator class builds its eccentricity from a datum row and
 * derives k from the scale and the true-scale latitude. It then keeps two offsets in map
 * millimetres so that the anchor pixel lands on the anchor point. Offsets depend on m_k, so
 * ComputeK must run before SetParameters whenever the scale or true-scale latitude changes, as
 * Recenter does.
 */
#include "engine/core/geometry/jProjection.h"

#include <cmath>
#include <cstring>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"

namespace projection {

constexpr double kHalfPi = kPi / 2.0;
constexpr double kQuarterPi = kPi / 4.0;

constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 1e10;
constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;
// Longitude reported for any pixel when the projection has no longitude scale at all.
constexpr double kLongitudeWithoutScale = 1.8444492273895866e19;
// Inverse northing stops after this many rounds even if the tolerance is never met.
constexpr int kMaxInverseNorthingRounds = 30;
constexpr double kTenthOfPixel = 0.1;

struct Datum {
  const char* name;
  double semiMajorAxisM;
  double inverseFlattening;
};

// The first row is the fallback for unknown names.
constexpr Datum kDatums[] = {
    {"W84", 6378137.0, 298.25722356311},  // WGS 84
    {"W72", 6378135.0, 298.26},           // WGS 72
    {"PUK", 6378245.0, 298.3},            // Krasovsky 1940
};

// Compares full names with strcmp, so name must be a terminated string; any name not in the table
// falls back to the first row.
const Datum& FindDatum(const char* name) {
  for (const Datum& datum : kDatums) {
    if (std::strcmp(datum.name, name) == 0) return datum;
  }
  return kDatums[0];
}

// A NaN fails both comparisons and counts as out of range.
bool InInt32Range(double v) { return v >= kInt32Min && v <= kInt32Max; }

// The bounds are strict because the Mercator northing of plus or minus pi/2 is infinite; a NaN
// latitude fails them too.
bool ParametersAllowed(double anchorX, double anchorY, double latitude, double longitude) {
  return latitude > -kHalfPi && latitude < kHalfPi && std::isfinite(anchorX) &&
         std::isfinite(anchorY) && std::isfinite(longitude);
}

}  // namespace projection

// ---------------------------------------------------------------------------------------------
// jProjection

jProjection::jProjection() = default;

bool jProjection::Recenter() { return false; }

bool jProjection::SetScale(double denominator) {
  // Written as a negated range test so that a NaN denominator is refused as well.
  if (!(denominator >= projection::kMinScale && denominator <= projection::kMaxScale)) return false;
  // An unchanged value reports false, so overriding SetScale skips recomputing k.
  if (denominator == m_scale) return false;
  m_scale = denominator;
  return true;
}

bool jProjection::SetParameters(double anchorX, double anchorY, double latitude, double longitude) {
  if (!projection::ParametersAllowed(anchorX, anchorY, latitude, longitude)) return false;
  // Compared before the stores below, so the result reflects the old anchor.
  const bool changed = anchorX != m_anchorPixel.x || anchorY != m_anchorPixel.y ||
                       latitude != m_anchorLatitude || longitude != m_anchorLongitude;
  m_anchorPixel = {anchorX, anchorY};
  m_anchorLatitude = latitude;
  m_anchorLongitude = longitude;
  return changed;
}

// The first step that fails ends the chain; targetPixel is written only when the target's Forward
// runs.
bool jProjection::TransformTo(const jPointD& pixel, const jProjection& target,
                              jPointD& targetPixel) const {
  double latitude = 0.0;
  double longitude = 0.0;
  if (!Inverse(pixel, latitude, longitude)) return false;
  double targetLatitude = 0.0;
  double targetLongitude = 0.0;
  if (!ToDatum(latitude, longitude, target, targetLatitude, targetLongitude)) return false;
  return target.Forward(targetLatitude, targetLongitude, targetPixel);
}

double jProjection::SetRotation(double radians) {
  m_rotationDegrees = RadiansToWholeDegrees(radians);
  // Radians are rebuilt from the stored whole degrees, so Rotation() and RotationDegrees() always
  // describe the same angle.
  m_rotation = m_rotationDegrees * kRadiansPerDegree;
  return m_rotation;
}

void jProjection::SetPixelBox(double x0, double y0, double x1, double y1) {
  m_pixelBox.x0 = x0 < x1 ? x0 : x1;
  m_pixelBox.x1 = x0 < x1 ? x1 : x0;
  m_pixelBox.y0 = y0 < y1 ? y0 : y1;
  m_pixelBox.y1 = y0 < y1 ? y1 : y0;
  PixelBoxToGeoBox(m_pixelBox.x0, m_pixelBox.y0, m_pixelBox.x1, m_pixelBox.y1, m_geoBox);
}

void jProjection::PixelBoxToGeoBox(double x0, double y0, double x1, double y1, jGeoBox& box) const {
  // All four corners are inverted because, under rotation, any corner can hold the extreme
  // latitude or longitude.
  const jPointD corners[4] = {{x0, y0}, {x1, y1}, {x1, y0}, {x0, y1}};
  for (int i = 0; i < 4; ++i) {
    double latitude = 0.0;
    double longitude = 0.0;
    Inverse(corners[i], latitude, longitude);
    if (i == 0) {
      // The first corner seeds all four sides; the others only widen them.
      box = {latitude, longitude, latitude, longitude};
      continue;
    }
    if (latitude > box.north) box.north = latitude;
    if (latitude < box.south) box.south = latitude;
    if (longitude < box.west) box.west = longitude;
    if (longitude > box.east) box.east = longitude;
  }
}

// ---------------------------------------------------------------------------------------------
// jMercatorProjection

jMercatorProjection::jMercatorProjection(double trueScaleLatitude, double scale, double pixelsPerMm,
                                         const char* datumName) {
  m_kind = kMercatorProjectionKind;
  // m_datumName starts zeroed, and the loop copies at most kDatumNameSize - 1 bytes, so the last
  // byte stays a terminator.
  if (datumName != nullptr) {
    // Bounded copy: the stored name is at most 5 bytes and always terminated.
    for (int i = 0; i < kDatumNameSize - 1 && datumName[i] != '\0'; ++i) {
      m_datumName[i] = datumName[i];
    }
  }
  m_trueScaleLatitude = trueScaleLatitude;
  m_scale = scale;
  m_pixelsPerMm = pixelsPerMm;
  m_rotation = 0.0;
  m_rotationDegrees = 0;
  const projection::Datum& datum = projection::FindDatum(m_datumName);
  m_a = datum.semiMajorAxisM;
  // Polar radius b = a(1 - f), then e = sqrt((a^2 - b^2) / a^2); for W84 this gives about 0.0818.
  const double b = m_a * (1.0 - 1.0 / datum.inverseFlattening);
  m_e = std::sqrt((m_a * m_a - b * b) / (m_a * m_a));
  ComputeK();
}

void jMercatorProjection::ComputeK() {
  const double sinPhi0 = std::sin(m_trueScaleLatitude);
  // 1000 turns metres into millimetres and the scale denominator shrinks them to map size. With
  // latitude 0, a = 6378137 and scale 100000, k = 63781.37 mm per radian.
  m_k = 1000.0 * m_a * std::cos(m_trueScaleLatitude) /
        (m_scale * std::sqrt(1.0 - m_e * m_e * sinPhi0 * sinPhi0));
}

double jMercatorProjection::Northing(double latitude) const {
  const double eSin = m_e * std::sin(latitude);
  // The ellipsoidal Mercator formula; at latitude 0 both factors are 1 and the northing is 0.
  return m_k * std::log(std::tan(projection::kQuarterPi + latitude / 2.0) *
                        std::pow((1.0 - eSin) / (1.0 + eSin), m_e / 2.0));
}

double jMercatorProjection::InverseNorthing(double northing) const {
  // Works on the absolute northing and restores the sign at the end, since northing is odd in
  // latitude.
  const double absY = std::fabs(northing);
  const double t = std::exp(absY / m_k);
  // t is the value the bracket of Northing must reach; sphericalPhi is the exact answer for e = 0.
  const double sphericalPhi = 2.0 * std::atan(t) - projection::kHalfPi;
  // Far beyond the poles the iteration has nothing finite to work with.
  if (!std::isfinite(t)) return northing < 0.0 ? -sphericalPhi : sphericalPhi;
  const double secondPhi =
      2.0 * std::atan(std::exp(absY / (m_k * std::sqrt(1.0 - m_e)))) - projection::kHalfPi;
  // The start value is the mean of the spherical estimate and a second estimate with k scaled by
  // sqrt(1 - e).
  double phi = (sphericalPhi + secondPhi) / 2.0;
  // w is measured in units of t, so this tenth of a pixel is divided by the pixels per radian, k
  // times pixels per mm.
  const double tolerance = projection::kTenthOfPixel / (m_k * m_pixelsPerMm);
  double base = sphericalPhi;
  for (int round = 0; round < projection::kMaxInverseNorthingRounds; ++round) {
    const double eSin = m_e * std::sin(phi);
    const double w = std::tan(projection::kQuarterPi + phi / 2.0) *
                         std::pow((1.0 - eSin) / (1.0 + eSin), m_e / 2.0) -
                     t;
    if (std::fabs(w) < tolerance) break;
    // A Newton step of the spherical part: d(tan(pi/4 + phi/2))/dphi = t / (1 - sin phi).
    phi = base - (1.0 - std::sin(phi)) * w;
    // The first step starts from sphericalPhi; later steps start from the previous phi.
    base = phi;
  }
  return northing < 0.0 ? -phi : phi;
}

bool jMercatorProjection::Forward(double latitude, double longitude, jPointD& pixel) const {
  double x = (m_k * longitude - m_offsetX) * m_pixelsPerMm;
  double y = (m_offsetY - Northing(latitude)) * m_pixelsPerMm;
  // Forward turns by 360 minus the angle that Inverse uses, so the two calls apply complementary
  // turns.
  if (m_rotationDegrees != 0) Rotate(x, y, 360 - m_rotationDegrees);
  pixel = {x, y};
  // The pixel is stored even when it overflows, so callers may still use it with the false result.
  return projection::InInt32Range(x) && projection::InInt32Range(y);
}

bool jMercatorProjection::Inverse(const jPointD& pixel, double& latitude, double& longitude) const {
  double x = pixel.x;
  double y = pixel.y;
  if (m_rotationDegrees != 0) Rotate(x, y, m_rotationDegrees);
  // Solves y = (offsetY - northing) * pixelsPerMm for the northing.
  latitude = InverseNorthing(m_offsetY - y / m_pixelsPerMm);
  const double projectedX = x / m_pixelsPerMm + m_offsetX;
  longitude = m_k == 0.0 ? projection::kLongitudeWithoutScale : projectedX / m_k;
  // Always succeeds; out-of-range pixels still give a latitude from InverseNorthing.
  return true;
}

bool jMercatorProjection::Recenter() {
  // The centre is taken at a whole pixel.
  const double cx = RoundToInt((m_pixelBox.x0 + m_pixelBox.x1) / 2.0);
  const double cy = RoundToInt((m_pixelBox.y0 + m_pixelBox.y1) / 2.0);
  double centreLatitude = 0.0;
  double centreLongitude = 0.0;
  Inverse({cx, cy}, centreLatitude, centreLongitude);
  if (!projection::ParametersAllowed(cx, cy, centreLatitude, centreLongitude)) return false;
  // The box is in turned view pixels; the anchor is a pixel before the rotation.
  double anchorX = cx;
  double anchorY = cy;
  if (m_rotationDegrees != 0) Rotate(anchorX, anchorY, m_rotationDegrees);
  SetParameters(anchorX, anchorY, centreLatitude, centreLongitude);

  // Only the magnitude is capped; k uses cos and sin squared, so a southern latitude capped to the
  // positive value gives the same k.
  m_trueScaleLatitude =
      std::fabs(centreLatitude) > kRecenterLatitudeCap ? kRecenterLatitudeCap : centreLatitude;
  ComputeK();
  // Same centre point with the new k, then anchor the projection at pixel (0, 0) again.
  SetParameters(anchorX, anchorY, centreLatitude, centreLongitude);
  double latitude = 0.0;
  double longitude = 0.0;
  Inverse({0.0, 0.0}, latitude, longitude);
  if (!projection::ParametersAllowed(0.0, 0.0, latitude, longitude)) return false;
  // Pixel (0, 0) becomes the stored anchor, with the latitude and longitude it shows under the new
  // k.
  SetParameters(0.0, 0.0, latitude, longitude);
  return true;
}

bool jMercatorProjection::SetScale(double denominator) {
  if (!jProjection::SetScale(denominator)) return false;
  // Offsets keep their old values, so the anchor pixel no longer maps to the anchor point until
  // SetParameters runs again.
  ComputeK();
  return true;
}

bool jMercatorProjection::SetParameters(double anchorX, double anchorY, double latitude,
                                        double longitude) {
  if (!projection::ParametersAllowed(anchorX, anchorY, latitude, longitude)) return false;
  // The base flag is ignored; the result reports whether the offsets changed.
  jProjection::SetParameters(anchorX, anchorY, latitude, longitude);
  // Chosen so Forward maps the anchor point to the anchor pixel. With k = 63781.37, longitude 0,
  // anchorX 500 and 5 pixels per mm, offsetX = -100 and x = (0 + 100) * 5 = 500.
  const double offsetX = m_k * longitude - anchorX / m_pixelsPerMm;
  const double offsetY = Northing(latitude) + anchorY / m_pixelsPerMm;
  const bool changed = offsetX != m_offsetX || offsetY != m_offsetY;
  m_offsetX = offsetX;
  m_offsetY = offsetY;
  return changed;
}

bool jMercatorProjection::ToDatum(double latitude, double longitude, const jProjection&,
                                  double& targetLatitude, double& targetLongitude) const {
  // The target is not consulted.
  targetLatitude = latitude;
  targetLongitude = longitude;
  return true;
}
