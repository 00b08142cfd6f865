/*
 * SetProjection checks the navigator's view, has the tile grid select an area or build one, places
 * and aims the camera, and recomputes the footprint. GetClipGeoArea keeps the bounding box of the
 * footprint's corners in m_visibleMin and m_visibleMax. SetClipUnits maps the caller's box onto
 * that box through a scale and an offset and builds m_combined and the clip height. The Trans
 * functions read this shared state, and m_rotation chooses between the turned and the yaw-free
 * footprint and view.
 */
#include "relief3d/CView3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "relief3d/math/Saturate.h"

namespace relief3d {

namespace {

constexpr float kSumSmall = 1.1920929e-06f;
// sum × 10000 has to fit a uint32_t: 429496 × 10000 = 4 294 960 000, just under 2³².
constexpr float kSumIntegerLimit = 429496.0f;
constexpr double kHeight500M = 500.0;
constexpr double kNearProbePx = 180.0;
constexpr double kFarProbePx = 130.0;
constexpr double kFixed16 = 65536.0;

// Outputs stay finite whatever the inputs: a zero divisor gives 0, overflow saturates.
float Finite(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX),
                                       static_cast<double>(FLT_MAX)));
}

double Divide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }
float DivideF(float a, float b) { return b == 0.0f ? 0.0f : Finite(a / b); }

// About the vertical axis, in the device's sense: a positive angle turns x towards −z.
void RotateY(float angle, float x, float z, float& outX, float& outZ) {
  float sine = 0.0f;
  float cosine = 0.0f;
  SinCos(angle, sine, cosine);
  outX = x * cosine + z * sine;
  outZ = -x * sine + z * cosine;
}

Vec4 Ground(float x, float z) { return {x, 0.0f, z, 0.0f}; }

void Normalize(float* components[], int count) {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += *components[i] * *components[i];
  if (!(sum > kSumSmall)) {
    for (int i = 0; i < count; ++i) *components[i] = 1.0f;
    return;
  }
  float factor = 0.0f;
  // root is about 100 × √sum: sum 2 gives IntSqrt(20000) = 141 and a factor of 0.7092, against
  // 0.7071. Sums above the limit, or below 0.0001 where root is 0, take the double path.
  const uint32_t root = sum > kSumIntegerLimit ? 0u : IntSqrt(static_cast<uint32_t>(sum * 10000.0f));
  if (root == 0) {
    factor = Finite(1.0 / std::sqrt(static_cast<double>(sum)));
  } else {
    factor = 100.0f / static_cast<float>(root);
  }
  for (int i = 0; i < count; ++i) *components[i] *= factor;
}

}  // namespace

uint32_t IntSqrt(uint32_t value) {
  uint32_t root = 0;
  // Bits are tried from 2¹⁵ down, and each is kept while the square still fits: 20000 gives 141,
  // because 141² = 19881 and 142² = 20164.
  for (uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
    const uint32_t trial = root | bit;
    if (static_cast<uint64_t>(trial) * trial <= value) root = trial;
  }
  return root;
}

void NormalizeXZ(Vec3& v) {
  float* components[] = {&v.x, &v.z};
  Normalize(components, 2);
}

void NormalizeXYZ(Vec3& v) {
  float* components[] = {&v.x, &v.y, &v.z};
  Normalize(components, 3);
}

CView3D::CView3D(CCamera3D* camera, CTileGrid3D* grid) : m_camera(camera), m_grid(grid) {
  // Until SetClipUnits runs, the Trans functions project through this identity matrix.
  MatrixIdentity(m_combined);
}

int CView3D::SetProjection(double longitude, double latitude, double scale,
                           float fieldOfViewDegrees, float factor, uint32_t width,
                           uint32_t height, float yawDegrees, float pitchDegrees,
                           float depthFactor, int32_t upAxisFlag) {
  // Written so that NaN fails too.
  if (!(pitchDegrees > kEpsilon) || !(scale < kMaxScale)) return 0;
  // A rejected call returns 0 before the grid, camera or viewport change.
  if (width == 0 || height == 0) return 0;

  if (!m_grid->SelectArea(longitude, latitude, scale)) {
    m_grid->SetArea(longitude, latitude, scale * factor);
  }
  // The scene height of 500 m depends on the area's tileHeight, so it is taken only once the area
  // is known.
  m_height500 = GeoToScene(0.0, 0.0, kHeight500M).y;

  const double tangent = std::tan(static_cast<double>(m_camera->FieldOfView()) / 2.0);
  // Factor 1, scale 1000 and a 90° field give 1000 / tan 45° / 2 = 500, which is used as a height
  // in metres above the centre.
  const double distance = Divide(Divide(factor * scale, tangent), 2.0);
  const Vec3 target = GeoToScene(longitude, latitude, distance);
  m_camera->SetPosition(target.x, target.y, target.z);
  m_camera->SetAngles(Finite(yawDegrees * kRadiansPerDegreeF),
                      Finite(pitchDegrees * kRadiansPerDegreeF));
  m_camera->SetUpAxisFlag(upAxisFlag);
  m_camera->SetDepthFactor(depthFactor);

  ResetViewport(width, height);
  m_camera->SetProjectionParams(static_cast<float>(width) / static_cast<float>(height),
                                Finite(fieldOfViewDegrees * kRadiansPerDegreeF));
  m_camera->Update();
  UpdateVisibleArea();
  return 1;
}

// A point at the current tile's minimum gives x = z = −2.5. Heights go from metres to degrees,
// area units and tile heights, so the vertical scale follows the north–south tile size.
Vec3 CView3D::GeoToScene(double longitude, double latitude, double heightM) const {
  const AreaHeader& area = m_grid->Area();
  const double k = area.unitsPerDegree;
  const Vec3& offset = m_grid->CentreOffset();
  const float column =
      Finite(Divide(longitude * k - area.minX, area.tileWidth) - m_grid->CurrentColumn());
  const float row = Finite(Divide(latitude * k - area.minY, area.tileHeight) - m_grid->CurrentRow());
  Vec3 scene;
  scene.x = Finite(CTileGrid3D::kTileSize * column - offset.x);
  scene.z = Finite(CTileGrid3D::kTileSize * row - offset.z);
  scene.y = Finite(Divide(heightM * k / kMetresPerDegree * CTileGrid3D::kTileSize, area.tileHeight));
  return scene;
}

Point2d CView3D::SceneToGeo(float x, float z) const {
  const AreaHeader& area = m_grid->Area();
  const Vec3& offset = m_grid->CentreOffset();
  const float column = Finite((x + offset.x) / CTileGrid3D::kTileSize + m_grid->CurrentColumn());
  const float row = Finite((z + offset.z) / CTileGrid3D::kTileSize + m_grid->CurrentRow());
  Point2d geo;
  geo.x = Divide(static_cast<double>(column) * area.tileWidth + area.minX, area.unitsPerDegree);
  geo.y = Divide(static_cast<double>(row) * area.tileHeight + area.minY, area.unitsPerDegree);
  return geo;
}

void CView3D::UpdateVisibleArea() {
  const Vec3 eye = m_camera->Eye();
  const float yaw = m_camera->Heading();
  const Frustum3& frustum = m_camera->Frustum();
  // Corners relative to the ground point below the eye, their heights kept absolute, and the
  // view direction, all turned back by the heading.
  Vec3 corners[4];
  for (int i = 0; i < 4; ++i) {
    const Vec3& p = frustum.points[i + 1];
    RotateY(-yaw, p.x - eye.x, p.z - eye.z, corners[i].x, corners[i].z);
    corners[i].y = p.y;
  }
  Vec3 centre;
  const Vec3& direction = m_camera->ViewDirection();
  RotateY(-yaw, direction.x, direction.z, centre.x, centre.z);
  centre.y = direction.y;
  const Vec3& upperLeft = corners[0];
  const Vec3& upperRight = corners[1];
  const Vec3& lowerRight = corners[2];
  const Vec3& lowerLeft = corners[3];

  // Horizontal offsets are scaled by the eye height over each point's height; the near corners
  // give the near edge and the view direction gives the centre.
  const float nearScale = DivideF(eye.y, std::fabs(lowerRight.y));
  const float xr = lowerRight.x * nearScale;
  const float zn = lowerRight.z * nearScale;
  const float xl = lowerLeft.x * nearScale;
  const float zl = lowerLeft.z * nearScale;
  const float centreScale = DivideF(eye.y, std::fabs(centre.y));
  const float xc = centre.x * centreScale;
  const float zc = centre.z * centreScale;

  // The far distance lies past the centre by DepthFactor times the centre's distance from the near
  // edge, and is at least m_height500: zn 2, zc 6 and factor 1.5 give 6 + 4 × 1.5 = 12. An
  // upper-left corner below the eye caps it.
  float zf = std::max(m_height500, Finite(zc + (zc - zn) * m_camera->DepthFactor()));
  if (upperLeft.y < eye.y + kEpsilon) {
    zf = std::min(Finite(upperLeft.z * DivideF(eye.y, std::fabs(upperLeft.y))), zf);
  }
  const float farRatio = DivideF(zf, upperLeft.z);
  const Vec4 points[5] = {Ground(xc, zc), Ground(Finite(upperLeft.x * farRatio), zf),
                          Ground(Finite(upperRight.x * farRatio), zf), Ground(xr, zn),
                          Ground(xl, zl)};
  Vec4* yawFree[5] = {&m_yawFreeFootprint.centre, &m_yawFreeFootprint.farLeft,
                      &m_yawFreeFootprint.farRight, &m_yawFreeFootprint.nearRight,
                      &m_yawFreeFootprint.nearLeft};
  Vec4* turned[5] = {&m_footprint.centre, &m_footprint.farLeft, &m_footprint.farRight,
                     &m_footprint.nearRight, &m_footprint.nearLeft};
  // The yaw-free camera orbits the same target from the south, so its footprint is placed from
  // its own eye: placed from the turned eye it would wander with the heading.
  const Vec3& target = m_camera->Target();
  Vec3 yawFreeEye = eye;
  RotateY(-yaw, eye.x - target.x, eye.z - target.z, yawFreeEye.x, yawFreeEye.z);
  yawFreeEye.x += target.x;
  yawFreeEye.z += target.z;
  for (int i = 0; i < 5; ++i) {
    float x = 0.0f;
    float z = 0.0f;
    // Each point is turned by the heading for the true footprint placed from the real eye, and is
    // used unturned from the yaw-free eye.
    RotateY(yaw, points[i].x, points[i].z, x, z);
    *yawFree[i] = Ground(Finite(points[i].x + yawFreeEye.x), Finite(points[i].z + yawFreeEye.z));
    *turned[i] = Ground(Finite(x + eye.x), Finite(z + eye.z));
  }
  m_footprint.eye = eye;
  m_yawFreeFootprint.eye = yawFreeEye;
}

int CView3D::GetClipGeoArea(Point2d& corner1, Point2d& corner2) {
  UpdateVisibleArea();
  // Only the four corners form the box, not the centre; corner1 is the minimum-x, minimum-z corner
  // in degrees.
  const Footprint3& f = m_rotation ? m_footprint : m_yawFreeFootprint;
  Vec2Set(m_visibleMin, FLT_MAX, FLT_MAX);
  Vec2Set(m_visibleMax, -FLT_MAX, -FLT_MAX);
  for (const Vec4* corner : {&f.farLeft, &f.farRight, &f.nearRight, &f.nearLeft}) {
    RectExtendMin(m_visibleMin, *corner);
    RectExtendMax(m_visibleMax, *corner);
  }
  m_clipGeo[0] = SceneToGeo(m_visibleMin.x, m_visibleMin.z);
  m_clipGeo[1] = SceneToGeo(m_visibleMax.x, m_visibleMax.z);
  corner1 = m_clipGeo[0];
  corner2 = m_clipGeo[1];
  return 1;
}

int32_t CView3D::SetClipUnits(double x1, double y1, double x2, double y2) {
  Point2dSet(m_clipUnits[0], x1, y1);
  Point2dSet(m_clipUnits[1], x2, y2);
  // Caller units map linearly: x1 → min x, x2 → max x, y1 → max z, y2 → min z. A box from −10 to
  // 10 on x, with x1 = 0 and x2 = 1000, gives scaleX 0.02 and offsetX −10. A zero-width caller box
  // gives scale 0.
  m_scaleX = DivideF(m_visibleMax.x - m_visibleMin.x, Finite(x2 - x1));
  m_scaleZ = DivideF(m_visibleMax.z - m_visibleMin.z, Finite(y2 - y1));
  m_scaleHeight = m_scaleZ;
  m_offsetX = Finite(m_visibleMin.x - x1 * m_scaleX);
  m_offsetZ = Finite(m_visibleMax.z + y1 * m_scaleZ);

  Matrix4 worldView;
  MatrixMultiply(worldView, m_camera->World(),
                 m_rotation ? m_camera->View() : m_camera->YawFreeView());
  MatrixMultiply(m_combined, worldView, m_camera->Projection());

  double farX = 0.0;
  double farY = 0.0;
  // The clip height is the screen y of the true footprint's far-left corner, floored at 0; the
  // Trans calls report 1 for points below it.
  SceneToScreen({m_footprint.farLeft.x, 0.0f, m_footprint.farLeft.z}, farX, farY);
  m_clipHeight = std::max(0.0, farY);

  m_nearGround = FLT_MAX;
  m_farGround = FLT_MAX;
  Vec3 nearPoint;
  Vec3 farPoint;
  // Distances use only y and z from the eye. Both stay FLT_MAX when the clip height is 0, when a
  // probe misses the ground, or when the farther probe is nearer than m_height500.
  if (m_clipHeight != 0.0 && ScreenToGround(farX, farY + kNearProbePx, nearPoint) &&
      ScreenToGround(farX, farY + kFarProbePx, farPoint)) {
    const Vec3& eye = m_camera->Eye();
    const float d1 = std::sqrt(eye.y * eye.y + (nearPoint.z - eye.z) * (nearPoint.z - eye.z));
    const float d2 = std::sqrt(eye.y * eye.y + (farPoint.z - eye.z) * (farPoint.z - eye.z));
    if (!(d2 < m_height500)) {
      m_nearGround = std::max(d1, m_height500);
      m_farGround = d2;
    }
  }
  // A clip height of 12.5 px returns 819200.
  return SaturateToInt32(m_clipHeight * kFixed16);
}

void CView3D::SceneToScreen(const Vec3& scene, double& x, double& y) const {
  SceneToScreen3D({scene.x, 0.0f, scene.z}, x, y);
}

void CView3D::SceneToScreen3D(const Vec3& scene, double& x, double& y) const {
  const auto& m = m_combined.m;
  // Row vector times matrix, with columns 0, 1 and 3 giving clip x, y and w; depth is not needed.
  const float a = scene.x * m[0][0] + scene.y * m[1][0] + scene.z * m[2][0] + m[3][0];
  const float b = scene.x * m[0][1] + scene.y * m[1][1] + scene.z * m[2][1] + m[3][1];
  const float w = scene.x * m[0][3] + scene.y * m[1][3] + scene.z * m[2][3] + m[3][3];
  x = Finite(DivideF(a * m_halfWidth, w) + m_halfWidth);
  // Screen y runs downward, so the y term is subtracted; for w ≤ 0 its sign is reversed. When w is
  // 0, DivideF puts the point at the viewport centre.
  if (w > 0.0f) {
    y = Finite(m_halfHeight - DivideF(b * m_halfHeight, w));
  } else {
    y = Finite(m_halfHeight + DivideF(b * m_halfHeight, w));
  }
}

int CView3D::TransUnit(const Point2d& in, Point2d& out) const {
  const float x = Finite(m_offsetX + static_cast<float>(in.x) * m_scaleX);
  const float z = Finite(m_offsetZ - static_cast<float>(in.y) * m_scaleZ);
  SceneToScreen({x, 0.0f, z}, out.x, out.y);
  return out.y > m_clipHeight ? 1 : 0;
}

int CView3D::Trans3DUnit(const Point2d& in, double height, Point2d& out) const {
  const float x = Finite(m_offsetX + static_cast<float>(in.x) * m_scaleX);
  const float z = Finite(m_offsetZ - static_cast<float>(in.y) * m_scaleZ);
  const float y = Finite(height * m_scaleHeight);
  SceneToScreen3D({x, y, z}, out.x, out.y);
  return out.y > m_clipHeight ? 1 : 0;
}

int CView3D::TransUnits(int count, const Point2d* in, Point2d* out) const {
  int all = 1;
  // Every point is transformed even after one falls outside. The result is 1 only if all lie below
  // the clip height, and it is 1 for a count of 0.
  for (int i = 0; i < count; ++i) all &= TransUnit(in[i], out[i]);
  return all;
}

bool CView3D::ScreenToGround(double x, double y, Vec3& ground) const {
  const float u = Finite(Divide(x - m_viewport.x, m_viewport.width));
  const float v = Finite(Divide(y - m_viewport.y, m_viewport.height));
  Vec3 origin;
  Vec3 direction;
  m_camera->PickRay(u, v, m_rotation != 0, origin, direction);
  // Rays that are level or point upward never reach the ground; otherwise t carries the ray down
  // to the plane y = 0.
  if (!(direction.y < -kEpsilon)) return false;
  const float t = std::fabs(origin.y / direction.y);
  ground = {Finite(origin.x + direction.x * t), 0.0f, Finite(origin.z + direction.z * t)};
  return true;
}

int CView3D::TransInverseUnit(const Point2d& screen, Point2d& out) const {
  Vec3 ground;
  if (!ScreenToGround(screen.x, screen.y, ground)) return 0;
  // This inverts SetClipUnits' mapping; on a miss, out is left as it was and the call returns 0.
  out.x = static_cast<double>(DivideF(ground.x - m_visibleMin.x, m_scaleX)) + m_clipUnits[0].x;
  out.y = static_cast<double>(DivideF(m_visibleMax.z - ground.z, m_scaleZ)) + m_clipUnits[0].y;
  return 1;
}

int CView3D::UnitToGeo(const Point2d& screen, Point2d& geo) const {
  Vec3 ground;
  if (!ScreenToGround(screen.x, screen.y, ground)) {
    Point2dReset(geo);
    return 0;
  }
  geo = SceneToGeo(ground.x, ground.z);
  return 1;
}

double CView3D::ScalarViewLight(const Point2d& p, const Point2d& q, double& viewScalar,
                                double& lightScalar) const {
  // The normal is (−Δy, Δx) in caller units, put into x and z, and the view vector's z is negated
  // to match the caller's y. A segment from (0, 0) to (1, 0) gives the normal (0, 0, 1).
  Vec3 normal{-Finite(q.y - p.y), 0.0f, Finite(q.x - p.x)};
  NormalizeXZ(normal);
  const float px = Finite(m_offsetX + static_cast<float>(p.x) * m_scaleX);
  const float pz = Finite(m_offsetZ - static_cast<float>(p.y) * m_scaleZ);
  const Vec3& eye = m_camera->Eye();
  Vec3 view{eye.x - px, eye.y, pz - eye.z};
  NormalizeXYZ(view);
  viewScalar = view.x * normal.x + view.z * normal.z;
  // Only the light's x and z are used, without normalising them, and the same value is returned as
  // lightScalar.
  lightScalar = m_light.x * normal.x + m_light.z * normal.z;
  return lightScalar;
}

void CView3D::GetViewPortSize(uint32_t& width, uint32_t& height) const {
  width = m_viewport.width;
  height = m_viewport.height;
}

int CView3D::IsAreaSmall() const {
  Vec2 low{FLT_MAX, FLT_MAX};
  Vec2 high{-FLT_MAX, -FLT_MAX};
  const Footprint3& f = m_footprint;
  for (const Vec4* corner : {&f.farLeft, &f.farRight, &f.nearRight, &f.nearLeft}) {
    RectExtendMin(low, *corner);
    RectExtendMax(high, *corner);
  }
  // 15 scene units is three tiles of 5, the width of the whole window; only the true footprint
  // from the last UpdateVisibleArea is measured.
  return (high.x - low.x < kSmallAreaExtent && high.z - low.z < kSmallAreaExtent) ? 1 : 0;
}

void CView3D::SetViewport(const Viewport3D& viewport) {
  m_viewport = viewport;
  m_halfWidth = static_cast<float>(viewport.width) / 2.0f;
  m_halfHeight = static_cast<float>(viewport.height) / 2.0f;
}

void CView3D::ResetViewport(uint32_t width, uint32_t height) {
  SetViewport({0, 0, width, height, 0.0f, 1.0f});
}

}  // namespace relief3d
