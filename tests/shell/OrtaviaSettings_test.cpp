// The settings the document and the context read when they are made and write at close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/ShellServices.h"
#include "shell/LoginScramble.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"
#include "shell/OrtaviaTrafficWorker.h"
#include "shell/base/DeviceDependent.h"
#include "tests/support/GpsTestContext.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempProfile.h"

namespace shell {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

struct OrtaviaSettingsTest : ::testing::Test {
  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  testsupport::TempProfile profile;
};

TEST_F(OrtaviaSettingsTest, NoKeyGivesTheDefaults) {
  auto store = profile.Open();
  OrtaviaContext context(nullptr, *store);
  OrtaviaDoc doc(*store, &context);
  double lat = 0, lon = 0;
  jBox view = context.GetViewRect();
  ASSERT_TRUE(context.ScreenToGeo((view.right + 1) / 2, (view.bottom + 1) / 2, lat, lon));
  EXPECT_NEAR(lat / kDegree, 60.0, 1e-4);
  EXPECT_NEAR(lon / kDegree, 30.333, 1e-3);
  EXPECT_NEAR(context.Scale(), 1000000.0, 1e-6);
  EXPECT_EQ(context.TouchButtons(), 0x8Cu);
  EXPECT_EQ(context.showJams, 3);
  EXPECT_EQ(context.GetFinish(nullptr), 0);
  EXPECT_EQ(doc.joystick, (std::array<uint32_t, 5>{13, 37, 38, 39, 40}));
  EXPECT_EQ(doc.buttons[0], 0xC1u);
  EXPECT_EQ(doc.buttons[4], 0u);
  EXPECT_EQ(doc.trafficServer, u"localhost");
  EXPECT_EQ(doc.trafficPort, 1966);
  EXPECT_TRUE(doc.login.empty());
  EXPECT_TRUE(doc.showStartMenu);
  EXPECT_TRUE(shellbase::IsQwertyKeyboard());
  EXPECT_FALSE(doc.fastFind);
  EXPECT_EQ(context.Value("No1PixLine"), 0);
}

TEST_F(OrtaviaSettingsTest, StoredValuesAreReadAndTheFinishAtZeroIsUnset) {
  {
    auto store = profile.Open();
    store->SetInt("TouchButtons2", 0x301);
    store->SetInt("ShowJams", 1);
    store->SetInt("FinishLat", 0);
    store->SetInt("FinishLon", 5000000);
    store->SetInt("qwertyKBD", 0);
    store->SetInt("FastFind", 1);
    store->SetString("Joystick", u"A B");
    store->SetString("UpdLogin", ScrambleLogin(u"me", u"secret", kDefaultLoginKey));
    ASSERT_TRUE(store->Flush());
  }
  platform::ShellServices().oemInfo = u"AnyData Net";
  auto store = profile.Open();
  OrtaviaContext context(nullptr, *store);
  OrtaviaDoc doc(*store, &context);
  platform::ResetShellServices();
  EXPECT_EQ(context.TouchButtons(), 0x381u);
  EXPECT_EQ(context.showJams, 1);
  EXPECT_EQ(context.GetFinish(nullptr), 0);
  EXPECT_EQ(context.Value("No1PixLine"), 1);
  EXPECT_TRUE(doc.fastFind);
  EXPECT_EQ(doc.joystick, (std::array<uint32_t, 5>{0xA, 0xB, 0, 0, 0}));
  EXPECT_EQ(doc.login, u"me");
  EXPECT_EQ(doc.password, u"secret");
}

TEST_F(OrtaviaSettingsTest, CloseThenConstructRoundTrip) {
  {
    auto store = profile.Open();
    OrtaviaContext context(nullptr, *store);
    OrtaviaDoc doc(*store, &context);
    jGeoPoint centre{55.75 * kDegree, 37.62 * kDegree};
    jBox view = context.GetViewRect();
    jPoint anchor{(view.right + 1) / 2, (view.bottom + 1) / 2};
    context.SetView(50000, &centre, &anchor);
    context.showJams = 2;
    context.SetValue("Orienter", 1);
    context.SetValue("TouchButtons2", 0x381 | 0x4000);
    context.SetNightMode(true);
    doc.joystick = {0x20, 1, 2, 3, 4};
    doc.buttons2[7] = 0x99;
    doc.fullScreen = false;
    doc.buildings3D = true;
    doc.contextMenuMode = 2;
    doc.showStartMenu = false;
    ASSERT_TRUE(doc.WriteCloseSettings());
  }
  auto store = profile.Open();
  EXPECT_EQ(store->GetString("Joystick", u""), u"20 1 2 3 4");
  EXPECT_EQ(store->GetInt("TouchButtons2", 0), 0x381 & 0x138D);
  EXPECT_EQ(store->GetInt("FinishLat", -1), 0);
  EXPECT_EQ(store->GetString("StopOvers", u"x"), u"");
  EXPECT_FALSE(store->Has("UpdLogin"));
  OrtaviaContext context(nullptr, *store);
  OrtaviaDoc doc(*store, &context);
  double lat = 0, lon = 0;
  jBox view = context.GetViewRect();
  ASSERT_TRUE(context.ScreenToGeo((view.right + 1) / 2, (view.bottom + 1) / 2, lat, lon));
  EXPECT_NEAR(lat / kDegree, 55.75, 1e-4);
  EXPECT_NEAR(lon / kDegree, 37.62, 1e-4);
  EXPECT_NEAR(context.Scale(), 50000.0, 1e-6);
  EXPECT_EQ(context.showJams, 2);
  EXPECT_EQ(context.Value("Orienter"), 1);
  EXPECT_TRUE(context.IsNightPalette());
  EXPECT_EQ(context.TouchButtons(), 0x381u);
  EXPECT_EQ(doc.joystick, (std::array<uint32_t, 5>{0x20, 1, 2, 3, 4}));
  EXPECT_EQ(doc.buttons2[7], 0x99u);
  EXPECT_FALSE(doc.fullScreen);
  EXPECT_TRUE(doc.buildings3D);
  EXPECT_FALSE(doc.sights3D);
  EXPECT_EQ(doc.contextMenuMode, 2);
  EXPECT_FALSE(doc.showStartMenu);
}

TEST_F(OrtaviaSettingsTest, AFinishTheRouteLayerRefusesIsNotStored) {
  auto store = profile.Open();
  OrtaviaContext context(nullptr, *store);
  // The route layer's stand-in sets no finish: nothing is written or recorded.
  if (context.jDrawContext::SetFinish({1.0, 0.5}) == 0) {
    EXPECT_EQ(context.SetFinish({1.0, 0.5}), 0);
    EXPECT_FALSE(store->Has("FinishLat"));
    EXPECT_EQ(context.RecentFinishRecords(), 0);
  } else {
    EXPECT_NE(context.SetFinish({1.0, 0.5}), 0);
    EXPECT_EQ(store->GetInt("FinishLat", 0), 100000000);
    EXPECT_EQ(context.RecentFinishRecords(), 1);
  }
}

TEST_F(OrtaviaSettingsTest, TrafficWorkerAndJamKeyText) {
  auto store = profile.Open();
  OrtaviaContext context(nullptr, *store);
  OrtaviaDoc doc(*store, &context);
  OrtaviaTrafficWorker& worker = doc.TrafficWorker();
  std::u16string server, login, password;
  uint16_t port = 0, timeout = 0, wait = 0;
  int32_t attempts = 0;
  EXPECT_EQ(worker.GetConnectionSettings(server, port, login, password, timeout, attempts, wait), 0);
  doc.login = u"ab";
  EXPECT_EQ(worker.GetConnectionSettings(server, port, login, password, timeout, attempts, wait), 0);
  doc.password = u"xyz";
  ASSERT_EQ(worker.GetConnectionSettings(server, port, login, password, timeout, attempts, wait), 1);
  EXPECT_EQ(server, u"localhost");
  EXPECT_EQ(port, 1966);
  EXPECT_EQ(timeout, 60);
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(wait, 1);
  EXPECT_EQ(worker.GetContext(), &context);
  std::u16string name;
  uint16_t major = 0, minor = 0;
  EXPECT_EQ(worker.GetReportHeader(name, major, minor), 0);  // no map loaded
  OrtaviaTrafficWorker orphan(nullptr);
  EXPECT_EQ(orphan.GetContext(), nullptr);
  EXPECT_EQ(orphan.GetReportHeader(name, major, minor), 0);

  struct Case {
    int32_t capacity;
    std::string text;
  } cases[] = {{0, ""}, {1, ""}, {2, "a"}, {4, "abx"}, {6, "abxyz"}, {64, "abxyz"}};
  for (const auto& c : cases) {
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    int32_t length = c.capacity;
    EXPECT_EQ(context.GetJamKeyText(buffer, length), 1);
    EXPECT_EQ(length, static_cast<int32_t>(c.text.size())) << c.capacity;
    if (c.capacity > 0) {
      EXPECT_EQ(std::string(buffer), c.text);
    } else {
      EXPECT_EQ(buffer[0], '#');
    }
  }
  doc.password.clear();  // login only
  char buffer[8];
  int32_t length = 8;
  context.GetJamKeyText(buffer, length);
  EXPECT_EQ(std::string(buffer), "ab");
}

}  // namespace
}  // namespace shell
