// The tap pop-up put together from the compiled menu tables: which groups stand over the point
// commands and in which order, "Delete Point" greyed without a route point, the road's listed
// speed checked, the Russian tables.
#include "shell/view/TapMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell {
namespace {

using platform::fw::Menu;

// The menu's rows in order: an id, "-" for a separator, ">" and the title for a sub-menu.
std::vector<std::string> Rows(const Menu& menu) {
  // Each UTF-16 unit of a sub-menu's title is narrowed to one char, so only ASCII titles such as
  // "Speed" come out as written; the sub-menu's own items are not listed.
  std::vector<std::string> rows;
  for (size_t i = 0; i < menu.Count(); ++i) {
    const platform::fw::MenuItem& item = menu.Item(i);
    if (item.separator) {
      rows.push_back("-");
    } else if (item.subMenu) {
      rows.push_back(">" + std::string(item.text.begin(), item.text.end()));
    } else {
      rows.push_back(std::to_string(item.id));
    }
  }
  return rows;
}

// The tail every built menu is expected to end with, whatever facts are set; the cases below
// compare whole menus against it.
const std::vector<std::string> kPointRows = {"32804", "32805", "-", "32898", "32899", "-",
                                            "32779", "32854", "-", "207"};

// Takes head by value, appends the point rows to that copy and returns it, so each case spells out
// only the group rows that come before.
std::vector<std::string> Then(std::vector<std::string> head) {
  head.insert(head.end(), kPointRows.begin(), kPointRows.end());
  return head;
}

// In "every group" each group is followed by its own separator before the point rows, and noRoad
// shows that road being false drops every group except full screen, even with every mode flag
// still set.
TEST(TapMenusTest, GroupsStandOverThePointCommandsTheLastInsertedFirst) {
  struct Case {
    const char* label;
    TapMenuFacts facts;
    std::vector<std::string> rows;
  };
  TapMenuFacts plain;
  TapMenuFacts allModes;
  allModes.road = true;
  allModes.speedMode = allModes.oneWayMode = allModes.turnBanMode = true;
  allModes.offerSplit = true;
  allModes.fullScreen = true;
  // Copied from allModes so that road is the only difference between the two cases.
  TapMenuFacts noRoad = allModes;
  noRoad.road = false;
  TapMenuFacts speedOnly;
  speedOnly.road = true;
  speedOnly.speedMode = true;
  const Case cases[] = {
      {"nothing but the point commands", plain, kPointRows},
      {"every group", allModes,
       Then({"32843", "-", "32845", "-", ">Speed", "-", "32859", "-", "32868", "-"})},
      {"no road: only full screen", noRoad, Then({"32868", "-"})},
      {"speeds without the split", speedOnly, Then({">Speed", "-"})},
  };
  // SCOPED_TRACE puts the case's label on any failure inside this iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Rows(BuildTapMenu(c.facts, false)), c.rows);
  }
}

// Only speeds in the list get a check: 125 and 130 (above its top), and -1, leave every speed item
// unchecked rather than picking the nearest one.
TEST(TapMenusTest, DeletePointGreyedAndTheListedSpeedChecked) {
  TapMenuFacts facts;
  facts.road = true;
  facts.speedMode = true;
  facts.fullScreen = true;
  struct Case {
    int32_t kmh;
    uint32_t checked;  // 0: none
  };
  for (const Case c : {Case{0, 32823}, Case{50, 32828}, Case{120, 32835}, Case{125, 0},
                       Case{130, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.kmh);
    facts.speedKmh = c.kmh;
    Menu menu = BuildTapMenu(facts, false);
    // Every id in the speed range must exist, and only the one named by c.checked may be checked.
    for (uint32_t id = kCmdSpeedFirst; id <= kCmdSpeedLast; ++id) {
      ASSERT_NE(menu.FindItem(id), nullptr);
      EXPECT_EQ(menu.FindItem(id)->checked, id == c.checked) << id;
    }
    EXPECT_TRUE(menu.FindItem(kCmdFullScreen)->checked);
    // routePointThere is still false here, so Delete Point must come out disabled for every speed.
    EXPECT_FALSE(menu.FindItem(kCmdDeletePoint)->enabled);
  }
  // Setting only routePointThere turns Delete Point back on.
  facts.routePointThere = true;
  EXPECT_TRUE(BuildTapMenu(facts, false).FindItem(kCmdDeletePoint)->enabled);
  // The list's ends.
  Menu menu = BuildTapMenu(facts, false);
  EXPECT_EQ(menu.FindItem(kCmdSpeedFirst)->text, u"No way");
  EXPECT_EQ(menu.FindItem(kCmdSpeedLast)->text, u"120 km/h");
}

TEST(TapMenusTest, TheRussianTablesHaveTheSameCommands) {
  TapMenuFacts facts;
  facts.road = true;
  facts.speedMode = facts.oneWayMode = facts.turnBanMode = true;
  Menu english = BuildTapMenu(facts, false);
  Menu russian = BuildTapMenu(facts, true);
  // Only the row counts are compared, so the groups' order in the Russian menu is not checked
  // here.
  EXPECT_EQ(Rows(english).size(), Rows(russian).size());
  for (uint32_t id : {kCmdRouteStart, kCmdRouteFinish, kCmdAddPoint, kCmdDeletePoint,
                      kCmdAddBookmarkHere, kCmdSetCenter, kCmdCloseMenu, kCmdNoTurn, kCmdOneWay,
                      kCmdSpeedFirst + 5}) {
    // Each listed command must be present in the Russian menu and carry a text that differs from
    // the English one.
    ASSERT_NE(russian.FindItem(id), nullptr) << id;
    EXPECT_NE(russian.FindItem(id)->text, english.FindItem(id)->text) << id;
  }
  EXPECT_EQ(russian.FindItem(kCmdSpeedFirst + 5)->text, u"50 км/ч");
  EXPECT_EQ(russian.FindItem(kCmdCloseMenu)->text, u"Закрыть меню");
  // An id without a table gives nothing.
  EXPECT_EQ(TapMenuTable(210, false).Count(), 0u);
}

}  // namespace
}  // namespace shell
