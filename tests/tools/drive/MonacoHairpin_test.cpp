// The route's progress through the harbour hairpin at the end of the drive from the Casino's
// square, on Monaco's own roads: west along the quay 15 m north of where the route ends, round a
// hairpin of three short roads, and back east to the finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jProjection.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/gps/jDeadReckoning.h"
#include "engine/gps/jGuidanceStep.h"
#include "engine/map/chart/jChart.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tools/render/RenderContext.h"
#include "tools/route/RouteTool.h"

namespace {

constexpr double kSpeedMps = 6.0;  // the feed's 21.6 knots

jGeoPoint Radians(double latDeg, double lonDeg) {
  return {latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree};
}

// The last fixes nmea-feed drives along the planned route at 40 km/h, one a second (degrees,
// course; the last one standing, without a course).
struct Fix {
  double lat, lon, courseDeg;
};
const Fix kFixes[] = {
    {43.7372875, 7.4260798, 261.5}, {43.7372728, 7.4259430, 261.5},
    {43.7372582, 7.4258060, 261.7}, {43.7372437, 7.4256692, 261.7},
    {43.7372292, 7.4255322, 261.7}, {43.7372155, 7.4253952, 262.6},
    {43.7371695, 7.4253148, 171.1}, {43.7371277, 7.4254158, 175.8},
    {43.7370297, 7.4254108, 202.2}, {43.7370572, 7.4254948, 56.5},
    {43.7371123, 7.4256102, 56.5},  {43.7371333, 7.4257430, 83.1},
    {43.7371453, 7.4258803, 83.1},  {43.7371537, 7.4259747, kNoHeading},
};
constexpr int kFixCount = static_cast<int>(std::size(kFixes));

// A busy navigator takes several fixes together, so a run of them may never reach the route's
// tracking, the connector's included. Whichever run of up to four is left out, and whether the
// car is placed where the fix is or 1.5 s ahead of it as guidance does, the car standing on the
// last fix is matched to the road back with nothing to go: else the final prompt never comes,
// the panel shows 60 m to go, and arrival is never told.
TEST(MonacoHairpin, FixesTakenTogetherStillFollowTheRouteToItsEnd) {
  const std::string folder = ORTNAV_MONACO_MAP_FOLDER;
  const std::u16string path = platform::Utf8ToUtf16(folder + "/monaco.dcm");
  if (!platform::FileExists(path)) GTEST_SKIP() << "no Monaco map in " << folder;
  platform::SetProgramFolder(platform::Utf8ToUtf16(folder));
  render::RenderContext context(96.0 / 25.4, render::RenderContext::Use::kRoutesOnly);
  ASSERT_TRUE(context.Valid());
  context.graphMemoryLocation.clear();
  ASSERT_NE(testsupport::OpenMapWithRoads(context, path), nullptr);
  std::string error;
  ASSERT_TRUE(routetool::PlanLegs(context, {Radians(43.73952, 7.42716), Radians(43.7370, 7.4260)},
                                  kNoHeadingDeg, nullptr, error))
      << error;
  jRouter& router = context.CurrentChartSet()->router;
  ASSERT_NE(router.chart, nullptr);
  const jProjection& projection = *router.chart->Projection();

  for (const bool ahead : {false, true}) {
    for (int first = -1; first < kFixCount - 1; ++first) {
      for (int last = first; last < std::min(kFixCount - 1, first + 4); ++last) {
        SCOPED_TRACE(testing::Message() << (ahead ? "ahead, " : "") << "fixes " << first << "-"
                                        << last << " left out");
        router.currentStep = -1;
        for (int i = 0; i < kFixCount; ++i) {
          if (first >= 0 && i >= first && i <= last) continue;
          const Fix& fix = kFixes[i];
          jGeoPoint at = Radians(fix.lat, fix.lon);
          double movedM = 0.0;
          if (ahead && fix.courseDeg != kNoHeading) {
            movedM = kSpeedMps * kCursorLookAheadMs / 1000.0;
            MoveAlongCourse(at.latitude, at.longitude, fix.courseDeg,
                            movedM * kEarthRadiansPerMetre);
          }
          jPointD point;
          ASSERT_TRUE(projection.Forward(at.latitude, at.longitude, point));
          const double tolerance =
              ToleranceUnits(*router.chart, at, (50.0 + movedM / 2.0) * kEarthRadiansPerMetre);
          router.ExtractSteps(context, point.x, point.y, fix.courseDeg, tolerance);
          ASSERT_GE(router.currentStep, 0) << "fix " << i << " off the route";
        }
        EXPECT_EQ(router.currentStep, 0);
        EXPECT_LE(router.remainingM, 2);
      }
    }
  }
}

}  // namespace
