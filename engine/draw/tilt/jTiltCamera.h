// The perspective camera of the tilted view. The flat view (the plane screen that jContext
// computes, in pixels) is seen from a camera above and behind the driver; this object converts
// positions between the flat view and the tilted screen: single points, integer points, arrays
// and points raised above the map plane (building walls). It also gives the shading values of a
// wall.
//
// The camera looks from the middle of the view's bottom edge (centre x = width / 2, centre
// y = height). Setup fixes the camera for a view size from the tilt and the field of view: the
// effective tilt t = tilt + 3.2 * height / width (at most 89 degrees) and the camera distance
// D = diagonal / tan(field of view) / 2. A flat-view point at depth 0.01 or less (on the
// camera's plane or behind it, below the view) cannot be projected, nor can a screen point at
// or above the horizon line be taken back: the conversion answers 0 and writes a y far off the
// screen. Until Setup has run for a view of some size every conversion answers 0.
//
// When the 3D library's projection is set (Scene3DLibrary), each conversion and the shading are
// the library's instead, so what is drawn over its image lines up with its models.
//
// There is one camera for the program (Instance), bound to the program's library binding; tests
// make their own. Setup and the setters run on the user-interface thread.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jTrig.h"

class Scene3DLibrary;

class jPerspective {
 public:
  static constexpr double kMinTilt = 78.0;  // degrees
  static constexpr double kMaxTilt = 88.0;
  static constexpr double kMaxEffectiveTilt = 89.0;
  // Depth at or below which a point cannot be projected.
  static constexpr double kHorizonDepth = 0.01;
  // The y written for a point that cannot be projected: below the screen for MapToScreen,
  // above it for ScreenToMap.
  static constexpr double kBeyondHorizonY = 2147483647.0;
  static constexpr double kAboveHorizonY = -2147483648.0;

  // Values until the drawing context sets its own: the middle tilt of the settings menu, a
  // field of view of 75 degrees, zoom 1 (the bottom row keeps its scale) and a depth limit that
  // leaves the drawing's distance unit alone. The field of view sets how close above the road
  // the camera sits: at the middle tilt the top of the view shows some 60 % of the bottom's
  // scale in every layout, with the horizon still above the top. A far camera (30 degrees)
  // shrank the top by less than a tenth, and the tilted view looked flat.
  static constexpr double kDefaultTilt = 80.0;
  static constexpr double kDefaultFieldOfView = 75.0;
  static constexpr double kDefaultZoom = 1.0;
  static constexpr double kDefaultDepthLimit = 100.0;
  // Rows between the sky line and the top of the ground (FlatAreaOfScreenRect).
  static constexpr double kSkyLineRows = 25.0;

  // The program's camera, bound to Scene3DLibrary::Instance().
  static jPerspective& Instance();

  explicit jPerspective(Scene3DLibrary& library) : m_library(&library) {}
  jPerspective(const jPerspective&) = delete;
  jPerspective& operator=(const jPerspective&) = delete;

  // 0 and no change below kMinTilt or above kMaxTilt; else stores it and returns 1. Takes effect
  // at the next Setup.
  int SetTilt(double degrees);
  double GetTilt() const { return m_tilt; }
  // 0 and no change unless 0 < degrees < 90; takes effect at the next Setup.
  int SetFieldOfView(double degrees);
  double GetFieldOfView() const { return m_fieldOfView; }
  // 0 and no change unless zoom is positive and finite.
  int SetZoom(double zoom);
  double GetZoom() const { return m_zoom; }
  void SetDepthLimit(double limit) { m_depthLimit = limit; }
  double GetDepthLimit() const { return m_depthLimit; }

  // Fixes the camera for a view of width x height pixels; shadingAngleDeg turns the light that
  // shades the walls. A view with no width or height leaves the camera unable to project.
  void Setup(int32_t width, int32_t height, double shadingAngleDeg);

  // Flat-view pixels to the tilted screen. 1 when projected; 0 for a point at depth 0.01 or
  // less, with outY = kBeyondHorizonY and outX unwritten.
  int MapToScreen(double x, double y, double& outX, double& outY) const;
  int MapToScreenPt(const jPointD& in, jPointD& out) const;
  // Rounded to the nearest pixel, halves away from zero (kBeyondHorizonY saturates).
  int MapToScreenInt(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
  // count points, taken from the last to the first; in and out may be the same array. 1 only
  // when every point was projected; every point is attempted after a failure too.
  int MapToScreenArray(int count, const jPointD* in, jPointD* out) const;
  // A point raised height units above the map plane.
  int MapToScreen3D(const jPointD& in, double height, jPointD& out) const;

  // For the outlines of areas and for lines: 1 with the point's true image, also when the
  // library's view fails it only for lying beyond its far edge (the sky painted later covers
  // what lies above that edge); 0 for a point on or behind the eye of either camera, written as
  // (x, kBeyondHorizonY), straight below the screen.
  int MapToScreenForPath(double x, double y, double& outX, double& outY) const;
  // Called whenever the library's view was set for a frame of width x height pixels: finds the
  // ground line under the plane of the library's eye. The library answers success with a
  // mirrored image for points behind that plane, so they are told apart here by their side.
  void NoteLibraryView(int32_t width, int32_t height);
  // Whether the flat-view point lies on or behind the library's eye (false without a library
  // view or before NoteLibraryView).
  bool BehindLibraryEye(double x, double y) const;

  // The tilted screen back to the flat view, the exact inverse of MapToScreen. 0 for a point at
  // or above the horizon, with outY = kAboveHorizonY and outX unwritten.
  int ScreenToMap(double x, double y, double& outX, double& outY) const;
  int ScreenToMapInt(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;

  // The part of the flat view that the screen rectangle left, top, right, bottom (pixels) shows:
  // its top is lowered to six sevenths of the way from the bottom row to the horizon (and never
  // reaches the horizon), its bottom kept within the depth limit; clipped (when given) tells
  // whether the top was lowered and skyLine (when given) is the lowered top less 25 rows. Then
  // left and right become the flat x of the top corners and top and bottom the flat y of the
  // right-hand corners. 1 on success; 0, nothing written, when the camera has not been set up for
  // a view or a corner cannot be taken back.
  int FlatAreaOfScreenRect(double& left, double& top, double& right, double& bottom,
                           uint8_t* clipped, double* skyLine) const;

  // The screen row of the horizon (where ScreenToMap stops answering); kAboveHorizonY when the
  // camera has not been set up or looks straight down.
  double HorizonRow() const;

  // Shading of a wall standing on the flat-view edge p -> q: the cosine between the wall's
  // horizontal normal and the line of sight to the edge's middle, and the light falling on it.
  // 1 when computed; 0, outputs unwritten, for an edge of length 0.
  int ScalarViewLight(const jPointD& p, const jPointD& q, double& viewScalar,
                      double& lightScalar) const;

  // The camera as Setup left it, for the drawing that works on the tilted view directly.
  double CentreX() const { return m_centreX; }
  double CentreY() const { return m_centreY; }
  double CameraDistance() const { return m_distance; }
  double EffectiveTilt() const { return m_effectiveTilt; }  // degrees
  double SinTilt() const { return m_sinTilt; }
  double CosTilt() const { return m_cosTilt; }
  double DistanceSinTilt() const { return m_distanceSin; }
  double DistanceCosTilt() const { return m_distanceCos; }

 private:
  bool LibraryProjects() const;

  Scene3DLibrary* m_library;
  double m_centreX = 0.0;
  double m_centreY = 0.0;
  double m_distance = 0.0;
  double m_effectiveTilt = 0.0;
  double m_sinTilt = 0.0;
  double m_cosTilt = 0.0;
  double m_distanceSin = 0.0;
  double m_distanceCos = 0.0;
  double m_zoom = kDefaultZoom;
  double m_tilt = kDefaultTilt;
  double m_fieldOfView = kDefaultFieldOfView;
  double m_lightSin = 0.0;  // sine and cosine of (shading angle - 135 degrees)
  double m_lightCos = 0.0;
  double m_depthLimit = kDefaultDepthLimit;
  // The ground line under the library eye's plane in flat-view pixels: a point p lies behind
  // the eye when m_eyeNormal . p >= m_eyeOffset.
  bool m_eyeLineKnown = false;
  jPointD m_eyeNormal;
  double m_eyeOffset = 0.0;
};
