// The settings the document and the context read when they are made and write at close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include <vector>

#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/core/geometry/jTrig.h"
#include "platform/ShellServices.h"
#include "traffic/LoginScramble.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "shell/SettingsTable.h"
#include "host/DeviceDependent.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/program/TempProfile.h"

namespace shell {
namespace {

struct OrtaviaSettingsTest : ::testing::Test {
  // The profile with "UseButtons" stored as stored, opened.
  std::unique_ptr<platform::SettingsStore> StoredUseButtons(int stored) {
    auto store = profile.Open();
    store->SetInt("UseButtons", stored);
    EXPECT_TRUE(store->Flush());
    return store;
  }

  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  testsupport::TempProfile profile;
};

TEST_F(OrtaviaSettingsTest, NoKeyGivesTheDefaults) {
  auto store = profile.Open();
  // The context is built before the document because the document is handed a pointer to it; both
  // read the same opened store.
  OrtaviaContext context(nullptr, *store);
  OrtaviaDoc doc(*store, &context);
  double lat = 0, lon = 0;
  jBox view = context.GetViewRect();
  // (right + 1) / 2 and (bottom + 1) / 2 pick the middle pixel of the view, so converting it gives
  // the stored start centre.
  ASSERT_TRUE(context.ScreenToGeo((view.right + 1) / 2, (view.bottom + 1) / 2, lat, lon));
  // ScreenToGeo returns radians, so dividing by kRadiansPerDegree compares in degrees: with no
  // keys the centre is 60.0 north and about 30.333 east.
  EXPECT_NEAR(lat / kRadiansPerDegree, 60.0, 1e-4);
  EXPECT_NEAR(lon / kRadiansPerDegree, 30.333, 1e-3);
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
  // With no OEM text set, "No1PixLine" reads 0; the next test sets one and gets 1.
  EXPECT_EQ(context.Value("No1PixLine"), 0);
  // Values defaulting to the context's own keep what the engine levels start with.
  EXPECT_EQ(context.orienter.load(), 1);
  EXPECT_EQ(context.autoZoom, 1);
  EXPECT_EQ(context.PortNumber(), 0);
  EXPECT_EQ(context.BaudIndex(), kDefaultBaudIndex);
  EXPECT_EQ(context.rerouteDistanceM, 50);
  EXPECT_EQ(context.Defaults().cross2Left, 12);
  EXPECT_EQ(context.Defaults().cross2UTurn, 255);
  EXPECT_TRUE(context.graphMemoryLocation.empty());
  EXPECT_FALSE(WaitCursorEnabled());
  EXPECT_EQ(context.codePage, shellbase::GetUiCodePage());
  // reportInterval follows the jam switch, so it starts at 1 even though no key was stored.
  EXPECT_EQ(context.reportInterval.load(), 1);  // the jam switch
}

TEST_F(OrtaviaSettingsTest, ContextValuesReachTheEngineFields) {
  {
    auto store = profile.Open();
    store->SetInt("Cross2Left", 20);
    store->SetInt("Cross2Right", 0);
    store->SetInt("Cross2Forward", -5);  // negative: the built-in value stays
    store->SetInt("COMport", 7);
    store->SetInt("COMbaud", 8);
    store->SetString("MapperDir", u"#");
    store->SetInt("WaitCursor", 1);
    store->SetInt("RouteMode", 5);
    store->SetInt("WarnTime", 4);
    store->SetInt("RerouteDist", 6);
    store->SetInt("TextLarge", 0);
    store->SetInt("Orienter", 0);
    store->SetInt("CameraElevation", 850);
    ASSERT_TRUE(store->Flush());
  }
  auto store = profile.Open();
  OrtaviaContext context(nullptr, *store);
  const jContextDefaults& d = context.Defaults();
  EXPECT_EQ(d.cross2Left, 20);
  EXPECT_EQ(d.cross2Right, 0);
  // Cross2Forward was stored as -5, and the built-in 2 is kept, so only values of zero or more
  // replace a built-in.
  EXPECT_EQ(d.cross2Forward, 2);
  EXPECT_EQ(d.cross2UTurn, 255);
  EXPECT_EQ(context.PortNumber(), 7);
  EXPECT_EQ(context.BaudIndex(), 8);
  EXPECT_EQ(context.graphMemoryLocation, u"#");
  EXPECT_TRUE(WaitCursorEnabled());
  // RouteMode 5 is binary 101 and is spread over three flags, lowest bit first: routeMode[0] = 1,
  // [1] = 0, [2] = 1.
  EXPECT_EQ(d.routeMode[0], 1);
  EXPECT_EQ(d.routeMode[1], 0);
  EXPECT_EQ(d.routeMode[2], 1);
  EXPECT_EQ(d.warnTimeS, 4);
  // The stored 6 is not metres: the field becomes 500 while Value still reports the raw 6, so the
  // conversion only feeds the engine field.
  EXPECT_EQ(context.rerouteDistanceM, 500);
  EXPECT_EQ(context.Value("RerouteDist"), 6);
  EXPECT_DOUBLE_EQ(context.textScale, 1.0);
  EXPECT_EQ(context.orienter.load(), 0);
  // CameraElevation is read in tenths: 850 gives a tilt of 85.0.
  EXPECT_DOUBLE_EQ(jPerspective::Instance().GetTilt(), 85.0);
  // The tilt and the wait cursor are process-wide, so they are put back here or later tests would
  // start with 85.0 and the cursor on.
  jPerspective::Instance().SetTilt(jPerspective::kDefaultTilt);
  SetWaitCursorEnabled(false);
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
    store->SetString("UpdLogin",
                     traffic::ScrambleLogin(u"me", u"secret", traffic::kDefaultLoginKey));
    ASSERT_TRUE(store->Flush());
  }
  // The OEM text is set before the context is made and reset right after the document is made,
  // since only the reading during construction uses it.
  platform::ShellServices().oemInfo = u"AnyData Net";
  auto store = profile.Open();
  OrtaviaContext context(nullptr, *store);
  OrtaviaDoc doc(*store, &context);
  platform::ResetShellServices();
  // Stored 0x301 reads back as 0x381, so reading adds the 0x80 bit to the stored touch buttons.
  EXPECT_EQ(context.TouchButtons(), 0x381u);
  EXPECT_EQ(context.showJams, 1);
  // FinishLat is 0 while FinishLon is not, and GetFinish still reports no finish: a zero latitude
  // counts as unset.
  EXPECT_EQ(context.GetFinish(nullptr), 0);
  EXPECT_EQ(context.Value("No1PixLine"), 1);
  EXPECT_TRUE(doc.fastFind);
  // Joystick text is read as hex codes separated by spaces: "A B" gives 0xA and 0xB, and the
  // missing three entries are zero.
  EXPECT_EQ(doc.joystick, (std::array<uint32_t, 5>{0xA, 0xB, 0, 0, 0}));
  // UpdLogin holds both parts scrambled with the default key; the document recovers the login and
  // the password separately.
  EXPECT_EQ(doc.login, u"me");
  EXPECT_EQ(doc.password, u"secret");
}

TEST_F(OrtaviaSettingsTest, CloseThenConstructRoundTrip) {
  {
    auto store = profile.Open();
    OrtaviaContext context(nullptr, *store);
    OrtaviaDoc doc(*store, &context);
    jGeoPoint centre{55.75 * kRadiansPerDegree, 37.62 * kRadiansPerDegree};
    jBox view = context.GetViewRect();
    jPoint anchor{(view.right + 1) / 2, (view.bottom + 1) / 2};
    // SetView takes the scale, the geographic point and the pixel it must land on, so the centre
    // pixel shows 55.75, 37.62 at 1:50000.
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
    // The whole block is one run; the store is reopened below, so everything checked afterwards
    // went through the close write.
    ASSERT_TRUE(doc.WriteCloseSettings());
  }
  auto store = profile.Open();
  // Joystick codes are written back as hex without a prefix: 0x20 becomes "20", and 1 to 4 stay
  // single digits.
  EXPECT_EQ(store->GetString("Joystick", u""), u"20 1 2 3 4");
  // The written touch buttons are masked with 0x138D: 0x381 | 0x4000 is 0x4381, and masking it
  // leaves 0x381, so the 0x4000 bit set above is never stored.
  EXPECT_EQ(store->GetInt("TouchButtons2", 0), 0x381 & 0x138D);
  // With no finish set, the close still writes FinishLat, as 0, the value that reads back as
  // unset.
  EXPECT_EQ(store->GetInt("FinishLat", -1), 0);
  EXPECT_EQ(store->GetString("StopOvers", u"x"), u"");
  // UpdLogin is only read, never written at close, so it is absent from a fresh profile after the
  // close.
  EXPECT_FALSE(store->Has("UpdLogin"));
  OrtaviaContext context(nullptr, *store);
  OrtaviaDoc doc(*store, &context);
  double lat = 0, lon = 0;
  jBox view = context.GetViewRect();
  ASSERT_TRUE(context.ScreenToGeo((view.right + 1) / 2, (view.bottom + 1) / 2, lat, lon));
  EXPECT_NEAR(lat / kRadiansPerDegree, 55.75, 1e-4);
  EXPECT_NEAR(lon / kRadiansPerDegree, 37.62, 1e-4);
  EXPECT_NEAR(context.Scale(), 50000.0, 1e-6);
  EXPECT_EQ(context.showJams, 2);
  EXPECT_EQ(context.Value("Orienter"), 1);
  EXPECT_TRUE(context.IsNightPalette());
  EXPECT_EQ(context.TouchButtons(), 0x381u);
  EXPECT_EQ(doc.joystick, (std::array<uint32_t, 5>{0x20, 1, 2, 3, 4}));
  EXPECT_EQ(doc.buttons2[7], 0x99u);
  EXPECT_FALSE(doc.fullScreen);
  EXPECT_TRUE(doc.buildings3D);
  // sights3D was not changed in the first run and comes back false, so setting buildings3D does
  // not turn it on.
  EXPECT_FALSE(doc.sights3D);
  EXPECT_EQ(doc.contextMenuMode, 2);
  EXPECT_FALSE(doc.showStartMenu);
}

// "UseButtons" is a switch: whether the keys are held at the moment of saving (state 2) is not
// stored, and a 2 left by an older run reads as wanted; wanted keys are taken at once.
TEST_F(OrtaviaSettingsTest, TheKeyCaptureSwitchIsStoredAsZeroOrOne) {
  struct Case {
    int stored;
    int32_t state;  // the document's game-input state when it saves
    int readState;
    int saved;
  };
  // Each case is {stored, state at save, state read, saved}. Any nonzero stored value, 5 included,
  // reads as 2, held. The save writes 1 for states 1 and 2 and 0 for state 0, so a stored 2 comes
  // back as 1.
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 2, 1}, {1, 2, 2, 1}, {2, 2, 2, 1}, {5, 0, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", state " << c.state);
    // Each case starts from a store holding only its own UseButtons value, flushed, so the
    // document built from it reads that value.
    auto store = StoredUseButtons(c.stored);
    OrtaviaContext context(nullptr, *store);
    OrtaviaDoc doc(*store, &context);
    EXPECT_EQ(doc.useButtons, c.readState);
    doc.useButtons = c.state;
    ASSERT_TRUE(doc.SaveSettings());
    // A freshly opened store is used so the check reads what SaveSettings wrote, not what this
    // store still holds.
    EXPECT_EQ(profile.Open()->GetInt("UseButtons", -1), c.saved);
  }
}

// Keys wanted by the stored switch are taken when the document is made, so the frame's first
// activation finds them open; the close work gives them back and still saves the switch on. A
// device that refuses them leaves the switch wanted but closed.
TEST_F(OrtaviaSettingsTest, WantedKeysAreTakenAtStartAndGivenBackByTheCloseWork) {
  struct Case {
    int stored;
    bool deviceGives;
    int32_t started;  // the game-input state once the document is made
    int heldAtStart;
  };
  // Each case is {stored, device gives, state after construction, keys held}. When the device
  // refuses, the state stays 1 and nothing is held.
  const Case cases[] = {{0, true, 0, 0}, {1, true, 2, 1}, {1, false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", device gives " << c.deviceGives);
    // The shell services are reset for each case, so the count of held keys starts from zero and
    // the device result set next is the only one in play.
    platform::ResetShellServices();
    platform::ShellServices().gameKeysResult = c.deviceGives;
    auto store = StoredUseButtons(c.stored);
    OrtaviaContext context(nullptr, *store);
    OrtaviaDoc doc(*store, &context);
    EXPECT_EQ(doc.useButtons, c.started);
    EXPECT_EQ(platform::ShellServices().gameKeyHolds, c.heldAtStart);
    // The device is made to give the keys back, so SaveOnClose can release them whatever the case
    // set at start.
    platform::ShellServices().gameKeysResult = true;
    doc.SaveOnClose();
    EXPECT_EQ(platform::ShellServices().gameKeyHolds, 0);
    // The close writes the switch as it was stored, including the case where the device refused
    // the keys.
    EXPECT_EQ(profile.Open()->GetInt("UseButtons", -1), c.stored);
  }
  platform::ResetShellServices();
}

// Every value the save or the close writes, stored with a value other than its default, comes
// back from a construct-then-close cycle unchanged; a second start reads it the same way.
TEST_F(OrtaviaSettingsTest, EveryWrittenValueSurvivesConstructThenClose) {
  struct Stored {
    std::string_view name;
    int32_t value;
  };
  const Stored ints[] = {
      {"StartScale", 20000},  {"Orienter", 0},        {"Restart", 1},       {"RerouteDist", 4},
      {"ShowScale", 2},       {"WarnNewRoute", 0},    {"WarnTime", 5},      {"COMbaud", 6},
      {"COMport", 9},         {"TouchButtons2", 0x1085}, {"Palette", 1},    {"NextTurnMode", 2},
      {"NavPanStyle", 3},     {"TextHoriz", 1},       {"TextLarge", 0},     {"RouteMode", 3},
      {"AutoZoom", 0},        {"AutoZoomScale", 7},   {"ShowSpeed", 0},     {"UseBth", 1},
      {"UseLimitsUpd", 1},    {"ShowJams", 1},        {"CameraElevation", 850},
      {"JamsApplyed", 1},     {"ApproachDist", 300},  {"SpeedLimit", 90},   {"WarnPOI", 5},
      {"ShowDateTime", 1},    {"SmoothDrag", 1},      {"MappedMemory", 1},  {"DefState3D", 1},
      {"FinishLat", 100000000}, {"FinishLon", 50000000}, {"UseButtons", 1}, {"qwertyKBD", 0},
      {"FastFind", 1},        {"WarnErrUpd", 1},      {"ModeCM", 2},        {"PauseGPS", 1},
      {"AutoStartGPS", 1},    {"ShowStartMenu", 0},   {"SysIcon", 1},       {"FullScreen", 0},
      {"Screen", 1},          {"State3D", 3},
  };
  std::vector<uint32_t> buttons(kHardwareKeyCount), buttons2(kHardwareKey2Count);
  // Giving each hardware key a distinct code starting at 0xC1 means no entry equals a default, so
  // an entry that comes back as a default would show up.
  for (size_t i = 0; i < buttons.size(); ++i) buttons[i] = 0xC1 + static_cast<uint32_t>(i);
  buttons2[7] = 0x72;
  const uint32_t joystick[] = {0x20, 0x41, 0x57, 0x44, 0x53};
  struct StoredText {
    std::string_view name;
    std::u16string value;
  };
  const StoredText texts[] = {
      {"Buttons", EncodeKeyList(buttons)},
      {"Buttons2", EncodeKeyList(buttons2)},
      {"Joystick", EncodeKeyList(joystick)},
      {"StopOvers", u"100000000 50000000|-25000000 12500000|"},
  };
  // The centre comes back through the view's pixels, so only nearly.
  const int32_t startLat = 97337000, startLon = 65660000;

  // The lists above hold every value written at the save or the close.
  for (const SettingSpec& spec : SettingsTable()) {
    // Keys that are neither saved nor written at close, and "RecentFile", take no part in the
    // round trip.
    if (!(spec.writes & (kWriteSave | kWriteClose)) || spec.name == "RecentFile") continue;
    // StartLat and StartLon are checked apart, within 200 units, because the centre passes through
    // view pixels.
    if (spec.name == "StartLat" || spec.name == "StartLon") continue;
    bool listed = false;
    for (const auto& v : ints) listed = listed || v.name == spec.name;
    for (const auto& t : texts) listed = listed || t.name == spec.name;
    // A new key written at save or close but missing from the lists fails here by name, before the
    // round trip can miss it.
    EXPECT_TRUE(listed) << spec.name;
  }

  {
    auto store = profile.Open();
    for (const auto& v : ints) store->SetInt(v.name, v.value);
    for (const auto& t : texts) store->SetString(t.name, t.value);
    store->SetInt("StartLat", startLat);
    store->SetInt("StartLon", startLon);
    ASSERT_TRUE(store->Flush());
  }
  // Two cycles show that the values written by the first close read back the same at the second
  // start and are written unchanged again.
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    {
      auto store = profile.Open();
      OrtaviaContext context(nullptr, *store);
      OrtaviaDoc doc(*store, &context);
      ASSERT_TRUE(doc.WriteCloseSettings());
    }
    auto store = profile.Open();
    for (const auto& v : ints) EXPECT_EQ(store->GetInt(v.name, -12345), v.value) << v.name;
    for (const auto& t : texts) {
      EXPECT_EQ(store->GetString(t.name, u"?"), t.value) << t.name;
    }
    // The coordinates are stored as radians times 1e8, as the finish at 1.0 rad being written as
    // 100000000 shows, so 200 units are 2e-6 radians.
    EXPECT_NEAR(store->GetInt("StartLat", 0), startLat, 200);
    EXPECT_NEAR(store->GetInt("StartLon", 0), startLon, 200);
    // Nothing read-only was written.
    for (std::string_view name : {"UpdLogin", "UpdServer", "MemorySize", "Language", "WaitCursor",
                                  "Cross2Left", "MapperDir", "No1PixLine", "ClearJams"}) {
      // None of these keys were put in this profile, so finding one means a save or close wrote
      // it.
      EXPECT_FALSE(store->Has(name)) << name;
    }
  }
  // Reading the stored CameraElevation and qwertyKBD changed process-wide state; both are put back
  // for later tests.
  jPerspective::Instance().SetTilt(jPerspective::kDefaultTilt);
  shellbase::SetQwertyKeyboard(true);
}

TEST_F(OrtaviaSettingsTest, CloseKeepsThePlannedPointsWhileTheRouteLineIsOn) {
  auto store = profile.Open();
  OrtaviaContext context(nullptr, *store);
  OrtaviaDoc doc(*store, &context);
  ASSERT_EQ(context.AddRoutePoint({0.5, 0.25}), 1);
  ASSERT_EQ(context.SetFinish({1.0, 0.5}), 1);
  // With the route line on, the close writes the stop-over and the finish and leaves
  // routeLineActive as it was.
  context.routeLineActive = 1;
  ASSERT_TRUE(doc.WriteCloseSettings());
  EXPECT_EQ(context.routeLineActive, 1);
  auto reread = profile.Open();
  // A stop-over at {0.5, 0.25} is written as "50000000 25000000|", each point ending with a bar.
  EXPECT_EQ(reread->GetString("StopOvers", u""), u"50000000 25000000|");
  EXPECT_EQ(reread->GetInt("FinishLat", 0), 100000000);
  EXPECT_EQ(reread->GetInt("FinishLon", 0), 50000000);
}

TEST_F(OrtaviaSettingsTest, AFinishTheRouteLayerRefusesIsNotStored) {
  auto store = profile.Open();
  OrtaviaContext context(nullptr, *store);
  // The route layer's stand-in sets no finish: nothing is written or recorded.
  if (context.jDrawContext::SetFinish({1.0, 0.5}) == 0) {
    EXPECT_EQ(context.SetFinish({1.0, 0.5}), 0);
    EXPECT_FALSE(store->Has("FinishLat"));
    EXPECT_EQ(context.RecentPoints().Count(), 0);
  } else {
    EXPECT_NE(context.SetFinish({1.0, 0.5}), 0);
    EXPECT_EQ(store->GetInt("FinishLat", 0), 100000000);
    EXPECT_EQ(context.RecentPoints().Count(), 1);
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
  // Connection settings report 0 until both a login and a password are set: the empty login, then
  // the login "ab" alone, both give 0.
  EXPECT_EQ(worker.GetConnectionSettings(server, port, login, password, timeout, attempts, wait), 0);
  doc.login = u"ab";
  EXPECT_EQ(worker.GetConnectionSettings(server, port, login, password, timeout, attempts, wait), 0);
  doc.password = u"xyz";
  // With both set, the server and port come from the defaults checked in the first test, with a 60
  // timeout, 3 attempts and a wait of 1.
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
  // A worker made with no document has no context and gives no report header.
  OrtaviaTrafficWorker orphan(nullptr);
  EXPECT_EQ(orphan.GetContext(), nullptr);
  EXPECT_EQ(orphan.GetReportHeader(name, major, minor), 0);

  struct Case {
    int32_t capacity;
    std::string text;
  } cases[] = {{0, ""}, {1, ""}, {2, "a"}, {4, "abx"}, {6, "abxyz"}, {64, "abxyz"}};
  for (const auto& c : cases) {
    char buffer[64];
    // Filling the buffer with '#' shows whether a zero capacity leaves it untouched.
    std::memset(buffer, '#', sizeof buffer);
    // length is passed in as the capacity and comes back as the count of characters written,
    // terminator not counted.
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
  // With the password empty, only the login "ab" is returned, which fits in 8.
  context.GetJamKeyText(buffer, length);
  EXPECT_EQ(std::string(buffer), "ab");
}

}  // namespace
}  // namespace shell
