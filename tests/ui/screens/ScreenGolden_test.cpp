// The legend, point information, saved routes and route points screens on the default pack at
// 240 x 320, in English and Russian, by day and by night, against golden images.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/draw/jRouteList.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/jUpdatableChart.h"
#include "tests/support/DefaultSkinSession.h"
#include "tests/support/DrawContextMaps.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HandMadeGraph.h"
#include "tests/support/HeadlessDrawContext.h"
#include "tests/support/KeyboardSkinSession.h"
#include "tests/support/RoadMapBuilder.h"
#include "tests/support/SkinDialogRunner.h"
#include "tests/support/SkinPaintKit.h"
#include "tests/support/TempFolder.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/screens/CInfoDlg.h"
#include "ui/screens/CLegendDlg.h"
#include "ui/screens/CRPointsDlg.h"
#include "ui/screens/CRouteDlg.h"

namespace {

using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 320;
// Degrees to radians, for the route points below.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Runs a screen made by make in every language and palette and compares its frame.
void CompareEveryLook(const std::string& name,
                      const std::function<void(int32_t codePage,
                                               const std::function<void(platform::fw::Dialog&)>&)>&
                          make) {
  // Each screen is compared four times: code pages 1252 and 1251, by day and by night. Every pass
  // opens its own skin session and screen guard and applies the palette; then make builds the
  // dialog and hands it to the callback. The callback steps one row down, captures frame "shown"
  // and compares it with the golden named with _en or _ru and the palette. A failed ASSERT returns
  // from the whole function.
  for (const int32_t codePage : {1252, 1251}) {
    for (const bool night : {false, true}) {
      SCOPED_TRACE(name + " " + std::to_string(codePage) + (night ? " night" : " day"));
      testsupport::DefaultSkinSession skin(codePage);
      ASSERT_TRUE(skin.Written());
      testsupport::ScreenSizeGuard screen(kWidth, kHeight);
      skinview::ApplySkinPalette(kWidth, kHeight, night);
      make(codePage, [&](platform::fw::Dialog& dialog) {
        testsupport::SkinDialogRunner runner({kWidth, kHeight});
        // frames.at throws if the script produced no frame of that name.
        const auto run = runner.Run(dialog, "wait 100\nkey down\nwait 100\nframe shown\n");
        const std::string look = name + (codePage == 1251 ? "_ru" : "_en");
        EXPECT_TRUE(testsupport::MatchesGolden(
            run.frames.at("shown"), testsupport::PaletteGolden(__FILE__, look, night, kWidth)));
      });
    }
  }
}

TEST(ScreenGolden, RouteLegend) {
  RoadMapBuilder map(R"(
A---B---C
        |
        D---E
)");
  // AB and BC both carry Тверская, followed by Arbat and Садовая. The found path lists the ids
  // from DE back to AB, negated.
  const int32_t ab = static_cast<int32_t>(map.Road("AB", RoadSpec().Name(u"Тверская")));
  const int32_t bc = static_cast<int32_t>(map.Road("BC", RoadSpec().Name(u"Тверская")));
  const int32_t cd = static_cast<int32_t>(map.Road("CD", RoadSpec().Name(u"Arbat")));
  const int32_t de = static_cast<int32_t>(map.Road("DE", RoadSpec().Name(u"Садовая")));
  auto chart = std::make_unique<jUpdatableChart>();
  ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
  jRouter router;
  ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  ASSERT_TRUE(testsupport::SetFoundPath(router, {-de, -cd, -bc, -ab}, 1000, 3000));
  // The totals are set by hand: 1200 m and 3725 s, which is 1 h 2 min 5 s.
  router.remainingM = 1200;
  router.remainingS = 3725;
  // One router serves all four looks; each look builds a fresh legend in its code page.
  CompareEveryLook("legend", [&](int32_t codePage, const auto& run) {
    screens::CLegendDlg dialog(nullptr);
    dialog.codePage = codePage;
    ASSERT_EQ(dialog.Build(&router, nullptr, nullptr), 1);
    run(dialog);
  });
}

TEST(ScreenGolden, PointInformation) {
  testsupport::TempFolder folder;
  testsupport::HeadlessDrawContext context;
  mapwriter::ChartBuilder builder;
  constexpr int32_t kCentre = 50000;
  // Three symbols in chart units: at the centre and 100 units along each axis from it.
  for (const auto& [dx, dy, code] : std::vector<std::tuple<int32_t, int32_t, int>>{
           {0, 0, '7'}, {100, 0, '<'}, {0, 100, 'E'}}) {
    const uint32_t point = builder.AddPoint(kCentre + dx, kCentre + dy);
    // The style ends with the code's tens and units as digits: '7' is 55, giving "s55"; '<' gives
    // "s60" and 'E' gives "s69".
    const std::u16string style = u"#fS52-C:12,s" + std::u16string(1, u'0' + code / 10) +
                                 std::u16string(1, u'0' + code % 10);
    builder.AddPointFeature(point,
                            builder.AddAttrList(1651, {mapwriter::ChartAttr::Text(1655, style)}));
  }
  const std::u16string path = folder.File(u"symbols.dcm");
  ASSERT_TRUE(testsupport::RoadMapFile{}.Write(path, builder.Build()));
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, path));
  // The map is added, then selected by its path; 0 means it was found.
  ASSERT_EQ(context.SelectMapByName(path), 0);
  jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
  ASSERT_NE(chart, nullptr);
  jGeoPoint centre;
  // The symbols' centre is converted back to latitude and longitude and anchored at the screen
  // middle at scale 10000.
  chart->Projection()->Inverse(jPointD{kCentre, kCentre}, centre.latitude, centre.longitude);
  context.SetViewSize(kWidth, kHeight);
  context.SetTrueScale(true);
  const jPoint anchor{kWidth / 2, kHeight / 2};
  context.SetView(10000.0, &centre, &anchor);
  CompareEveryLook("point_info", [&](int32_t codePage, const auto& run) {
    // The dialog is given this shared context, so each look sets the context's code page.
    context.codePage = codePage;
    screens::CInfoDlg dialog(nullptr);
    dialog.context = &context;
    dialog.SetPlacement({0, 40, 100, 100});
    dialog.FillLines(centre, chart);
    run(dialog);
  });
}

TEST(ScreenGolden, SavedRoutesAndPoints) {
  jRouteList* head = nullptr;
  // Three groups of three points each; every middle point is unnamed, and every group has a start
  // and a finish.
  for (const char16_t* name : {u"Дача", u"Work", u"<...Current>"}) {
    jRouteList* group = jRouteList::CopyGroup(head, nullptr, name);
    jRouteList::AddPoint(group, {55.2 * kDeg, 37.2 * kDeg}, u"Finish");
    jRouteList::AddPoint(group, {55.1 * kDeg, 37.1 * kDeg}, nullptr);
    jRouteList::AddPoint(group, {55.0 * kDeg, 37.0 * kDeg}, u"Тверская 12");
    group->withStart = 1;
    group->withFinish = 1;
  }
  // The code page is unused here; the skin session sets the language.
  CompareEveryLook("routes", [&](int32_t, const auto& run) {
    screens::CRouteDlg dialog(nullptr);
    dialog.listHead = &head;
    dialog.Fill();
    run(dialog);
  });
  CompareEveryLook("rpoints", [&](int32_t, const auto& run) {
    screens::CRPointsDlg dialog(nullptr);
    // The points of the group at the head of the list.
    dialog.points = &head->points;
    dialog.startFlag = true;
    dialog.finishFlag = true;
    dialog.Fill();
    run(dialog);
  });
  // Freed once, after both screens have been compared.
  FreeRouteList(head);
}

}  // namespace
