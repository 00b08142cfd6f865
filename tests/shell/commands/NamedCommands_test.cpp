// The menus' named commands: every name of the table with the effect it records, the order of
// the table, names compared without regard to case, and the answers 0, 1 and 3.
#include "shell/commands/NamedCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/support/fakes/RecordingCommandSeam.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace {

// The shell document supplies doc and context for the commands to act on.
struct NamedCommandsTest : ::testing::Test, testsupport::ShellDocument<> {
  // While this seam lives, commands are recorded as strings in calls.
  testsupport::RecordingCommandSeam seam;
};

TEST_F(NamedCommandsTest, EveryCommandOfTheTableRecordsItsEffect) {
  struct Case {
    const char* name;
    std::vector<std::string> calls;
  };
  // Each row gives a name and the calls it records. Rows with no calls, the empty name included,
  // still answer handled.
  const Case cases[] = {
      {"open", {"command 57601"}},
      {"fullscreen", {"command 32868"}},
      {"help", {"command 57670"}},
      {"highlight_off", {"command 32803"}},
      {"info", {"command 57664"}},
      {"rs_info", {"command 57664"}},
      {"screenshot", {"screenshot"}},
      {"route_view", {"command 32812"}},
      {"route_off", {"command 32806"}},
      {"route_delstop", {"command 32907"}},
      {"2D3D", {"switch screen"}},
      {"r_listing", {"command 32892"}},
      {"minimize", {"minimize"}},
      {"s_default", {"defaults"}},
      {"all", {"search all search"}},
      {"address", {"search addr search"}},
      {"POI", {"search place search"}},
      {"crossroads", {"search cross search"}},
      {"bookmarks", {"search bookmarks search"}},
      {"last10", {"search finish search"}},
      {"fin_bookmarks", {"search bookmarks finish choose"}},
      {"fin_address", {"search addr finish choose"}},
      {"fin_crossroads", {"search cross finish choose"}},
      {"fin_POI", {"search place finish choose"}},
      {"fin_last10", {"search finish finish choose"}},
      {"fin_favorites", {}},
      {"s_buttons", {"keys"}},
      {"rs_refresh", {}},
      // Without a route "Edit Route" starts a route line drawn on the map; there are no route
      // points to step through.
      {"routeedit", {"command 32905"}},
      {"forward", {}},
      {"backward", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // Cleared per row so that each row compares only its own calls.
    seam.calls.clear();
    EXPECT_EQ(ExecuteNamedCommand(c.name), kNamedCommandHandled) << c.name;
    EXPECT_EQ(seam.calls, c.calls) << c.name;
  }
}

TEST_F(NamedCommandsTest, NamesIgnoreCaseAndUnknownNamesAnswerZero) {
  // FIN_poi matches fin_POI, since case is ignored.
  EXPECT_EQ(ExecuteMenuCommand(u"FIN_poi"), kNamedCommandHandled);
  EXPECT_EQ(seam.calls, std::vector<std::string>{"search place finish choose"});
  // Near misses, a leading blank and names missing from the table all answer unknown.
  for (const char16_t* name : {u"nothing", u"exits", u"gps", u"subset_show_datetime", u" exit"}) {
    EXPECT_EQ(ExecuteMenuCommand(name), kNamedCommandUnknown) << platform::Utf16ToUtf8(name);
  }
}

TEST_F(NamedCommandsTest, ExitInAnyCaseClosesTheDocumentAndTheWindow) {
  // Exit answers closing, not handled, and records one close after the document closes.
  EXPECT_EQ(ExecuteMenuCommand(u"EXIT"), kNamedCommandClosing);
  EXPECT_TRUE(doc.Closed());
  EXPECT_EQ(seam.calls, std::vector<std::string>{"close"});
  // The host row reaches the same dispatcher.
  EXPECT_EQ(shellbase::Host().ExecuteNamedCommand(u"exit"), kNamedCommandClosing);
}

TEST_F(NamedCommandsTest, RoutePointCommandsNeedARoute) {
  context.SetStart({1.0, 0.5}, -7200.0);
  context.SetFinishPoint({1.001, 0.501});
  ASSERT_EQ(ExecuteMenuCommand(u"routeedit"), kNamedCommandHandled);
  EXPECT_EQ(seam.calls, std::vector<std::string>{"command 32905"});
  // From the start to the finish and back.
  context.routePointIndex = -1;
  ExecuteMenuCommand(u"forward");
  EXPECT_EQ(context.routePointIndex, 0);
  ExecuteMenuCommand(u"backward");
  ExecuteMenuCommand(u"backward");
  EXPECT_EQ(context.routePointIndex, -1);
}

TEST_F(NamedCommandsTest, TheRouteListOutsideTheRouteLineIsTheRoutesScreen) {
  int runs = 0;
  // The hook counts runs and answers 2. The route list runs this screen outside the route line,
  // and nothing is recorded.
  doc.routesDialog = [&runs](screens::CRouteDlg&) {
    ++runs;
    return 2;
  };
  context.routeLineActive = 0;
  EXPECT_EQ(ExecuteMenuCommand(u"routelist"), kNamedCommandHandled);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(seam.calls.empty());
}

// Without a seam of a test's own the commands reach the document and its command set.
struct ProgramCommandsTest : ::testing::Test, testsupport::ShellDocument<> {};

TEST_F(ProgramCommandsTest, TheCommandsWithoutANumberActOnTheDocument) {
  int minimized = 0;
  // Without a seam, minimize reaches the document's frame hook once.
  doc.minimizeFrame = [&] { ++minimized; };
  EXPECT_EQ(ExecuteMenuCommand(u"minimize"), kNamedCommandHandled);
  EXPECT_EQ(minimized, 1);

  context.parking = 0;
  Commands().ToggleParking();
  EXPECT_EQ(context.parking, 1);

  // The confirmation is answered 6, so the defaults are applied: showNewSms comes back on and
  // fastFind goes off.
  doc.messageAnswer = [](std::u16string_view, uint32_t) { return 6; };  // Yes
  doc.showNewSms = false;
  doc.fastFind = true;
  EXPECT_EQ(ExecuteMenuCommand(u"s_default"), kNamedCommandHandled);
  EXPECT_TRUE(doc.showNewSms);
  EXPECT_FALSE(doc.fastFind);
}

TEST(NamedCommandsNoDocument, NothingRuns) {
  testsupport::RecordingCommandSeam seam;
  // With no document even exit answers unknown, a null name is accepted, and nothing is recorded.
  EXPECT_EQ(ExecuteNamedCommand("exit"), kNamedCommandUnknown);
  EXPECT_EQ(ExecuteNamedCommand(nullptr), kNamedCommandUnknown);
  EXPECT_TRUE(seam.calls.empty());
}

}  // namespace
}  // namespace shell
