#include "engine/gps/jGpsTrail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/gps/jPositionLog.h"
#include "platform/Clock.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/fakes/HeapFailures.h"

namespace gps_trail_test {

using testsupport::HeadlessContext;

constexpr int32_t kChart = 17;
constexpr double kStartLatitude = 0.97;  // radians, about 55.6 degrees north
constexpr double kStartLongitude = 0.65;

// Radians of latitude per metre on the trail's flat earth.
constexpr double kRadiansPerMetre = 1.0 / (57.29577951308232 * 111120.0);

class GpsTrailTest : public ::testing::Test {
 protected:
  GpsTrailTest() {
    followed.latitude = kStartLatitude;
    followed.longitude = kStartLongitude;
  }

  // One accepted fix stepM metres north of the last, stepMs after it by the fake clock.
  bool Drive(double stepM, uint32_t stepMs) {
    clock.Advance(stepMs);
    followed.latitude += stepM * kRadiansPerMetre;
    return trail.TrailDistance(kChart, followed, platform::TickCountMs());
  }

  testsupport::FakeClock clock;
  HeadlessContext context;
  jPositionLog log{context};
  bool suppressed = false;
  std::vector<int32_t> requests;  // charts asked about
  int trailDepthAtRequest = -1;
  jGpsTrail trail{context, log,
                  jGpsTrailHooks{[this] { return suppressed; },
                                 [this](int32_t chart) {
                                   requests.push_back(chart);
                                   trailDepthAtRequest = context.Depth(HeadlessContext::kTrail);
                                 }}};
  jFollowedPosition followed;
  testsupport::HeapFailures heapFailures;
};

TEST_F(GpsTrailTest, CrawlOverTwoMinutesAsksOnceAndStartsAgain) {
  struct Case {
    const char* label;
    double metresPerTwoMinutes;
    bool suppressed;
    bool expectReport;
  };
  const Case cases[] = {
      {"30 m is standing, not crawling", 30.0, false, false},
      {"500 m is driving", 500.0, false, false},
      {"200 m is a crawl", 200.0, false, true},
      {"200 m while reports are suppressed", 200.0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    trail.AddTrailPoint(0);
    trail.AddTrailPoint(1);
    ASSERT_TRUE(trail.IsOn());
    requests.clear();
    suppressed = c.suppressed;
    const double stepM = c.metresPerTwoMinutes / 120.0;

    // The first fix starts the trail; 120 more at 1 s make exactly two minutes: no question.
    for (int second = 0; second <= 120; ++second) ASSERT_FALSE(Drive(stepM, 1000));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(trail.Count(), 121);

    // Just over two minutes.
    const bool asked = Drive(stepM, 1000);
    EXPECT_EQ(asked, c.expectReport);
    if (c.expectReport) {
      EXPECT_EQ(requests, std::vector<int32_t>{kChart});
      EXPECT_EQ(trailDepthAtRequest, 0);  // asked outside the trail lock
      EXPECT_EQ(trail.Count(), 0);
    }

    // Another 100 s of the same: a fresh trail has not yet spanned two minutes again.
    for (int second = 0; second < 100; ++second) Drive(stepM, 1000);
    EXPECT_EQ(requests.size(), c.expectReport ? 1u : 0u);
    EXPECT_TRUE(trail.IsOn());
    EXPECT_GT(trail.Count(), 0);
  }
}

TEST_F(GpsTrailTest, ReportClearsTheChartFromTheLastLogEntry) {
  jPositionLogEntry entry;
  entry.reportValue = -kChart;
  ASSERT_EQ(log.LogPosition(entry), 1);
  trail.AddTrailPoint(1);
  for (int second = 0; second <= 121; ++second) Drive(200.0 / 120.0, 1000);
  ASSERT_EQ(requests.size(), 1u);
  int32_t count = 0;
  const jPositionLogEntry* entries = log.GetPositionLog(count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(entries[0].reportValue, 0);
  EXPECT_EQ(context.Depth(HeadlessContext::kPositionLog), 0);
  EXPECT_EQ(context.Depth(HeadlessContext::kTrail), 0);
}

TEST_F(GpsTrailTest, NeverHoldsMoreThanItsSlots) {
  trail.AddTrailPoint(1);
  int most = 0;
  // Ten fixes a second for a minute: far more than 180 inside the window.
  for (int i = 0; i < 600; ++i) {
    Drive(1.0, 100);
    most = std::max<int>(most, trail.Count());
  }
  EXPECT_LE(most, jGpsTrail::kSlots);
  EXPECT_EQ(trail.Count(), jGpsTrail::kMaxHeld);
  EXPECT_EQ(trail.TimeAt(trail.Count() - 1), platform::TickCountMs());
  EXPECT_EQ(trail.TimeAt(0), platform::TickCountMs() - (jGpsTrail::kMaxHeld - 1) * 100u);
}

TEST_F(GpsTrailTest, OldPointsLeaveWithTheirDistances) {
  trail.AddTrailPoint(1);
  // Step k is k metres long and taken at second k, so each distance names its step. The sum
  // over two minutes is always far above a crawl.
  const uint32_t startMs = platform::TickCountMs();
  Drive(0.0, 0);
  for (int step = 1; step <= 300; ++step) Drive(step, 1000);

  const int count = trail.Count();
  EXPECT_EQ(count, 121);  // the window holds two minutes of points and no more
  EXPECT_LE(platform::TickCountMs() - trail.TimeAt(0), jGpsTrail::kWindowMs);
  for (int i = 0; i + 1 < count; ++i) {
    const int step = static_cast<int>((trail.TimeAt(i + 1) - startMs) / 1000);
    EXPECT_NEAR(trail.DistanceAtM(i), step, 0.01 * step) << "distance " << i;
  }
  EXPECT_TRUE(requests.empty());
}

TEST_F(GpsTrailTest, TickWrapDoesNotLookLikeAnOldTrail) {
  clock.SetTicks(0xFFFFFFFFu - 30000);
  trail.AddTrailPoint(1);
  for (int second = 0; second <= 120; ++second) ASSERT_FALSE(Drive(200.0 / 120.0, 1000));
  EXPECT_EQ(trail.Count(), 121);
  EXPECT_TRUE(Drive(200.0 / 120.0, 1000));
}

TEST_F(GpsTrailTest, OffRecordsNothing) {
  EXPECT_FALSE(trail.IsOn());
  EXPECT_FALSE(Drive(1.0, 1000));
  EXPECT_EQ(trail.Count(), 0);

  heapFailures.Fail([](uint32_t size) { return size == jGpsTrail::kBlockBytes; });
  trail.AddTrailPoint(1);
  heapFailures.Stop();
  EXPECT_FALSE(trail.IsOn());
  EXPECT_FALSE(Drive(1.0, 1000));

  const int takenBefore = context.TimesTaken(HeadlessContext::kTrail);
  trail.AddTrailPoint(1);
  EXPECT_EQ(context.TimesTaken(HeadlessContext::kTrail), takenBefore + 1);
  Drive(1.0, 1000);
  Drive(1.0, 1000);
  EXPECT_EQ(trail.Count(), 2);
  trail.AddTrailPoint(1);  // already on: the points stay
  EXPECT_EQ(trail.Count(), 2);
  trail.AddTrailPoint(0);
  EXPECT_FALSE(trail.IsOn());
  EXPECT_EQ(trail.Count(), 0);
}

}  // namespace gps_trail_test
