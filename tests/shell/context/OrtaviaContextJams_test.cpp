// The context's jam application: the map-version notices (once per triple, a box when the user
// asked) and the jam timer armed for the jams' expiry.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/jTime.h"
#include "engine/draw/jams/jJamLoader.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace {

// The drawing level's load replaced by a fixed result and an expiry relative to now.
class JamContext : public OrtaviaContext {
 public:
  using OrtaviaContext::OrtaviaContext;
  ~JamContext() override {
    StopGps();
    StopPowerThread();
  }
  int result = kJamsApplied;
  int64_t expiryAheadS = INT64_MIN;  // INT64_MIN: no expiry

 protected:
  int LoadMapJams(int) override {
    jamExpiry = expiryAheadS == INT64_MIN ? 0 : static_cast<uint32_t>(GetLocalTimeT() + expiryAheadS);
    return result;
  }
};

struct OrtaviaContextJamsTest : ::testing::Test, testsupport::ShellDocument<JamContext> {
  OrtaviaContextJamsTest() {
    ForgetReportedMapVersion();
    doc.messageAnswer = [this](std::u16string_view text, uint32_t flags) {
      boxes.emplace_back(text, flags);
      return 1;
    };
  }
  testsupport::SharedFakeClock clock;  // local time stands still
  std::vector<std::pair<std::u16string, uint32_t>> boxes;
};

TEST_F(OrtaviaContextJamsTest, OneNoticePerVersionTriple) {
  context.result = kJamsOtherVersion + 4;
  context.ApplyJams(0);
  context.ApplyJams(0);
  ASSERT_EQ(doc.Notifications().size(), 1u);
  // No map: version 0.0.
  EXPECT_EQ(doc.Notifications()[0].text,
            u"Cannot apply update:<br>Loaded map version: 0.0 (4.x required)");
  context.result = kJamsOtherVersion + 5;
  context.ApplyJams(0);
  EXPECT_EQ(doc.Notifications().size(), 2u);
  // Asked for by the user: a box every time, with the error flag, and no notice.
  context.ApplyJams(1);
  context.ApplyJams(1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].first, u"Loaded map version: 0.0 (5.x required)");
  EXPECT_EQ(boxes[0].second, 16u);
  EXPECT_EQ(doc.Notifications().size(), 2u);
  // Other results tell nobody.
  context.result = kJamsNoFile;
  context.ApplyJams(1);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(OrtaviaContextJamsTest, TheJamTimerFollowsTheExpiry) {
  struct Case {
    int64_t aheadS;
    uint32_t periodMs;
  } cases[] = {{5, 5000}, {0, 0}, {-30, 0}, {INT64_MIN, 0}, {3600, 3600000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aheadS);
    context.SetViewTimer(kJamTimerId, 1);  // an earlier arming is always stopped first
    context.expiryAheadS = c.aheadS;
    context.ApplyJams(0);
    EXPECT_EQ(context.ViewTimerPeriod(kJamTimerId), c.periodMs);
  }
}

TEST_F(OrtaviaContextJamsTest, TheLoadersOwnCallsGoThroughTheProgramsJams) {
  context.result = kJamsOtherVersion + 9;
  // The drawing level (a map switch, a route computation) calls its load: the program's runs.
  jDrawContext& drawing = context;
  EXPECT_EQ(drawing.LoadJams(0), kJamsOtherVersion + 9);
  EXPECT_EQ(doc.Notifications().size(), 1u);
}

}  // namespace
}  // namespace shell
