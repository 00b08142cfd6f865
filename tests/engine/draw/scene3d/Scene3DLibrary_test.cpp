/*
 * Drives Scene3DLibrary, which binds a dynamically loaded 3D library and forwards calls to it,
 * against stub libraries whose call counts and results StubControl reads and sets. The forwarders
 * sit behind three guards taken in order: the library must be loaded, then initialised through
 * Initialize or EnsureInitialized, then given a projection by SetProjection. A call whose guard
 * fails returns 0 without reaching the library or touching its outputs. Failed binding or
 * initialisation leaves nothing loaded, and the error log in the program folder records why.
 */
#include "engine/draw/scene3d/Scene3DLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "tests/engine/draw/Relief3DStubControl.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/program/TempFolder.h"

namespace {

using stubtest::CompleteStubPath;
using stubtest::IncompleteStubPath;
using stubtest::StubControl;

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
constexpr float kFieldOfView = 45.0f;

// Fixed arguments: only whether the call succeeds is checked.
int SetAnyProjection(Scene3DLibrary& library) {
  return library.SetProjection(37.6, 55.7, 2000.0, 60.0f, 0.1f, kScreenWidth, kScreenHeight, 0.0f,
                               35.0f, 4.0f, 1);
}

// Every forwarder answers its "not loaded" result and nothing crashes.
void ExpectEveryForwarderRefuses(Scene3DLibrary& library) {
  SCOPED_TRACE("forwarders of a binding without a library");
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.Initialize(nullptr, 1, kFieldOfView), 0);
  EXPECT_EQ(library.EnsureInitialized(nullptr, kScreenWidth, kScreenHeight, 1, kFieldOfView), 0);
  library.Uninitialize();
  EXPECT_EQ(SetAnyProjection(library), 0);
  EXPECT_FALSE(library.IsProjectionSet());
  uint32_t width = 7;
  uint32_t height = 7;
  EXPECT_EQ(library.GetViewPortSize(&width, &height), 0);
  EXPECT_EQ(width, 7u);
  std::vector<uint8_t> image(kScreenWidth * 2 * kScreenHeight, 0);
  EXPECT_EQ(library.Get3DImage565(0, 1.0, 0, static_cast<uint32_t>(image.size()), image.data()), 0);
  EXPECT_EQ(image[0], 0);
  double x1 = 9.0, y1 = 9.0, x2 = 9.0, y2 = 9.0;
  EXPECT_EQ(library.GetClipGeoArea(&x1, &y1, &x2, &y2), 0);
  EXPECT_EQ(x1, 9.0);
  const double p[2] = {1.0, 2.0};
  const double q[2] = {3.0, 4.0};
  double out[4] = {9.0, 9.0, 9.0, 9.0};
  EXPECT_EQ(library.SetClipUnits(p, q), 0);
  EXPECT_EQ(library.GetClipHeight(), 0.0);
  EXPECT_EQ(library.TransUnits(1, p, out), 0);
  EXPECT_EQ(library.TransUnit(p, out), 0);
  EXPECT_EQ(library.Trans3DUnit(p, 5.0, out), 0);
  EXPECT_EQ(library.TransInverseUnit(p, out), 0);
  EXPECT_EQ(out[0], 9.0);
  double view = 9.0, light = 9.0;
  EXPECT_EQ(library.ScalarViewLight(p, q, &view, &light), 0.0);
  EXPECT_EQ(view, 9.0);
  double lon = 9.0, lat = 9.0;
  EXPECT_EQ(library.UnitToGeo(p, &lon, &lat), 0);
  const char16_t* names[] = {u"a.dcm"};
  library.SetMapNames(1, names);
  library.PowerResume();
}

// Byte-for-byte copy, used to place the complete stub where DefaultPath looks.
void CopyFile(const std::u16string& from, const std::u16string& to) {
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(from, bytes));
  std::FILE* file = platform::OpenFile(to, "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

class Scene3DLibraryTest : public ::testing::Test {
 protected:
  // Reset clears the stub's counts and results, so each test counts only its own calls.
  void SetUp() override {
    ASSERT_TRUE(m_stub.Ready()) << "stub library not found";
    m_stub.Reset();
  }

  // Keeps the stub loaded (and its counts alive) across the bindings a test makes.
  StubControl m_stub{CompleteStubPath()};
};

TEST_F(Scene3DLibraryTest, BindsACompleteLibraryAndStartsUninitialised) {
  Scene3DLibrary library(CompleteStubPath());
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_FALSE(library.IsInitialized());
  EXPECT_FALSE(library.IsProjectionSet());
}

// Binding is refused as a whole when one entry point is missing, and the error log names that
// entry in quotes.
TEST_F(Scene3DLibraryTest, LibraryLackingOneEntryPointIsNotBound) {
  testsupport::ScopedProgramFolder folder;  // the error log goes there
  Scene3DLibrary library(IncompleteStubPath());
  ExpectEveryForwarderRefuses(library);
  EXPECT_NE(testsupport::ReadFileText(jErrorLogPath()).find("\"PowerResume\""), std::string::npos);
}

// A missing file writes no log line, so ReadFileText reports "<missing>". A file that is not a
// library logs that it cannot be loaded. A default-constructed binding loads nothing.
TEST_F(Scene3DLibraryTest, MissingOrUnusableFileLeavesNothingLoaded) {
  testsupport::ScopedProgramFolder folder;
  Scene3DLibrary missing(folder.File(u"libRelief3D.so"));
  ExpectEveryForwarderRefuses(missing);
  EXPECT_EQ(testsupport::ReadFileText(jErrorLogPath()), "<missing>");  // the usual case: no line

  std::FILE* file = platform::OpenFile(folder.File(u"libRelief3D.so"), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("not a library", file);
  std::fclose(file);
  Scene3DLibrary garbage(folder.File(u"libRelief3D.so"));
  ExpectEveryForwarderRefuses(garbage);
  EXPECT_NE(testsupport::ReadFileText(jErrorLogPath()).find("cannot load the 3D library"),
            std::string::npos);

  Scene3DLibrary never;
  ExpectEveryForwarderRefuses(never);
}

// DefaultPath is libRelief3D.so in the program folder, and a copy of the complete stub placed
// there binds.
TEST_F(Scene3DLibraryTest, DefaultPathIsTheLibraryBesideTheExecutable) {
  testsupport::ScopedProgramFolder folder;
  EXPECT_EQ(Scene3DLibrary::DefaultPath(), folder.File(u"libRelief3D.so"));
  CopyFile(CompleteStubPath(), folder.File(u"libRelief3D.so"));
  Scene3DLibrary library(Scene3DLibrary::DefaultPath());
  EXPECT_TRUE(library.IsLoaded());
}

// A load deferred to the first question loads nothing before it (a program drawing flat frames
// never maps the library); an explicit Unload or Load before then replaces it.
TEST_F(Scene3DLibraryTest, ADeferredLoadWaitsForTheFirstQuestion) {
  testsupport::ScopedProgramFolder folder;  // the error log goes there
  // IsProjectionSet is false before any load, and IsLoaded reports true once asked, after which
  // Initialize succeeds. Unload cancels a pending load, and an explicit Load replaces it, here
  // failing with the incomplete stub.
  Scene3DLibrary deferred;
  deferred.LoadWhenAsked(CompleteStubPath());
  EXPECT_FALSE(deferred.IsProjectionSet());
  EXPECT_TRUE(deferred.IsLoaded());
  EXPECT_EQ(deferred.Initialize(nullptr, 1, 45.0f), 1);

  Scene3DLibrary dropped;
  dropped.LoadWhenAsked(CompleteStubPath());
  dropped.Unload();
  EXPECT_FALSE(dropped.IsLoaded());

  Scene3DLibrary replaced;
  replaced.LoadWhenAsked(CompleteStubPath());
  EXPECT_FALSE(replaced.Load(IncompleteStubPath()));
  EXPECT_FALSE(replaced.IsLoaded());
}

// While the library is only loaded, guarded forwarders return 0 and the stub counts no call.
// SetProjection ends with a count of two: the call the stub refuses after initialisation and the
// accepted one. The calls made while only loaded and after Uninitialize never reach it. Output
// values come from the stub.
TEST_F(Scene3DLibraryTest, ForwardersWaitForTheirGuards) {
  Scene3DLibrary library(CompleteStubPath());
  const double p[2] = {3.0, 4.0};
  const double q[2] = {5.0, 6.0};
  double out[2] = {0.0, 0.0};
  double view = 9.0, light = 9.0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;

  // Loaded only: the projection needs an initialised library, the drawing needs a projection.
  EXPECT_EQ(SetAnyProjection(library), 0);
  EXPECT_EQ(library.TransUnit(p, out), 0);
  EXPECT_EQ(library.GetClipGeoArea(&x1, &y1, &x2, &y2), 0);
  EXPECT_EQ(library.ScalarViewLight(p, q, &view, &light), 0.0);
  EXPECT_EQ(view, 9.0);
  for (const char* entry : {"SetProjection", "TransUnit", "GetClipGeoArea", "ScalarViewLight"}) {
    EXPECT_EQ(m_stub.Calls(entry), 0) << entry;
  }
  // The model database needs nothing before it.
  const char16_t* names[] = {u"a.dcm", u"b.dcm"};
  // SetMapNames and PowerResume need only a loaded library, so they reach the stub before
  // initialisation.
  library.SetMapNames(2, names);
  library.PowerResume();
  EXPECT_EQ(m_stub.LastMapCount(), 2);
  EXPECT_EQ(m_stub.Calls("PowerResume"), 1);

  // Initialised but the library refuses the projection: still nothing is drawn.
  ASSERT_EQ(library.Initialize(nullptr, 1, kFieldOfView), 1);
  // With these results the stub refuses the projection, so IsProjectionSet stays false and the
  // drawing forwarders stay blocked.
  m_stub.SetResults(1, 0, 1);
  EXPECT_EQ(SetAnyProjection(library), 0);
  EXPECT_FALSE(library.IsProjectionSet());
  EXPECT_EQ(library.TransUnit(p, out), 0);
  EXPECT_EQ(m_stub.Calls("TransUnit"), 0);

  // Projection set: every forwarder reaches the library.
  m_stub.SetResults(1, 1, 1);
  EXPECT_EQ(SetAnyProjection(library), 1);
  EXPECT_TRUE(library.IsProjectionSet());
  EXPECT_EQ(library.TransUnit(p, out), 1);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_EQ(out[1], 14.0);
  EXPECT_EQ(library.Trans3DUnit(p, 2.0, out), 1);
  EXPECT_EQ(out[1], 12.0);
  EXPECT_EQ(library.TransInverseUnit(out, out), 1);
  EXPECT_EQ(out[0], 3.0);
  EXPECT_EQ(library.GetClipGeoArea(&x1, &y1, &x2, &y2), 1);
  EXPECT_EQ(x1 + y1 + x2 + y2, 10.0);
  EXPECT_EQ(library.SetClipUnits(p, q), 1);
  EXPECT_EQ(library.GetClipHeight(), 42.5);
  EXPECT_EQ(library.ScalarViewLight(p, q, &view, &light), 0.75);
  EXPECT_EQ(view, 0.25);
  EXPECT_EQ(light, -0.5);
  double lon = 0.0, lat = 0.0;
  EXPECT_EQ(library.UnitToGeo(p, &lon, &lat), 1);
  EXPECT_DOUBLE_EQ(lon, 0.3);
  uint32_t width = 0, height = 0;
  ASSERT_EQ(library.GetViewPortSize(&width, &height), 1);
  // Two bytes per pixel for RGB565: a buffer one byte short is refused, and a buffer of the exact
  // size is filled, its last byte written by the stub.
  std::vector<uint8_t> image(width * 2 * height, 0);
  EXPECT_EQ(library.Get3DImage565(0, 1.0, 0, static_cast<uint32_t>(image.size() - 1), image.data()),
            0);
  EXPECT_EQ(library.Get3DImage565(0, 1.0, 0, static_cast<uint32_t>(image.size()), image.data()), 1);
  EXPECT_EQ(image.back(), 0xAB);

  // Uninitialising drops the projection with the device.
  library.Uninitialize();
  EXPECT_FALSE(library.IsInitialized());
  EXPECT_FALSE(library.IsProjectionSet());
  EXPECT_EQ(library.TransUnit(p, out), 0);
  EXPECT_EQ(SetAnyProjection(library), 0);
  EXPECT_EQ(m_stub.Calls("SetProjection"), 2);
  EXPECT_EQ(m_stub.Calls("Uninitialize"), 1);
  EXPECT_TRUE(library.IsLoaded());
}

// EnsureInitialized returns 2 when it initialised and 1 when the library is already initialised
// for that size. Swapping width and height counts as a new size: it uninitialises first and drops
// the projection. After an explicit Uninitialize the same size initialises again.
TEST_F(Scene3DLibraryTest, EnsureInitializedCallsTheLibraryOnlyForANewWindowSize) {
  Scene3DLibrary library(CompleteStubPath());
  EXPECT_EQ(library.EnsureInitialized(nullptr, kScreenWidth, kScreenHeight, 1, kFieldOfView), 2);
  EXPECT_EQ(m_stub.LastFieldOfView(), kFieldOfView);
  EXPECT_EQ(library.EnsureInitialized(nullptr, kScreenWidth, kScreenHeight, 1, kFieldOfView), 1);
  EXPECT_EQ(library.EnsureInitialized(nullptr, kScreenWidth, kScreenHeight, 1, kFieldOfView), 1);
  EXPECT_EQ(m_stub.Calls("Initialize"), 1);
  EXPECT_EQ(m_stub.Calls("Uninitialize"), 0);

  // A new size: the old device goes first.
  ASSERT_EQ(SetAnyProjection(library), 1);
  EXPECT_EQ(library.EnsureInitialized(nullptr, kScreenHeight, kScreenWidth, 1, kFieldOfView), 2);
  EXPECT_EQ(m_stub.Calls("Uninitialize"), 1);
  EXPECT_EQ(m_stub.Calls("Initialize"), 2);
  EXPECT_FALSE(library.IsProjectionSet());

  // After an explicit Uninitialize the same size initialises again.
  library.Uninitialize();
  EXPECT_EQ(library.EnsureInitialized(nullptr, kScreenHeight, kScreenWidth, 1, kFieldOfView), 2);
  EXPECT_EQ(m_stub.Calls("Initialize"), 3);
}

// A failed Initialize unloads the library. Even with the results reset to succeed,
// EnsureInitialized returns 0 without calling the stub, every forwarder refuses and PowerResume
// never reaches it.
TEST_F(Scene3DLibraryTest, FailedInitialisationUnloadsTheLibraryForGood) {
  Scene3DLibrary library(CompleteStubPath());
  m_stub.SetResults(0, 1, 1);
  EXPECT_EQ(library.EnsureInitialized(nullptr, kScreenWidth, kScreenHeight, 1, kFieldOfView), 0);
  EXPECT_EQ(m_stub.Calls("Initialize"), 1);
  EXPECT_FALSE(library.IsLoaded());
  m_stub.SetResults(1, 1, 1);
  EXPECT_EQ(library.EnsureInitialized(nullptr, kScreenWidth, kScreenHeight, 1, kFieldOfView), 0);
  EXPECT_EQ(m_stub.Calls("Initialize"), 1);
  ExpectEveryForwarderRefuses(library);
  EXPECT_EQ(m_stub.Calls("PowerResume"), 0);
}

// A second Initialize uninitialises the device first and leaves the library initialised.
TEST_F(Scene3DLibraryTest, ReinitialisingUninitialisesFirst) {
  Scene3DLibrary library(CompleteStubPath());
  EXPECT_EQ(library.Initialize(nullptr, 1, kFieldOfView), 1);
  EXPECT_EQ(m_stub.Calls("Uninitialize"), 0);
  EXPECT_EQ(library.Initialize(nullptr, 1, kFieldOfView), 1);
  EXPECT_EQ(m_stub.Calls("Uninitialize"), 1);
  EXPECT_TRUE(library.IsInitialized());
}

}  // namespace
