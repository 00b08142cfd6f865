// Painting with the GPS: a turn handed over by the guidance step is painted in smooth steps whose
// number follows the angle and the last redraw's duration; the follow byte is normalised; the
// compass is drawn while the map turns with the course; nothing is painted while painting is
// suspended. The map pass is not drawn (GpsTestContext records each frame's rotation instead).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/draw/labels/jTextTrace.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jSmoothRotation.h"
#include "platform/files/File.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::GpsTestContext;
using testsupport::SharedFakeClock;

constexpr jBox kScreen{0, 0, 239, 319};

class GpsPresent : public ::testing::Test {
 protected:
  void SetUp() override {
    // The glyph font with the compass's symbol face.
    ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"system.oaf"),
                                              testsupport::MapTextFontBytes()));
    context = std::make_unique<GpsTestContext>(nullptr, &clock);
    context->SetViewSize(240, 320);
  }

  // A first frame, so that the last redraw took redrawMs.
  void FirstFrame(uint32_t redrawMs) {
    context->drawCostMs = redrawMs;
    context->Present(nullptr, kScreen);
    ASSERT_EQ(context->LastRedrawMs(), redrawMs);
    context->paintedRotations.clear();
  }

  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  SharedFakeClock clock;
  std::unique_ptr<GpsTestContext> context;
};

TEST_F(GpsPresent, ATurnIsPaintedInStepsThatFollowTheRedrawTime) {
  struct Case {
    const char* label;
    double fromDeg;
    double toDeg;
    uint32_t redrawMs;
    bool smooth;
    bool orienter;
    int steps;  // intermediate frames before the one at the target
  };
  const Case cases[] = {
      {"fast frames, 46 degrees", 0, 46, 20, true, true, 10},
      {"100 ms frames, 46 degrees", 0, 46, 100, true, true, 5},
      {"left over north", 10, 340, 60, true, true, 5},
      {"slow frames", 0, 100, 1000, true, true, 1},
      {"smaller than a step", 0, 3, 20, true, true, 0},
      {"smooth rotation off", 0, 46, 20, false, true, 0},
      {"the map does not turn with the course", 0, 46, 20, true, false, 0},
  };
  for (const Case& c : cases) {
    context->smoothRotation.store(c.smooth ? 1 : 0);
    context->orienter = c.orienter ? 1 : 0;
    context->SetRotation(120, 160, c.fromDeg * kRadiansPerDegree);
    FirstFrame(c.redrawMs);
    const double from = context->GetRotation();
    const double to = c.toDeg * kRadiansPerDegree;
    context->SetPendingView(to, 0.0);
    context->Present(nullptr, kScreen);

    EXPECT_EQ(context->pendingView.load(), 0) << c.label;
    const std::vector<double>& painted = context->paintedRotations;
    ASSERT_EQ(painted.size(), static_cast<size_t>(c.steps) + 1) << c.label;
    const double turn = RotationDifference(from, to);
    for (int i = 0; i < c.steps; ++i) {
      EXPECT_NEAR(painted[i], from + turn * (i + 1) / (c.steps + 1), 1e-9) << c.label << " " << i;
    }
    EXPECT_NEAR(RotationDifference(painted.back(), to), 0.0, 1e-9) << c.label;
    EXPECT_NEAR(RotationDifference(context->GetRotation(), to), 0.0, 1e-9) << c.label;
  }
}

TEST_F(GpsPresent, AFrameWithoutATurnPaintsOnceAndOnlyWhenAsked) {
  FirstFrame(30);
  context->Present(nullptr, kScreen);
  EXPECT_TRUE(context->paintedRotations.empty());  // nothing changed: the buffers are shown
  context->Invalidate(1);
  context->Present(nullptr, kScreen);
  EXPECT_EQ(context->paintedRotations.size(), 1u);

  context->paintSuspended.store(1);
  context->Invalidate(1);
  context->paintedRotations.clear();
  context->Present(nullptr, kScreen);
  EXPECT_TRUE(context->paintedRotations.empty());
  EXPECT_TRUE(context->RedrawPending());
}

TEST_F(GpsPresent, FollowByteIsNormalisedAndTheCompassFollowsTheOrienterSetting) {
  ASSERT_NE(context->GlyphFont(), nullptr);
  for (const bool orienter : {true, false}) {
    ScopedTextTrace trace;
    context->orienter = orienter ? 1 : 0;
    context->follow.store(2);
    context->Invalidate(1);
    context->Present(nullptr, kScreen);
    EXPECT_EQ(context->follow.load(), 1) << orienter;
    int needles = 0;
    for (const jTextTraceEntry& entry : trace.Entries()) {
      if (entry.face == u"S52-C" && entry.text == u",") ++needles;
    }
    EXPECT_EQ(needles, orienter ? 1 : 0) << orienter;
  }
}

}  // namespace
