/*
 * Tests for jMercatorProjection. The constructor takes the true-scale latitude, scale denominator,
 * pixels per millimetre and datum name. The usual order is construct, optionally SetRotation, then
 * SetParameters to tie an anchor pixel to an anchor latitude and longitude, then call Forward and
 * Inverse. SetPixelBox must come before GetGeoBox or Recenter. Each test builds fresh projections,
 * and kDatumRows holds the datum parameters that construction must report.
 */
#include "engine/core/geometry/jProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/geometry/jTrig.h"

namespace {

constexpr double kScreenPixelsPerMm = 3.78;  // a 96-dpi screen

// A datum's name with the semi-major axis in metres and the inverse flattening, used to derive the
// expected eccentricity.
struct DatumRow {
  const char* name;
  double a;
  double inverseFlattening;
};
constexpr DatumRow kDatumRows[] = {
    {"W84", 6378137.0, 298.25722356311},
    {"W72", 6378135.0, 298.26},
    {"PUK", 6378245.0, 298.3},
};

// The semi-minor axis is b = a(1 - 1/invf), and the eccentricity is e = sqrt((a^2 - b^2) / a^2).
double ExpectedE(double a, double inverseFlattening) {
  const double b = a * (1.0 - 1.0 / inverseFlattening);
  return std::sqrt((a * a - b * b) / (a * a));
}

double PixelDistance(const jPointD& p, const jPointD& q) {
  return std::hypot(p.x - q.x, p.y - q.y);
}

// Each listed name must yield its own axis and eccentricity, and the view fields must come back
// exactly as given.
TEST(MercatorProjection, ConstructionLooksUpTheDatumAndComputesK) {
  for (const DatumRow& row : kDatumRows) {
    jMercatorProjection p(0.0, 100000.0, kScreenPixelsPerMm, row.name);
    EXPECT_EQ(p.Kind(), kMercatorProjectionKind);
    EXPECT_STREQ(p.DatumName(), row.name);
    EXPECT_EQ(p.SemiMajorAxis(), row.a) << row.name;
    EXPECT_DOUBLE_EQ(p.Eccentricity(), ExpectedE(row.a, row.inverseFlattening)) << row.name;
    // On the equator k is the semi-major axis in map millimetres per radian.
    EXPECT_DOUBLE_EQ(p.K(), 1000.0 * row.a / 100000.0) << row.name;
    EXPECT_EQ(p.Scale(), 100000.0);
    EXPECT_EQ(p.PixelsPerMm(), kScreenPixelsPerMm);
    EXPECT_EQ(p.RotationDegrees(), 0);
  }
  // Away from the equator k shrinks with the parallel's radius on the ellipsoid.
  jMercatorProjection p(60 * kRadiansPerDegree, 25000.0, 2.0, "PUK");
  const double e = ExpectedE(6378245.0, 298.3);
  const double s = std::sin(60 * kRadiansPerDegree);
  // k = 1000 a cos(phi) / (scale * sqrt(1 - e^2 sin^2(phi))), which is the parallel's radius
  // divided by the scale denominator.
  EXPECT_DOUBLE_EQ(p.K(), 1000.0 * 6378245.0 * std::cos(60 * kRadiansPerDegree) /
                              (25000.0 * std::sqrt(1 - e * e * s * s)));
}

// An unrecognised name takes the parameters of the first table row but keeps its own text.
TEST(MercatorProjection, UnknownDatumFallsBackToW84AndKeepsItsName) {
  jMercatorProjection unknown(0.0, 100000.0, 1.0, "XYZ");
  EXPECT_STREQ(unknown.DatumName(), "XYZ");
  EXPECT_EQ(unknown.SemiMajorAxis(), 6378137.0);
  EXPECT_DOUBLE_EQ(unknown.Eccentricity(), ExpectedE(6378137.0, 298.25722356311));

  // The stored name has room for five bytes; a longer name is cut, never overrun.
  jMercatorProjection longName(0.0, 100000.0, 1.0, "W84-EXTENDED");
  EXPECT_STREQ(longName.DatumName(), "W84-E");
  EXPECT_EQ(longName.SemiMajorAxis(), 6378137.0);
  // A null name is accepted and reads back as empty.
  jMercatorProjection noName(0.0, 100000.0, 1.0, nullptr);
  EXPECT_STREQ(noName.DatumName(), "");
}

// Inverse then Forward brings every pixel back to within a tenth of a pixel, on every datum, up
// to 85 degrees either side, at a town scale and a street scale, turned and not.
TEST(MercatorProjection, InverseThenForwardReturnsThePixelWithinATenth) {
  // The latitudes include the +/-85 extremes and small values either side of the equator; the
  // longitudes come close to the antimeridian.
  const double latitudes[] = {-85, -80, -60, -33.9, -0.4, 0, 0.4, 30, 45, 55.75, 70, 80, 84.5, 85};
  const double longitudes[] = {-179.5, -73.9, 0, 37.6, 179.5};
  struct View {
    double scale;
    double pixelsPerMm;
    double rotationDeg;
  } views[] = {{100000.0, kScreenPixelsPerMm, 0}, {1000.0, 7.56, 0}, {50000.0, 3.0, 37}};
  const jPointD offsets[] = {{0, 0}, {119.5, -160.25}, {-240, 319}};
  for (const DatumRow& row : kDatumRows) {
    for (const View& view : views) {
      for (double lat : latitudes) {
        for (double lon : longitudes) {
          // A fresh projection for every point keeps an earlier anchor or rotation from carrying
          // over.
          jMercatorProjection p(0.0, view.scale, view.pixelsPerMm, row.name);
          p.SetRotation(view.rotationDeg * kRadiansPerDegree);
          ASSERT_TRUE(
              p.SetParameters(120.0, 160.0, lat * kRadiansPerDegree, lon * kRadiansPerDegree));
          for (const jPointD& offset : offsets) {
            const jPointD pixel{120.0 + offset.x, 160.0 + offset.y};
            double gotLat = 0;
            double gotLon = 0;
            ASSERT_TRUE(p.Inverse(pixel, gotLat, gotLon));
            jPointD back;
            ASSERT_TRUE(p.Forward(gotLat, gotLon, back));
            EXPECT_LE(PixelDistance(back, pixel), 0.1)
                << row.name << " scale " << view.scale << " rot " << view.rotationDeg << " lat "
                << lat << " lon " << lon << " pixel " << pixel.x << "," << pixel.y;
          }
          // The anchor point lands on the anchor pixel (given before the turn), and comes back.
          jPointD anchor;
          ASSERT_TRUE(p.Forward(lat * kRadiansPerDegree, lon * kRadiansPerDegree, anchor));
          jPointD expected{120.0, 160.0};
          Rotate(expected.x, expected.y, 360 - p.RotationDegrees());
          EXPECT_LE(PixelDistance(anchor, expected), 1e-6) << row.name << " " << lat;
          double gotLat = 0;
          double gotLon = 0;
          p.Inverse(anchor, gotLat, gotLon);
          // A tenth of a pixel, in radians of longitude and of latitude at this latitude.
          const double tenthPixelLon = 0.1 / (p.K() * view.pixelsPerMm);
          const double tenthPixelLat = tenthPixelLon * std::cos(lat * kRadiansPerDegree);
          EXPECT_NEAR(gotLat, lat * kRadiansPerDegree, tenthPixelLat) << row.name << " " << lat;
          EXPECT_NEAR(gotLon, lon * kRadiansPerDegree, tenthPixelLon) << row.name << " " << lon;
        }
      }
    }
  }
}

// Screen y grows downward, so a point to the north has negative y. With no rotation, north and
// east move along one axis only.
TEST(MercatorProjection, NorthIsUpAndEastIsRight) {
  jMercatorProjection p(0.0, 100000.0, kScreenPixelsPerMm, "W84");
  ASSERT_TRUE(p.SetParameters(0.0, 0.0, 55 * kRadiansPerDegree, 37 * kRadiansPerDegree));
  jPointD north;
  jPointD east;
  p.Forward(55.01 * kRadiansPerDegree, 37 * kRadiansPerDegree, north);
  p.Forward(55 * kRadiansPerDegree, 37.01 * kRadiansPerDegree, east);
  EXPECT_LT(north.y, 0.0);
  EXPECT_NEAR(north.x, 0.0, 1e-9);
  EXPECT_GT(east.x, 0.0);
  EXPECT_NEAR(east.y, 0.0, 1e-9);
  // k * dLon * pixels per mm.
  EXPECT_NEAR(east.x, p.K() * 0.01 * kRadiansPerDegree * kScreenPixelsPerMm, 1e-6);
}

// Exact equality requires the turned projection to apply the same whole-degree rotation as Rotate
// does on the plain result.
TEST(MercatorProjection, RotationTurnsTheUnrotatedPixelByWholeDegrees) {
  for (int degrees : {0, 1, 45, 90, 180, 270, 359}) {
    jMercatorProjection flat(0.0, 100000.0, kScreenPixelsPerMm, "W84");
    jMercatorProjection turned(0.0, 100000.0, kScreenPixelsPerMm, "W84");
    flat.SetParameters(0.0, 0.0, 40 * kRadiansPerDegree, 10 * kRadiansPerDegree);
    turned.SetParameters(0.0, 0.0, 40 * kRadiansPerDegree, 10 * kRadiansPerDegree);
    turned.SetRotation(degrees * kRadiansPerDegree);
    jPointD plain;
    jPointD rotated;
    flat.Forward(40.2 * kRadiansPerDegree, 10.3 * kRadiansPerDegree, plain);
    turned.Forward(40.2 * kRadiansPerDegree, 10.3 * kRadiansPerDegree, rotated);
    Rotate(plain.x, plain.y, 360 - degrees);
    EXPECT_EQ(rotated.x, plain.x) << degrees;
    EXPECT_EQ(rotated.y, plain.y) << degrees;
  }
  // Turned by 90 degrees, a point due east of the anchor shows straight above it.
  jMercatorProjection p(0.0, 100000.0, kScreenPixelsPerMm, "W84");
  p.SetParameters(0.0, 0.0, 0.0, 0.0);
  // A quarter turn sends east straight up: x must be exactly 0 and y negative.
  p.SetRotation(kPi / 2);
  jPointD east;
  p.Forward(0.0, 0.01, east);
  EXPECT_EQ(east.x, 0.0);
  EXPECT_LT(east.y, 0.0);
}

TEST(MercatorProjection, SetRotationStoresWholeDegrees) {
  // Rotation is stored as whole degrees in 0..359, and SetRotation returns the radians of that
  // stored value. For example, 0.5 rad is about 28.65 degrees and stores 29, -pi/2 wraps to 270,
  // 359.6 rounds to 360 and wraps to 0, and NaN gives 0.
  struct Case {
    const char* label;
    double radians;
    int degrees;
  } cases[] = {{"half radian", 0.5, 29},
               {"minus quarter", -kPi / 2, 270},
               {"full turn", 2 * kPi, 0},
               {"just below a turn", 359.6 * kRadiansPerDegree, 0},
               {"tiny negative", -0.4 * kRadiansPerDegree, 0},
               {"nan", std::nan(""), 0}};
  for (const Case& c : cases) {
    jMercatorProjection p(0.0, 100000.0, 1.0, "W84");
    const double stored = p.SetRotation(c.radians);
    EXPECT_EQ(p.RotationDegrees(), c.degrees) << c.label;
    EXPECT_DOUBLE_EQ(stored, c.degrees * kRadiansPerDegree) << c.label;
    EXPECT_EQ(p.Rotation(), stored) << c.label;
  }
}

TEST(MercatorProjection, ForwardBeyondThe32BitRangeFailsButWritesThePoint) {
  // At 1:1 on a dense screen half the world is tens of billions of pixels wide.
  jMercatorProjection p(0.0, 1.0, 10.0, "W84");
  p.SetParameters(0.0, 0.0, 0.0, 0.0);
  jPointD pixel;
  EXPECT_TRUE(p.Forward(0.0, 0.001, pixel));
  EXPECT_FALSE(p.Forward(0.0, 3.0, pixel));
  EXPECT_GT(pixel.x, 2147483647.0);
  EXPECT_NEAR(pixel.y, 0.0, 1e-6);
  // -1.5 rad lies far south, so y runs off the bottom past the 32-bit range.
  EXPECT_FALSE(p.Forward(-1.5, 0.0, pixel));
  EXPECT_GT(pixel.y, 2147483647.0);
  EXPECT_FALSE(p.Forward(std::nan(""), 0.0, pixel));
}

TEST(MercatorProjection, SetScaleRefusesOutOfRangeAndUnchangedValues) {
  jMercatorProjection p(0.0, 100000.0, 1.0, "W84");
  const double k = p.K();
  // Going by the cases, denominators from 1 to 1e10 are accepted, values outside that span and NaN
  // are refused, and a value equal to the current one is refused as no change. A refused call
  // leaves the scale as it was.
  struct Case {
    double scale;
    bool accepted;
  } cases[] = {{0.5, false}, {2e10, false}, {100000.0, false}, {std::nan(""), false},
               {1.0, true},  {1e10, true},  {50000.0, true},   {50000.0, false}};
  for (const Case& c : cases) {
    const double before = p.Scale();
    EXPECT_EQ(p.SetScale(c.scale), c.accepted) << c.scale;
    EXPECT_EQ(p.Scale(), c.accepted ? c.scale : before) << c.scale;
  }
  // k varies inversely with the denominator, so going from 100000 to 50000 doubles it.
  EXPECT_DOUBLE_EQ(p.K(), k * 2.0);  // 100000 -> 50000
}

TEST(MercatorProjection, SetParametersRefusesThePolesAndReportsChanges) {
  jMercatorProjection p(0.0, 100000.0, kScreenPixelsPerMm, "W84");
  ASSERT_TRUE(p.SetParameters(10.0, 20.0, 0.5, 0.25));
  const double offsetX = p.OffsetX();
  const double offsetY = p.OffsetY();
  // OffsetX is k times the anchor longitude minus the anchor pixel x in mm. OffsetY is the
  // anchor's northing plus the anchor pixel y in mm.
  EXPECT_DOUBLE_EQ(offsetX, p.K() * 0.25 - 10.0 / kScreenPixelsPerMm);
  EXPECT_DOUBLE_EQ(offsetY, p.Northing(0.5) + 20.0 / kScreenPixelsPerMm);

  struct Case {
    const char* label;
    double x, y, lat, lon;
  } refused[] = {{"north pole", 0, 0, kPi / 2, 0},
                 {"south pole", 0, 0, -kPi / 2, 0},
                 {"beyond", 0, 0, 2.0, 0},
                 {"nan latitude", 0, 0, std::nan(""), 0},
                 {"nan longitude", 0, 0, 0, std::nan("")},
                 {"infinite anchor", INFINITY, 0, 0, 0}};
  // Each refused call must leave the offsets, the anchor latitude and longitude, and the anchor
  // pixel untouched.
  for (const Case& c : refused) {
    EXPECT_FALSE(p.SetParameters(c.x, c.y, c.lat, c.lon)) << c.label;
    EXPECT_EQ(p.OffsetX(), offsetX) << c.label;
    EXPECT_EQ(p.OffsetY(), offsetY) << c.label;
    double lat = 0;
    double lon = 0;
    p.GetAnchorPoint(lat, lon);
    EXPECT_EQ(lat, 0.5) << c.label;
    EXPECT_EQ(lon, 0.25) << c.label;
    EXPECT_EQ(p.GetAnchorPixel().x, 10.0) << c.label;
  }
  // Repeating the current values returns false, marking no change.
  EXPECT_FALSE(p.SetParameters(10.0, 20.0, 0.5, 0.25)) << "same values again";
  // A new scale changes k, so the same anchor gives new offsets.
  ASSERT_TRUE(p.SetScale(25000.0));
  EXPECT_TRUE(p.SetParameters(10.0, 20.0, 0.5, 0.25));
}

TEST(MercatorProjection, PixelBoxIsOrderedAndItsGeoBoxHoldsTheCorners) {
  jMercatorProjection p(0.0, 100000.0, kScreenPixelsPerMm, "W84");
  p.SetParameters(0.0, 0.0, 55.8 * kRadiansPerDegree, 37.5 * kRadiansPerDegree);
  // The corners are given in reverse order and stored sorted, so x0 <= x1 and y0 <= y1.
  p.SetPixelBox(239.0, 319.0, 0.0, 0.0);
  const jPixelBox box = p.GetPixelBox();
  EXPECT_EQ(box.x0, 0.0);
  EXPECT_EQ(box.y0, 0.0);
  EXPECT_EQ(box.x1, 239.0);
  EXPECT_EQ(box.y1, 319.0);

  double lat = 0;
  double lon = 0;
  // Unturned, the geographic box is exact: north and west come from inverting the top-left pixel,
  // south and east from the bottom-right.
  jGeoBox geo = p.GetGeoBox();
  p.Inverse({0.0, 0.0}, lat, lon);
  EXPECT_EQ(geo.north, lat);
  EXPECT_EQ(geo.west, lon);
  p.Inverse({239.0, 319.0}, lat, lon);
  EXPECT_EQ(geo.south, lat);
  EXPECT_EQ(geo.east, lon);
  EXPECT_GT(geo.north, geo.south);
  EXPECT_GT(geo.east, geo.west);

  // Turned, every corner still lies in the box and each side touches one corner.
  p.SetRotation(30 * kRadiansPerDegree);
  p.SetPixelBox(0.0, 0.0, 239.0, 319.0);
  geo = p.GetGeoBox();
  const jPointD corners[] = {{0, 0}, {239, 0}, {0, 319}, {239, 319}};
  double north = -10;
  double south = 10;
  double west = 10;
  double east = -10;
  // Turned, the box must equal the minimum and maximum over all four inverted corners.
  for (const jPointD& corner : corners) {
    p.Inverse(corner, lat, lon);
    north = std::max(north, lat);
    south = std::min(south, lat);
    west = std::min(west, lon);
    east = std::max(east, lon);
  }
  EXPECT_EQ(geo.north, north);
  EXPECT_EQ(geo.south, south);
  EXPECT_EQ(geo.west, west);
  EXPECT_EQ(geo.east, east);
}

TEST(MercatorProjection, RecenterMakesTheScaleTrueAtTheCentreUpTo82Degrees) {
  struct Case {
    double centreLatDeg;
    double expectedTrueScaleDeg;
  } cases[] = {{0.0, 0.0}, {50.0, 50.0}, {-45.0, -45.0}, {81.9, 81.9}, {85.0, 82.0}, {-85.0, 82.0}};
  for (const Case& c : cases) {
    jMercatorProjection p(0.0, 100000.0, kScreenPixelsPerMm, "W84");
    p.SetPixelBox(0.0, 0.0, 239.0, 319.0);
    // Centre pixel is (120, 160): (0 + 239) / 2 rounds half away from zero.
    ASSERT_TRUE(
        p.SetParameters(120.0, 160.0, c.centreLatDeg * kRadiansPerDegree, 20 * kRadiansPerDegree));
    ASSERT_TRUE(p.Recenter()) << c.centreLatDeg;
    const double tolerance = 1e-6;
    EXPECT_NEAR(p.TrueScaleLatitude(), c.expectedTrueScaleDeg * kRadiansPerDegree, tolerance)
        << c.centreLatDeg;
    if (std::fabs(c.centreLatDeg) > 82.0) {
      EXPECT_EQ(p.TrueScaleLatitude(), kRecenterLatitudeCap);
    }
    // k follows the new true-scale latitude.
    jMercatorProjection reference(p.TrueScaleLatitude(), 100000.0, kScreenPixelsPerMm, "W84");
    EXPECT_DOUBLE_EQ(p.K(), reference.K()) << c.centreLatDeg;
    // The centre stays where it was, and the projection is anchored at pixel (0, 0) again.
    jPointD centre;
    ASSERT_TRUE(p.Forward(c.centreLatDeg * kRadiansPerDegree, 20 * kRadiansPerDegree, centre));
    EXPECT_LE(PixelDistance(centre, {120.0, 160.0}), 0.1) << c.centreLatDeg;
    // Recenter re-anchors at pixel (0, 0) with offsets chosen so that the centre stays put.
    EXPECT_EQ(p.GetAnchorPixel().x, 0.0);
    EXPECT_EQ(p.GetAnchorPixel().y, 0.0);
  }
}

TEST(MercatorProjection, RecenterKeepsTheCentreOfATurnedView) {
  for (int degrees : {0, 15, 90, 240, 315}) {
    jMercatorProjection p(0.0, 25000.0, kScreenPixelsPerMm, "W84");
    p.SetRotation(degrees * kRadiansPerDegree);
    ASSERT_TRUE(p.SetParameters(0.0, 0.0, 55.8 * kRadiansPerDegree, 37.6 * kRadiansPerDegree));
    p.SetPixelBox(0.0, 0.0, 479.0, 639.0);
    double lat = 0.0;
    double lon = 0.0;
    // The centre pixel of the 0..479 by 0..639 box is (240, 320). Its inverse gives the latitude
    // that Recenter must adopt, and rotation must survive the call.
    p.Inverse({240.0, 320.0}, lat, lon);
    ASSERT_TRUE(p.Recenter()) << degrees;
    EXPECT_NEAR(p.TrueScaleLatitude(), lat, 1e-9) << degrees;
    jPointD centre;
    ASSERT_TRUE(p.Forward(lat, lon, centre));
    EXPECT_LE(PixelDistance(centre, {240.0, 320.0}), 0.1) << degrees;
    EXPECT_EQ(p.RotationDegrees(), degrees);
  }
}

TEST(MercatorProjection, TransformToGoesThroughTheGeographicPoint) {
  jMercatorProjection view(0.0, 100000.0, kScreenPixelsPerMm, "W84");
  jMercatorProjection chart(55.0 * kRadiansPerDegree, 25000.0, 1.0, "PUK");
  view.SetParameters(0.0, 0.0, 56.0 * kRadiansPerDegree, 37.0 * kRadiansPerDegree);
  view.SetRotation(15 * kRadiansPerDegree);
  chart.SetParameters(0.0, 0.0, 56.1 * kRadiansPerDegree, 36.9 * kRadiansPerDegree);
  const jPointD pixel{321.5, -45.25};
  jPointD target;
  // TransformTo must equal, bit for bit, Inverse on this view followed by Forward on the target.
  ASSERT_TRUE(view.TransformTo(pixel, chart, target));
  double lat = 0;
  double lon = 0;
  view.Inverse(pixel, lat, lon);
  jPointD expected;
  chart.Forward(lat, lon, expected);
  EXPECT_EQ(target.x, expected.x);
  EXPECT_EQ(target.y, expected.y);

  double datumLat = 0;
  double datumLon = 0;
  // Between these two datums, ToDatum returns true and leaves the coordinates unchanged.
  EXPECT_TRUE(view.ToDatum(lat, lon, chart, datumLat, datumLon));
  EXPECT_EQ(datumLat, lat);
  EXPECT_EQ(datumLon, lon);
}

TEST(MercatorProjection, InverseWithoutLongitudeScaleReportsTheSentinelLongitude) {
  // An infinite denominator leaves k at 0; the inverse must still finish.
  jMercatorProjection p(0.0, INFINITY, 1.0, "W84");
  double lat = 0;
  double lon = 0;
  EXPECT_TRUE(p.Inverse({10.0, 10.0}, lat, lon));
  EXPECT_EQ(lon, 1.8444492273895866e19);
}

TEST(MercatorProjection, InverseNorthingUndoesNorthingFarFromTheAnchor) {
  jMercatorProjection p(0.0, 1000000.0, 4.0, "W72");
  // Each half-degree step from -89 to 89 is checked after a full Northing and InverseNorthing
  // round trip. The error is measured in pixels at 4 px/mm.
  for (double lat = -89.0; lat <= 89.0; lat += 0.5) {
    const double y = p.Northing(lat * kRadiansPerDegree);
    const double back = p.InverseNorthing(y);
    // Within a tenth of a pixel, expressed back in northing.
    EXPECT_NEAR(p.Northing(back) * 4.0, y * 4.0, 0.1) << lat;
  }
  // Northings far out of range clamp to exactly +pi/2 or -pi/2.
  EXPECT_EQ(p.InverseNorthing(1e300), kPi / 2);
  EXPECT_EQ(p.InverseNorthing(-1e300), -kPi / 2);
}

}  // namespace
