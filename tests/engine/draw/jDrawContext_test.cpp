#include "engine/draw/jDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jMapTable.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/tilt/jTiltRenderer.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/FileSizeLimit.h"
#include "tests/support/builders/FontBuilder.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace {

using testsupport::HeadlessDrawContext;
using testsupport::HeadlessLocks;
using testsupport::ScopedProgramFolder;

// Writes the bytes as the folder's system font file and returns false if the write fails, so
// callers assert on it before building a context.
bool WriteFont(const ScopedProgramFolder& folder, const std::string& bytes) {
  return platform::WriteFileAtomically(folder.File(kSystemFontFile), bytes);
}

// A font with one block test face named Tahoma; later tests look that face up by name and cut
// these bytes in half to make a truncated file.
std::string GoodFont() {
  return testsupport::FontBuilder().Add(testsupport::BlockTestFace(u"Tahoma")).Build().bytes;
}

// Without a font file the context is still valid; the rest pins each starting value, which later
// tests rely on, such as the 50 m reroute distance.
TEST(DrawContextConstruction, StartValuesWithoutAFontFile) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  ASSERT_TRUE(context.Valid());
  EXPECT_EQ(context.GlyphFont(), nullptr);  // no "system.oaf": the context draws no text
  EXPECT_EQ(context.Message()[0], u'\0');
  EXPECT_TRUE(context.workBuffer.IsOn());
  EXPECT_NE(context.workBuffer.Data(), nullptr);
  EXPECT_EQ(context.rerouteDistanceM, 50);
  EXPECT_EQ(context.backgroundColor, 0xE0E0E0u);
  // GetStart and GetFinish accept a null out pointer and then only report whether that end is set.
  EXPECT_EQ(context.GetStart(nullptr), 0);
  EXPECT_EQ(context.GetFinish(nullptr), 0);
  EXPECT_EQ(context.routeLine.pointCount, 0);
  EXPECT_EQ(context.routeLine.points, nullptr);
  EXPECT_EQ(context.routeLine.maneuverCode, kManeuverOffRoute);
  // Pins the 16-bit value of kManeuverOffRoute as well as the named constant.
  EXPECT_EQ(static_cast<uint16_t>(context.routeLine.maneuverCode), 58336);
  // With no route, the distance and each route index start at -1.
  EXPECT_EQ(context.routeLine.distanceToManeuverM, -1);
  EXPECT_EQ(context.routeLine.lastMatchedSegment, -1);
  EXPECT_EQ(context.routeLine.maneuverPoint, -1);
  EXPECT_EQ(context.routeLine.selectedSegment, -1);
  EXPECT_EQ(context.fixState, -3.0);
  EXPECT_EQ(context.courseDeg, -7200.0);
  EXPECT_EQ(context.guidanceWord, 15000);
  EXPECT_EQ(context.textScale, 1.3);
  EXPECT_EQ(context.showJams, 3);
  EXPECT_EQ(context.orienter, 1);
  EXPECT_EQ(context.autoZoom, 1);
  EXPECT_EQ(context.autoZoomLevel, 4);
  EXPECT_EQ(context.startupViewMode, 2);
  EXPECT_EQ(context.shellOption, 1);
  EXPECT_EQ(context.routeOverlay, 1);
  EXPECT_EQ(context.statusCanvasValue, 160);
  // Only the left and bottom sides are checked; both start at -1.
  EXPECT_EQ(context.drawingRect.left, -1);
  EXPECT_EQ(context.drawingRect.bottom, -1);
  // The tilted view's renderer, bound to the program's camera, empty until a pass fills it.
  ASSERT_NE(context.renderer, nullptr);
  // Compares addresses: the renderer uses the program-wide perspective instance, not a copy.
  EXPECT_EQ(&context.renderer->Camera(), &jPerspective::Instance());
  EXPECT_EQ(context.renderer->Walls().Count(), 0);
  // A capacity of 0 means no wall storage is reserved before a pass.
  EXPECT_EQ(context.renderer->Walls().Capacity(), 0);
  EXPECT_EQ(context.tilt, 0.0);
  // No canvas exists before MakeCanvases.
  EXPECT_EQ(context.Canvas(0), nullptr);
}

TEST(DrawContextConstruction, LoadsTheFontFromTheProgramFolder) {
  ScopedProgramFolder folder;
  ASSERT_TRUE(WriteFont(folder, GoodFont()));
  HeadlessDrawContext context;
  ASSERT_NE(context.GlyphFont(), nullptr);
  // Expects 0 for Tahoma, the only face GoodFont added.
  EXPECT_EQ(FindBitmapFace(context.GlyphFont(), u"Tahoma"), 0);
  // The screen's canvases draw with the context's font.
  ASSERT_TRUE(context.MakeCanvases(64, 48));
  EXPECT_EQ(context.Canvas(0)->font, context.GlyphFont());
  EXPECT_EQ(context.Canvas(1)->font, context.GlyphFont());
}

// Three bad files: an empty one, the first half of a good font and a short string that is not a
// font; each pass builds a fresh context because the font is read only at construction.
TEST(DrawContextConstruction, ABadFontFileLeavesTheContextWithoutText) {
  ScopedProgramFolder folder;
  const std::string good = GoodFont();
  // The length argument keeps the embedded zero bytes that a plain string literal would cut off.
  for (const std::string& bytes : {std::string(), good.substr(0, good.size() / 2),
                                   std::string("\x05\x00\x01garbage", 10)}) {
    ASSERT_TRUE(WriteFont(folder, bytes));
    HeadlessDrawContext context;
    EXPECT_TRUE(context.Valid());
    // The byte count in the failure text identifies which of the three files failed.
    EXPECT_EQ(context.GlyphFont(), nullptr) << bytes.size() << " bytes";
    EXPECT_TRUE(context.MakeCanvases(32, 32));  // canvases without text still work
  }
}

TEST(DrawContextConstruction, NoMemoryForTheMessageBufferLeavesAnInvalidContext) {
  testsupport::HeapFailures heapFailures;
  ScopedProgramFolder folder;
  ASSERT_TRUE(WriteFont(folder, GoodFont()));
  // Fails only allocations of exactly the message buffer's size in bytes, so the font file exists
  // but construction stops at the buffer.
  heapFailures.Fail([](uint32_t size) { return size == kMessageBufferChars * sizeof(char16_t); });
  {
    HeadlessDrawContext context;
    // Stops failing right after construction, so the checks and the teardown allocate normally.
    heapFailures.Stop();
    EXPECT_FALSE(context.Valid());
    EXPECT_EQ(context.Message(), nullptr);
    EXPECT_EQ(context.GlyphFont(), nullptr);  // nothing past the failure was taken
    context.SetMessage(u"ignored");          // and nothing crashes on the missing buffer
    context.ClearMessage();
  }
  heapFailures.Stop();
}

// Records the order in which the levels of a context go.
std::string g_teardown;

// Adds one level above HeadlessDrawContext; its destructor runs first and records whether the
// lower levels still hold their state.
class RecordingContext : public HeadlessDrawContext {
 public:
  ~RecordingContext() override {
    // The drawing level's state is still whole while an upper level goes.
    g_teardown += Valid() && GlyphFont() != nullptr && Canvas(0) != nullptr ? "upper+" : "upper-";
  }
};

// Fills each array the context owns with jAlloc memory and destroys the context through a jContext
// pointer, which reaches RecordingContext's destructor only through virtual destruction.
TEST(DrawContextDestruction, ReleasesEverythingItOwnsThroughTheBasePointer) {
  ScopedProgramFolder folder;
  ASSERT_TRUE(WriteFont(folder, GoodFont()));
  g_teardown.clear();
  // Declared outside the inner scope so the context outlives it.
  std::unique_ptr<jContext> base;
  {
    auto context = std::make_unique<RecordingContext>();
    ASSERT_TRUE(context->MakeCanvases(40, 30));
    // Everything the context owns, so that a missed release shows as a leak under ASan.
    context->viaPoints = static_cast<jGeoPoint*>(jAlloc(3 * sizeof(jGeoPoint), "test", __LINE__));
    context->viaPointCount = 3;
    context->userJamCount = 2;
    // 8 bytes hold two int32_t values, matching userJamCount of 2; the times array below is sized
    // the same way.
    context->userJamSegments = static_cast<int32_t*>(jAlloc(8, "test", __LINE__));
    context->userJamTimes = static_cast<uint32_t*>(jAlloc(8, "test", __LINE__));
    context->routeLine.points =
        static_cast<jGeoPoint*>(jAlloc(2 * sizeof(jGeoPoint), "test", __LINE__));
    context->routeLine.pointCount = 2;
    context->routeOutline = static_cast<jPoint*>(jAlloc(4 * sizeof(jPoint), "test", __LINE__));
    context->routeOutlineCount = 4;
    context->drawBuffer = jAlloc(100, "test", __LINE__);
    context->drawBufferBytes = 100;
    // Puts text in the message buffer so it also holds data at teardown.
    context->SetMessage(u"<< NO MEMORY >>");
    // Moves ownership to the base pointer; the end of the scope then destroys nothing.
    base = std::move(context);
  }
  // Runs the whole destructor chain from the top level down.
  base.reset();
  // Exactly one record, with the plus sign: the upper destructor ran once while font, canvas and
  // validity were intact.
  EXPECT_EQ(g_teardown, "upper+");
}

TEST(DrawContextDestruction, AdoptingACanvasReplacesTheOneHeldBefore) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  ASSERT_TRUE(context.MakeCanvases(16, 16));
  // After AdoptCanvas the context holds this canvas, so the test never destroys it itself.
  GraphicsCanvas* replacement = CreateDibCanvas(nullptr, 8, 8);
  ASSERT_NE(replacement, nullptr);
  context.AdoptCanvas(0, replacement);  // the old canvas is destroyed (ASan would see a leak)
  EXPECT_EQ(context.Canvas(0), replacement);
  context.AdoptCanvas(0, replacement);  // the same canvas again is kept, not destroyed
  // IsCanvas shows the slot still holds a live canvas after adopting the same one.
  EXPECT_TRUE(IsCanvas(context.Canvas(0)));
  context.AdoptCanvas(2, nullptr);      // no such slot: nothing happens
  EXPECT_EQ(context.Canvas(2), nullptr);
}

// A shell-like level that overrides a few operations of the drawing level's table; calls
// through the base classes must reach them.
class OverridingContext : public HeadlessDrawContext {
 public:
  bool IsNight() const override { return true; }
  int GetCodePage() const override { return 1251; }
  double RunLabelScale2() const override { return 1.8; }
  void OnMapTableChanged() override { ++tableChanges; }
  int LoadJams(int flag) override { return 1000 + flag; }
  int OnKeyRight(int32_t, int32_t) override { return 77; }
  int LinkRouteEdges(int32_t a, int32_t b) override { return a + b; }
  std::u16string GetLoadingText(const char16_t* mapName, int) override {
    return std::u16string(u"Loading ") + mapName;
  }
  // Counts OnMapTableChanged calls that reach this level.
  int tableChanges = 0;
};

// Each call goes through a jDrawContext or jContext reference; every answer checked must come from
// OverridingContext's overrides.
TEST(DrawContextTable, UpperLevelOverridesAreReachedThroughTheBase) {
  ScopedProgramFolder folder;
  OverridingContext shell;
  jDrawContext& draw = shell;
  jContext& core = shell;
  EXPECT_TRUE(draw.IsNight());
  EXPECT_EQ(draw.GetCodePage(), 1251);
  EXPECT_EQ(draw.RunLabelScale2(), 1.8);
  EXPECT_EQ(draw.RunLabelScale(), 0.7);  // not overridden: the drawing level's
  draw.OnMapTableChanged();
  EXPECT_EQ(shell.tableChanges, 1);
  EXPECT_EQ(draw.LoadJams(5), 1005);
  EXPECT_EQ(draw.OnKeyRight(kKeyShortPress, kKeyShortPress), 77);
  // LinkRouteEdges is called through the core level; 3 + 4 = 7 shows it reached the top.
  EXPECT_EQ(core.LinkRouteEdges(3, 4), 7);
  EXPECT_EQ(draw.GetLoadingText(u"city", 0), u"Loading city");
  // The night remap follows the overridden night test.
  EXPECT_EQ(draw.NightColor(0xFFFFFF), 0xA0A0A0u);
}

TEST(DrawContextTable, OwnOperationsOfTheTable) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  jDrawContext& draw = context;
  // The qualified call skips virtual dispatch and gives jDrawContext's own answer, 0, while the
  // plain call reaches the headless level.
  EXPECT_EQ(draw.jDrawContext::GetCodePage(), 0);
  EXPECT_EQ(draw.GetCodePage(), 1252);  // the headless level's answer
  EXPECT_EQ(draw.RequestJamReport(7), 1);
  EXPECT_EQ(draw.JamOverlayValue(), 100);
  EXPECT_EQ(draw.LabelSizeFactor(), 1.0);
  EXPECT_EQ(draw.LabelSizeFactor2(), 1.0);
  EXPECT_EQ(draw.LabelOffsetFactor(), 0.0);
  EXPECT_EQ(draw.RunLabelScale(), 0.7);
  EXPECT_EQ(draw.RunLabelScale2(), 1.25);
  EXPECT_EQ(draw.RunWidthFactor(), 6.0);
  EXPECT_EQ(draw.RunWidthFactor2(), 1.5);
  EXPECT_EQ(draw.JamLineWidth(), 3.0);
  EXPECT_EQ(draw.JamRampGreen(), 175);
  EXPECT_EQ(draw.JamRampTop(), 70);
  EXPECT_EQ(draw.GetDrawingText(), u"Drawing...");
  EXPECT_EQ(draw.GetSeekingText(), u"Seeking...");
  EXPECT_EQ(draw.GetIndexingText(), u"Indexing...");
  EXPECT_EQ(draw.GetScanningText(), u"Scanning...");
  EXPECT_EQ(draw.GetLoadingText(u"map", 1), u"Loading...");
  EXPECT_EQ(draw.GetApplyingJamsText(), u"Applying Jams...");
  // Qualified call for the core level's own answer.
  EXPECT_EQ(draw.jContext::ShellHook(), 1);
  EXPECT_EQ(draw.AllowPatternFill(), 1);

  // The key starts non-empty and length starts at 8; with no jam data the call returns 0, sets
  // length to 0 and writes an empty string.
  char key[8] = {'x', 'y'};
  int32_t length = sizeof(key);
  EXPECT_EQ(draw.GetJamKeyText(key, length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(key[0], '\0');

  // Stores both values and sets the atomic pendingView flag to 1.
  EXPECT_EQ(draw.SetPendingView(1.5, -2.5), 1);
  EXPECT_EQ(context.pendingView.load(), 1);
  EXPECT_EQ(context.pendingViewFirst, 1.5);
  EXPECT_EQ(context.pendingViewSecond, -2.5);

  // shellOption starts at 1, so 0 shows the setter wrote it.
  draw.SetShellOption(0);
  EXPECT_EQ(context.shellOption, 0);
  draw.EnterZoomKeys();
  EXPECT_EQ(context.keyMode, 1);
  draw.LeaveZoomKeys();
  EXPECT_EQ(context.keyMode, 0);
  draw.ShowClock(1);
  EXPECT_EQ(context.clockFlag, 1);
  // These hooks and notifications change nothing the test checks; it shows only that they can be
  // called on a plain context.
  draw.SpareHook1();
  draw.SpareHook2();
  draw.SpareHook3();
  draw.OnMapChanged();
  draw.OnMapTableChanged();
}

TEST(DrawContextSettings, RerouteDistanceBySettingIndex) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  // Indexes 0 to 6 map to 30 to 500 m; 7 and -1 are outside the table and give 50, the starting
  // value.
  struct Case {
    int index;
    int32_t metres;
  } const cases[] = {{0, 30}, {1, 50}, {2, 100}, {3, 200}, {4, 300},
                     {5, 400}, {6, 500}, {7, 50}, {-1, 50}};
  for (const Case& c : cases) {
    context.SetRerouteDistance(c.index);
    // The index in the failure text names the failing case.
    EXPECT_EQ(context.rerouteDistanceM, c.metres) << "index " << c.index;
  }
}

TEST(DrawContextSettings, RouteEndsAreUnsetUntilALatitudeIsGiven) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  jGeoPoint out{9.0, 9.0};
  EXPECT_EQ(context.GetFinish(&out), 0);
  EXPECT_EQ(out.latitude, 9.0);  // untouched
  // Once an end is set, GetFinish copies both coordinates into out.
  context.routeFinish = {0.96, 0.65};
  EXPECT_NE(context.GetFinish(&out), 0);
  EXPECT_EQ(out.latitude, 0.96);
  EXPECT_EQ(out.longitude, 0.65);
  // A null out pointer still reports the end as set.
  EXPECT_NE(context.GetFinish(nullptr), 0);
  context.routeStart = {0.0, 0.0};  // the equator is a valid start
  EXPECT_NE(context.GetStart(nullptr), 0);
}

TEST(DrawContextSettings, NightModeSwitchesTheBackgroundAndMarksTheMap) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  // Clears the view-changed flag first, so the check after SetNightMode shows that the switch set
  // it.
  context.SetViewChanged(false);
  context.SetNightMode(true);
  EXPECT_TRUE(context.IsNight());
  // 0x606060 at night against 0xE0E0E0 by day.
  EXPECT_EQ(context.backgroundColor, 0x606060u);
  EXPECT_TRUE(context.ViewChanged());
  // At night black maps to 0xA0A0A0 while 0x123456 passes through unchanged; by day black stays 0.
  EXPECT_EQ(context.NightColor(0x000000), 0xA0A0A0u);
  EXPECT_EQ(context.NightColor(0x123456), 0x123456u);
  context.SetViewChanged(false);
  context.SetNightMode(false);
  EXPECT_EQ(context.backgroundColor, 0xE0E0E0u);
  EXPECT_TRUE(context.ViewChanged());
  EXPECT_EQ(context.NightColor(0x000000), 0u);
  EXPECT_EQ(context.NightColorLight(0xE0FFFF), 0xFAFAFAu);  // by day as well
  EXPECT_EQ(context.NightColorPale(0xFAE6E6), 0xE6E6E6u);
  EXPECT_EQ(context.NightColorDim(0x3366CC), 0x3366CCu);
}

// SetSelectedObject returns the previous id and marks the view changed only when the id differs: 0
// to 42 and 42 to 0 redraw, 42 to 42 does not.
TEST(DrawContextSettings, SelectingAnObjectRedrawsOnlyOnAChange) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  context.SetViewChanged(false);
  EXPECT_EQ(context.SetSelectedObject(42), 0);
  EXPECT_TRUE(context.ViewChanged());
  context.SetViewChanged(false);
  EXPECT_EQ(context.SetSelectedObject(42), 42);
  EXPECT_FALSE(context.ViewChanged());
  EXPECT_EQ(context.SetSelectedObject(0), 42);
  EXPECT_TRUE(context.ViewChanged());
}

// A full disk loses the error log too: the user is told on screen.
TEST(DrawContextSettings, AUserFileThatCannotBeWrittenShowsAStatusText) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  // One named bookmark gives the save something to write.
  context.Bookmarks().Push(0.1, 0.2)->SetName(u"home");
  // Cleared so only the failed save's text is counted.
  context.statusTexts.clear();
  {
    // Caps written files at one byte for this scope, so the save returns 0.
    testsupport::ScopedFileSizeLimit fullDisk(1);
    ASSERT_TRUE(fullDisk.Active());
    EXPECT_EQ(context.SaveBookmarks(folder.File(u"bookmarks.txt")), 0);
  }
  // The status text names the file that could not be saved.
  ASSERT_EQ(context.statusTexts.size(), 1u);
  EXPECT_EQ(context.statusTexts[0], u"<< CANNOT SAVE bookmarks.txt >>");
  // Once the limit is gone the save returns 1 and adds no new status text.
  EXPECT_EQ(context.SaveBookmarks(folder.File(u"bookmarks.txt")), 1);
  EXPECT_EQ(context.statusTexts.size(), 1u);
}

TEST(DrawContextSettings, UndoJamSpeedsFreesTheAppliedList) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  auto* entries = static_cast<uint32_t*>(jAlloc(2 * sizeof(uint32_t), __FILE__, __LINE__));
  ASSERT_NE(entries, nullptr);
  // Each entry packs one value above the low 8 bits and one in them: 5 << 8 | 20 is 1300, 7 << 8 |
  // 10 is 1802.
  entries[0] = 5u << 8 | 20u;
  entries[1] = 7u << 8 | 10u;
  // The list takes the jAlloc array; the test never frees it, so UndoJamSpeeds must.
  context.appliedJamSpeeds.Adopt(entries, 2);
  EXPECT_TRUE(context.appliedJamSpeeds.Applied());
  context.UndoJamSpeeds();
  EXPECT_EQ(context.appliedJamSpeeds.Count(), 0);
  EXPECT_FALSE(context.appliedJamSpeeds.Applied());
}

TEST(DrawContextMessages, TheMessageBufferKeepsTheLastTextCutToItsSize) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  context.SetMessage(u"<< CANNOT ATTACH MAP CELL >>");
  EXPECT_EQ(std::u16string(context.Message()), u"<< CANNOT ATTACH MAP CELL >>");
  const std::u16string longText(5000, u'x');
  context.SetMessage(longText);
  // 5000 characters are cut to kMessageBufferChars - 1, leaving room for the terminating zero.
  EXPECT_EQ(std::u16string(context.Message()).size(), size_t{kMessageBufferChars - 1});
  // ClearMessage keeps the buffer and writes a zero at its start.
  context.ClearMessage();
  EXPECT_EQ(context.Message()[0], u'\0');
}

TEST(DrawContextCanvases, GetCanvasFindsOnlyTheRegisteredCanvases) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  // Before any canvas exists a null DC finds nothing.
  EXPECT_EQ(context.GetCanvas(nullptr), nullptr);
  ASSERT_TRUE(context.MakeCanvases(120, 80));
  // A width of 120 gives a right edge of 119: the rectangle's edges are inclusive.
  EXPECT_EQ(context.GetViewRect().right, 119);
  EXPECT_EQ(context.GetCanvas(context.Dc(0)), context.Canvas(0));
  EXPECT_EQ(context.GetCanvas(context.Dc(1)), context.Canvas(1));
  EXPECT_NE(context.Canvas(0), context.Canvas(1));
  GraphicsCanvas* stranger = CreateDibCanvas(nullptr, 10, 10);
  ASSERT_NE(stranger, nullptr);
  // A canvas the context did not make is not found; the test destroys it because the context never
  // owned it.
  EXPECT_EQ(context.GetCanvas(CanvasGetDC(stranger)), nullptr);
  DestroyCanvas(stranger);
}

TEST(DrawContextStandins, NeutralAnswers) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  ASSERT_TRUE(context.MakeCanvases(60, 40));
  DeviceContext dc = context.Dc(0);
  jDrawContext& draw = context;
  EXPECT_EQ(draw.LinkRouteEdges(1, -2), 0);
  EXPECT_EQ(draw.LoadJams(0), 1);         // no current map
  EXPECT_EQ(draw.ChooseCell(nullptr), nullptr);
  // DrawView returns 0 and DrawMaps 1, both given the inclusive rectangle of the 60 by 40 canvas.
  EXPECT_EQ(draw.DrawView(dc, 0, 0, 59, 39), 0);
  EXPECT_EQ(draw.DrawMaps(dc, {0, 0, 59, 39}), 1);
  draw.DrawSavedRoutes(dc);
  draw.DrawRouteGroup(dc, nullptr);
  draw.UndoJamSpeeds();
  draw.ClearPositionLog(1);
  EXPECT_EQ(draw.ApplyChartUpdates(nullptr, 0), 0);
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kMapData), 0);  // DrawMaps left the lock

  // The UI font face is a global switch; resetting it to false keeps later tests on Tahoma.
  SetAltUIFont(false);
  EXPECT_EQ(std::u16string(GetUIFontFace()), u"Tahoma");
  SetAltUIFont(true);
  EXPECT_EQ(std::u16string(GetUIFontFace()), u"Arial");
  SetAltUIFont(false);
}

TEST(DrawContextStandins, DrawMapsReportsALockThatCannotBeTaken) {
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
  context.locks.SetRefuse(HeadlessLocks::kMapData, true);
  // With the map-data lock refused DrawMaps returns 0, even with a null device context.
  EXPECT_EQ(context.DrawMaps(nullptr, {0, 0, 9, 9}), 0);
}

TEST(HeadlessDrawContextTest, DrawsNothingYetWithoutCrashing) {
  ScopedProgramFolder folder;
  ASSERT_TRUE(WriteFont(folder, GoodFont()));
  // Made before the context, so GetTicks reads the fake clock, which starts at 1000.
  testsupport::FakeClock clock;
  HeadlessDrawContext context;
  ASSERT_TRUE(context.MakeCanvases(240, 320));
  DeviceContext dc = context.Dc(0);
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  ASSERT_NE(canvas, nullptr);
  // Samples the first pixel and the one at (120, 160), the middle of the 240 by 320 canvas; stride
  // counts pixels per row.
  const uint16_t before = canvas->pixels[0];

  EXPECT_EQ(context.DrawView(dc, 0, 0, 239, 319), 0);
  context.DrawSavedRoutes(dc);
  EXPECT_EQ(canvas->pixels[0], before);
  EXPECT_EQ(canvas->pixels[120 + 160 * canvas->stride], before);

  // The services the drawing relies on.
  EXPECT_EQ(context.GetTicks(), 1000u);
  clock.Advance(250);
  EXPECT_EQ(context.GetTicks(), 1250u);
  // Red goes to the low byte: (1, 2, 3) packs to 0x030201.
  EXPECT_EQ(context.MakeColor(1, 2, 3), 0x030201u);
  int r = 0, g = 0, b = 0;
  context.SplitColor(0x030201, r, g, b);
  // 1 * 10000 + 2 * 100 + 3 = 10203 checks all three channels in one comparison.
  EXPECT_EQ(r * 10000 + g * 100 + b, 10203);
  // SetDCTextColor returns the previous color, 0 on a new canvas.
  EXPECT_EQ(context.SetDCTextColor(dc, 0x00FF00), 0u);
  EXPECT_EQ(context.GetDCTextColor(dc), 0x00FF00u);
  EXPECT_EQ(context.SetDCTextColor(dc, 0x0000FF), 0x00FF00u);
  context.ShowStatusText(nullptr, u"Drawing...");
  ASSERT_EQ(context.statusTexts.size(), 1u);
  EXPECT_EQ(context.statusTexts[0], u"Drawing...");
  context.DrawFrame(dc);
  EXPECT_EQ(context.framesDrawn, 1);
  context.ScrollBy(dc, -3, 4);
  ASSERT_EQ(context.scrolls.size(), 1u);
  EXPECT_EQ(context.scrolls[0].dy, 4);
  context.SetViewChanged(false);
  // Invalidate both marks the view changed and counts the call.
  context.Invalidate(1);
  EXPECT_TRUE(context.ViewChanged());
  EXPECT_EQ(context.invalidations, 1);
  EXPECT_EQ(context.GetPortState(), 0);
  context.CheckAutoReroute();
  EXPECT_EQ(context.autoRerouteChecks, 1);
  EXPECT_EQ(context.GetModulePath(u"atlas"), folder.File(u"atlas"));
  // Two takes leave depth 2, two releases empty it, and a third release returns 0.
  EXPECT_EQ(context.LockView(1), 1);
  EXPECT_EQ(context.LockView(1), 1);  // recursive, as the screen level's
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kView), 2);
  context.LockView(0);
  context.LockView(0);
  EXPECT_EQ(context.LockView(0), 0);  // not held
}

// ---- The map-table operations through the context ----

class DrawContextMapTest : public ::testing::Test {
 protected:
  // Writes a map archive whose catalog lists one base chart near 55 to 56 north and 37 to 38 east,
  // plus a chart holding one object, then adds a table entry with a new jChartSet; with valid
  // false the catalog is text the reader rejects.
  std::u16string AddMap(std::u16string_view name, bool valid = true) {
    const std::u16string path = folder.File(name);
    testsupport::CatalogChart base;
    base.name = "*@base";
    base.north = 55.9;
    base.west = 37.1;
    base.south = 55.1;
    base.east = 37.9;
    testsupport::CatalogBuilder catalog;
    catalog.Version(1).Scale(10000).Extent(56, 37, 55, 38).Chart(base);
    mapwriter::ChartBuilder chart;
    // One object spanning (0, 0) to (500, 800).
    chart.AddObjectFeature(chart.AddObject({{0, 0}, {500, 800}}));
    mapwriter::MapArchiveBuilder archive;
    archive.Add("Catalog", valid ? catalog.Build() : std::string("2 bad extent\n"))
        .Add("base", chart.Build());
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(archive.WriteTo(path));
    jMapTableEntry* entry = context.MapTable().AddEntry();
    EXPECT_TRUE(entry->SetPath(path.c_str()));
    entry->SetMapSet(new jChartSet(&context));
    return path;
  }
  // Recovers the jChartSet stored on the entry at this index.
  jChartSet* SetOf(int32_t index) {
    return jChartSet::Of(context.MapTable().Entry(index)->MapSet());
  }

  // Declared before the context, so the folder is built first and destroyed last, as members are
  // initialized in declaration order.
  ScopedProgramFolder folder;
  HeadlessDrawContext context;
};

TEST_F(DrawContextMapTest, OpeningFailuresGoToTheMessageBuffer) {
  AddMap(u"broken.dcm", false);
  // The bad catalog makes OpenMapFile return 2 and write the file name and code into the message
  // buffer; a null entry returns 1.
  EXPECT_EQ(context.OpenMapFile(context.MapTable().Entry(0), {}), 2);
  EXPECT_EQ(std::u16string(context.Message()), u"<< broken.dcm error 2 >>");
  EXPECT_EQ(context.OpenMapFile(nullptr, {}), 1);
}

TEST_F(DrawContextMapTest, SelectMapByNameAndChooseCellUseThePainterFactory) {
  const std::u16string a = AddMap(u"a.dcm");
  const std::u16string b = AddMap(u"b.dcm");
  // A path that is not in the table gives kSelectNoSuchMap.
  EXPECT_EQ(context.SelectMapByName(folder.File(u"c.dcm")), kSelectNoSuchMap);
  ASSERT_EQ(context.SelectMapByName(b), 0);
  // Selecting b makes index 1 current.
  EXPECT_EQ(context.MapTable().current, 1);
  const char16_t* name = context.GetMapName(SetOf(1));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), b);

  // ChooseCell builds the chart through the headless painter factory; cellPainters counts each
  // painter made.
  jUpdatableChart* chart = context.ChooseCell(SetOf(1));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->MapSet(), SetOf(1));
  EXPECT_NE(chart->DrawList(), nullptr);
  EXPECT_EQ(context.cellPainters, 1);
  EXPECT_EQ(context.ChooseCell(SetOf(1)), chart);  // kept, no second painter
  EXPECT_EQ(context.cellPainters, 1);
  EXPECT_EQ(context.ApplyChartUpdates(SetOf(1), 0), 0);  // no overlays beside the map
  EXPECT_EQ(context.LoadJams(0), 3);                    // a current map, but no jam file

  // A painter that cannot be made leaves the chart unloaded.
  context.OpenMapFile(context.MapTable().Entry(0), {});
  ASSERT_NE(SetOf(0)->entries, nullptr);
  context.failCellPainter = true;
  EXPECT_EQ(context.ChooseCell(SetOf(0)), nullptr);
  // After the failure the entry's chart stays null.
  EXPECT_EQ(SetOf(0)->entries[0].chart, nullptr);
  // Without the map-table lock nothing is chosen.
  context.failCellPainter = false;
  context.locks.SetRefuse(HeadlessLocks::kMapData, true);
  EXPECT_EQ(context.ChooseCell(SetOf(0)), nullptr);
  // SelectMapByName also needs that lock and reports kSelectLockFailed.
  EXPECT_EQ(context.SelectMapByName(a), kSelectLockFailed);
}

// On a full disk the chart still loads from the archive; the user is told its memory image was
// not saved.
TEST_F(DrawContextMapTest, AChartImageThatCannotBeSavedShowsAStatusText) {
  const std::u16string a = AddMap(u"a.dcm");
  // With mappedMemory on, ChooseCell also saves a memory image of the chart, named after the map.
  context.mappedMemory = 1;
  ASSERT_EQ(context.SelectMapByName(a), 0);
  context.statusTexts.clear();
  {
    testsupport::ScopedFileSizeLimit fullDisk(1);
    ASSERT_TRUE(fullDisk.Active());
    EXPECT_NE(context.ChooseCell(SetOf(0)), nullptr);
  }
  // Searched rather than indexed, since other status texts may come before it.
  EXPECT_NE(std::find(context.statusTexts.begin(), context.statusTexts.end(),
                      u"<< CANNOT SAVE a.mem.bin >>"),
            context.statusTexts.end());
}

// The host answers from the context's current fields, so changes after MapHost() show through it.
TEST_F(DrawContextMapTest, TheMapHostAnswersWithTheContextsSettings) {
  jMapHost& host = context.MapHost();
  EXPECT_EQ(&host.MapContext(), &context);
  EXPECT_FALSE(host.MappedMemoryOn());
  EXPECT_FALSE(host.UseLimitsUpdOn());
  context.mappedMemory = 1;
  context.useLimitsUpd = 1;
  EXPECT_TRUE(host.MappedMemoryOn());
  EXPECT_TRUE(host.UseLimitsUpdOn());
  // The host's status text goes into the context's message buffer.
  host.SetStatusText(u"<< CANNOT READ FILE x >>");
  EXPECT_EQ(std::u16string(context.Message()), u"<< CANNOT READ FILE x >>");
}

}  // namespace
