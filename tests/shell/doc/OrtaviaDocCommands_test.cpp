// The document's commands: the map choice over "filelist", the point actions (a finish over
// stop-overs asks first), the bookmarks' end codes, the defaults, the GPS switch's failure, the
// route file's name check, screenshots and their failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/DibImage.h"
#include "engine/graphics/graphics.h"
#include "engine/draw/route/jRouteLineEdit.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/serial/SerialPortTable.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "shell/startup/MapNameCache.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/ScreenshotNames.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/program/ShellDocument.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/screens/search/CFullSearch.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"
#include "ui/toolkit/TimingLog.h"

namespace shell {
namespace {

// One message box the document asked for, with the text and flags it passed.
struct Box {
  std::u16string text;
  uint32_t flags;
};

// Every message box goes through messageAnswer, which records it in boxes and returns answer. A
// test picks the user's reply by setting answer before the command. Shell services are reset on
// construction and destruction, so each test starts and ends from the reset state.
struct OrtaviaDocCommandsTest : ::testing::Test, testsupport::ShellDocument<> {
  OrtaviaDocCommandsTest() {
    platform::ResetShellServices();
    doc.messageAnswer = [this](std::u16string_view text, uint32_t flags) {
      boxes.push_back({std::u16string(text), flags});
      return answer;
    };
  }
  ~OrtaviaDocCommandsTest() override {
    platform::ResetShellServices();
  }
  // Copies the demo map from the program folder into the test folder and returns its path in
  // platform form. copy_file throws if the target already exists, so each name can be copied only
  // once per test.
  std::u16string CopyDemoMap(const char* name) {
    const std::filesystem::path source = std::filesystem::path(ORTNAV_PROGRAM_FOLDER_DIR) / "democity.dcm";
    const std::filesystem::path target = std::filesystem::path(folder.NativePath()) / name;
    std::filesystem::copy_file(source, target);
    return platform::FromNativePath(target.string());
  }
  std::vector<Box> boxes;
  int answer = 1;
};

// The map choice on the program's own skin, in the document's program folder, run by a script.
struct OrtaviaDocMapChoiceTest : OrtaviaDocCommandsTest {
  // The map choice dialog is replaced by a scripted run on the skin. runs counts the openings, and
  // the script must report no error. The dialog's selected text is kept before the run's end code
  // goes back to the document.
  OrtaviaDocMapChoiceTest() {
    doc.mapChoiceDialog = [this](screens::CAtlasDlg& dialog) {
      ++runs;
      const testsupport::SkinDialogRun run = runner.Run(dialog, script);
      EXPECT_EQ(run.error, "");
      chosenText = dialog.GetSelectedText();
      return run.endCode;
    };
  }
  // Without the skin files no dialog can run, so a failed write stops the test here.
  void SetUp() override { ASSERT_TRUE(skin.Written()); }

  testsupport::DefaultSkinSession skin{folder};
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::SkinDialogRunner runner{{240, 320}};
  std::string script;
  int runs = 0;
  std::u16string chosenText;
};

TEST_F(OrtaviaDocMapChoiceTest, TheMapChoiceNamesFoundMapsAndOpensTheChosenOne) {
  const std::u16string map = CopyDemoMap("democity.dcm");
  // A cache without its header is no cache.
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"filelist"), std::string("x\0\n\0", 4)));
  // The script ticks the list item and then taps load, so one map is chosen.
  script = "wait 100\ntap item setcheck\ntap item load\nwait 100";
  doc.OpenMaps();
  ASSERT_EQ(runs, 1);
  EXPECT_FALSE(chosenText.empty());
  std::vector<MapNameEntry> cached;
  // OpenMaps ignored the headerless file and wrote a fresh cache, which names the copied map by
  // its path and by the text the dialog showed for it.
  ASSERT_TRUE(ParseMapNameCache(testsupport::ReadFileText(folder.File(u"filelist")), cached));
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].path, map);
  EXPECT_EQ(cached[0].name, chosenText);
  // The chart set and the map table are read under the map data lock.
  jContextLock maps(context, &jContext::LockMapData);
  ASSERT_NE(context.CurrentChartSet(), nullptr);
  EXPECT_EQ(std::u16string(context.MapTable().Entry(context.MapTable().current)->Path()), map);
}

TEST_F(OrtaviaDocMapChoiceTest, ClosingTheMapChoiceChangesNothing) {
  CopyDemoMap("democity.dcm");
  // Ticked, then closed: the tick is not a choice.
  script = "wait 100\ntap item setcheck\ntap item StdButtonClose\nwait 100";
  doc.OpenMaps();
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(context.MapTable().count, 0);
}

TEST_F(OrtaviaDocCommandsTest, OpeningAMapKeepsAViewThatLiesOnIt) {
  const std::u16string map = CopyDemoMap("democity.dcm");
  // The 240x320 view gives the screen rect that the centre and the moved point below are taken
  // from.
  context.ResizeView(240, 320);
  ASSERT_TRUE(doc.OpenMapFile(map));
  // The map's own centre and scale at first.
  const jGeoBox first = context.GetViewExtent();
  EXPECT_GT(first.north, first.south);
  // Moved within the map and zoomed: opening it again keeps both.
  const jBox rect = context.GetViewRect();
  // Moving the centre 10 pixels right and down and halving the scale make both differ from the
  // map's defaults. Reopening must keep them, because the view still lies on the map.
  ASSERT_TRUE(context.CenterOnScreenPoint(rect.right / 2 + 10, rect.bottom / 2 + 10));
  ASSERT_TRUE(context.SetScale(context.Scale() / 2));
  const double scale = context.Scale();
  const jGeoBox before = context.GetViewExtent();
  ASSERT_TRUE(doc.OpenMapFile(map));
  EXPECT_EQ(context.Scale(), scale);
  EXPECT_EQ(context.GetViewExtent().north, before.north);
  EXPECT_EQ(context.GetViewExtent().west, before.west);
  // Far away: the map's centre again.
  const jGeoPoint far{10 * kRadiansPerDegree, 10 * kRadiansPerDegree};
  // The anchor is the rect's middle rounded up: for x from 0 to 239 it is (0 + 239 + 1) / 2 = 120.
  const jPoint anchor{(rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2};
  // Centred ten degrees away, the view no longer lies on the map, so reopening returns to the
  // first extent.
  ASSERT_TRUE(context.SetView(scale, &far, &anchor));
  ASSERT_TRUE(doc.OpenMapFile(map));
  EXPECT_EQ(context.GetViewExtent().north, first.north);
  // A missing file is refused.
  EXPECT_FALSE(doc.OpenMapFile(folder.File(u"none.dcm")));
}

// A map opened by path shows its chart's own centre point (the middle of the chart's bounds when
// the chart names none) at the smaller of the catalog's and the chart's scale, not the middle of
// the catalog's base-chart line.
TEST_F(OrtaviaDocCommandsTest, OpeningAMapShowsItsChartsCentreAndTheSmallerScale) {
  // A zero anchor latitude and longitude together mean the chart names no centre. A zero
  // catalogScale means the catalog gives none. scale is the scale expected after opening.
  struct Case {
    const char* file;
    double anchorLatDeg;  // 0, 0: the chart names no centre
    double anchorLonDeg;
    double chartScale;
    int catalogScale;  // 0: the catalog gives none
    double scale;
  };
  // In the worked cases, 5000 against 10000 gives 5000 and 20000 against 10000 gives 10000. With
  // no catalog scale the chart's 7000 is used. The unanchored chart is centred on the middle of
  // its bounds at 10000.
  const Case cases[] = {
      {"anchored.dcm", 55.5, 36.5, 5000, 10000, 5000},
      {"wide.dcm", 54.5, 37.5, 20000, 10000, 10000},
      {"nocatalogscale.dcm", 55.25, 36.75, 7000, 0, 7000},
      {"unanchored.dcm", 0, 0, 10000, 10000, 10000},
  };
  context.ResizeView(240, 320);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    mapwriter::ChartBuilder chart;
    chart.ProjectionFields().anchorLatitude = c.anchorLatDeg * kRadiansPerDegree;
    chart.ProjectionFields().anchorLongitude = c.anchorLonDeg * kRadiansPerDegree;
    chart.ProjectionFields().scale = c.chartScale;
    chart.AddObject({{0, 0}, {100, 100}});
    testsupport::CatalogBuilder catalog;
    // The base chart's line spans 54 to 56 and 36 to 38 degrees. Its middle, (55, 37), differs
    // from each named anchor, so a view centred there fails those cases.
    testsupport::CatalogChart base;
    base.name = "@roads";
    base.north = 56.0;
    base.west = 36.0;
    base.south = 54.0;
    base.east = 38.0;
    catalog.Title("Anchored").CodePage(1252).Version(1);
    if (c.catalogScale != 0) catalog.Scale(c.catalogScale);
    catalog.Extent(56.0, 36.0, 54.0, 38.0).Chart(base);
    mapwriter::MapArchiveBuilder archive;
    archive.Add("Catalog", catalog.Build(), mapwriter::ArchiveMethod::Stored)
        .Add("roads", chart.Build(), mapwriter::ArchiveMethod::Deflated);
    const std::u16string path = folder.File(platform::Utf8ToUtf16(c.file));
    ASSERT_TRUE(archive.WriteTo(path));

    // Far from every map, so the opening moves the view.
    const jBox rect = context.GetViewRect();
    const jPoint middle{(rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2};
    // The view is put at (-40, -100) degrees, outside the catalog's extent, so OpenMapFile has to
    // move it.
    const jGeoPoint far{-40 * kRadiansPerDegree, -100 * kRadiansPerDegree};
    ASSERT_TRUE(context.SetView(50000, &far, &middle));
    ASSERT_TRUE(doc.OpenMapFile(path));

    jGeoPoint expected{c.anchorLatDeg * kRadiansPerDegree, c.anchorLonDeg * kRadiansPerDegree};
    // With no named centre, the expected point is the middle of the base chart's projected geo
    // box, read under the map data lock.
    if (c.anchorLatDeg == 0 && c.anchorLonDeg == 0) {
      jContextLock maps(context, &jContext::LockMapData);
      jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
      ASSERT_NE(mapSet, nullptr);
      ASSERT_NE(mapSet->BaseChart(), nullptr);
      const jGeoBox bounds = mapSet->BaseChart()->Projection()->GetGeoBox();
      expected = {(bounds.north + bounds.south) / 2, (bounds.west + bounds.east) / 2};
    }
    double latitude = 0;
    double longitude = 0;
    // The screen middle is turned back into latitude and longitude, both in radians like expected,
    // and compared within 1e-5.
    ASSERT_TRUE(context.ScreenToGeo(middle.x, middle.y, latitude, longitude));
    EXPECT_NEAR(latitude, expected.latitude, 1e-5);
    EXPECT_NEAR(longitude, expected.longitude, 1e-5);
    EXPECT_NEAR(context.Scale(), c.scale, 1e-6);
  }
}

TEST_F(OrtaviaDocCommandsTest, AFinishOverStopOversAsksAndCancelChangesNothing) {
  const jGeoPoint via{0.9, 0.5};
  const jGeoPoint finish{0.91, 0.51};
  const jGeoPoint other{0.92, 0.52};
  context.SetFinishPoint(finish);
  ASSERT_EQ(context.AddRoutePoint(via), 1);
  ASSERT_EQ(context.viaPointCount, 1);

  answer = 2;  // Cancel
  // Action 4 moves the finish. With a stop-over on the route it first asks, and Cancel leaves both
  // the stop-over and the old finish.
  doc.ApplyPointAction(4, other, other, u"", false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Delete route points?");
  EXPECT_EQ(boxes[0].flags & 0xF, 3u);
  EXPECT_EQ(context.viaPointCount, 1);
  EXPECT_EQ(context.routeFinish.latitude, finish.latitude);

  answer = 7;  // No: the stop-overs stay, the finish moves
  doc.ApplyPointAction(4, other, other, u"", false);
  EXPECT_EQ(context.viaPointCount, 1);
  EXPECT_EQ(context.routeFinish.latitude, other.latitude);

  answer = 6;  // Yes: they go
  // Yes removes the stop-over. Setting the finish back to its first point shows that it still
  // moves.
  doc.ApplyPointAction(4, finish, finish, u"", false);
  EXPECT_EQ(context.viaPointCount, 0);
  EXPECT_EQ(context.routeFinish.latitude, finish.latitude);
  // Without stop-overs nobody is asked.
  boxes.clear();
  doc.ApplyPointAction(4, other, other, u"", false);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OrtaviaDocCommandsTest, PointActionsSetTheStartAndKeepBookmarks) {
  // Action 3 sets the start. Action 5 adds a named bookmark and saves bookmarks.dat with no box
  // shown.
  doc.ApplyPointAction(3, {0.9, 0.5}, {0.9, 0.5}, u"", false);
  EXPECT_EQ(context.routeStart.latitude, 0.9);
  doc.ApplyPointAction(5, {0.8, 0.4}, {0.8, 0.4}, u"Home", false);
  ASSERT_EQ(context.Bookmarks().Count(), 1);
  EXPECT_EQ(context.Bookmarks().Head()->Name(), u"Home");
  EXPECT_TRUE(platform::FileExists(folder.File(u"bookmarks.dat")));
  EXPECT_TRUE(boxes.empty());
  // A bookmark that cannot be saved stays in memory and is reported.
  std::filesystem::remove(std::filesystem::path(folder.NativePath()) / "bookmarks.dat");
  // A directory in the file's place makes the next save fail, while the list in memory still grows
  // to two.
  std::filesystem::create_directory(std::filesystem::path(folder.NativePath()) / "bookmarks.dat");
  doc.ApplyPointAction(5, {0.7, 0.4}, {0.7, 0.4}, u"Work", false);
  EXPECT_EQ(context.Bookmarks().Count(), 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Cannot save <" + folder.File(u"bookmarks.dat") + u">");
  EXPECT_EQ(boxes[0].flags, 48u);
}

TEST_F(OrtaviaDocCommandsTest, BookmarkEndCodesPickTheAction) {
  struct Case {
    int code;
    bool start;
    bool finish;
  };
  // Only 378 sets the start and only 377 sets the finish. 379, 1 and 401 leave both unset.
  const Case cases[] = {{379, false, false}, {1, false, false}, {401, false, false},
                        {378, true, false},  {377, false, true}};
  for (const Case& c : cases) {
    // Each case starts from a cleared route and an unset start, so a code that applies nothing
    // leaves both latitudes at kUnsetLatitude.
    context.ClearRouteLine(1);
    context.routeStart = {kUnsetLatitude, 0};
    doc.bookmarksDialog = [&](screens::CBMarksDlg& dialog) {
      EXPECT_EQ(dialog.MenuName(), u"bookmarks");
      EXPECT_EQ(dialog.ActionMenuName(), u"bmaction");
      EXPECT_EQ(dialog.ListHead(), &context.Bookmarks());
      dialog.chosenPosition = {0.9, 0.5};
      return c.code;
    };
    doc.OpenBookmarks();
    EXPECT_EQ(context.routeStart.latitude < kUnsetLatitude, c.start) << c.code;
    EXPECT_EQ(context.routeFinish.latitude < kUnsetLatitude, c.finish) << c.code;
  }
}

TEST_F(OrtaviaDocCommandsTest, TheSearchIsTimedAndItsResultApplied) {
  doc.searchDialog = [](screens::CFullSearch& search) {
    EXPECT_EQ(search.StartScreen(), u"addr");
    EXPECT_EQ(search.Purpose(), u"finish");
    EXPECT_EQ(search.directFinish, 1);
    search.SetActionCode(screens::kSearchSetStart);
    search.PointA() = {0.9, 0.5};
    search.PointB() = {0.9, 0.5};
    search.ResultName() = u"Main Street";
    return 1;
  };
  doc.OpenSearch(u"addr", u"finish", true);
  // The timing log's first entry marks the search's start.
  const auto& entries = toolkit::CTimingLog::Instance()->Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().text, u"FSearch start");
  EXPECT_EQ(context.routeStart.latitude, 0.9);
}

TEST_F(OrtaviaDocCommandsTest, RestoringDefaultsAsksFirst) {
  context.SetValue("ShowSpeed", 0);
  context.SetValue("AutoZoomScale", 9);
  context.SetValue("Restart", 1);
  context.textScale = 1.0;
  doc.fastFind = true;
  doc.showNewSms = false;
  // With No, nothing is restored, so ShowSpeed keeps its 0.
  answer = 7;
  doc.RestoreDefaults();
  EXPECT_EQ(boxes.at(0).text, u"Restore default settings?");
  EXPECT_EQ(context.Value("ShowSpeed"), 0);

  // A held game-key request is released by the restore, so the hold count returns to 0.
  doc.SetGameInputWanted(true);
  ASSERT_EQ(platform::ShellServices().gameKeyHolds, 1);
  answer = 6;
  doc.RestoreDefaults();
  EXPECT_EQ(doc.useButtons, 0);
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 0);
  struct Case {
    const char* name;
    int32_t value;
  };
  // After Yes, each named value must hold its default. The values changed above (ShowSpeed 0,
  // AutoZoomScale 9, Restart 1) are among them, and textScale goes from 1.0 to 1.3.
  const Case cases[] = {{"ShowSpeed", 1},     {"AutoZoomScale", 4}, {"AutoZoom", 1},
                        {"Restart", 0},       {"UseBth", 0},        {"Orienter", 1},
                        {"TouchButtons2", 140}, {"ShowJams", 3},    {"DefState3D", 2},
                        {"NavPanStyle", 1},   {"ShowDateTime", 0},  {"WarnTime", 3},
                        {"ApproachDist", 0},  {"UseLimitsUpd", 0},  {"TextHoriz", 0}};
  for (const Case& c : cases) EXPECT_EQ(context.Value(c.name), c.value) << c.name;
  EXPECT_EQ(context.textScale, 1.3);
  EXPECT_EQ(context.jamRefreshMinutes, 3);
  EXPECT_EQ(context.reportInterval.load(), 1);
  EXPECT_FALSE(doc.fastFind);
  EXPECT_FALSE(doc.autoStartGps);
  EXPECT_FALSE(doc.showStartMenu);
  EXPECT_TRUE(doc.fullScreen);
  EXPECT_TRUE(doc.warnErrorUpdate);
  EXPECT_TRUE(doc.showNewSms);
}

TEST_F(OrtaviaDocCommandsTest, AGpsPortThatDoesNotOpenIsReported) {
  // Port 7 points at a path with nothing there, so the open in ToggleGps fails. The port state
  // stays 0 and a single box reports the failure.
  platform::SetSerialPortDevice(7, folder.NativePath() + "/no-such-port");
  context.SetPort(7, 3);
  doc.ToggleGps();
  EXPECT_EQ(context.GetPortState(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Cannot open COM-port");
  EXPECT_EQ(boxes[0].flags, 16u);
  // The port's device is set back to its default for later tests.
  platform::SetSerialPortDevice(7, platform::DefaultSerialPortDevice(7));
}

TEST_F(OrtaviaDocCommandsTest, ARouteNameMayNotLeaveTheProgramFolder) {
  context.routeLineActive = 1;
  // A route line with one point gives SaveRouteFile something to write.
  ASSERT_EQ(InsertRoutePoint(context, 0, {0.9, 0.5}), 1);
  std::u16string typed;
  doc.routeNameEntry = [&](std::u16string& name) {
    EXPECT_EQ(name, u"20260314_0926");  // the local time when the line has no name
    name = typed;
    return true;
  };
  testsupport::FakeClock clock;
  // Each bad name holds a parent reference or a path separator. Each must be refused with one
  // error box naming the file inside the program folder, and no file may appear beside that
  // folder.
  for (const char16_t* bad : {u"../outside", u"sub/route", u"..", u"a\\b"}) {
    boxes.clear();
    typed = bad;
    doc.SaveRouteFile();
    ASSERT_EQ(boxes.size(), 1u) << platform::Utf16ToUtf8(bad);
    EXPECT_EQ(boxes[0].text, u"Error writing file " + folder.File(typed + u".way"));
    EXPECT_EQ(boxes[0].flags, 16u);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.NativePath()) / ".." / "outside.way"));
  boxes.clear();
  // A plain name is written as drive.way in the program folder, and no box is shown.
  typed = u"drive";
  doc.SaveRouteFile();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(platform::FileExists(folder.File(u"drive.way")));
}

TEST_F(OrtaviaDocCommandsTest, ScreenshotsGoToTheCardWithoutOverwriting) {
  testsupport::TempFolder card;
  // ORTNAV_STORAGE_CARDS points the storage card at a temporary folder, so screenshots go to
  // Ortavia/ScreenShots on it.
  setenv("ORTNAV_STORAGE_CARDS", card.NativePath().c_str(), 1);
  // The fake clock fixes the local time that the screenshot names are built from.
  testsupport::FakeClock clock({2026, 3, 14, 9, 26, 53, 0, 6});
  const std::u16string folderPath = ScreenshotFolder();
  EXPECT_EQ(folderPath, card.File(u"Ortavia/ScreenShots"));
  const platform::LocalDateTime now = platform::LocalNow();
  const std::u16string first = ScreenshotPath(folderPath, now);
  EXPECT_EQ(first, folderPath + u"/2026_03_14_(09_26_53).bmp");

  context.ResizeView(120, 80);
  const std::u16string shot = doc.MakeScreenshot();
  EXPECT_EQ(shot, first);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(platform::FileExists(first));
  // A name already taken gets _2 and then _3, so earlier shots are never overwritten.
  EXPECT_EQ(doc.MakeScreenshot(), folderPath + u"/2026_03_14_(09_26_53)_2.bmp");
  EXPECT_EQ(doc.MakeScreenshot(), folderPath + u"/2026_03_14_(09_26_53)_3.bmp");

  // A folder that cannot be made: the failure is shown with the path.
  std::filesystem::remove_all(std::filesystem::path(card.NativePath()) / "Ortavia");
  // A plain file named Ortavia stands where the folder must go, so creating it fails.
  // MakeScreenshot then returns an empty path, and its box names the first shot's path.
  ASSERT_TRUE(platform::WriteFileAtomically(card.File(u"Ortavia"), "not a folder"));
  EXPECT_TRUE(doc.MakeScreenshot().empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Cannot make screenshot " + first);
  EXPECT_EQ(boxes[0].flags, 16u);
  unsetenv("ORTNAV_STORAGE_CARDS");
}

TEST_F(OrtaviaDocCommandsTest, AScreenshotIsTheViewAtRgb555) {
  testsupport::TempFolder card;
  setenv("ORTNAV_STORAGE_CARDS", card.NativePath().c_str(), 1);
  ASSERT_TRUE(doc.OpenMapFile(CopyDemoMap("democity.dcm")));
  context.ResizeView(160, 120);
  const std::u16string shot = doc.MakeScreenshot();
  unsetenv("ORTNAV_STORAGE_CARDS");
  ASSERT_FALSE(shot.empty());
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(shot, bytes));
  // These read little-endian 16-bit and 32-bit fields from the bitmap file.
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
  ASSERT_GE(bytes.size(), 66u);
  // In the BMP header the width is at byte 18, the height at byte 22 and the pixel data offset at
  // byte 10.
  ASSERT_EQ(u32(18), 160u);
  ASSERT_EQ(u32(22), 120u);
  const uint32_t offset = u32(10);
  // Rows are padded to four bytes. 160 pixels at 2 bytes each make 320 bytes, already a multiple
  // of four.
  const uint32_t rowBytes = (160 * 2 + 3) / 4 * 4;
  ASSERT_EQ(bytes.size(), offset + rowBytes * 120);
  GraphicsCanvas* screen = context.Canvas(1);
  ASSERT_NE(screen, nullptr);
  // Each canvas pixel is converted from the screen bitmap's channel masks to 5-5-5 and must equal
  // the file's pixel. The file stores rows bottom-up, so canvas row y is file row 119 - y.
  const ChannelMasks16 from = SurfaceBitmapMasks(CanvasGetBitmap(screen));
  const ChannelMasks16 to{0x7C00, 0x03E0, 0x001F};
  int mismatches = 0;
  int colours = 0;
  uint16_t last = 0;
  for (int32_t y = 0; y < 120; ++y) {
    for (int32_t x = 0; x < 160; ++x) {
      const uint16_t pixel = u16(offset + static_cast<size_t>(119 - y) * rowBytes + 2 * static_cast<size_t>(x));
      if (pixel != ConvertPixel16(CanvasRow(screen, y)[x], from, to)) ++mismatches;
      // colours counts changes between neighbouring pixels, not distinct colours.
      if (pixel != last) ++colours;
      last = pixel;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(colours, 10);  // the map, not an empty buffer
}

TEST_F(OrtaviaDocCommandsTest, WithoutACardScreenshotsGoToTheDocumentsFolder) {
  unsetenv("ORTNAV_STORAGE_CARDS");
  // With no card, XDG_DOCUMENTS_DIR decides the folder. Once it is unset, the folder falls back to
  // Documents under HOME.
  setenv("XDG_DOCUMENTS_DIR", "/tmp/docs-here", 1);
  EXPECT_EQ(ScreenshotFolder(), u"/tmp/docs-here/Ortavia/ScreenShots");
  unsetenv("XDG_DOCUMENTS_DIR");
  const char* home = std::getenv("HOME");
  if (home != nullptr) {
    EXPECT_EQ(ScreenshotFolder(), platform::FromNativePath(home) + u"/Documents/Ortavia/ScreenShots");
  }
}

TEST_F(OrtaviaDocCommandsTest, NamedMenusRunTheirChosenCommand) {
  std::vector<std::u16string> opened;
  doc.mainMenuRunner = [&](std::u16string_view name, OASettings&, std::u16string& command) {
    opened.emplace_back(name);
    command = u"gps";
    return 0;
  };
  // An empty name opens StartUp1, and any other name is opened as given.
  doc.OpenNamedMenu(u"");
  doc.OpenNamedMenu(u"settings1");
  EXPECT_EQ(opened, (std::vector<std::u16string>{u"StartUp1", u"settings1"}));
}

}  // namespace
}  // namespace shell
