// Labels of stored points at the base level: the local time alone, or what an installed
// labeller makes of the point.
#include "engine/core/points/jPointLabel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/jContext.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessContext.h"

namespace {

int NameByLatitude(double latitude, double, const jUpdatableChart*, std::u16string& text) {
  if (latitude < 0.0) return 0;
  text = u"Point " + std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(latitude)));
  return 1;
}

TEST(PointLabel, IsTheLocalTimeToTheMinute) {
  testsupport::FakeClock clock({2026, 1, 5, 7, 3, 59, 0, 1});
  EXPECT_EQ(DatedPointLabel(), u"(2026-01-05 07:03)");
}

TEST(PointLabel, RecentPointsAreNamedByTheLabellerOrByTheTime) {
  testsupport::FakeClock clock({2026, 1, 5, 7, 3, 59, 0, 1});
  testsupport::HeadlessContext context;
  jPointList& recent = context.RecentPoints();
  ASSERT_TRUE(context.AddRecentPoint(1.0, 0.5, recent, nullptr));
  EXPECT_EQ(recent.Head()->Name(), u"(2026-01-05 07:03)");

  context.SetPointLabeller(&NameByLatitude);
  ASSERT_TRUE(context.AddRecentPoint(1.0, 0.5, recent, nullptr));
  EXPECT_EQ(recent.Head()->Name(), u"Point 1");
  // A labeller that makes nothing leaves the time.
  ASSERT_TRUE(context.AddRecentPoint(-1.0, 0.5, recent, nullptr));
  EXPECT_EQ(recent.Head()->Name(), u"(2026-01-05 07:03)");
  EXPECT_EQ(recent.Count(), 3);
  EXPECT_EQ(context.PointLabeller(), &NameByLatitude);
}

}  // namespace
