// Map projections. A projection turns latitude and longitude (radians, latitude first) into the
// pixels of a view and back. It knows the map scale as a scale denominator (1:100000 is 100000),
// the size of a screen pixel in map millimetres, a rotation in whole degrees, and an anchor that
// ties one pixel to one geographic point. The pixel box and its geographic box are kept in step
// by SetPixelBox.
//
// The engine has one concrete projection, an ellipsoidal Mercator projection on one of three
// datums ("W84", "W72", "PUK"), used for the view and for each chart's own coordinates. Its
// pixel coordinates before rotation are
//   x = (X - offset X) * pixels per mm,   y = (offset Y - Y) * pixels per mm,
// with X = k * longitude and Y the Mercator northing, both in map millimetres at the current
// scale. Pixels grow to the right and downwards.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

// Geographic box in radians: north-west corner then south-east corner.
struct jGeoBox {
  double north = 0.0;  // largest latitude
  double west = 0.0;   // smallest longitude
  double south = 0.0;  // smallest latitude
  double east = 0.0;   // largest longitude
};

// Pixel box with x0 <= x1 and y0 <= y1 once stored by SetPixelBox.
struct jPixelBox {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
};

inline constexpr uint8_t kMercatorProjectionKind = 1;
inline constexpr int kDatumNameSize = 6;  // bytes of the stored name, terminator included

class jProjection {
 public:
  virtual ~jProjection() = default;

  // True when both pixel coordinates lie within the 32-bit range; the point is written always.
  virtual bool Forward(double latitude, double longitude, jPointD& pixel) const = 0;
  virtual bool Inverse(const jPointD& pixel, double& latitude, double& longitude) const = 0;
  // Makes the scale true at the view's centre. Does nothing in the base (false).
  virtual bool Recenter();
  // Refused (false) below 1.0, above 1e10, or when equal to the current denominator.
  virtual bool SetScale(double denominator);
  // Ties anchor pixel (anchorX, anchorY) to (latitude, longitude). Refused (false, nothing
  // changed) unless -pi/2 < latitude < pi/2 and every value is finite. True when anything changed.
  virtual bool SetParameters(double anchorX, double anchorY, double latitude, double longitude);
  // The same point on the target's datum.
  virtual bool ToDatum(double latitude, double longitude, const jProjection& target,
                       double& targetLatitude, double& targetLongitude) const = 0;
  // This projection's pixel to the target's pixel: Inverse, ToDatum, then the target's Forward.
  virtual bool TransformTo(const jPointD& pixel, const jProjection& target,
                           jPointD& targetPixel) const;

  // Rounds to whole degrees in 0..359 and stores them; returns the stored angle in radians.
  double SetRotation(double radians);
  // Stores the box with each pair ordered and recomputes the geographic box.
  void SetPixelBox(double x0, double y0, double x1, double y1);
  // The geographic box holding the four corners of a pixel box.
  void PixelBoxToGeoBox(double x0, double y0, double x1, double y1, jGeoBox& box) const;

  jPixelBox GetPixelBox() const { return m_pixelBox; }
  jGeoBox GetGeoBox() const { return m_geoBox; }
  jPointD GetAnchorPixel() const { return m_anchorPixel; }
  void GetAnchorPoint(double& latitude, double& longitude) const {
    latitude = m_anchorLatitude;
    longitude = m_anchorLongitude;
  }

  double Scale() const { return m_scale; }
  double PixelsPerMm() const { return m_pixelsPerMm; }
  double Rotation() const { return m_rotation; }                 // radians
  int32_t RotationDegrees() const { return m_rotationDegrees; }  // 0..359
  uint8_t Kind() const { return m_kind; }
  const char* DatumName() const { return m_datumName; }

 protected:
  jProjection();

  uint8_t m_kind = 0;
  char m_datumName[kDatumNameSize] = {};
  jGeoBox m_geoBox;
  double m_anchorLatitude = 0.0;
  double m_anchorLongitude = 0.0;
  jPixelBox m_pixelBox;
  jPointD m_anchorPixel;
  double m_scale = 0.0;
  double m_pixelsPerMm = 0.0;
  double m_rotation = 0.0;
  int32_t m_rotationDegrees = 0;
  int32_t m_reserved = 0;
};

// Latitude beyond which Recenter keeps the scale true at 82 degrees instead.
inline constexpr double kRecenterLatitudeCap = 1.4311699866353502;

class jMercatorProjection : public jProjection {
 public:
  // A datum name not in the table uses "W84"; the given name (up to 5 bytes) stays stored.
  jMercatorProjection(double trueScaleLatitude, double scale, double pixelsPerMm,
                      const char* datumName);

  bool Forward(double latitude, double longitude, jPointD& pixel) const override;
  bool Inverse(const jPointD& pixel, double& latitude, double& longitude) const override;
  bool Recenter() override;
  bool SetScale(double denominator) override;
  bool SetParameters(double anchorX, double anchorY, double latitude, double longitude) override;
  // One datum is assumed for all charts and views: the point is copied unchanged.
  bool ToDatum(double latitude, double longitude, const jProjection& target, double& targetLatitude,
               double& targetLongitude) const override;

  // Mercator northing of a latitude, map millimetres at the current scale.
  double Northing(double latitude) const;
  // The latitude of a northing, iterated until it is within a tenth of a pixel.
  double InverseNorthing(double northing) const;

  double TrueScaleLatitude() const { return m_trueScaleLatitude; }
  double OffsetX() const { return m_offsetX; }  // map millimetres
  double OffsetY() const { return m_offsetY; }  // map millimetres
  double K() const { return m_k; }              // map millimetres per radian of longitude
  double SemiMajorAxis() const { return m_a; }  // metres
  double Eccentricity() const { return m_e; }

 private:
  void ComputeK();

  double m_trueScaleLatitude = 0.0;
  double m_offsetX = 0.0;
  double m_offsetY = 0.0;
  double m_k = 0.0;
  double m_a = 0.0;
  double m_e = 0.0;
};
