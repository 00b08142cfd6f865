// The guidance step without a map, called directly as the processing thread calls it: how it
// takes a fix (new-data byte, accepted-fix times, followed position, the drawing level's fields),
// what it drops, the view following the cursor, and the trail's crawl detection asking once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gps/jDeadReckoning.h"
#include "engine/core/geometry/jTrig.h"
#include "tests/support/contexts/GpsTestContext.h"

namespace {

using testsupport::GpsTestContext;
using testsupport::SharedFakeClock;

constexpr double kStartLatitude = 55.75 * kRadiansPerDegree;
constexpr double kStartLongitude = 37.62 * kRadiansPerDegree;

class GuidanceFix : public ::testing::Test {
 protected:
  GuidanceFix() { context.SetViewSize(240, 320); }

  // A receiver fix at the clock's tick.
  void Fix(double latitude, double longitude, double speedMps, double courseDeg,
           double state = 1.0) {
    context.FixRecord().Update([&](jGpsFix& fix) {
      fix.SetFix(latitude, longitude, speedMps, courseDeg, clock.TickCountMs());
      fix.SetFixState(state);
    });
  }

  testsupport::QuietDebugOutput quiet;
  SharedFakeClock clock{5000};
  GpsTestContext context{nullptr, &clock};
};

TEST_F(GuidanceFix, TakesAReceiverFixAsTheGuidanceStepWould) {
  Fix(kStartLatitude, kStartLongitude, 10.0, 90.0, 1.2);
  EXPECT_EQ(context.GuidanceStep(), 1);

  const jGpsFix record = context.FixRecord().Snapshot();
  EXPECT_EQ(record.newData, kNoNewData);
  EXPECT_EQ(record.acceptedFixMs, 5000u);
  EXPECT_EQ(record.previousAcceptedFixMs, 0u);
  EXPECT_FLOAT_EQ(static_cast<float>(record.shownState), 1.2f);
  const jFollowedPosition followed = context.FollowedPosition();
  EXPECT_EQ(followed.latitude, kStartLatitude);
  EXPECT_EQ(followed.longitude, kStartLongitude);
  EXPECT_EQ(followed.courseDeg, 90.0);
  EXPECT_EQ(followed.speedMps, 10.0);

  // The fields the cursor, the status block and the navigation panel read.
  EXPECT_EQ(context.lastPosition.latitude, kStartLatitude);
  EXPECT_EQ(context.lastPosition.longitude, kStartLongitude);
  EXPECT_EQ(context.speedMps.load(), 10.0);
  EXPECT_EQ(context.courseDeg, 90.0);
  EXPECT_FLOAT_EQ(static_cast<float>(context.fixState.load()), 1.2f);
  EXPECT_EQ(context.GetFixState(), 0);
  EXPECT_EQ(context.gpsValid.load(), 1);
  // The cursor stands 1.5 s ahead, eastwards.
  jGeoPoint ahead;
  PredictPosition(followed, 5000, 0, kStartLatitude, kStartLongitude, kCursorLookAheadMs,
                  &ahead.latitude, &ahead.longitude);
  EXPECT_GT(ahead.longitude, kStartLongitude);
  EXPECT_EQ(context.guidancePosition.latitude, ahead.latitude);
  EXPECT_EQ(context.guidancePosition.longitude, ahead.longitude);
  EXPECT_EQ(context.predictedPosition.longitude, ahead.longitude);

  // The next fix moves the accepted times and the speeds along.
  clock.Advance(1000);
  Fix(kStartLatitude, kStartLongitude + 1e-6, 8.0, 91.0);
  EXPECT_EQ(context.GuidanceStep(), 1);
  const jGpsFix second = context.FixRecord().Snapshot();
  EXPECT_EQ(second.acceptedFixMs, 6000u);
  EXPECT_EQ(second.previousAcceptedFixMs, 5000u);
  EXPECT_EQ(context.FollowedPosition().speedMps, 8.0);
  EXPECT_EQ(context.FollowedPosition().previousSpeedMps, 10.0);
}

TEST_F(GuidanceFix, APredictedPositionMovesOnlyTheCursor) {
  Fix(kStartLatitude, kStartLongitude, 10.0, 0.0);
  ASSERT_EQ(context.GuidanceStep(), 1);
  const jGeoPoint cursorBefore = context.guidancePosition;
  context.FixRecord().Update([](jGpsFix& fix) {
    fix.latitude += 1e-6;
    fix.newData = kNewPredictedData;
  });
  EXPECT_EQ(context.GuidanceStep(), 1);
  EXPECT_EQ(context.FollowedPosition().latitude, kStartLatitude);
  EXPECT_EQ(context.lastPosition.latitude, kStartLatitude);
  EXPECT_EQ(context.FixRecord().Snapshot().acceptedFixMs, 5000u);
  EXPECT_GT(context.guidancePosition.latitude, cursorBefore.latitude);
}

TEST_F(GuidanceFix, NoUsableFixCountsAsTheReceiverTalkingAndReportsOnlyChanges) {
  struct Step {
    const char* label;
    double state;
    double latitude;
    int result;
  };
  const Step steps[] = {
      {"no fix after the reset", kFixStateNoFix, kStartLatitude, 1},
      {"the same again", kFixStateNoFix, kStartLatitude, 0},
      {"no signal", kFixStateNoSignal, kStartLatitude, 1},
      {"a fix at 0, 0 is none", 1.0, 0.0, 1},
  };
  for (const Step& step : steps) {
    clock.Advance(1000);
    context.FixRecord().Update([&](jGpsFix& fix) {
      fix.latitude = step.latitude;
      fix.longitude = step.latitude;
      fix.SetFixState(step.state);
    });
    EXPECT_EQ(context.GuidanceStep(), step.result) << step.label;
    const jGpsFix record = context.FixRecord().Snapshot();
    EXPECT_EQ(record.newData, kNoNewData) << step.label;
    // The silence rule counts from here: the receiver still talks.
    EXPECT_EQ(record.acceptedFixMs, clock.TickCountMs()) << step.label;
    EXPECT_EQ(context.fixState.load(), static_cast<double>(static_cast<float>(step.state)))
        << step.label;
    EXPECT_EQ(context.FollowedPosition().latitude, 0.0) << step.label;
  }
}

TEST_F(GuidanceFix, DropsTheFixWhilePausedAndDoesNothingWithoutOne) {
  EXPECT_EQ(context.GuidanceStep(), 0);
  context.busy.store(1);
  Fix(kStartLatitude, kStartLongitude, 10.0, 0.0);
  EXPECT_EQ(context.GuidanceStep(), 0);
  EXPECT_EQ(context.FixRecord().Snapshot().newData, kNoNewData);
  EXPECT_EQ(context.FixRecord().Snapshot().acceptedFixMs, 0u);
  EXPECT_EQ(context.FollowedPosition().latitude, 0.0);
}

TEST_F(GuidanceFix, FollowingMovesTheViewAndHandsTheTurnToTheNextFrame) {
  context.SetFollowPosition(1, 0);
  ASSERT_EQ(context.follow.load(), 1);
  context.gpsValid = 2;  // a frame was drawn with a fix: the view follows
  Fix(kStartLatitude, kStartLongitude, 10.0, 90.0);
  ASSERT_EQ(context.GuidanceStep(), 1);
  jPoint cursor;
  ASSERT_TRUE(context.GeoToScreen(context.guidancePosition.latitude,
                                  context.guidancePosition.longitude, cursor));
  const jBox view = context.GetViewRect();
  EXPECT_GE(cursor.x, view.left);
  EXPECT_LE(cursor.x, view.right);
  EXPECT_GE(cursor.y, view.top);
  EXPECT_LE(cursor.y, view.bottom);
  // The map turns with the course, painted by the next frame.
  EXPECT_EQ(context.pendingView.load(), 1);
  EXPECT_NEAR(context.pendingViewFirst, 90.0 * kRadiansPerDegree, 1e-12);

  // Too slow for a heading: no turn.
  context.pendingView.store(0);
  clock.Advance(1000);
  Fix(kStartLatitude, kStartLongitude, 0.5, 180.0);
  ASSERT_EQ(context.GuidanceStep(), 1);
  EXPECT_EQ(context.pendingView.load(), 0);
}

// The arrow's heading: a moving car's course; a car slowing to a stand keeps the last course it
// moved on, since a standing receiver's course is noise (an unturned arrow pointed up the screen,
// across the street, at every stop).
TEST_F(GuidanceFix, AStandingCarKeepsTheCourseItLastMovedOn) {
  struct Step {
    const char* label;
    double speedMps;
    double courseDeg;
    double heading;
  };
  const Step steps[] = {
      {"standing before it ever moved: no heading yet", 0.0, 200.0, kUnsetCourse},
      {"moving east", 8.0, 90.0, 90.0},
      {"crawling below the turning speed, course noise", kCursorTurnSpeedMps / 2, 300.0, 90.0},
      {"standing", 0.0, 0.0, 90.0},
      {"moving again, north", 5.0, 10.0, 10.0},
      {"moving without a course", 5.0, kGpsNoCourse, 10.0},
  };
  for (const Step& s : steps) {
    clock.Advance(1000);
    Fix(kStartLatitude, kStartLongitude, s.speedMps, s.courseDeg);
    ASSERT_EQ(context.GuidanceStep(), 1) << s.label;
    EXPECT_EQ(context.cursorHeadingDeg, s.heading) << s.label;
  }
}

TEST(GuidanceTrail, CrawlingForTwoMinutesAsksForOneJamReport) {
  struct Case {
    const char* label;
    bool follow;
    bool suppressed;
    double metresPerSecond;
    size_t reports;
  };
  const Case cases[] = {
      {"200 m in two minutes", true, false, 1.5, 1},
      {"30 m in two minutes", true, false, 0.25, 0},
      {"500 m in two minutes", true, false, 4.2, 0},
      {"reports suppressed", true, true, 1.5, 0},
      {"not following: no trail", false, false, 1.5, 0},
  };
  for (const Case& c : cases) {
    testsupport::QuietDebugOutput quiet;
    SharedFakeClock caseClock(1000);
    GpsTestContext crawl(nullptr, &caseClock);
    crawl.SetViewSize(240, 320);
    crawl.SetFollowPosition(c.follow ? 1 : 0, 0);
    crawl.jamReportSuppress[1].store(c.suppressed ? 1 : 0);
    // Northwards, one fix a second for 200 s: a second report would need another two minutes.
    for (int second = 0; second < 200; ++second) {
      caseClock.Advance(1000);
      const double latitude = kStartLatitude + second * c.metresPerSecond * kEarthRadiansPerMetre;
      crawl.FixRecord().Update([&](jGpsFix& fix) {
        fix.SetFix(latitude, kStartLongitude, c.metresPerSecond, 0.0, caseClock.TickCountMs());
        fix.SetFixState(1.0);
      });
      crawl.GuidanceStep();
      if (c.follow) {
        ASSERT_TRUE(crawl.Trail().IsOn()) << c.label;
        ASSERT_LE(crawl.Trail().Count(), jGpsTrail::kSlots) << c.label;
      }
    }
    const std::vector<int32_t> reports = crawl.JamReports();
    EXPECT_EQ(reports.size(), c.reports) << c.label;
    // Without a map the chart is "none".
    for (const int32_t chart : reports) EXPECT_EQ(chart, -1) << c.label;
  }
}

}  // namespace
