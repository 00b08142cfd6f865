/*
 * Tests ChangeMap against a headless draw context whose overridden hooks record what happens
 * during the switch. The fixture writes test maps into a scoped program folder and registers each
 * one unopened. Each test then calls ChangeMap and checks the context's flags, status texts,
 * reroute request and counters. SwitchContext captures values at the moment of selection, so the
 * tests can tell temporary settings apart from the restored ones.
 */
#include "engine/draw/jMapSwitching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/jMapTableOps.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessDrawContext;

// Records what the switch does through the context's operations.
class SwitchContext : public HeadlessDrawContext {
 public:
  // Snapshots the spare draw byte and auto-zoom as ChangeMap left them just before selecting. The
  // first test expects 1 and 0 here, while the values read after the call are restored.
  int SelectMapByName(std::u16string_view path) override {
    switchByteDuringSelect = spareDrawByte;
    autoZoomDuringSelect = autoZoom;
    return HeadlessDrawContext::SelectMapByName(path);
  }
  // Counts jam loads, so a test can tell whether jams were loaded for the new map.
  int LoadJams(int flag) override {
    ++jamLoads;
    return HeadlessDrawContext::LoadJams(flag);
  }
  // Counts table-change notifications; a failed selection must leave this at 0.
  void OnMapTableChanged() override { ++afterSwitch; }
  // A null name becomes "-", and a nonzero flag appends " +". For example, a replan switch to
  // none.dcm yields "Loading <path> +", which the failed-selection test expects.
  std::u16string GetLoadingText(const char16_t* mapName, int flag) override {
    return u"Loading " + std::u16string(mapName != nullptr ? mapName : u"-") +
           (flag != 0 ? u" +" : u"");
  }

  // -1 means the selection hook never ran.
  int switchByteDuringSelect = -1;
  int autoZoomDuringSelect = -1;
  int jamLoads = 0;
  int afterSwitch = 0;
};

class MapSwitchingTest : public ::testing::Test {
 protected:
  // Writes a map file with or without a base cell and registers it unopened, returning its full
  // path. Both steps are expected to succeed.
  std::u16string AddMap(std::u16string_view name, bool withBase = true) {
    const std::u16string path = folder.File(name);
    testsupport::TestMapSpec spec;
    spec.withBase = withBase;
    EXPECT_TRUE(testsupport::WriteTestMap(path, spec));
    EXPECT_TRUE(testsupport::AddUnopenedMap(context, path));
    return path;
  }

  testsupport::ScopedProgramFolder folder;
  SwitchContext context;
};

TEST_F(MapSwitchingTest, SwitchesAndRestoresTheSwitchByteAndAutoZoom) {
  const std::u16string a = AddMap(u"a.dcm");
  context.spareDrawByte = 0;
  context.jamExpiry = 999;

  EXPECT_EQ(ChangeMap(context, a, false), 0);
  EXPECT_EQ(context.MapTable().current, 0);
  EXPECT_EQ(context.switchByteDuringSelect, 1);
  EXPECT_EQ(context.autoZoomDuringSelect, 0);
  EXPECT_EQ(context.spareDrawByte, 0);
  EXPECT_EQ(context.autoZoom, 1);
  EXPECT_EQ(context.afterSwitch, 1);
  EXPECT_EQ(context.jamExpiry, 0u);
  EXPECT_EQ(context.cellPainters, 1);  // the base cell was chosen
  EXPECT_EQ(context.jamLoads, 0);      // jams were not applied before
  ASSERT_EQ(context.statusTexts.size(), 2u);
  EXPECT_EQ(context.statusTexts[0], u"Loading " + a);
  EXPECT_EQ(context.statusTexts[1], u"Indexing...");
}

TEST_F(MapSwitchingTest, AFailedSelectionReturnsItsCodeAndKeepsTheFlags) {
  AddMap(u"a.dcm");
  context.spareDrawByte = 5;
  context.jamExpiry = 999;
  // none.dcm is never written or registered, so selection fails with kSelectNoSuchMap before any
  // flag is touched.
  EXPECT_EQ(ChangeMap(context, folder.File(u"none.dcm"), true), kSelectNoSuchMap);
  EXPECT_EQ(context.spareDrawByte, 5);
  EXPECT_EQ(context.jamExpiry, 999u);
  EXPECT_EQ(context.afterSwitch, 0);
  // Auto-zoom is a saved setting: a failed switch gives it back.
  EXPECT_EQ(context.autoZoom, 1);
  ASSERT_EQ(context.statusTexts.size(), 1u);
  EXPECT_EQ(context.statusTexts[0], u"Loading " + folder.File(u"none.dcm") + u" +");

  context.autoZoom = 0;
  EXPECT_EQ(ChangeMap(context, folder.File(u"none.dcm"), false), kSelectNoSuchMap);
  EXPECT_EQ(context.autoZoom, 0);  // off stays off
}

TEST_F(MapSwitchingTest, JamsAppliedBeforeAreLoadedForTheNewMap) {
  const std::u16string a = AddMap(u"a.dcm");
  context.jamsApplied = 1;
  EXPECT_EQ(ChangeMap(context, a, false), 0);
  EXPECT_EQ(context.jamLoads, 1);
}

TEST_F(MapSwitchingTest, ReplanningWaitsForTheNextFixWhenTheGpsCanBeFollowed) {
  const std::u16string a = AddMap(u"a.dcm");
  const std::u16string b = AddMap(u"b.dcm");
  context.routeStart = {0.96, 0.65};
  context.routeFinish = {0.97, 0.66};
  context.portState = 1;
  context.fixState = 1.2;  // a fix

  // With a fix present (portState 1, fixState 1.2), replanning is deferred through a kReplan
  // request, so the last status stays "Indexing...".
  EXPECT_EQ(ChangeMap(context, a, true), 0);
  EXPECT_EQ(context.rerouteRequest.load(), jRerouteRequest::kReplan);
  EXPECT_EQ(context.statusTexts.back(), u"Indexing...");  // not planned at once

  // Without a fix the route is planned at once from the start.
  context.rerouteRequest.store(jRerouteRequest::kNone);
  // Negative fixState means no fix, so "Seeking..." shows the route being planned at once.
  context.fixState = -1.0;
  EXPECT_EQ(ChangeMap(context, b, true), 0);
  EXPECT_EQ(context.rerouteRequest.load(), jRerouteRequest::kNone);
  EXPECT_EQ(context.statusTexts.back(), u"Seeking...");

  // Without the replan flag nothing is planned.
  context.statusTexts.clear();
  EXPECT_EQ(ChangeMap(context, a, false), 0);
  EXPECT_EQ(context.statusTexts.back(), u"Indexing...");
}

TEST_F(MapSwitchingTest, NoCellClearsTheRoadEditOverlays) {
  const std::u16string plain = AddMap(u"plain.dcm", false);
  // Sets three overlay bits. A map without a base cell is expected to clear them all and
  // invalidate with flag 1.
  context.graphOverlayFlags = 1 | 2 | 4;
  EXPECT_EQ(ChangeMap(context, plain, true), 0);
  EXPECT_EQ(context.graphOverlayFlags, 0u);
  EXPECT_EQ(context.lastInvalidateFlag, 1);
  EXPECT_EQ(context.afterSwitch, 1);
}

}  // namespace
