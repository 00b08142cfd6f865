// The point information screen: its texts, the lines it lists for a point on a small map with
// point-of-interest symbols, and "show" and "StdButtonClose" on the default pack.
#include "ui/screens/CInfoDlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "ui/toolkit/skin/SkinImageStore.h"

namespace {

using screens::CInfoDlg;

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
// Centre of the symbol map in chart units. Every symbol is placed at an offset from it, and the
// view is centred on it.
constexpr int32_t kCentre = 50000;  // chart units

TEST(PointInfoTexts, CoordinatesCategoriesAndIconNames) {
  const struct {
    double latDeg, lonDeg;
    std::u16string text;
  } cases[] = {
      {-33.9, 18.4, u"S33.90000° : E18.40000°"},
      {0.0, 0.0, u"N0.00000° : E0.00000°"},
      {55.75, -37.6, u"N55.75000° : W37.60000°"},
  };
  for (const auto& c : cases) {
    // Degrees are turned into radians before formatting. The cases show the hemisphere letter
    // taken from the sign, five decimals, and zero written as N and E.
    EXPECT_EQ(screens::CoordinateText({c.latDeg * kRadiansPerDegree, c.lonDeg * kRadiansPerDegree}),
              c.text);
  }
  EXPECT_EQ(std::u16string(screens::PoiCategoryText(u'7')), u"@poi_filling_station");
  EXPECT_EQ(std::u16string(screens::PoiCategoryText(u's')), u"@poi_cafe");
  // A symbol code with no category gives a null pointer, so it is compared directly rather than
  // wrapped in a string.
  EXPECT_EQ(screens::PoiCategoryText(u'Z'), nullptr);
  EXPECT_EQ(screens::PoiIconName(u'7'), u"55_gliph");
}

class InfoDlg : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(skin.Written()); }

  // A map of symbols around the centre: (dx, dy) in chart units and the glyph code.
  jUpdatableChart* OpenSymbolMap(const std::vector<std::tuple<int32_t, int32_t, int>>& symbols) {
    // Each symbol becomes a point feature whose attribute list carries a style text ending in the
    // glyph code.
    mapwriter::ChartBuilder builder;
    for (const auto& [dx, dy, code] : symbols) {
      const uint32_t point = builder.AddPoint(kCentre + dx, kCentre + dy);
      // The glyph code is written as two decimal digits. For example, '7' is 55, so 55 / 10 and 55
      // % 10 give "55", the same number as the icon name 55_gliph.
      const std::u16string style = u"#fS52-C:12,s" + std::u16string(1, u'0' + code / 10) +
                                   std::u16string(1, u'0' + code % 10);
      const uint32_t list = builder.AddAttrList(
          1651, {mapwriter::ChartAttr::Text(1655, style), mapwriter::ChartAttr::Float(1674, 1.0f)});
      builder.AddPointFeature(point, list);
    }
    const std::u16string path = folder.File(u"symbols.dcm");
    // A failure to write, register or select the map returns null. Every caller asserts on null
    // before using the chart.
    if (!testsupport::RoadMapFile{}.Write(path, builder.Build()) ||
        !testsupport::AddUnopenedMap(context, path) || context.SelectMapByName(path) != 0) {
      return nullptr;
    }
    jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
    if (chart == nullptr) return nullptr;
    // The inverse projection turns the chart centre into the geographic point centre. The view is
    // then set on it, with the anchor in the middle of the screen.
    chart->Projection()->Inverse(jPointD{kCentre, kCentre}, centre.latitude, centre.longitude);
    context.codePage = 1252;
    context.SetViewSize(kScreenWidth, kScreenHeight);
    context.SetTrueScale(true);
    const jPoint anchor{kScreenWidth / 2, kScreenHeight / 2};
    context.SetView(10000.0, &centre, &anchor);
    return chart;
  }

  // Collects the text of each list item in order, so a whole list can be compared in one
  // expectation.
  std::vector<std::u16string> Lines(CInfoDlg& dialog) {
    std::vector<std::u16string> lines;
    for (int32_t i = 0; i < dialog.Engine().GetItemCount(); ++i) {
      lines.emplace_back(dialog.Engine().GetItem(i)->Text());
    }
    return lines;
  }

  testsupport::DefaultSkinSession skin{1252};
  testsupport::ScreenSizeGuard screen{kScreenWidth, kScreenHeight};
  testsupport::TempFolder folder;
  testsupport::HeadlessDrawContext context;
  jGeoPoint centre;
};

TEST_F(InfoDlg, OneLinePerKnownSymbolKindWithinTheTolerance) {
  // Walked from the last feature: the far post office, the chemist, a filling station, the
  // unknown 'Z' and two more filling stations.
  jUpdatableChart* chart = OpenSymbolMap(
      {{0, 0, '7'}, {100, 0, '7'}, {50, 50, 'Z'}, {0, -100, '7'}, {-100, 100, '<'},
       {3000, 0, '8'}});
  ASSERT_NE(chart, nullptr);
  CInfoDlg dialog(nullptr);
  dialog.context = &context;
  // FillLines returns 1 even though two of the six symbols give no line.
  ASSERT_EQ(dialog.FillLines(centre, chart), 1);
  // The title and the coordinate line come first. The three filling stations share a single line,
  // while the unknown 'Z' and the symbol 3000 units away give none.
  EXPECT_EQ(Lines(dialog), (std::vector<std::u16string>{u" Road test",
                                                         screens::CoordinateText(centre),
                                                         u" Pharmacy", u" Filling station"}));
  // One position is kept per line, so the indices here match those of the list items.
  ASSERT_EQ(dialog.linePositions.size(), 4u);
  // The filling station line stands at the last one walked (0, -100).
  jGeoPoint station;
  chart->Projection()->Inverse(jPointD{kCentre, kCentre - 100}, station.latitude,
                               station.longitude);
  EXPECT_DOUBLE_EQ(dialog.linePositions[3].latitude, station.latitude);
  // The last line's value is its own index, 3.
  EXPECT_EQ(dialog.Engine().GetItem(3)->Value(), 3);
  toolkit::CSkinImageStore& store = *toolkit::CSkinImageStore::Instance();
  // After filling, the image store holds 55_gliph and 90_gliph but not 56_gliph, the code of the
  // symbol beyond the tolerance.
  EXPECT_NE(store.GetImage(u"55_gliph", u"", u"", false), nullptr);
  EXPECT_NE(store.GetImage(u"90_gliph", u"", u"", false), nullptr);
  EXPECT_EQ(store.GetImage(u"56_gliph", u"", u"", false), nullptr);
}

TEST_F(InfoDlg, ShowTakesTheSelectedLinesPositionAndCloseNone) {
  jUpdatableChart* chart = OpenSymbolMap({{-100, 100, '<'}});
  ASSERT_NE(chart, nullptr);
  // A fresh dialog is made for each run so that no selection or result carries over. The lambda
  // fills the dialog at the given point and chart, runs the script, and returns the end code with
  // GetResult's answer.
  const auto run = [&](const std::string& script, jGeoPoint at, jUpdatableChart* base,
                       jGeoPoint* result) {
    CInfoDlg dialog(nullptr);
    dialog.context = &context;
    dialog.FillLines(at, base);
    testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
    const int code = runner.Run(dialog, script).endCode;
    return std::make_pair(code, dialog.GetResult(result));
  };
  // Where the buttons are: the list's extra buttons down the right edge.
  CInfoDlg probe(nullptr);
  // The probe is filled without a chart, since it is used only to lay out the list's buttons for
  // the tap steps read below.
  probe.FillLines(centre, nullptr);
  testsupport::SkinDialogRunner probeRunner({kScreenWidth, kScreenHeight});
  probeRunner.Run(probe, "wait 100\n");
  const std::string show = testsupport::TapStepOn(probe.ListControl(), u"show");
  const std::string close = testsupport::TapStepOn(probe.ListControl(), u"StdButtonClose");
  // An empty tap step means the button was not found. These asserts stop the test before a script
  // could be built without it.
  ASSERT_FALSE(show.empty());
  ASSERT_FALSE(close.empty());

  jGeoPoint result;
  // The coordinate line (second, after the title) shows the point itself.
  auto [code, chosen] = run("wait 100\nkey down\nwait 100\n" + show, centre, chart, &result);
  EXPECT_EQ(code, 1);
  ASSERT_TRUE(chosen);
  EXPECT_DOUBLE_EQ(result.latitude, centre.latitude);
  EXPECT_DOUBLE_EQ(result.longitude, centre.longitude);
  // Closing chooses nothing.
  std::tie(code, chosen) = run("wait 100\nkey down\nwait 100\n" + close, centre, chart, &result);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(chosen);
  // At latitude 0 and longitude 0 there is nothing to show.
  std::tie(code, chosen) = run("wait 100\n" + show, jGeoPoint{}, nullptr, &result);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(chosen);
}

}  // namespace
