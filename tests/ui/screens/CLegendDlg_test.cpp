// The route legend screen on the default pack, run through the headless dialog runner: its rows
// (icons, titles with distances, street names), "show" and "StdButtonClose", and the automatic
// mode's timers.
#include "ui/screens/CLegendDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/builders/HandMadeGraph.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"

namespace {

using screens::CLegendDlg;
using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;

class LegendDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(skin.Written());
    // Three roads: A to C through B, then C down to D. Each road is added by its two end letters,
    // and CB is given from C towards B.
    RoadMapBuilder map(R"(
A---B---C
        |
        D
)");
    const int32_t ab = static_cast<int32_t>(map.Road("AB", RoadSpec().Name(u"Тверская")));
    const int32_t bc = static_cast<int32_t>(map.Road("CB", RoadSpec().Name(u"Тверская")));
    const int32_t cd = static_cast<int32_t>(map.Road("CD", RoadSpec().Name(u"Second")));
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
    // The found path is set from the three road indices in this order, two of them negated, with
    // 1000 and 500 passed through to SetFoundPath.
    ASSERT_TRUE(testsupport::SetFoundPath(router, {-cd, bc, -ab}, 1000, 500));
    // These remaining figures show up in the rows: 1500 m appears as "(1.5 km)" on the go-on-tail
    // key. 3725 s, which is one hour, two minutes and five seconds, appears as "1:02'" in that
    // row's text.
    router.remainingM = 1500;
    router.remainingS = 3725;
  }

  // The tap on a named button of the legend's list, as the screen lays it out.
  std::string TapOn(std::u16string_view name) {
    // A throwaway dialog is built on the same route and run briefly so its list lays out its
    // buttons. The tap step is then read from that layout.
    CLegendDlg probe(nullptr);
    probe.codePage = 1252;
    probe.Build(&router, nullptr, nullptr);
    testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
    runner.Run(probe, "wait 100\n");
    return testsupport::TapStepOn(probe.ListControl(), name);
  }

  // Collects each item's key, the title half of a row, in list order.
  std::vector<std::u16string> Keys(CLegendDlg& dialog) {
    std::vector<std::u16string> keys;
    for (int32_t i = 0; i < dialog.Engine().GetItemCount(); ++i) {
      keys.emplace_back(dialog.Engine().GetItem(i)->Key());
    }
    return keys;
  }

  testsupport::DefaultSkinSession skin{1252};
  testsupport::ScreenSizeGuard screen{kScreenWidth, kScreenHeight};
  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
};

TEST_F(LegendDlg, RowsCarryIconsTitlesWithDistancesAndLatinNames) {
  CLegendDlg dialog(nullptr);
  dialog.codePage = 1252;
  // Build returns 1 on success, and the list then holds five rows: start, two road rows, the tail
  // row and finish.
  ASSERT_EQ(dialog.Build(&router, nullptr, nullptr), 1);
  ASSERT_EQ(dialog.Engine().GetItemCount(), 5);
  toolkit::CLangManager& lang = *toolkit::CLangManager::Instance();
  EXPECT_EQ(Keys(dialog), (std::vector<std::u16string>{
                              lang.GetText(u"@start"), lang.GetText(u"@go_on"),
                              u"(700 m) " + lang.GetText(u"@turn_right_onto"),
                              lang.GetText(u"@go_on_tail") + u" (1.5 km)",
                              lang.GetText(u"@finish")}));
  // The Cyrillic street comes out in Latin letters under the English interface.
  const std::u16string first = dialog.Engine().GetItem(1)->Text();
  EXPECT_FALSE(first.empty());
  // Every character below 0x80 means the street name came out in Latin letters only.
  for (const char16_t c : first) EXPECT_LT(c, 0x80) << "transliterated";
  EXPECT_EQ(std::u16string(dialog.Engine().GetItem(2)->Text()), u"Second");
  EXPECT_EQ(std::u16string(dialog.Engine().GetItem(3)->Text()), u"1:02'");
  EXPECT_EQ(dialog.RowCount(), 5u);

  testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
  const auto run = runner.Run(dialog, "wait 100\nframe shown\n");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
}

TEST_F(LegendDlg, ShowPicksTheSelectedRowsPointAndCloseNone) {
  const std::string show = TapOn(u"show");
  const std::string close = TapOn(u"StdButtonClose");
  ASSERT_FALSE(show.empty());
  ASSERT_FALSE(close.empty());
  {
    // The turn row (2), two rows down from the start row.
    CLegendDlg dialog(nullptr);
    dialog.codePage = 1252;
    ASSERT_EQ(dialog.Build(&router, nullptr, nullptr), 1);
    testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
    // Two key downs from the start row select row 2, the turn, before show is tapped.
    const auto run = runner.Run(dialog, "wait 100\nkey down\nkey down\nwait 100\n" + show);
    EXPECT_EQ(run.endCode, 1);
    jGeoPoint chosen;
    ASSERT_EQ(dialog.GetChosenPoint(&chosen), 1);
    EXPECT_DOUBLE_EQ(chosen.latitude, dialog.RowPoint(2).latitude);
    EXPECT_DOUBLE_EQ(chosen.longitude, dialog.RowPoint(2).longitude);
  }
  {
    // The start row without a start point: nothing to show.
    CLegendDlg dialog(nullptr);
    // No code page is set here, and nothing is selected beyond the start row. GetChosenPoint then
    // returns 0.
    ASSERT_EQ(dialog.Build(&router, nullptr, nullptr), 1);
    testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
    const auto run = runner.Run(dialog, "wait 100\n" + show);
    EXPECT_EQ(run.endCode, 1);
    jGeoPoint chosen;
    EXPECT_EQ(dialog.GetChosenPoint(&chosen), 0);
  }
  {
    // Closing after moving to the turn row still leaves no chosen point.
    CLegendDlg dialog(nullptr);
    ASSERT_EQ(dialog.Build(&router, nullptr, nullptr), 1);
    testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
    const auto run = runner.Run(dialog, "wait 100\nkey down\nkey down\nwait 100\n" + close);
    EXPECT_EQ(run.endCode, 1);
    jGeoPoint chosen;
    EXPECT_EQ(dialog.GetChosenPoint(&chosen), 0);
  }
}

TEST_F(LegendDlg, AutomaticModeWithNothingAheadIsEmptyAndClosesAt7500Ms) {
  // With currentStep 0 nothing lies ahead in automatic mode, so the list is empty.
  router.currentStep = 0;
  for (const uint32_t waitMs : {7400u, 7600u}) {
    CLegendDlg dialog(nullptr);
    dialog.automatic = true;
    ASSERT_EQ(dialog.Build(&router, nullptr, nullptr), 1);
    EXPECT_EQ(dialog.Engine().GetItemCount(), 0);
    EXPECT_EQ(dialog.RowCount(), 0u);
    testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
    const auto run = runner.Run(dialog, "wait " + std::to_string(waitMs) + "\n");
    // Waiting 7400 ms leaves the dialog open, and waiting 7600 ms ends it with 1, which places the
    // automatic close between the two.
    EXPECT_EQ(run.endCode, waitMs < 7500 ? testsupport::kDialogStillOpen : 1) << waitMs;
  }
}

TEST_F(LegendDlg, AutomaticModeListsTheRowsAheadUntilAKeyStopsIt) {
  // On the first road: the turn lies ahead, so the list starts at the first road's row.
  router.currentStep = 2;
  CLegendDlg dialog(nullptr);
  dialog.automatic = true;
  dialog.codePage = 1252;
  ASSERT_EQ(dialog.Build(&router, nullptr, nullptr), 1);
  toolkit::CLangManager& lang = *toolkit::CLangManager::Instance();
  ASSERT_EQ(dialog.Engine().GetItemCount(), 4);
  EXPECT_EQ(std::u16string(dialog.Engine().GetItem(0)->Key()), lang.GetText(u"@go_on"));
  // The last row keeps its index, 3, as its value even though the list starts later.
  EXPECT_EQ(dialog.Engine().GetItem(3)->Value(), 3);
  EXPECT_EQ(dialog.RowCount(), 4u);
  testsupport::SkinDialogRunner runner({kScreenWidth, kScreenHeight});
  // After the key up, the dialog is still open 9000 ms later, past the 7500 ms close of the empty
  // case.
  const auto run = runner.Run(dialog, "wait 100\nkey up\nwait 9000\n");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
}

}  // namespace
