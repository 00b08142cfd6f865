// The library's 17 exported functions and the global state behind them. There is no handle:
// one model database and one renderer (with its camera and view) are built when the library is
// loaded and destroyed when it is unloaded, the database first so that it outlives the
// renderer that reads it. The view and camera pointers are valid from load, so every export
// may run before Initialize and does no harm there.
//
// Each export catches everything, answers 0 (0.0, or nothing) for a null pointer, starts no
// thread, takes no lock and never logs: the caller calls from one thread at a time.
#include <type_traits>

#include "engine/draw/scene3d/Relief3DExports.h"
#include "relief3d/models/CModelDatabase.h"
#include "relief3d/CRenderer3D.h"

namespace {

relief3d::CModelDatabase g_database;
relief3d::CRenderer3D g_renderer(&g_database);
// Set again by every Initialize, also one that fails.
relief3d::CView3D* g_view = &g_renderer.View();
relief3d::CCamera3D* g_camera = &g_renderer.Camera();

constexpr float kMinTiltDeg = 1.1920929e-06f;
constexpr double kMaxScale = 1000000.0;

// The caller's arrays of two doubles are read and written as points.
static_assert(sizeof(relief3d::Point2d) == 2 * sizeof(double) &&
              std::is_standard_layout_v<relief3d::Point2d>);

const relief3d::Point2d& PointAt(const double* p) {
  return *reinterpret_cast<const relief3d::Point2d*>(p);
}
relief3d::Point2d& PointAt(double* p) { return *reinterpret_cast<relief3d::Point2d*>(p); }

// Nothing thrown inside may cross the boundary: a failure is the export's "failed" answer.
template <class Result, class Body>
Result Guarded(Result failed, Body&& body) {
  try {
    return body();
  } catch (...) {
    return failed;
  }
}

template <class Body>
void Guarded(Body&& body) {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace

#define RELIEF3D_EXPORT __attribute__((visibility("default")))

extern "C" {

RELIEF3D_EXPORT int32_t Initialize(void* window, int32_t windowed, float fieldOfViewDeg) {
  g_view = &g_renderer.View();
  g_camera = &g_renderer.Camera();
  return Guarded(0, [&] { return g_renderer.Initialize(window, windowed, fieldOfViewDeg); });
}

RELIEF3D_EXPORT int32_t Uninitialize() {
  return Guarded(0, [] { return g_renderer.Uninitialize(); });
}

RELIEF3D_EXPORT int32_t GetViewPortSize(uint32_t* width, uint32_t* height) {
  if (width == nullptr || height == nullptr || !g_renderer.HasDevice()) return 0;
  return Guarded(0, [&] {
    g_view->GetViewPortSize(*width, *height);
    return 1;
  });
}

RELIEF3D_EXPORT int32_t Get3DImage565(uint32_t clearColour, double lightIntensity,
                                      uint32_t fadeColour, uint32_t bufferBytes, void* buffer) {
  return Guarded(0, [&] {
    return g_renderer.Get3DImage565(clearColour, lightIntensity, fadeColour, bufferBytes, buffer);
  });
}

RELIEF3D_EXPORT void PowerResume() {
  Guarded([] { g_database.CloseFile(); });
}

RELIEF3D_EXPORT void SetMapNames(int32_t count, const char16_t* const* names) {
  Guarded([&] { g_database.SetMapNames(count, names); });
}

RELIEF3D_EXPORT int32_t SetProjection(double centreLongitude, double centreLatitude,
                                      double scale, float fieldOfViewDeg, float factor,
                                      uint32_t width, uint32_t height, float headingDeg,
                                      float tiltDeg, float depthFactor, int32_t upAxis) {
  if (tiltDeg <= kMinTiltDeg) return 0;
  if (scale >= kMaxScale) return 0;
  return Guarded(0, [&] {
    if (g_renderer.SetViewportSize(width, height) == 0) return 0;
    return g_view->SetProjection(centreLongitude, centreLatitude, scale, fieldOfViewDeg, factor,
                                 width, height, headingDeg, tiltDeg, depthFactor, upAxis);
  });
}

RELIEF3D_EXPORT void SetRotation(int32_t rotation) {
  Guarded([&] { g_view->SetRotation(rotation); });
}

RELIEF3D_EXPORT int32_t GetClipGeoArea(double* x1, double* y1, double* x2, double* y2) {
  if (x1 == nullptr || y1 == nullptr || x2 == nullptr || y2 == nullptr) return 0;
  relief3d::Point2d corner1;
  relief3d::Point2d corner2;
  const int result = Guarded(0, [&] { return g_view->GetClipGeoArea(corner1, corner2); });
  // The corners are the caller's also when the view says 0.
  *x1 = corner1.x;
  *y1 = corner1.y;
  *x2 = corner2.x;
  *y2 = corner2.y;
  return result;
}

RELIEF3D_EXPORT int32_t SetClipUnits(const double* p1, const double* p2) {
  if (p1 == nullptr || p2 == nullptr) return 0;
  return Guarded(0, [&] { return g_view->SetClipUnits(p1[0], p1[1], p2[0], p2[1]); });
}

RELIEF3D_EXPORT double GetClipHeight() {
  return Guarded(0.0, [] { return g_view->GetClipHeight(); });
}

RELIEF3D_EXPORT int32_t TransUnits(int32_t count, const double* in, double* out) {
  if (count <= 0) return count == 0 ? 1 : 0;
  if (in == nullptr || out == nullptr) return 0;
  return Guarded(0, [&] {
    return g_view->TransUnits(count, reinterpret_cast<const relief3d::Point2d*>(in),
                              reinterpret_cast<relief3d::Point2d*>(out));
  });
}

RELIEF3D_EXPORT int32_t TransUnit(const double* in, double* out) {
  if (in == nullptr || out == nullptr) return 0;
  return Guarded(0, [&] { return g_view->TransUnit(PointAt(in), PointAt(out)); });
}

RELIEF3D_EXPORT int32_t Trans3DUnit(const double* in, double height, double* out) {
  if (in == nullptr || out == nullptr) return 0;
  return Guarded(0, [&] { return g_view->Trans3DUnit(PointAt(in), height, PointAt(out)); });
}

RELIEF3D_EXPORT int32_t TransInverseUnit(const double* in, double* out) {
  if (in == nullptr || out == nullptr) return 0;
  return Guarded(0, [&] { return g_view->TransInverseUnit(PointAt(in), PointAt(out)); });
}

RELIEF3D_EXPORT int32_t UnitToGeo(const double* in, double* longitude, double* latitude) {
  if (in == nullptr || longitude == nullptr || latitude == nullptr) return 0;
  relief3d::Point2d geo;
  const int result = Guarded(0, [&] { return g_view->UnitToGeo(PointAt(in), geo); });
  *longitude = geo.x;
  *latitude = geo.y;
  return result;
}

RELIEF3D_EXPORT double ScalarViewLight(const double* p, const double* q, double* viewScalar,
                                       double* lightScalar) {
  if (p == nullptr || q == nullptr || viewScalar == nullptr || lightScalar == nullptr) return 0.0;
  return Guarded(0.0, [&] {
    return g_view->ScalarViewLight(PointAt(p), PointAt(q), *viewScalar, *lightScalar);
  });
}

}  // extern "C"

// The exports have the types the navigator binds them by.
static_assert(std::is_same_v<decltype(&Initialize), Relief3DInitializeFn>);
static_assert(std::is_same_v<decltype(&Uninitialize), Relief3DUninitializeFn>);
static_assert(std::is_same_v<decltype(&GetViewPortSize), Relief3DGetViewPortSizeFn>);
static_assert(std::is_same_v<decltype(&Get3DImage565), Relief3DGet3DImage565Fn>);
static_assert(std::is_same_v<decltype(&PowerResume), Relief3DPowerResumeFn>);
static_assert(std::is_same_v<decltype(&SetMapNames), Relief3DSetMapNamesFn>);
static_assert(std::is_same_v<decltype(&SetProjection), Relief3DSetProjectionFn>);
static_assert(std::is_same_v<decltype(&SetRotation), Relief3DSetRotationFn>);
static_assert(std::is_same_v<decltype(&GetClipGeoArea), Relief3DGetClipGeoAreaFn>);
static_assert(std::is_same_v<decltype(&SetClipUnits), Relief3DSetClipUnitsFn>);
static_assert(std::is_same_v<decltype(&GetClipHeight), Relief3DGetClipHeightFn>);
static_assert(std::is_same_v<decltype(&TransUnits), Relief3DTransUnitsFn>);
static_assert(std::is_same_v<decltype(&TransUnit), Relief3DTransUnitFn>);
static_assert(std::is_same_v<decltype(&Trans3DUnit), Relief3DTrans3DUnitFn>);
static_assert(std::is_same_v<decltype(&TransInverseUnit), Relief3DTransInverseUnitFn>);
static_assert(std::is_same_v<decltype(&UnitToGeo), Relief3DUnitToGeoFn>);
static_assert(std::is_same_v<decltype(&ScalarViewLight), Relief3DScalarViewLightFn>);
