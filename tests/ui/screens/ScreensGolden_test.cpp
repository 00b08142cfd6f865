// The program's own skin at 240 x 320, in English and Russian, by day and by night: the map
// choice list with groups, an options page with check and choice rows, the address search's
// screens on the demo city (the street list at 480 x 640 too), and on the build's real maps the
// point information (demo city), a Monaco route's legend and the saved routes and route points
// made from Monaco points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContextLock.h"
#include "engine/draw/route/jRouteList.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tools/render/FrameRenderer.h"
#include "tools/render/RenderContext.h"
#include "tools/route/RouteTool.h"
#include "ui/screens/CInfoDlg.h"
#include "ui/screens/CLegendDlg.h"
#include "ui/screens/routes/CRPointsDlg.h"
#include "ui/screens/routes/CRouteDlg.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/skin/KeyboardSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/COptionsDlg.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/screens/search/CFullSearch.h"

namespace screens_golden_test {

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
// Point-of-interest symbols are point features of this object code.
constexpr uint16_t kPoiCode = 1651;
// The demo city's middle.
constexpr double kDemoCityLatDeg = 55.75;
// With the latitude above, the centre at which the renderer first draws the demo city.
constexpr double kDemoCityLonDeg = 37.62;

// language is the suffix of golden names; night chooses the palette.
struct Look {
  int codePage;
  const char* language;
  bool night;
};

// Each test runs all four looks: English and Russian, by day and by night.
constexpr Look kLooks[] = {
    {1252, "en", false}, {1252, "en", true}, {1251, "ru", false}, {1251, "ru", true}};

// The skin in the look's language and palette on a 240 x 320 screen (or the size given), and
// its runner.
struct LookSession {
  // Members are built in declaration order, so the palette is applied once the skin and the screen
  // guard exist. A given width and height make a bigger screen, as the address search does at 480
  // x 640.
  explicit LookSession(const Look& look, int32_t width = kScreenWidth,
                       int32_t height = kScreenHeight)
      : skin(look.codePage), screen(width, height), runner({width, height}) {
    skinview::ApplySkinPalette(width, height, look.night);
  }
  testsupport::DefaultSkinSession skin;
  testsupport::ScreenSizeGuard screen;
  testsupport::SkinDialogRunner runner;
};

// For example, "atlas_groups_" in English gives "atlas_groups_en". The palette and width go to
// PaletteGolden, keeping day, night and sizes apart.
std::u16string Golden(const char* name, const Look& look, int32_t width = kScreenWidth) {
  return testsupport::PaletteGolden(__FILE__, std::string(name) + look.language, look.night, width);
}

TEST(ScreensGolden, AMapListWithGroupsAndTicks) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    LookSession session(look);
    ASSERT_TRUE(session.skin.Written());
    std::vector<std::u16string> texts = {u"democity", u"Europe\\Andorra", u"Europe\\Monaco",
                                         u"Россия\\Москва", u"Россия\\Санкт-Петербург"};
    std::vector<screens::AtlasEntry> entries(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      // Entries point into the strings held by texts, which live through the run. Rows 0 and 2 are
      // ticked, and row 2 is selected below.
      entries[i].text = texts[i].c_str();
      entries[i].checked = i == 0 || i == 2 ? 1 : 0;
    }
    screens::CAtlasDlg dialog(u"atlas", nullptr);
    dialog.SetItems(entries.data(), static_cast<int32_t>(entries.size()), false, true);
    dialog.Select(2);
    const auto run = session.runner.Run(dialog, "wait 200\nframe list");
    // An empty error means the whole script ran.
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("list"), Golden("atlas_groups_", look)));
  }
}

TEST(ScreensGolden, AnOptionsPageWithCheckAndChoiceRows) {
  const char16_t* const poi[] = {u"warn_POI_radar", u"warn_POI_fuel", u"warn_POI_police"};
  const char16_t* const scale[] = {u"scale_none", u"scale_linear", u"scale_numeric"};
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    LookSession session(look);
    ASSERT_TRUE(session.skin.Written());
    OASettings page;
    page.AddSwitch(u"gps", true);
    page.AddSwitch(u"north_up", false);
    // The second scale choice is selected, and the check list has its first and third items
    // ticked. The script steps three rows down before the frame.
    page.AddChoices(kOASettingSingleChoice, u"scale", scale, 3)->choices[1].selected = 1;
    OASettingRecord* warn = page.AddChoices(kOASettingCheckList, u"subset_warn_POI", poi, 3);
    warn->choices[0].selected = 1;
    warn->choices[2].selected = 1;
    page.AddText(u"subset_login", u"driver");
    screens::COptionsDlg dialog(screens::OptionsMenuFor(page.Records(), page.Count()), nullptr);
    dialog.SetPage(page.Records(), page.Count());
    const auto run = session.runner.Run(dialog, "wait 200\nkey down\nkey down\nkey down\nwait 100\nframe page");
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("page"), Golden("options_page_", look)));
  }
}

// The demo city as the address search's map: opened, current, and the search's source of the
// context.
struct SearchMap {
  // ok is true only if the map was written and opened. The last table entry is made current, and
  // the source reads from the host's context.
  SearchMap() {
    ok = testsupport::WriteDemoCityMap(folder) &&
         testsupport::OpenRoadMap(host, folder.File(u"democity.dcm")) != nullptr;
    host.context.MapTable().current = host.context.MapTable().count - 1;
    source.context = &host.context;
  }
  testsupport::TempFolder folder;
  testsupport::MapFixtureHost host;
  screens::CFixedContentSource source;
  // Declared after source, the scope is built after it and destroyed before it.
  screens::ContentSourceScope scope{&source};
  bool ok = false;
};

// The first street of the index, in the look's language, that has a house and, when asked, a
// crossing street; its name as listed.
std::u16string DemoStreet(bool crossing) {
  // Streets are tried in index order. A street without a first house is skipped; when a crossing
  // is asked for, FindCrossroad must also return nonzero with at least one crossing. An empty
  // result means no group, no map set or no such street, and the test asserts against it.
  screens::CContentEnumerator& index = screens::GetContentEnumerator();
  toolkit::CSearchEngine& engine = index.GetEngine();
  const toolkit::SearchGroup* streets = engine.GetGroup(screens::GetStreetWord(), false);
  jChartSet* mapSet = jChartSet::Of(screens::ContentSource().Context()->CurrentChartSet());
  if (streets == nullptr || mapSet == nullptr) return u"";
  for (int32_t n : *streets) {
    const toolkit::SearchItem& item = *engine.GetItem(n);
    std::u16string house;
    double point[2] = {0.0, 0.0};
    screens::GetHouse(house, mapSet, item.Value(), 1, point);
    if (house.empty()) continue;
    std::vector<screens::CrossroadInfo> crossings;
    if (crossing && (screens::FindCrossroad(item.Text(), item.Key(), index.GetCurrentChart(), crossings) == 0 ||
                     crossings.empty())) {
      continue;
    }
    return item.Text();
  }
  return u"";
}

TEST(ScreensGolden, TheAddressSearchScreens) {
  SearchMap map;
  ASSERT_TRUE(map.ok);
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    for (int32_t width : {kScreenWidth, 2 * kScreenWidth}) {
      // The height keeps the aspect: 480 wide gives 480·320/240 = 640.
      LookSession session(look, width, width * kScreenHeight / kScreenWidth);
      ASSERT_TRUE(session.skin.Written());
      // Rebuilt for each session, so the index lists names in the look's language before
      // DemoStreet reads them.
      screens::GetContentEnumerator().Refresh(screens::kRefreshRebuild);
      screens::GetContentEnumerator().Refresh(screens::kRefreshAll);
      const std::u16string streetName = DemoStreet(false);
      const std::string street = platform::Utf16ToUtf8(streetName);
      // The typed prefix is the first two UTF-16 units of the street's name.
      const std::string prefix = platform::Utf16ToUtf8(streetName.substr(0, 2));
      const std::string crossed = platform::Utf16ToUtf8(DemoStreet(true));
      // The map's built-in group, named in the interface's language.
      const std::string points = look.codePage == 1251 ? "Интересные места" : "Points of interest";
      ASSERT_FALSE(street.empty());
      ASSERT_FALSE(crossed.empty());
      struct Screen {
        const char* golden;
        const char16_t* start;
        std::string script;
      } screensToShow[] = {
          {"search_index_", u"", ""},
          {"search_place_", u"place", ""},
          {"search_street_", u"addr", "type " + prefix + "\nwait 1200\n"},
          {"search_house_", u"addr",
           "type " + street + "\nwait 1200\ntap item Button_Done\nwait 200\n"},
          {"search_distance_", u"place", "tap item " + points + "\nwait 200\n"},
          {"search_object_", u"place",
           "tap item " + points + "\nwait 200\ntap item Button_Done\nwait 200\n"},
          {"search_action_", u"addr",
           "type " + street +
               "\nwait 1200\ntap item Button_Done\nwait 200\ntap item Button_Done\nwait 200\n"},
          {"search_crossroad_", u"cross",
           "type " + crossed + "\nwait 1200\ntap item Button_Done\nwait 200\n"},
      };
      for (const Screen& shown : screensToShow) {
        // At the larger width only the street list is compared.
        if (width != kScreenWidth && std::string(shown.golden) != "search_street_") continue;
        SCOPED_TRACE(shown.golden);
        // Each screen starts at distance 0, whatever the previous run left set.
        screens::GetContentEnumerator().SetDistance(0);
        screens::CFullSearch dialog;
        dialog.SetStartScreen(shown.start);
        const auto run = session.runner.Run(dialog, "wait 200\n" + shown.script + "frame screen\n");
        ASSERT_EQ(run.error, "");
        // Checked before at(), which would throw on a missing frame.
        ASSERT_TRUE(run.frames.count("screen"));
        EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("screen"), Golden(shown.golden, look, width)));
      }
    }
  }
}

// Runs a list screen as the program shows it and compares the frame after downs steps down.
void ExpectGolden(platform::fw::Dialog& dialog, const char* name, const Look& look, int downs = 1) {
  // With downs = 3 the script is: wait 100, three key downs, wait 100, frame shown. The runner is
  // always the default size; skin and palette come from the caller's LookSession.
  testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
  std::string script = "wait 100\n";
  for (int i = 0; i < downs; ++i) script += "key down\n";
  const auto run = runner.Run(dialog, script + "wait 100\nframe shown\n");
  ASSERT_EQ(run.error, "");
  EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("shown"), Golden(name, look)));
}

std::u16string BuildMap(const char* name) {
  // Maps are read from the build's program folder.
  return platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/" + name);
}

// The point-of-interest symbol of the map set's loaded charts nearest the middle of its first
// chart's coverage.
bool NearestPoi(const jChartSet& mapSet, jGeoPoint& out) {
  // A set with no entries or no charts has nothing to search.
  if (mapSet.entries == nullptr || mapSet.chartCount <= 0) return false;
  const jChartEntry& first = mapSet.entries[0];
  // The middle of the first entry's bounds, with the sum done in double.
  const double middleLat = (static_cast<double>(first.north) + first.south) / 2;
  const double middleLon = (static_cast<double>(first.west) + first.east) / 2;
  double best = std::numeric_limits<double>::infinity();
  // Every chart in the set is searched, each projecting the middle into its own units. Charts
  // without a projection, or where Forward fails, are skipped.
  for (int32_t e = 0; e < mapSet.chartCount; ++e) {
    jUpdatableChart* chart = mapSet.entries[e].chart;
    const jMercatorProjection* projection = chart != nullptr ? chart->Projection() : nullptr;
    jPointD middle;
    if (projection == nullptr || !projection->Forward(middleLat, middleLon, middle)) continue;
    // Features are read from index 1 on. Only those whose kind has its low bit set, whose class
    // code is kPoiCode and that have a point are measured.
    for (uint32_t i = 1; i < chart->FeatureCount(); ++i) {
      const jFeature* feature = chart->Feature(i);
      if (feature == nullptr || (feature->Kind() & 1u) == 0) continue;
      const jAttrList* list = chart->AttrListOf(*feature);
      const jPackedPoint* at = chart->PointAt(feature->Index());
      if (list == nullptr || list->ClassCode() != kPoiCode || at == nullptr) continue;
      const double distance = std::hypot(at->X() - middle.x, at->Y() - middle.y);
      // best moves only when Inverse succeeds, so out holds the nearest point that converted.
      if (distance < best &&
          projection->Inverse(jPointD{static_cast<double>(at->X()), static_cast<double>(at->Y())},
                              out.latitude, out.longitude)) {
        best = distance;
      }
    }
  }
  // A best that is still infinite means no symbol was found.
  return std::isfinite(best);
}

TEST(ScreensGolden, PointInformationOnTheDemoCity) {
  if (!platform::FileExists(BuildMap("democity.dcm"))) GTEST_SKIP() << "no demo city in the build";
  // The charts of the symbols load as the map is drawn, as in the program.
  render::RenderOptions options;
  options.folder = ORTNAV_PROGRAM_FOLDER_DIR;
  options.map = "democity";
  options.latitudeDeg = kDemoCityLatDeg;
  options.longitudeDeg = kDemoCityLonDeg;
  options.scale = 10000.0;
  options.width = kScreenWidth;
  options.height = kScreenHeight;
  // The renderer makes the options' folder the program's; the next tests start without one.
  struct ProgramFolderReset {
    ~ProgramFolderReset() { platform::SetProgramFolder(u""); }
  } reset;
  render::FrameRenderer renderer;
  std::string error;
  ASSERT_TRUE(renderer.Open(options, error)) << error;
  // The first draw loads the charts around the demo middle. After the view moves to the found
  // symbol, the second draw loads those around it.
  renderer.Draw();
  jDrawContext& context = *renderer.Context();
  const jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  ASSERT_NE(mapSet, nullptr);
  jGeoPoint point;
  ASSERT_TRUE(NearestPoi(*mapSet, point));
  // Radians back to degrees, at the same scale.
  renderer.SetView(point.latitude / kRadiansPerDegree, point.longitude / kRadiansPerDegree,
                   options.scale, false);
  renderer.Draw();
  jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
  ASSERT_NE(chart, nullptr);
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    LookSession session(look);
    ASSERT_TRUE(session.skin.Written());
    // The dialog reads its code page from the context.
    context.codePage = look.codePage;
    screens::CInfoDlg dialog(nullptr);
    dialog.context = &context;
    // Where the map view places it on a portrait screen.
    dialog.SetPlacement({0, 40, 100, 100});
    // FillLines reports success as 1.
    ASSERT_EQ(dialog.FillLines(point, chart), 1);
    // Title, address, coordinates and at least one point-of-interest line.
    ASSERT_GE(dialog.linePositions.size(), 4u);
    ExpectGolden(dialog, "point_info_", look);
    // The page of the first point-of-interest line, with its icon.
    screens::CInfoDlg poi(nullptr);
    poi.context = &context;
    poi.SetPlacement({0, 40, 100, 100});
    poi.FillLines(point, chart);
    ExpectGolden(poi, "point_info_poi_", look, 3);
  }
}

// In degrees. The legend's route goes from the first point to the last, and the saved routes also
// use the via point.
constexpr double kFromLat = 43.7310, kFromLon = 7.4190;
constexpr double kViaLat = 43.7375, kViaLon = 7.4240;
constexpr double kToLat = 43.7420, kToLon = 7.4260;

// Monaco opened for routing as the route tool opens it.
struct MonacoRouting {
  MonacoRouting() : context(4.0) {}
  // Returns false at the first failing step: a table entry, its path, a new chart set, opening and
  // selecting the map, the base chart, then the routing index from the same "*" as
  // graphMemoryLocation.
  bool Open(const std::u16string& map) {
    context.graphMemoryLocation.assign(1, u'*');
    jMapTableEntry* entry = context.MapTable().AddEntry();
    if (entry == nullptr || !entry->SetPath(map.c_str())) return false;
    entry->SetMapSet(new jChartSet(&context));
    if (context.OpenMapFile(entry, u"") != 0 || context.SelectMapByName(map) != 0) return false;
    chart = BaseChartOf(context.MapHost(), context.MapTable().current);
    return chart != nullptr && LoadRoutingIndex(context, *chart, u"*") == 1;
  }
  render::RenderContext context;
  // Stays nullptr until Open reaches the base chart.
  jUpdatableChart* chart = nullptr;
};

TEST(ScreensGolden, AMonacoRoutesLegend) {
  const std::u16string map = BuildMap("monaco.dcm");
  if (!platform::FileExists(map)) GTEST_SKIP() << "no Monaco map in the build";
  MonacoRouting monaco;
  ASSERT_TRUE(monaco.Open(map));
  std::string error;
  // The callback runs while the route is planned, and error is printed on failure. An ASSERT
  // inside the callback returns from the callback only, but its failure is still recorded.
  ASSERT_TRUE(routetool::PlanLegs(
      monaco.context,
      {{kFromLat * kRadiansPerDegree, kFromLon * kRadiansPerDegree},
       {kToLat * kRadiansPerDegree, kToLon * kRadiansPerDegree}},
      kNoHeadingDeg,
      [&] {
        jRouter* router = jContext::RouterOf(monaco.context.CurrentChartSet());
        for (const Look& look : kLooks) {
          SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
          LookSession session(look);
          ASSERT_TRUE(session.skin.Written());
          screens::CLegendDlg dialog(nullptr);
          dialog.context = &monaco.context;
          dialog.codePage = look.codePage;
          ASSERT_EQ(dialog.Build(router, nullptr, nullptr), 1);
          // The route must give at least four legend rows.
          ASSERT_GE(dialog.RowCount(), 4u);
          ExpectGolden(dialog, "legend_", look);
        }
      },
      error))
      << error;
}

TEST(ScreensGolden, SavedRoutesAndPointsOfMonaco) {
  const std::u16string map = BuildMap("monaco.dcm");
  if (!platform::FileExists(map)) GTEST_SKIP() << "no Monaco map in the build";
  MonacoRouting monaco;
  ASSERT_TRUE(monaco.Open(map));
  // Points named by the streets they lie on, as keeping the current route names them.
  const jGeoPoint from{kFromLat * kRadiansPerDegree, kFromLon * kRadiansPerDegree};
  const jGeoPoint via{kViaLat * kRadiansPerDegree, kViaLon * kRadiansPerDegree};
  const jGeoPoint to{kToLat * kRadiansPerDegree, kToLon * kRadiansPerDegree};
  jRouteList* head = nullptr;
  // AddFromRoute takes the destination before the origin. The first group has no via (nullptr, 0);
  // the second has the via point and a count of 1.
  ASSERT_NE(jRouteList::AddFromRoute(head, monaco.chart, &to, &from, nullptr, 0, u"Fontvieille"),
            nullptr);
  ASSERT_NE(jRouteList::AddFromRoute(head, monaco.chart, &to, &from, &via, 1, u"Монте-Карло"),
            nullptr);
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    LookSession session(look);
    ASSERT_TRUE(session.skin.Written());
    {
      screens::CRouteDlg dialog(nullptr);
      dialog.listHead = &head;
      dialog.Fill();
      ExpectGolden(dialog, "routes_", look);
    }
    screens::CRPointsDlg dialog(nullptr);
    dialog.points = &head->points;
    // The flags come from the head group, so its rows show its start and finish as stored.
    dialog.startFlag = head->withStart != 0;
    dialog.finishFlag = head->withFinish != 0;
    dialog.Fill();
    ExpectGolden(dialog, "rpoints_", look);
  }
  // All groups are freed once every look is compared.
  FreeRouteList(head);
}

}  // namespace screens_golden_test
