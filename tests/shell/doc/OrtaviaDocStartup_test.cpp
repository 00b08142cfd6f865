// The start-up load without a map list: a program folder holding the demo city and Monaco,
// found by searching, and a profile that names the map used last and keeps the view over it.
// The map the user last used opens, and the stored view stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/geometry/jTrig.h"
#include "platform/ShellServices.h"
#include "platform/files/SettingsStore.h"
#include "shell/SettingsTable.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/program/TempProfile.h"

namespace shell {
namespace ortavia_doc_startup_test {

namespace fs = std::filesystem;

// Inside Monaco and far from it (the profile's default view lies over neither map), degrees.
constexpr double kMonacoLat = 43.7384;
constexpr double kMonacoLon = 7.4246;
constexpr double kStoredScale = 5000.0;

struct Profile {
  const char* label;
  bool recentMonaco;  // "RecentFile" names Monaco
  bool viewOnMonaco;  // the stored view lies over Monaco
};

// What a start shows: the current map's file name and the view.
struct Shown {
  std::u16string map;
  double lat = 0.0;
  double lon = 0.0;
  double scale = 0.0;
};

Shown StartWith(const Profile& p) {
  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  // The demo city is found first; there is no "atlas".
  for (const char* name : {"democity.dcm", "monaco.dcm"}) {
    fs::copy_file(fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / name, fs::path(folder.NativePath()) / name);
  }
  testsupport::TempProfile profile;
  {
    std::unique_ptr<platform::SettingsStore> write = profile.Open();
    if (p.recentMonaco) write->SetString("RecentFile", folder.File(u"monaco.dcm"));
    if (p.viewOnMonaco) {
      write->SetInt("StartLat", AngleToStored(kMonacoLat * kRadiansPerDegree));
      write->SetInt("StartLon", AngleToStored(kMonacoLon * kRadiansPerDegree));
      write->SetInt("StartScale", static_cast<int32_t>(kStoredScale));
    }
    EXPECT_TRUE(write->Flush());
  }
  std::unique_ptr<platform::SettingsStore> store = profile.Open();
  OrtaviaContext context{nullptr, *store};
  OrtaviaDoc doc{*store, &context};
  doc.showStartMenu = false;
  doc.LoadMaps();

  Shown shown;
  const jMapTable& table = context.MapTable();
  EXPECT_EQ(table.count, 2);
  if (const jMapTableEntry* entry = table.Entry(table.current); entry != nullptr && entry->Path()) {
    shown.map = fs::path(std::u16string(entry->Path())).filename().u16string();
  }
  const jBox view = context.GetViewRect();
  EXPECT_TRUE(context.ScreenToGeo((view.left + view.right + 1) / 2,
                                  (view.top + view.bottom + 1) / 2, shown.lat, shown.lon));
  shown.lat /= kRadiansPerDegree;
  shown.lon /= kRadiansPerDegree;
  shown.scale = context.Scale();
  doc.TrafficWorker().Stop();
  return shown;
}

struct OrtaviaDocStartupTest : ::testing::Test {
  OrtaviaDocStartupTest() { platform::ResetShellServices(); }
  ~OrtaviaDocStartupTest() override { platform::ResetShellServices(); }
};

TEST_F(OrtaviaDocStartupTest, WithoutAMapListTheMapUsedLastOpensUnderTheStoredView) {
  if (!fs::exists(fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / "monaco.dcm")) {
    GTEST_SKIP() << "no Monaco map in the build";
  }
  const Profile profiles[] = {
      {"Monaco used last, the view over it", true, true},
      {"the view over Monaco, no map named", false, true},
  };
  for (const Profile& p : profiles) {
    SCOPED_TRACE(p.label);
    const Shown shown = StartWith(p);
    EXPECT_EQ(shown.map, u"monaco.dcm");
    EXPECT_NEAR(shown.lat, kMonacoLat, 1e-4);
    EXPECT_NEAR(shown.lon, kMonacoLon, 1e-4);
    EXPECT_NEAR(shown.scale, kStoredScale, 1.0);
  }
  // Monaco used last while the view lies elsewhere: Monaco at its own view.
  const Shown own = StartWith({"Monaco used last, the view elsewhere", true, false});
  EXPECT_EQ(own.map, u"monaco.dcm");
  EXPECT_NEAR(own.lat, kMonacoLat, 0.05);
  EXPECT_NEAR(own.lon, kMonacoLon, 0.05);
  // A profile that names no map and no view over one: the first map found, as before.
  EXPECT_EQ(StartWith({"a new profile", false, false}).map, u"democity.dcm");
}

}  // namespace ortavia_doc_startup_test
}  // namespace shell
