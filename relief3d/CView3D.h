// The renderer's view transform: it turns the navigator's description of its perspective view
// into camera settings, works out the visible piece of ground (the footprint) and converts points
// between geographic degrees, the navigator's own map units ("caller units") and screen pixels
// through the scene. The scene has x east, y up and z north; the current tile of the grid is
// centred on its origin and spans 5.0 units. The caller's y runs against the scene's z.
//
// Expected order each frame: SetProjection; GetClipGeoArea; SetClipUnits with the same corners
// in caller units; then GetClipHeight and any Trans calls. Divisions by zero give 0 and every
// output stays finite, so hostile arguments cannot poison the matrices.
#pragma once

#include <cfloat>
#include <cstdint>

#include "relief3d/CCamera3D.h"
#include "relief3d/CTileGrid3D.h"
#include "relief3d/math/Angles.h"
#include "relief3d/math/Matrix4.h"
#include "relief3d/math/Vector3D.h"

namespace relief3d {

struct Viewport3D {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
};

// The visible ground: centre, then the four corners, as (x, 0, z, 0), with the eye it was seen
// from.
struct Footprint3 {
  Vec4 centre;
  Vec4 farLeft;
  Vec4 farRight;
  Vec4 nearRight;
  Vec4 nearLeft;
  Vec3 eye;
};

class CView3D {
 public:
  static constexpr float kEpsilon = 1.1920929e-06f;
  static constexpr double kMaxScale = 1000000.0;
  static constexpr float kSmallAreaExtent = 15.0f;

  CView3D(CCamera3D* camera, CTileGrid3D* grid);

  int SetProjection(double longitude, double latitude, double scale, float fieldOfViewDegrees,
                    float factor, uint32_t width, uint32_t height, float yawDegrees,
                    float pitchDegrees, float depthFactor, int32_t upAxisFlag);

  Vec3 GeoToScene(double longitude, double latitude, double heightM) const;
  Point2d SceneToGeo(float x, float z) const;
  void UpdateVisibleArea();
  int GetClipGeoArea(Point2d& corner1, Point2d& corner2);
  int32_t SetClipUnits(double x1, double y1, double x2, double y2);
  double GetClipHeight() const { return m_clipHeight; }

  // Screen points as (x, y) pixels, y downward.
  void SceneToScreen(const Vec3& scene, double& x, double& y) const;
  void SceneToScreen3D(const Vec3& scene, double& x, double& y) const;
  int TransUnit(const Point2d& in, Point2d& out) const;
  int Trans3DUnit(const Point2d& in, double height, Point2d& out) const;
  int TransUnits(int count, const Point2d* in, Point2d* out) const;
  bool ScreenToGround(double x, double y, Vec3& ground) const;
  int TransInverseUnit(const Point2d& screen, Point2d& out) const;
  int UnitToGeo(const Point2d& screen, Point2d& geo) const;
  double ScalarViewLight(const Point2d& p, const Point2d& q, double& viewScalar,
                         double& lightScalar) const;

  void SetRotation(int32_t flag) { m_rotation = flag; }
  void GetViewPortSize(uint32_t& width, uint32_t& height) const;
  int IsAreaSmall() const;
  void SetViewport(const Viewport3D& viewport);
  const Viewport3D& GetViewport() const { return m_viewport; }
  void ResetViewport(uint32_t width, uint32_t height);
  void SetLightDirection(const Vec3& light) { m_light = light; }

  const Footprint3& TrueFootprint() const { return m_footprint; }
  const Footprint3& YawFreeFootprint() const { return m_yawFreeFootprint; }
  float NearGroundDistance() const { return m_nearGround; }
  float FarGroundDistance() const { return m_farGround; }
  float Height500() const { return m_height500; }

 private:
  Vec3 m_light;
  CCamera3D* m_camera;
  CTileGrid3D* m_grid;
  Point2d m_clipGeo[2];
  Vec2 m_visibleMin;
  Vec2 m_visibleMax;
  Point2d m_clipUnits[2];
  float m_scaleX = 0.0f;
  float m_scaleZ = 0.0f;
  float m_scaleHeight = 0.0f;
  float m_offsetX = 0.0f;
  float m_offsetZ = 0.0f;
  Matrix4 m_combined;
  double m_clipHeight = 0.0;
  float m_nearGround = FLT_MAX;
  float m_farGround = FLT_MAX;
  Viewport3D m_viewport;
  float m_halfWidth = 0.0f;
  float m_halfHeight = 0.0f;
  Footprint3 m_footprint;
  Footprint3 m_yawFreeFootprint;
  float m_height500 = 0.0f;
  int32_t m_rotation = 1;
};

// Normalise in place, with an integer root for moderate sums; a near-zero vector becomes all ones
// in the components used.
void NormalizeXZ(Vec3& v);
void NormalizeXYZ(Vec3& v);
// The largest r with r² ≤ value.
uint32_t IntSqrt(uint32_t value);

}  // namespace relief3d
