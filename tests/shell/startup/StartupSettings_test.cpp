/*
 * Tests the start-up steps that read the settings profile. The memory pool is configured from
 * MemorySize and MemoryLimit. The interface code page is chosen from the stored Language or from
 * the system locale and written back. The version check's request carries the device's OEM text
 * once its source is installed. Each test reopens the temporary profile so values go through the
 * store as a later start would read them, and the fixtures undo the process-wide state on
 * teardown.
 */
#include "shell/startup/StartupSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/jMemPool.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/fakes/FakeHttpServer.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/program/TempProfile.h"
#include "tools/traffic-server/HttpExchange.h"
#include "traffic/VersionCheck.h"

namespace shell {
namespace {

struct StartupSettingsTest : ::testing::Test {
  // The pool and the UI code page are process-wide, so they are destroyed and reset to 1252 to
  // stop one test's choice from reaching the next.
  ~StartupSettingsTest() override {
    jMemPool::Destroy();
    shellbase::SetUiCodePage(1252);
  }
  testsupport::TempProfile profile;
};

// MemorySize outside 1..32 (absent, 0, -1, 33) gives no pool. Otherwise the table size is the pool
// size over the limit, for example 32 MB / 64 KB = 512 and 2 MB / 512 KB = 4. An absent limit acts
// as 512 KB, and a limit of 0 gives 4096 entries with no smallest request.
TEST_F(StartupSettingsTest, MemoryPoolOnlyForOneToThirtyTwoMegabytes) {
  struct Case {
    std::optional<int32_t> sizeMb;
    std::optional<int32_t> limitKb;
    int result;
    uint32_t poolBytes;
    int32_t tableSize;
    uint32_t smallest;
  } cases[] = {
      {std::nullopt, std::nullopt, 0, 0, 0, 0},
      {0, 512, 0, 0, 0, 0},
      {33, 512, 0, 0, 0, 0},
      {-1, 512, 0, 0, 0, 0},
      {2, std::nullopt, 1, 2u << 20, 4, 512u << 10},
      {2, 0, 1, 2u << 20, 4096, 0},
      // The limit is capped at the pool's size: a table of one block has no room for the
      // pool's guards, so there is no pool.
      {1, 4096, 0, 0, 0, 0},
      {32, 64, 1, 32u << 20, 512, 64u << 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sizeMb.value_or(-99) << " " << c.limitKb.value_or(-99));
    // The pool is destroyed before each case; otherwise the previous case's pool would still be
    // configured and change the result.
    jMemPool::Destroy();
    auto store = profile.Open();
    if (c.sizeMb) store->SetInt("MemorySize", *c.sizeMb);
    if (c.limitKb) store->SetInt("MemoryLimit", *c.limitKb);
    // With MemoryDir set to "*", the backing expected below is the heap.
    store->SetString("MemoryDir", u"*");
    EXPECT_EQ(ConfigureMemoryPool(*store), c.result);
    const jMemPool::Stats stats = jMemPool::GetStats();
    EXPECT_EQ(stats.configured, c.result == 1);
    if (c.result == 1) {
      EXPECT_EQ(stats.poolBytes, c.poolBytes);
      EXPECT_EQ(stats.tableSize, c.tableSize);
      EXPECT_EQ(stats.smallestPooledRequest, c.smallest);
      EXPECT_EQ(stats.backing, jMemPool::Backing::Heap);
    }
  }
}

// The cases show the rules: a stored nonzero choice beats the locale, 0 counts as absent, and an
// unknown stored value falls back to 1252 and is written over. A ru locale gives 1251. An empty
// locale gives English quietly, while any other locale gives English with a warning that names the
// language or the raw locale.
TEST_F(StartupSettingsTest, InterfaceLanguageFromTheSettingOrTheSystem) {
  struct Case {
    std::optional<int32_t> stored;
    std::u16string_view system;
    int codePage;
    std::u16string_view warning;
    std::optional<int32_t> written;  // the value afterwards
  } cases[] = {
      {1251, u"en_US", 1251, u"", 1251},  // a stored choice is kept, whatever the system says
      {1252, u"ru_RU", 1252, u"", 1252},
      {std::nullopt, u"ru_RU", 1251, u"", 1251},
      {0, u"ru", 1251, u"", 1251},         // 0 is the same as absent
      {0x7FFFFFFF, u"en_GB", 1252, u"", 1252},
      {std::nullopt, u"", 1252, u"", 1252},  // no locale: English, no warning
      {std::nullopt, u"de_DE", 1252, u"German language is not supported, English is used.", 1252},
      {std::nullopt, u"xx_YY", 1252, u"xx_YY language is not supported, English is used.", 1252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.system));
    {
      auto store = profile.Open();
      if (c.stored) {
        store->SetInt("Language", *c.stored);
      } else {
        store->Remove("Language");
      }
      ASSERT_TRUE(store->Flush());
    }
    auto store = profile.Open();
    const LanguageChoice choice = ChooseInterfaceLanguage(*store, c.system);
    EXPECT_EQ(choice.codePage, c.codePage);
    EXPECT_EQ(choice.warning, c.warning);
    // The choice also sets the global UI code page, and the fixture restores it afterwards.
    EXPECT_EQ(shellbase::GetUiCodePage(), c.codePage);
    // Written through, as a later start reads it.
    EXPECT_EQ(profile.Open()->GetInt("Language", -1), c.written.value_or(-1));
  }
}

// The teardown removes the OEM source and resets the shell services, so later version checks do
// not send this device's text.
struct OemSourceTest : testsupport::FwFixture {
  ~OemSourceTest() override {
    traffic::SetVersionCheckOemSource(nullptr);
    platform::ResetShellServices();
  }
  testsupport::TempProfile profile;
};

TEST_F(OemSourceTest, VersionCheckSendsTheDevicesOemText) {
  // Both spellings of the variable are set so that a request to the local fake server bypasses any
  // configured proxy.
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  testsupport::FakeHttpServer server({testsupport::HttpScriptedReply::Answer(200, "v|x|x|x|3|l")});
  app.SetProfilePath("Settings", profile.Path());
  app.Profile("Settings")->SetString(traffic::kBrevmoServerSetting,
                                     platform::Utf8ToUtf16(server.Url()));
  // The OEM text is placed in the shell services before the source is installed; the version check
  // then reads it through that source.
  platform::ShellServices().oemInfo = u"X500V03";
  InstallVersionCheckOemSource();
  std::u16string version, link;
  // The fake server answers once with the scripted body, and the check returns 3 for it.
  EXPECT_EQ(traffic::VersionCheckRequest(version, link), 3);
  ASSERT_EQ(server.Requests().size(), 1u);
  std::string oem;
  // The OEM text travels in the form field "c" of the single request's body.
  ASSERT_TRUE(trafficserver::FormField(server.Requests()[0].body, "c", &oem));
  EXPECT_EQ(oem, "X500V03");
}

}  // namespace
}  // namespace shell
