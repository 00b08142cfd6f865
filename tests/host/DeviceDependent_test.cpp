/*
 * Tests host services that depend on the device and on the running document: screen metrics, UI
 * texts, game-key input, full-screen calls, name lists, code-page conversion and the map context.
 * Most of them ask the global ShellHost installed by SetShellHost and record into
 * platform::ShellServices. The fixture therefore resets the services first and clears host, code
 * page and name list afterwards. The last test checks the platform's open-target filter,
 * storage-card list and other service stubs directly.
 */
#include "host/DeviceDependent.h"

#include <gtest/gtest.h>

#include "platform/ShellServices.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/TempFolder.h"

namespace shellbase {
namespace {

struct GameHost : ShellHost {
  int state = 1;
  int GameInputState() override { return state; }
  // Returns flags plus 40, so a test can see the flags passed through: ShowMessageBox with 3
  // yields 43.
  int ShowMessage(std::u16string_view, uint32_t flags) override { return static_cast<int>(flags) + 40; }
};

struct DeviceDependentTest : ::testing::Test {
  DeviceDependentTest() { platform::ResetShellServices(); }
  ~DeviceDependentTest() override {
    SetShellHost(nullptr);
    SetUiCodePage(1252);
    NameList().clear();
  }
};

TEST_F(DeviceDependentTest, NeutralWithoutDocument) {
  EXPECT_FALSE(HasMapContext());
  // With no host there is no document to ask, so each call falls back to a fixed answer and no
  // game key is held.
  EXPECT_EQ(ShowMessageBox(u"x", 1), 2);
  EXPECT_FALSE(IsFastFind());
  EXPECT_FALSE(OpenGameInput());
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 0);
}

TEST_F(DeviceDependentTest, TableTextsAndMetrics) {
  SetScreenSize(480, 640);
  EXPECT_EQ(GetPlatformTable().screenWidth(), 480);
  EXPECT_EQ(GetPlatformTable().screenHeight(), 640);
  EXPECT_EQ(GetPlatformTable().reserved1, nullptr);
  SetScreenSize(240, 320);
  EXPECT_EQ(GetBaseDialogId(), 503);
  EXPECT_EQ(GetUiTimerId(), 254);
  EXPECT_EQ(GetReferenceScreenSize(), 240);
  // The texts are the language pack's, through the source the toolkit installs; without one
  // a key shows its name.
  EXPECT_EQ(GetDeleteConfirmFormat(), u"delete_confirm");
  // The source gets the key with its leading '@' and the current code page. Without a source, the
  // key is shown with the '@' dropped.
  SetUiTextSource([](std::u16string_view key, int codePage) {
    return std::u16string(key) + (codePage == 1251 ? u" ru" : u" en");
  });
  EXPECT_EQ(GetDeleteConfirmFormat(), u"@delete_confirm en");
  SetUiCodePage(1251);
  EXPECT_EQ(GetAddBookmarkFormat(), u"@add_bookmark_confirm ru");
  EXPECT_EQ(GetAmbiguousResultText(), u"@ambiguous_results ru");
  EXPECT_EQ(UiText(u"@button_yes", 1252), u"@button_yes en");
  SetUiTextSource(nullptr);

  // The first size scales with the argument, giving 15 for 21. So 10 gives 10 times 15 over 21,
  // which is 7.14, cut to 7.
  EXPECT_EQ(DeriveItemSizes(21).first, 15);
  EXPECT_EQ(DeriveItemSizes(21).second, 10);
  EXPECT_EQ(DeriveItemSizes(10).first, 7);  // 7.14 truncated
  EXPECT_EQ(DeriveFontHeights(21, 96).first, -11);  // -11.25 truncated toward zero
  EXPECT_EQ(DeriveFontHeights(21, 96).second, -7);
}

TEST_F(DeviceDependentTest, GameInputCountsOpensOnlyInState1) {
  GameHost host;
  SetShellHost(&host);
  // Only state 1 lets input open, and each open adds to the open count.
  EXPECT_TRUE(OpenGameInput());
  EXPECT_TRUE(OpenGameInput());
  CloseGameInput();
  // After two opens and one close, two key holds remain. A hold is released as the count reaches
  // 0, and a close at 0 releases one more.
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 2);
  CloseGameInput();
  EXPECT_EQ(GameInputOpenCount(), 0);
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 1);
  CloseGameInput();  // already 0: closes again
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 0);
  host.state = 0;
  EXPECT_FALSE(OpenGameInput());
  EXPECT_EQ(ShowMessageBox(u"q", 3), 43);
}

TEST_F(DeviceDependentTest, FullScreenFlagsListAndText) {
  SetFullScreen(7, true);
  SetFullScreen(7, false);
  EXPECT_EQ(platform::ShellServices().fullScreenCalls, (std::vector<uint32_t>{42, 21}));
  EXPECT_FALSE(IsNameInList(u"a"));
  NameList() = {u"Moscow", u"Paris"};
  EXPECT_TRUE(IsNameInList(u"Paris"));
  EXPECT_FALSE(IsNameInList(u"paris"));
  EXPECT_EQ(CompareText(u"МОСКВА", u"москва"), 0);
  EXPECT_NE(CompareText(u"a", u"b"), 0);
  char16_t wide[8] = {};
  // Both conversions return the number of characters written: two bytes in code page 1251 become
  // two UTF-16 units, and back.
  EXPECT_EQ(ToWideCharsCp(1251, "\xC0\xE1", 2, wide, 8), 2);
  EXPECT_EQ(wide[0], u'А');
  char narrow[8] = {};
  EXPECT_EQ(ToNarrowCharsCp(1251, u"Яa", 2, narrow, 8), 2);
  EXPECT_EQ(static_cast<uint8_t>(narrow[0]), 0xDF);
}

struct ContextHost : ShellHost {
  jGPSContext* context = nullptr;
  jGPSContext* GetContext() override { return context; }
};

TEST_F(DeviceDependentTest, ContextRowsAndSearchCentre) {
  jGeoPoint centre;
  EXPECT_FALSE(ResolveSearchResult(centre));
  EXPECT_EQ(GetBookmarkList(), nullptr);
  EXPECT_EQ(GetFavoritesHead(), nullptr);
  EXPECT_EQ(GetCurrentMap(), nullptr);

  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  testsupport::GpsTestContext context;
  ContextHost host;
  host.context = &context;
  SetShellHost(&host);
  EXPECT_TRUE(HasMapContext());
  EXPECT_EQ(GetBookmarkList(), &context.Bookmarks());
  EXPECT_EQ(GetRecentFinishList(), &context.RecentPoints());
  EXPECT_EQ(GetFavoritesList(), &context.Favorites());
  EXPECT_EQ(GetCurrentMap(), nullptr);  // no map table
  // No fix: the middle of the view's extent.
  ASSERT_TRUE(ResolveSearchResult(centre));
  const jGeoBox extent = context.GetViewExtent();
  EXPECT_DOUBLE_EQ(centre.latitude, (extent.north + extent.south) / 2);
  EXPECT_DOUBLE_EQ(centre.longitude, (extent.west + extent.east) / 2);
  // The host's address serves as a distinct non-null pointer, to check that the list comes back as
  // set. It is cleared afterwards so no later test sees it.
  SetActiveBookmarkList(reinterpret_cast<jPointNode*>(&host));
  EXPECT_EQ(GetActiveBookmarkList(), reinterpret_cast<jPointNode*>(&host));
  SetActiveBookmarkList(nullptr);
}

TEST(ShellServicesTest, OpenTargetsAndStorageCards) {
  EXPECT_EQ(platform::NormalizeOpenTarget(u"https://a.example/x"), u"https://a.example/x");
  EXPECT_EQ(platform::NormalizeOpenTarget(u"a.example/x"), u"http://a.example/x");
  EXPECT_EQ(platform::NormalizeOpenTarget(u"file:///etc/passwd"), u"");
  EXPECT_EQ(platform::NormalizeOpenTarget(u"javascript:alert(1)"), u"");
  platform::ResetShellServices();
  // ShellOpen appends each accepted, normalised target to opened. The ftp target is refused and
  // leaves no entry.
  platform::ShellServices().runOpenCommand = false;
  EXPECT_FALSE(platform::ShellOpen(u"ftp://x"));
  EXPECT_TRUE(platform::ShellOpen(u"example.org"));
  EXPECT_EQ(platform::ShellServices().opened, (std::vector<std::string>{"http://example.org"}));

  setenv("ORTNAV_STORAGE_CARDS", "/media/a::/media/b", 1);
  // Paths are split at each colon, and the empty piece between the two colons is dropped.
  EXPECT_EQ(platform::StorageCards(), (std::vector<std::u16string>{u"/media/a", u"/media/b"}));
  unsetenv("ORTNAV_STORAGE_CARDS");
  EXPECT_TRUE(platform::StorageCards().empty());

  platform::ShellServices().pendingLowMemoryNotices = 1;
  EXPECT_TRUE(platform::TakeLowMemoryNotice());
  EXPECT_FALSE(platform::TakeLowMemoryNotice());
  uint32_t status = 9;
  platform::ShellServices().internetResult = false;
  platform::ShellServices().internetStatus = 4;
  uint32_t connection = 0;
  EXPECT_NE(platform::EstablishInternet(platform::InternetRequest{}, &connection, &status), 0u);
  EXPECT_EQ(status, 4u);
  EXPECT_EQ(platform::FindMenuBar(3), 0u);
  EXPECT_EQ(platform::OemInfoText(), u"");
  platform::ResetShellServices();
}

}  // namespace
}  // namespace shellbase
