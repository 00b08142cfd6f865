// Suspend and resume of the screen context: the guidance pause, the resume's map re-opening with
// its fall-back to the memory image, and the power thread that runs them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/text/jErrorLog.h"
#include "engine/map/chart/jChartImage.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/screen/jScreenCellPainter.h"
#include "engine/screen/jScreenContext.h"
#include "platform/files/File.h"
#include "platform/Power.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessScreenContext.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace {

using testsupport::HeadlessScreenContext;

// Each test gets a fresh program folder, fake clock and headless display, with a 240 by 320 view.
// mapPath is declared after folder, so folder exists when its initialiser runs.
class PowerResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = std::make_unique<HeadlessScreenContext>(&display, &clock);
    context->SetViewSize(240, 320);
  }

  // Opens a map with its base chart loaded; with mappedMemory its memory image is written.
  jUpdatableChart* OpenMap(bool mappedMemory) {
    // Set before the map opens, because the memory image is written when the map is opened with
    // mappedMemory at 1.
    context->mappedMemory = mappedMemory ? 1 : 0;
    // Any failing step returns null, which each test stops on with ASSERT_NE.
    if (!testsupport::WriteTestMap(mapPath) || !testsupport::AddUnopenedMap(*context, mapPath) ||
        context->SelectMapByName(mapPath) != 0) {
      return nullptr;
    }
    return BaseChartOf(context->MapHost(), 0);
  }
  jChartSet* MapSet() { return jChartSet::Of(context->MapTable().Entry(0)->MapSet()); }
  jUpdatableChart* CurrentChart() {
    // A missing active entry gives null instead of reading a chart through it.
    jChartEntry* entry = MapSet()->Entry(MapSet()->activeEntry);
    return entry != nullptr ? entry->chart : nullptr;
  }
  // The same map file without its chart entry: the archive opens, the chart is not in it.
  bool ReplaceWithChartlessMap() {
    // Overwrites mapPath with an archive holding only a catalogue, so the archive still opens but
    // its chart cannot be found.
    mapwriter::MapArchiveBuilder archive;
    archive.Add("Catalog", "#title:City\n");
    return archive.WriteTo(mapPath);
  }
  std::string ErrorLog() { return testsupport::ReadFileText(jErrorLogPath()); }

  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  platform::fw::HeadlessDisplay display;
  std::unique_ptr<HeadlessScreenContext> context;
  std::u16string mapPath = folder.File(u"city.dcm.zip");
};

TEST_F(PowerResumeTest, SuspendPausesGuidanceAndKeepsItsStateOnce) {
  // A busy value of 0 means guidance runs; suspend sets it to 1 and keeps the 0 as the state to
  // restore.
  context->busy = 0;
  context->OnSuspend();
  EXPECT_TRUE(context->Suspended());
  EXPECT_EQ(context->busy.load(), 1);
  // No resume has happened yet, so the resume tick is still 0.
  EXPECT_EQ(context->ResumeTick(), 0u);
  // A second suspend must not keep the paused state as the one to restore.
  context->OnSuspend();
  // Resume restores busy to the kept 0, waits once for kResumeWaitMs, records the fake clock's
  // tick, and asks for a full redraw with flag 1.
  context->OnResume();
  EXPECT_FALSE(context->Suspended());
  EXPECT_EQ(context->busy.load(), 0);
  EXPECT_EQ(context->ResumeTick(), clock.TickCountMs());
  ASSERT_EQ(context->resumeWaits.size(), 1u);
  EXPECT_EQ(context->resumeWaits[0], kResumeWaitMs);
  EXPECT_EQ(context->lastInvalidateFlag, 1);
}

TEST_F(PowerResumeTest, ResumeWithoutSuspendLeavesGuidanceAsItIs) {
  context->busy = 1;  // a map change is under way
  context->OnResume();
  // With no kept suspend state, resume leaves busy untouched.
  EXPECT_EQ(context->busy.load(), 1);
}

TEST_F(PowerResumeTest, WithPowerHandlingOffOnlyTheRedrawIsLeft) {
  // With powerHandling at 0 there is no pause and no wait, but resume still clears the fix data
  // and GPS validity and asks for a redraw.
  context->powerHandling = 0;
  context->busy = 0;
  context->newFixData = 2;
  context->gpsValid = 1;
  context->OnSuspend();
  EXPECT_FALSE(context->Suspended());
  EXPECT_EQ(context->busy.load(), 0);
  // The clock moves first, so the recorded tick is shown to be taken at resume.
  clock.Advance(250);
  context->OnResume();
  EXPECT_TRUE(context->resumeWaits.empty());
  EXPECT_EQ(context->ResumeTick(), clock.TickCountMs());
  EXPECT_EQ(context->newFixData, 0);
  EXPECT_EQ(context->gpsValid.load(), 0);
  EXPECT_EQ(context->lastInvalidateFlag, 1);
}

TEST_F(PowerResumeTest, UnreachableMapLeavesEveryMapUntouched) {
  jUpdatableChart* chart = OpenMap(true);
  ASSERT_NE(chart, nullptr);
  void* archive = MapSet()->Archive();
  ASSERT_NE(archive, nullptr);
  ASSERT_TRUE(platform::RemoveFile(mapPath));  // the storage card is still away

  context->OnSuspend();
  context->OnResume();
  // The failure is logged, and the open chart and its archive stay as they were.
  EXPECT_NE(ErrorLog().find(" -- power resume failure"), std::string::npos);
  EXPECT_EQ(CurrentChart(), chart);
  EXPECT_EQ(MapSet()->Archive(), archive);
  EXPECT_FALSE(context->Suspended());
  EXPECT_EQ(context->DrawingBusy(), 0);  // the drawing lock was left as it was found
}

TEST_F(PowerResumeTest, ChartWhoseEntryIsGoneComesBackFromItsMemoryImage) {
  jUpdatableChart* chart = OpenMap(true);
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(platform::FileExists(jChartImagePath(mapPath)));
  ASSERT_TRUE(ReplaceWithChartlessMap());
  MapSet()->router.chart = chart;  // the road graph was made of it

  context->OnSuspend();
  context->OnResume();
  // The archive has no chart entry, so the chart is rebuilt from its memory image. The rebuilt
  // chart replaces the old pointer both in the chart set and in the router, is bound to this
  // context, and gets the screen cell painter and the base flag.
  jUpdatableChart* rebuilt = CurrentChart();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, chart);
  EXPECT_EQ(MapSet()->router.chart, rebuilt);
  EXPECT_TRUE(rebuilt->IsLoaded());
  EXPECT_EQ(rebuilt->Context(), context.get());
  EXPECT_NE(dynamic_cast<jScreenCellPainter*>(rebuilt->DrawList()), nullptr);
  EXPECT_TRUE(rebuilt->HasFlag(kChartFlagBase));
  EXPECT_EQ(ErrorLog().find("power resume failure"), std::string::npos);
  // The rebuild marks the view changed so the next frame repaints.
  EXPECT_TRUE(context->ViewChanged());
}

TEST_F(PowerResumeTest, ChartWithoutAnImageStaysAsItWas) {
  jUpdatableChart* chart = OpenMap(false);
  ASSERT_NE(chart, nullptr);
  // Without an image there is nothing to rebuild from, so the old chart is kept and stays loaded.
  ASSERT_FALSE(platform::FileExists(jChartImagePath(mapPath)));
  ASSERT_TRUE(ReplaceWithChartlessMap());

  context->OnSuspend();
  context->OnResume();
  EXPECT_EQ(CurrentChart(), chart);
  EXPECT_TRUE(chart->IsLoaded());
}

TEST_F(PowerResumeTest, ReadableArchiveKeepsTheChart) {
  jUpdatableChart* chart = OpenMap(true);
  ASSERT_NE(chart, nullptr);
  context->OnSuspend();
  context->OnResume();
  EXPECT_EQ(CurrentChart(), chart);
  // When the archive still reads, the chart pointer does not change and the set still has an
  // archive.
  EXPECT_NE(MapSet()->Archive(), nullptr);
}

TEST_F(PowerResumeTest, ShutdownDuringTheWaitSkipsTheMaps) {
  jUpdatableChart* chart = OpenMap(true);
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(platform::RemoveFile(mapPath));
  // cutResumeWait ends the resume wait early, so the map step is skipped and the removed file logs
  // no failure.
  context->cutResumeWait = true;
  context->OnSuspend();
  context->OnResume();
  EXPECT_EQ(ErrorLog().find("power resume failure"), std::string::npos);
  EXPECT_FALSE(context->Suspended());
}

TEST_F(PowerResumeTest, PowerThreadHandlesEachInjectedPairOnce) {
  using platform::PowerNotification;
  using platform::PowerNotificationKind;
  const PowerNotification on{PowerNotificationKind::Transition, platform::kPowerStateOn};
  const PowerNotification suspend{PowerNotificationKind::Transition,
                                  platform::kPowerStateSuspend};
  const PowerNotification resume{PowerNotificationKind::Resume, 0};

  EXPECT_EQ(platform::DeliverPowerNotification(on), 1);  // not a suspend: ignored
  EXPECT_EQ(platform::DeliverPowerNotification(suspend), 1);
  EXPECT_EQ(platform::DeliverPowerNotification(resume), 1);
  // Waits until the power thread has counted one suspend and one resume; the notifications are
  // handled on that thread, not on this one.
  ASSERT_TRUE(context->WaitForPowerEvents(1, 1));
  platform::DeliverPowerNotification(suspend);
  platform::DeliverPowerNotification(resume);
  ASSERT_TRUE(context->WaitForPowerEvents(2, 2));
  // Each suspend and resume pair is handled exactly once, and the context ends up not suspended.
  EXPECT_EQ(context->Suspends(), 2);
  EXPECT_EQ(context->Resumes(), 2);
  EXPECT_FALSE(context->Suspended());

  // Once stopped, the thread takes no more notifications.
  context->StopPowerThread();
  EXPECT_FALSE(context->PowerThreadRunning());
  EXPECT_EQ(platform::DeliverPowerNotification(resume), 0);
  EXPECT_EQ(context->Resumes(), 2);
}

}  // namespace
