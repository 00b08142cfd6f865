// The route tool over the demo city with update overlays beside it: the overlays change the
// graph the search runs on, so the route it finds changes with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/builders/UpdateOverlayWriter.h"
#include "tools/route/RouteTool.h"

namespace {

using testsupport::UpdateDirectionWord;
using testsupport::UpdateOverlayWriter;

class RouteWithOverlays : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoCityMap(m_folder));
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  routetool::RouteOptions Options() const {
    return testsupport::DemoCityRoute(m_folder);
  }

  void RemoveOverlays() {
    for (const char16_t* name :
         {u"democity.prod.upd", u"democity.limits.upd", u"democity.user.upd"}) {
      platform::RemoveFile(m_folder.File(name));
    }
  }

  testsupport::ScopedProgramFolder m_folder;  // the program folder, with the map in it
};

TEST_F(RouteWithOverlays, AnOverlayThatClosesARoadOfTheRouteChangesIt) {
  routetool::RouteResult plain;
  std::string error;
  ASSERT_TRUE(routetool::FindRoute(Options(), plain, error)) << error;
  ASSERT_GE(plain.path.size(), 3u);
  // A whole road of the route (not the partial first or last one), closed in the direction the
  // route drives it: a negative entry is driven from its first point to its last.
  const int32_t entry = plain.path[plain.path.size() / 2];
  const uint32_t road = static_cast<uint32_t>(std::abs(entry));
  const uint8_t closing = entry < 0 ? 2 : 1;  // open backward only / forward only

  struct Case {
    const char* label;
    const char16_t* file;
    int16_t mapVersion;
    bool changes;
  };
  const Case cases[] = {
      {"the user's update beside the map", u"democity.user.upd", -1, true},
      {"the product update in the program folder", u"democity.prod.upd", -1, true},
      {"the speed-limit update, whose setting starts off", u"democity.limits.upd", -1, false},
      {"a user's update for another map version", u"democity.user.upd", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RemoveOverlays();
    ASSERT_TRUE(UpdateOverlayWriter()
                    .Version(3)
                    .MapVersion(c.mapVersion)
                    .Direction(UpdateDirectionWord(road, closing))
                    .WriteTo(m_folder.File(c.file)));
    routetool::RouteResult result;
    ASSERT_TRUE(routetool::FindRoute(Options(), result, error)) << error;
    const bool drivesTheRoad =
        std::find(result.path.begin(), result.path.end(), entry) != result.path.end();
    if (c.changes) {
      EXPECT_FALSE(drivesTheRoad) << routetool::RouteJson(result);
      EXPECT_NE(result.path, plain.path);
      EXPECT_GE(result.cost, plain.cost);
    } else {
      EXPECT_EQ(result.path, plain.path);
      EXPECT_EQ(result.cost, plain.cost);
    }
  }
}

}  // namespace
