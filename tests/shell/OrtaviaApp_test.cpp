// The application's start-up as a program run: the files it needs, the intro and its status
// line, the language and memory settings it applies, and the version check's answers. Each run
// starts from a program folder of its own on a headless screen with the fake clock.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/jMemPool.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/files/SettingsStore.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/OrtaviaApp.h"
#include "shell/OrtnavSession.h"
#include "shell/VersionResource.h"
#include "host/DeviceDependent.h"
#include "host/MessageBoxes.h"
#include "shell/commands/CommandIds.h"
#include "shell/commands/CommandSet.h"
#include "shell/commands/HardwareKeys.h"
#include "shell/frame/CMainFrameCommandBar.h"
#include "shell/view/TapMenus.h"
#include "platform/fw/controls/Menu.h"
#include "tests/support/fakes/FakeClock.h"
#include "traffic/VersionCheck.h"
#include "tests/support/program/TempFolder.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The locale the program reads the system language from, for one test.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* locale) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("LANG", locale, 1);
  }
  ~ScopedLocale() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class OrtaviaAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetShellServices();
    for (const char* name : {"LangPack.rsr", "system.oaf", "oa_intro.gif", "democity.dcm"}) {
      fs::copy_file(fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / name, fs::path(m_folder.NativePath()) / name,
                    fs::copy_options::overwrite_existing);
    }
    m_options.folder = m_folder.NativePath();
    m_options.profile = m_folder.NativePath() + "/Settings.reg";
    m_options.frames = m_folder.NativePath() + "/frames";
    m_options.script = "script";
    m_options.headless = true;
    platform::fw::ParseDisplayConfig("240x320", m_options.screen);
  }
  void TearDown() override {
    platform::SetProgramFolder(u"");
    shellbase::SetUiCodePage(1252);
  }

  int Run(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(ParseOrtnavScript(text, lines, error)) << error;
    platform::fw::HeadlessDisplay display(m_options.screen);
    testing::internal::CaptureStderr();
    const int status = RunOrtnav(m_options, display, &display, lines, m_versionCheck);
    m_stderr = testing::internal::GetCapturedStderr();
    return status;
  }
  std::unique_ptr<platform::SettingsStore> Stored() const {
    return std::make_unique<platform::SettingsStore>(platform::Utf8ToUtf16(m_options.profile));
  }
  void Store(std::string_view name, int32_t value) {
    auto settings = Stored();
    settings->SetInt(name, value);
    ASSERT_TRUE(settings->Flush());
  }
  platform::fw::Frame565 ReadBmp(const std::string& name) const;

  testsupport::FakeClock m_clock;
  testsupport::TempFolder m_folder;
  OrtnavOptions m_options;
  VersionCheck m_versionCheck = [](std::u16string&, std::u16string&) { return 3; };
  std::string m_stderr;
};

// How often the start-up asked for the sockets: the traffic worker the document makes asks
// once on its own.
size_t StartUpSocketCalls() {
  size_t n = 0;
  for (uint16_t v : platform::ShellServices().socketVersions) n += v == platform::kSocketsVersion22;
  return n > 0 ? n - 1 : 0;
}

// The maps the atlas the close wrote lists.
uint32_t AtlasMaps(const testsupport::TempFolder& folder) {
  const std::string bytes = testsupport::ReadFileText(folder.File(u"atlas"));
  if (bytes.size() < 8) return 0;
  return static_cast<uint8_t>(bytes[4]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[5])) << 8;
}

// Colours of the 16-bit screen come back from the frame files a little off their 24-bit value.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 8 || d < -8) return false;
  }
  return true;
}

// The 16-bit pixel of a frame file at (x, y) (bottom-up rows of 24-bit colour).
uint32_t BmpPixel(const std::string& bytes, int32_t width, int32_t height, int32_t x, int32_t y) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  const size_t at = 54 + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
  if (at + 2 >= bytes.size()) return 0xFFFFFFFF;
  const auto b = static_cast<uint8_t>(bytes[at]);
  const auto g = static_cast<uint8_t>(bytes[at + 1]);
  const auto r = static_cast<uint8_t>(bytes[at + 2]);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

TEST_F(OrtaviaAppTest, AMissingPackOrFontStopsWithItsPath) {
  for (const char* missing : {"LangPack.rsr", "system.oaf"}) {
    SCOPED_TRACE(missing);
    fs::rename(fs::path(m_folder.NativePath()) / missing, fs::path(m_folder.NativePath()) / "gone");
    EXPECT_EQ(Run("close\n"), kExitStartFailed);
    const std::string path = (fs::path(m_folder.NativePath()) / missing).string();
    EXPECT_NE(m_stderr.find("Cannot find file " + path), std::string::npos) << m_stderr;
    fs::rename(fs::path(m_folder.NativePath()) / "gone", fs::path(m_folder.NativePath()) / missing);
  }
}

TEST_F(OrtaviaAppTest, TheIntroShowsFirstAndGivesTheTaskBarBack) {
  // The document's own full-screen switch stays off, and no start menu takes the screen: only
  // the intro's calls are counted.
  Store("FullScreen", 0);
  Store("ShowStartMenu", 0);
  ASSERT_EQ(Run("await idle 5000\nclose\n"), kExitOk) << m_stderr;
  // The intro window took the full screen and gave it back.
  const auto& calls = platform::ShellServices().fullScreenCalls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], platform::kShellFullScreenOn);
  EXPECT_EQ(calls[1], platform::kShellFullScreenOff);
  // The first frame is the intro alone, the next its first status line in white at the top.
  std::string intro;
  std::string status;
  ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(m_options.frames + "/0000.bmp"), intro));
  ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(m_options.frames + "/0001.bmp"), status));
  int whiteBefore = 0;
  int whiteAfter = 0;
  for (int32_t y = 5; y < 25; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      whiteBefore += BmpPixel(intro, 240, 320, x, y) == 0xFFFFFF;
      whiteAfter += BmpPixel(status, 240, 320, x, y) == 0xFFFFFF;
    }
  }
  EXPECT_EQ(whiteBefore, 0);
  EXPECT_GT(whiteAfter, 20);
}

TEST_F(OrtaviaAppTest, WithoutAnIntroTheStatusIsAGreyBoxAtAQuarterOfTheHeight) {
  fs::remove(fs::path(m_folder.NativePath()) / "oa_intro.gif");
  Store("FullScreen", 0);
  Store("ShowStartMenu", 0);
  ASSERT_EQ(Run("close\n"), kExitOk) << m_stderr;
  // Nothing took the full screen (the close work only gives it back).
  const auto& calls = platform::ShellServices().fullScreenCalls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), platform::kShellFullScreenOn), 0);
  std::string first;
  ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(m_options.frames + "/0000.bmp"), first));
  // The box reaches from 2 pixels above the text's top (320 / 4 - 5 = 75) to 2 below it.
  EXPECT_TRUE(Near(BmpPixel(first, 240, 320, 120, 74), 0xE0E0E0));
  EXPECT_EQ(BmpPixel(first, 240, 320, 120, 72), 0x000000u);  // its outline
  EXPECT_EQ(BmpPixel(first, 240, 320, 120, 71), 0x000000u);  // the black screen above
  EXPECT_EQ(BmpPixel(first, 240, 320, 120, 200), 0x000000u);
}

TEST_F(OrtaviaAppTest, TheCommandBarShowsBelowTheMapOutsideFullScreen) {
  // The bar's colour at its middle row, and the map's in full screen.
  constexpr uint32_t kBarColour = 0xC8D0D8;
  struct Case {
    int32_t fullScreen;
    bool barShown;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.fullScreen);
    Store("FullScreen", c.fullScreen);
    Store("SysIcon", 1);
    ASSERT_EQ(Run("answer menu StartUp1\nawait idle 20000\nawait answered 20000\nframe shot\nclose\n"), kExitOk)
        << m_stderr;
    std::string shot;
    ASSERT_TRUE(platform::ReadWholeFile(platform::Utf8ToUtf16(m_options.frames + "/shot.bmp"), shot));
    EXPECT_EQ(Near(BmpPixel(shot, 240, 320, 1, 316), kBarColour), c.barShown)
        << std::hex << BmpPixel(shot, 240, 320, 1, 316);
    // The state is kept for the next start; the tray icon went with the window.
    EXPECT_EQ(Stored()->GetInt("FullScreen", -1), c.fullScreen);
    EXPECT_EQ(Stored()->GetString("SysIconSign", u"<none>"), u"");
    EXPECT_TRUE(platform::ShellServices().trayIcons.empty());
  }
}

TEST_F(OrtaviaAppTest, TheLanguageComesFromTheSettingOrElseTheSystem) {
  {
    // An unsupported system language: a warning (printed headless), English used and stored.
    ScopedLocale german("de_DE.UTF-8");
    ASSERT_EQ(Run("close\n"), kExitOk);
    EXPECT_NE(m_stderr.find("German language is not supported, English is used."),
              std::string::npos)
        << m_stderr;
    EXPECT_EQ(Stored()->GetInt("Language", 0), 1252);
  }
  struct Case {
    int32_t stored;
    const char* locale;
    int expected;
    bool warned;
  };
  const Case cases[] = {
      {1251, "de_DE.UTF-8", 1251, false},  // a stored value is used as it stands
      {1252, "ru_RU.UTF-8", 1252, false},
      {0, "ru_RU.UTF-8", 1251, false},     // 0 is as good as none
      {0, "fr_FR.UTF-8", 1252, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + c.locale);
    Store("Language", c.stored);
    ScopedLocale locale(c.locale);
    int seen = 0;
    m_versionCheck = [&seen](std::u16string&, std::u16string&) {
      seen = shellbase::GetUiCodePage();
      return 3;
    };
    ASSERT_EQ(Run("close\n"), kExitOk);
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(Stored()->GetInt("Language", 0), c.expected);
    EXPECT_EQ(m_stderr.find("is not supported") != std::string::npos, c.warned) << m_stderr;
  }
}

TEST_F(OrtaviaAppTest, AScriptAnswersTheLanguageWarning) {
  ScopedLocale german("de_DE.UTF-8");
  ASSERT_EQ(Run("answer message 2\nclose\n"), kExitOk);
  EXPECT_EQ(m_stderr.find("is not supported"), std::string::npos) << m_stderr;
}

TEST_F(OrtaviaAppTest, TheMemoryPoolOnlyForOneToThirtyTwoMegabytes) {
  struct Case {
    int32_t sizeMb;
    int32_t limitKb;
    uint32_t smallestPooled;  // 0: no pool
  };
  const Case cases[] = {{2, 512, 512 * 1024}, {0, 512, 0}, {33, 512, 0}, {4, 1024, 1024 * 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizeMb);
    Store("MemorySize", c.sizeMb);
    Store("MemoryLimit", c.limitKb);
    uint32_t seen = 99;
    m_versionCheck = [&seen](std::u16string&, std::u16string&) {
      seen = jMemPool::SmallestPooledRequest();
      return 3;
    };
    ASSERT_EQ(Run("close\n"), kExitOk);
    EXPECT_EQ(seen, c.smallestPooled);
    // The exit releases the pool.
    EXPECT_EQ(jMemPool::SmallestPooledRequest(), 0u);
  }
}

TEST_F(OrtaviaAppTest, AnExpiredVersionClosesBeforeTheLoadAndTheSockets) {
  m_versionCheck = [](std::u16string&, std::u16string&) { return kVersionExpired; };
  EXPECT_EQ(Run("await idle 1000\nclose\n"), kExitStartFailed);
  EXPECT_EQ(StartUpSocketCalls(), 0u);
  // No start-up load: no map was looked for, so none was opened and none is in the atlas.
  EXPECT_EQ(AtlasMaps(m_folder), 0u);
  EXPECT_EQ(m_stderr.find("notification"), std::string::npos);
  EXPECT_EQ(platform::ShellServices().comInits, 0);
}

TEST_F(OrtaviaAppTest, ARequiredVersionLoadsNoticesAndEnds) {
  m_versionCheck = [](std::u16string& version, std::u16string& link) {
    version = u"1.5 <beta>";
    link = u"http://example.org/get";
    return kVersionRequired;
  };
  EXPECT_EQ(Run("answer menu StartUp1\n"), kExitStartFailed);
  EXPECT_EQ(StartUpSocketCalls(), 1u);
  EXPECT_NE(m_stderr.find("1.5 &lt;beta&gt;"), std::string::npos) << m_stderr;
  EXPECT_EQ(AtlasMaps(m_folder), 1u);
}

TEST_F(OrtaviaAppTest, HelpOpensTheManualOfTheProgramFolder) {
  Store("ShowStartMenu", 0);
  platform::ShellServices().runOpenCommand = false;
  platform::SetProgramFolder(platform::Utf8ToUtf16(m_options.folder));
  platform::fw::HeadlessDisplay display(m_options.screen);
  OrtaviaAppConfig config;
  config.profilePath = platform::Utf8ToUtf16(m_options.profile);
  config.versionCheck = m_versionCheck;
  OrtaviaApp app(display, config);
  ASSERT_TRUE(app.InitInstance());
  app.RouteCommand(kIdHelp, nullptr);
  app.ExitInstance();
  ASSERT_EQ(platform::ShellServices().opened.size(), 1u);
  EXPECT_EQ(platform::ShellServices().opened[0],
            (fs::path(m_options.folder) / "Help/OrtaviaManual.htm").lexically_normal().string());
}

// The time zone's globals follow the zone's rule, not the time of year the program starts in.
TEST(OrtaviaAppGlobalsTest, TimeZoneOffsetAndDaylightFlag) {
  struct Case {
    const char* zone;
    int32_t offsetS;
    bool daylight;
  };
  const Case cases[] = {{"UTC0", 0, false},
                        {"CET-1CEST,M3.5.0,M10.5.0/3", -3600, true},
                        {"EST5EDT,M3.2.0,M11.1.0", 5 * 3600, true},
                        {"MSK-3", -3 * 3600, false}};
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    platform::fw::HeadlessDisplay display;
    OrtaviaApp app(display, OrtaviaAppConfig{});
    EXPECT_EQ(TimeZoneOffsetSeconds(), c.offsetS);
    EXPECT_EQ(DaylightSavingZone(), c.daylight);
  }
  if (before) {
    ::setenv("TZ", before->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// The notices' letters once the values the program puts in, the product's name, the markup and
// its entities are taken out.
std::u16string NoticeWords(std::string text, const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    for (size_t at = text.find(value); at != std::string::npos; at = text.find(value)) {
      text.erase(at, value.size());
    }
  }
  std::string words;
  char skipTo = 0;
  for (char c : text) {
    if (skipTo != 0) {
      if (c == skipTo) skipTo = 0;
    } else if (c == '<' || c == '&') {
      skipTo = c == '<' ? '>' : ';';
    } else {
      words += c;
    }
  }
  return platform::Utf8ToUtf16(words);
}

TEST_F(OrtaviaAppTest, EveryNoticeSpeaksTheInterfaceLanguageAlone) {
  const std::string version = "2.0.1";
  const std::string link = "http://10.0.0.2/get";
  const std::vector<std::string> values = {"Trafeo@Brevmo", link, version, "10.0.0.1"};
  auto latin = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  auto cyrillic = [](char16_t c) { return c >= 0x0400 && c <= 0x04FF; };
  for (const int32_t language : {1252, 1251}) {
    for (const int result : {kVersionNoAnswer, kVersionAvailable, kVersionRequired}) {
      SCOPED_TRACE(std::to_string(language) + " " + std::to_string(result));
      Store("Language", language);
      {
        auto settings = Stored();
        settings->SetString(traffic::kBrevmoServerSetting, u"http://10.0.0.1:1968/data");
        ASSERT_TRUE(settings->Flush());
      }
      m_versionCheck = [&](std::u16string& v, std::u16string& l) {
        v = platform::Utf8ToUtf16(version);
        l = platform::Utf8ToUtf16(link);
        return result;
      };
      Run("answer menu StartUp1\nawait idle 1000\nclose\n");
      size_t notices = 0;
      for (size_t at = m_stderr.find("notification: "); at != std::string::npos;
           at = m_stderr.find("notification: ", at + 1)) {
        ++notices;
        const size_t end = m_stderr.find('\n', at);
        const std::string line = m_stderr.substr(at + 14, end - at - 14);
        const std::u16string words = NoticeWords(line, values);
        SCOPED_TRACE(line);
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), language == 1251 ? cyrillic : latin));
        EXPECT_FALSE(std::any_of(words.begin(), words.end(), language == 1251 ? latin : cyrillic));
      }
      EXPECT_GE(notices, 1u) << m_stderr;
    }
  }
}

// Every text of a menu and its sub-menus.
void MenuTexts(const platform::fw::Menu& menu, std::vector<std::u16string>& texts) {
  for (size_t i = 0; i < menu.Count(); ++i) {
    const platform::fw::MenuItem& item = menu.Item(i);
    if (!item.text.empty()) texts.push_back(item.text);
    if (item.subMenu) MenuTexts(*item.subMenu, texts);
  }
}

TEST_F(OrtaviaAppTest, MenusCommandBarAndMessageBoxesSpeakTheInterfaceLanguageAlone) {
  // Names that are the same in both languages.
  const std::vector<std::string> names = {"GPS", "SMS", "broken.dcm"};
  auto latin = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  auto cyrillic = [](char16_t c) { return c >= 0x0400 && c <= 0x04FF; };
  {
    // A damaged map beside the good one: the start tells of it in a message box.
    std::string bytes(4096, '\x5A');
    ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"broken.dcm"), bytes));
  }
  for (const int32_t language : {1252, 1251}) {
    SCOPED_TRACE(language);
    const bool russian = language == 1251;
    Store("Language", language);
    // Without the map list of the run before, the start searches the folder and meets the map.
    std::filesystem::remove(platform::ToNativePath(m_folder.File(u"atlas")));
    Run("close\n");
    std::vector<std::u16string> texts;
    // What a headless run prints is its boxes' texts, besides its own "ortnav:" lines.
    size_t boxes = 0;
    for (size_t at = 0; at < m_stderr.size();) {
      const size_t end = std::min(m_stderr.find('\n', at), m_stderr.size());
      const std::string line = m_stderr.substr(at, end - at);
      if (!line.empty() && line.rfind("ortnav:", 0) != 0) {
        texts.push_back(platform::Utf8ToUtf16(line));
        ++boxes;
      }
      at = end + 1;
    }
    EXPECT_GE(boxes, 1u) << m_stderr;

    platform::SetProgramFolder(platform::Utf8ToUtf16(m_options.folder));
    shellbase::SetUiCodePage(language);
    MenuTexts(MainMenu(russian ? kMainMenuRussian : kMainMenuEnglish), texts);
    for (const uint32_t id : {199u, 200u, 201u, 202u, 207u, 32857u, 32869u}) {
      MenuTexts(TapMenuTable(id, russian), texts);
    }
    for (const std::u16string& text : CommandBarButtonTexts(language)) texts.push_back(text);
    texts.push_back(shellbase::GetDeleteConfirmFormat());
    texts.push_back(shellbase::GetAddBookmarkFormat());
    texts.push_back(shellbase::GetAmbiguousResultText());
    for (int action = 0; action < kHardwareActionCount; ++action) {
      texts.push_back(HardwareActionName(action, language));
    }
    ASSERT_GT(texts.size(), 60u);
    for (const std::u16string& text : texts) {
      const std::u16string words = NoticeWords(platform::Utf16ToUtf8(text), names);
      SCOPED_TRACE(platform::Utf16ToUtf8(text));
      // A text the pack lacks would show its key, in Latin letters.
      EXPECT_EQ(text.find(u'_'), std::u16string::npos);
      EXPECT_FALSE(std::any_of(words.begin(), words.end(), russian ? latin : cyrillic));
    }
  }
}

TEST_F(OrtaviaAppTest, NoServerSetMeansNoVersionCheckAndNoNotice) {
  // The program's own check, with the settings as they come: nothing is asked, nothing said.
  m_versionCheck = nullptr;
  ASSERT_EQ(Run("answer menu StartUp1\nawait idle 1000\nclose\n"), kExitOk);
  EXPECT_EQ(m_stderr.find("notification"), std::string::npos) << m_stderr;
  EXPECT_FALSE(Stored()->Has(traffic::kBrevmoIdSetting));
}

TEST(VersionNoticeTest, TextsOfTheAnswers) {
  // No answer to act on says nothing.
  EXPECT_TRUE(VersionNotice(kVersionExpired, u"2.0", u"l", u"h").empty());
  EXPECT_TRUE(VersionNotice(3, u"2.0", u"l", u"h").empty());

  EXPECT_EQ(HostOfAddress(u"http://localhost:1968/data/maps_mobile"), u"localhost");
  EXPECT_EQ(HostOfAddress(u"https://user@data.example/x"), u"data.example");
  EXPECT_EQ(HostOfAddress(u"data.example"), u"data.example");
}

TEST(VersionResourceTest, FileVersionIsTheBuildsVersion) {
  EXPECT_FALSE(GetVersionString(u"FileVersion").empty());
  EXPECT_EQ(GetVersionString(u"FileVersion").find(u'.') != std::u16string::npos, true);
  EXPECT_TRUE(GetVersionString(u"NoSuchKey").empty());
}

TEST(MessageBoxesTest, DefaultButtons) {
  struct Case {
    uint32_t flags;
    int result;
  };
  const Case cases[] = {{shellbase::kMbOk, 1},
                        {shellbase::kMbOkCancel | shellbase::kMbDefaultButton2, 2},
                        {shellbase::kMbYesNo, 6},
                        {shellbase::kMbYesNo | shellbase::kMbDefaultButton2, 7},
                        {shellbase::kMbYesNoCancel | shellbase::kMbDefaultButton3, 2}};
  for (const Case& c : cases) EXPECT_EQ(shellbase::DefaultButtonResult(c.flags), c.result) << c.flags;
}

}  // namespace
}  // namespace shell
