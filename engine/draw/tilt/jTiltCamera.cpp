/*
 * Converts between flat-view map pixels and the tilted screen for the single jPerspective
 * instance. When the 3D scene library has a projection set, each conversion passes to it;
 * otherwise the camera model that Setup derives is used. Setup must run for each view size: it
 * folds the view's aspect into the tilt, derives the eye distance from the diagonal and field of
 * view, and caches the sines and products the mappings reuse. The setters refuse out-of-range
 * values with 0 and keep the old value. NoteLibraryView, called after the library's view changes,
 * finds the eye line that MapToScreenForPath uses to refuse points behind the library's eye.
 */
#include "engine/draw/tilt/jTiltCamera.h"

#include <cmath>
#include <limits>

#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"

namespace {

// Degrees the light direction is measured from.
constexpr double kLightOffsetDeg = 135.0;
// Share of the way to the horizon the flat area may reach at most, and the sevenths of the
// view's depth that are drawn as ground.
constexpr double kFlatAreaHorizonShare = 0.99;
// The top of the flat area is kept at least a seventh of the way from the horizon row down to the
// bottom row.
constexpr double kFlatAreaSevenths = 7.0;
// How far the effective tilt grows with the view's height-to-width ratio, degrees.
constexpr double kTiltPerAspect = 3.2;
// Screen rows (in view heights) below the view at which the library's pick rays meet the ground
// so close to the line under its eye's plane that they mark it; as wide apart sideways.
constexpr double kEyeLineViews = 10000.0;

// Hands the library a pointer to x, so the point's x and y are passed as a two-double array.
const double* AsPair(const jPointD& point) {
  return &point.x;
}
double* AsPair(jPointD& point) {
  return &point.x;
}

// Diagonal of the view, the engine's integer root where it fits.
double Diagonal(int32_t width, int32_t height) {
  // The squares are summed in 64 bits: 1920 x 1080 gives 4,852,800, which fits 32 bits and goes to
  // the integer root.
  uint64_t sum = static_cast<uint64_t>(int64_t{width} * width) +
                 static_cast<uint64_t>(int64_t{height} * height);
  if (sum <= std::numeric_limits<uint32_t>::max()) return ISqrtNewton(static_cast<uint32_t>(sum));
  // Sums too large for 32 bits fall back to a rounded double root.
  return std::round(std::sqrt(static_cast<double>(sum)));
}

}  // namespace

jPerspective& jPerspective::Instance() {
  // Built on the first call, around the scene library's instance.
  static jPerspective instance(Scene3DLibrary::Instance());
  return instance;
}

int jPerspective::SetTilt(double degrees) {
  // The negated range test also refuses NaN.
  if (!(degrees >= kMinTilt && degrees <= kMaxTilt)) return 0;
  m_tilt = degrees;
  return 1;
}

int jPerspective::SetFieldOfView(double degrees) {
  if (!(degrees > 0.0 && degrees < 90.0)) return 0;
  m_fieldOfView = degrees;
  return 1;
}

int jPerspective::SetZoom(double zoom) {
  if (!(zoom > 0.0 && std::isfinite(zoom))) return 0;
  m_zoom = zoom;
  return 1;
}

// A view of zero width or height zeroes the model, so later model conversions fail their depth
// test instead of dividing by zero.
void jPerspective::Setup(int32_t width, int32_t height, double shadingAngleDeg) {
  if (width <= 0 || height <= 0) {
    // No view: every conversion refuses rather than dividing by nothing.
    m_centreX = m_centreY = m_distance = m_effectiveTilt = 0.0;
    m_sinTilt = m_cosTilt = m_distanceSin = m_distanceCos = 0.0;
    return;
  }
  // Taller views tilt more: 40 degrees in an 800 x 600 view gives 40 + 3.2 * 0.75 = 42.4, capped
  // at kMaxEffectiveTilt.
  double tilt = m_tilt + kTiltPerAspect * height / width;
  if (tilt > kMaxEffectiveTilt) tilt = kMaxEffectiveTilt;
  m_effectiveTilt = tilt;
  // The eye sits half the diagonal over the tangent of the field of view away: a diagonal of 1000
  // at 45 degrees gives 500.
  m_distance = Diagonal(width, height) / std::tan(m_fieldOfView * kRadiansPerDegreeShortPi) * 0.5;
  m_sinTilt = std::sin(tilt * kRadiansPerDegreeShortPi);
  m_cosTilt = std::cos(tilt * kRadiansPerDegreeShortPi);
  m_distanceSin = m_distance * m_sinTilt;
  m_distanceCos = m_distance * m_cosTilt;
  m_centreX = width * 0.5;
  // The centre is the bottom middle of the view, so at zoom 1 a ground point there maps onto
  // itself.
  m_centreY = height;
  double light = (shadingAngleDeg - kLightOffsetDeg) * kRadiansPerDegreeShortPi;
  m_lightSin = std::sin(light);
  m_lightCos = std::cos(light);
}

bool jPerspective::LibraryProjects() const {
  return m_library != nullptr && m_library->IsProjectionSet();
}

// Projects a ground point through the model. Rows above the centre (negative dy) lie deeper. At
// the centre the depth equals the distance, so with zoom 1 offsets keep their size. Points not
// deeper than kHorizonDepth fail with the row kBeyondHorizonY, and outX is left as it was.
int jPerspective::MapToScreen(double x, double y, double& outX, double& outY) const {
  if (LibraryProjects()) {
    const double in[2] = {x, y};
    double out[2] = {0.0, 0.0};
    int result = m_library->TransUnit(in, out) != 0 ? 1 : 0;
    outX = out[0];
    outY = out[1];
    return result;
  }
  double dx = x - m_centreX;
  double dy = y - m_centreY;
  double depth = m_distance - m_cosTilt * dy;
  if (!(depth > kHorizonDepth)) {
    outY = kBeyondHorizonY;
    return 0;
  }
  double k = 1.0 / depth;
  outX = k * m_distance * m_zoom * dx + m_centreX;
  outY = k * m_zoom * m_distanceSin * dy + m_centreY;
  return 1;
}

int jPerspective::MapToScreenPt(const jPointD& in, jPointD& out) const {
  return MapToScreen(in.x, in.y, out.x, out.y);
}

// outX is written only on success. outY is always written, so a failed point still reports the row
// the projection gave.
int jPerspective::MapToScreenInt(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
  double sx = 0.0;
  double sy = 0.0;
  int result = MapToScreen(x, y, sx, sy);
  if (result != 0) outX = RoundToInt(sx);
  outY = RoundToInt(sy);
  return result;
}

// The library maps the whole array in one call. The model maps each point and returns 1 only when
// every point succeeded, writing the rest even after a failure.
int jPerspective::MapToScreenArray(int count, const jPointD* in, jPointD* out) const {
  if (count < 0 || (count > 0 && (in == nullptr || out == nullptr))) return 0;
  if (LibraryProjects()) {
    const double* source = count > 0 ? AsPair(in[0]) : nullptr;
    double* target = count > 0 ? AsPair(out[0]) : nullptr;
    return m_library->TransUnits(count, source, target) != 0 ? 1 : 0;
  }
  int all = 1;
  for (int i = count - 1; i >= 0; --i) {
    // Copying the input point first lets in and out be the same array.
    jPointD point = in[i];
    if (MapToScreen(point.x, point.y, out[i].x, out[i].y) == 0) all = 0;
  }
  return all;
}

// A height above the plane shortens the depth by sinTilt per unit and lifts the row by distanceCos
// per unit, scaled by the depth.
int jPerspective::MapToScreen3D(const jPointD& in, double height, jPointD& out) const {
  if (LibraryProjects()) {
    const double pair[2] = {in.x, in.y};
    return m_library->Trans3DUnit(pair, height, AsPair(out)) != 0 ? 1 : 0;
  }
  double dx = in.x - m_centreX;
  double dy = in.y - m_centreY;
  double depth = m_distance - m_cosTilt * dy - m_sinTilt * height;
  if (!(depth > kHorizonDepth)) {
    out.y = kBeyondHorizonY;
    return 0;
  }
  double k = 1.0 / depth;
  out.x = k * m_distance * m_zoom * dx + m_centreX;
  out.y = (m_distanceSin * dy - m_distanceCos * height) * k * m_zoom + m_centreY;
  return 1;
}

// Returns 0 with outX = x and the beyond-horizon row when the model cannot map the point, or when
// the library's eye line puts the point behind the eye. When the library projects a point in front
// of the eye, the result is 1 whatever the library returned.
int jPerspective::MapToScreenForPath(double x, double y, double& outX, double& outY) const {
  const bool library = LibraryProjects();
  if (!library || !BehindLibraryEye(x, y)) {
    const int result = MapToScreen(x, y, outX, outY);
    if (result != 0 || library) return 1;
  }
  outX = x;
  outY = kBeyondHorizonY;
  return 0;
}

// Finds the line under the library's eye by mapping two screen points far below the view and far
// to each side back to the ground. If any inverse mapping fails, or the geometry is degenerate,
// the line stays unknown.
void jPerspective::NoteLibraryView(int32_t width, int32_t height) {
  m_eyeLineKnown = false;
  if (!LibraryProjects() || width <= 0 || height <= 0) return;
  // Rays through screen points far below the view run nearly parallel to the eye's plane and
  // meet the ground just in front of the line under it.
  const double row = kEyeLineViews * height;
  const double spread = kEyeLineViews * width;
  const double leftScreen[2] = {width * 0.5 - spread, row};
  const double rightScreen[2] = {width * 0.5 + spread, row};
  const double nearScreen[2] = {width * 0.5, static_cast<double>(height)};
  double a[2] = {0.0, 0.0};
  double b[2] = {0.0, 0.0};
  double front[2] = {0.0, 0.0};
  if (m_library->TransInverseUnit(leftScreen, a) == 0 ||
      m_library->TransInverseUnit(rightScreen, b) == 0 ||
      m_library->TransInverseUnit(nearScreen, front) == 0) {
    return;
  }
  // The normal is perpendicular to the line from a to b, and offset puts that line through a.
  jPointD normal{a[1] - b[1], b[0] - a[0]};
  double offset = normal.x * a[0] + normal.y * a[1];
  const double frontSide = normal.x * front[0] + normal.y * front[1] - offset;
  // A front point on the line, or a non-finite result, gives no usable side.
  if (!(std::fabs(frontSide) > 0.0) || !std::isfinite(frontSide)) return;
  // The normal is flipped so that points in front of the eye, like the screen's bottom middle,
  // give values below the offset.
  if (frontSide > 0.0) {
    normal = {-normal.x, -normal.y};
    offset = -offset;
  }
  m_eyeNormal = normal;
  m_eyeOffset = offset;
  m_eyeLineKnown = true;
}

// Only strictly in front counts as visible; points on the eye line count as behind.
bool jPerspective::BehindLibraryEye(double x, double y) const {
  return m_eyeLineKnown && LibraryProjects() &&
         !(m_eyeNormal.x * x + m_eyeNormal.y * y < m_eyeOffset);
}

// Inverts the model's MapToScreen. Rows at or above the horizon fail with the row kAboveHorizonY.
int jPerspective::ScreenToMap(double x, double y, double& outX, double& outY) const {
  if (LibraryProjects()) {
    const double in[2] = {x, y};
    double out[2] = {0.0, 0.0};
    int result = m_library->TransInverseUnit(in, out) != 0 ? 1 : 0;
    outX = out[0];
    outY = out[1];
    return result;
  }
  double ex = (x - m_centreX) / m_zoom;
  double ey = (y - m_centreY) / m_zoom;
  double depth = m_cosTilt * ey + m_distanceSin;
  if (!(depth > kHorizonDepth)) {
    outY = kAboveHorizonY;
    return 0;
  }
  double k = 1.0 / depth;
  outX = k * m_distanceSin * ex + m_centreX;
  outY = k * m_distance * ey + m_centreY;
  return 1;
}

int jPerspective::ScreenToMapInt(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
  double mx = 0.0;
  double my = 0.0;
  int result = ScreenToMap(x, y, mx, my);
  if (result != 0) outX = RoundToInt(mx);
  outY = RoundToInt(my);
  return result;
}

// Gives the cosine between the edge's unit normal (p to q rotated a quarter turn) and the line of
// sight to the edge's middle, and the normal's dot product with the light direction. A zero-length
// edge gives 0; the library path always returns 1.
int jPerspective::ScalarViewLight(const jPointD& p, const jPointD& q, double& viewScalar,
                                  double& lightScalar) const {
  if (LibraryProjects()) {
    m_library->ScalarViewLight(AsPair(p), AsPair(q), &viewScalar, &lightScalar);
    return 1;
  }
  double length = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
  if (!(length > 0.0)) return 0;
  double nx = (q.y - p.y) / length;
  double ny = (p.x - q.x) / length;
  // Line of sight from the eye to the edge's middle.
  double wx = (p.x + q.x) * 0.5 - m_centreX;
  // The eye is placed distanceCos rows past the centre row and distanceSin above the plane.
  double wy = (p.y + q.y) * 0.5 - m_centreY - m_distanceCos;
  double wz = -m_distanceSin;
  double sight = std::sqrt(wx * wx + wy * wy + wz * wz);
  if (!(sight > 0.0)) return 0;
  viewScalar = (nx * wx + ny * wy) / sight;
  lightScalar = m_lightCos * ny + m_lightSin * nx;
  return 1;
}

// The row where the inverse depth reaches 0. With distance 500 and a 30-degree tilt, distanceSin
// is 250, so the horizon lies 250 / 0.866, about 289 rows times the zoom, above the bottom row.
// The value is kAboveHorizonY when the library projects or the model is unset.
double jPerspective::HorizonRow() const {
  if (LibraryProjects() || !(m_distance > 0.0) || !(m_cosTilt > 0.0) || !(m_zoom > 0.0)) {
    return kAboveHorizonY;
  }
  return m_centreY - m_zoom * m_distanceSin / m_cosTilt;
}

// Narrows the screen rectangle's rows, then maps its corners to the flat view. On success the
// rectangle is replaced by the flat one; on failure it is kept as given.
int jPerspective::FlatAreaOfScreenRect(double& left, double& top, double& right, double& bottom,
                                       uint8_t* clipped, double* skyLine) const {
  if (clipped != nullptr) *clipped = 0;
  if (!(m_distance > 0.0) || !(m_cosTilt > 0.0) || !(m_zoom > 0.0)) return 0;
  double screenTop = top;
  double screenBottom = bottom;
  bool lowered = false;
  // The bottom row is held back so that the near edge stays within the depth limit.
  const double nearLimit = kFlatAreaHorizonShare * m_distance / m_cosTilt - (m_depthLimit - 1.0);
  if ((screenBottom - m_centreY) / m_zoom > nearLimit) screenBottom = nearLimit * m_zoom + m_centreY;
  // The top row may reach at most 0.99 of the way to the horizon.
  const double farLimit = -kFlatAreaHorizonShare * m_distanceSin / m_cosTilt;
  if ((screenTop - m_centreY) / m_zoom < farLimit) {
    screenTop = m_centreY + m_zoom * farLimit;
    lowered = true;
  }
  // The far seventh of the ground before the horizon is left to a band of haze: nearer the
  // horizon the flat area the screen shows grows without bound.
  const double shown = m_centreY + (screenBottom - m_centreY) / kFlatAreaSevenths -
                       (kFlatAreaSevenths - 1.0) * m_zoom * m_distanceSin /
                           (kFlatAreaSevenths * m_cosTilt);
  // The row shown is the one a seventh of the way from the horizon row to the bottom: a horizon at
  // row 100 and a bottom at 800 give 200.
  if (screenTop < shown) {
    screenTop = shown;
    lowered = true;
  }
  double flatLeft = 0.0;
  double flatTop = 0.0;
  double flatRight = 0.0;
  double flatBottom = 0.0;
  double unused = 0.0;
  // The top corners give the left and right sides, since the top edge covers the widest stretch of
  // ground. The top right gives the top, and the bottom right the bottom.
  if (ScreenToMap(left, screenTop, flatLeft, unused) == 0 ||
      ScreenToMap(right, screenTop, flatRight, flatTop) == 0 ||
      ScreenToMap(right, screenBottom, unused, flatBottom) == 0) {
    return 0;
  }
  if (clipped != nullptr) *clipped = lowered ? 1 : 0;
  // The sky line lies kSkyLineRows above the top row actually used.
  if (skyLine != nullptr) *skyLine = screenTop - kSkyLineRows;
  left = flatLeft;
  top = flatTop;
  right = flatRight;
  bottom = flatBottom;
  return 1;
}
