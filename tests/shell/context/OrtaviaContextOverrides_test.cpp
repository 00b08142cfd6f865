// The application context's overrides: status texts of the view moves, redraw requests, the
// clock, the port with the backlight and the jam timer, the reader's tick, the port-search text,
// the key and tap actions, the pause of the GPS, game input and the start-up drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/points/jPointList.h"
#include "engine/draw/labels/jTransliterate.h"
#include "platform/Power.h"
#include "platform/Text.h"
#include "platform/ShellServices.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/Backlight.h"
#include "shell/context/ContextHost.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/startup/StarterThread.h"
#include "host/DeviceDependent.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/fakes/FakeContextHost.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/program/TempProfile.h"
#include "tests/support/text/MapNameSpellings.h"
#include "ui/screens/address/ListedName.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace shell {
namespace {

// Reports true only when one of the platform's active power requirements asks the backlight device
// for full power (D0). Other devices, or the backlight at a lower state, do not count.
bool BacklightRequested() {
  for (const platform::PowerRequirement& r : platform::ActivePowerRequirements()) {
    if (r.device == kBacklightDevice && r.state == platform::DevicePowerState::D0) return true;
  }
  return false;
}

// Each test gets fresh shell services, the 1252 code page, a settings store from a temporary
// profile, and a context over a 240x320 headless display tied to the fake host. The constructor
// presents one frame and then zeroes the host's invalidation count, so tests count only the
// invalidations their own calls cause.
struct ContextOverridesTest : ::testing::Test {
  ContextOverridesTest() {
    // Resetting the shell services starts the idle-reset and game-key counters read by the
    // reader-tick test from zero.
    platform::ResetShellServices();
    shellbase::SetUiCodePage(1252);
    store = profile.Open();
    context = std::make_unique<OrtaviaContext>(&display, *store);
    context->SetHost(&host);
    context->SetViewSize(240, 320);
    context->Present(nullptr, jBox{0, 0, 239, 319});
    host.invalidations = 0;
  }
  // The context is ended first. The code page and the backlight are then put back, so a test that
  // changed either leaves nothing behind for the next one.
  ~ContextOverridesTest() override {
    context.reset();
    shellbase::SetUiCodePage(1252);
    ReleaseBacklight();
  }

  testsupport::QuietDebugOutput quiet;
  testsupport::FakeClock clock;
  testsupport::ScopedProgramFolder folder;
  testsupport::TempProfile profile;
  // The display size matches the view size and present rectangle set in the constructor. That is
  // why the start-up drawing test finds a buffer 240 pixels wide.
  platform::fw::HeadlessDisplay display{platform::fw::DisplayConfig{240, 320}};
  std::unique_ptr<platform::SettingsStore> store;
  testsupport::FakeContextHost host;
  std::unique_ptr<OrtaviaContext> context;
};

// Each move leaves a pending status that GetStatusText hands out once; a second read falls back to
// the drawing text.
TEST_F(ContextOverridesTest, AMoveLeavesItsStatusForOneStatusTextOnly) {
  struct Case {
    const char* name;
    // A pointer to a member function, called through context.get()->*move, lets one table cover
    // the pans, the zooms and the step back.
    bool (OrtaviaContext::*move)();
    const char16_t* english;
    const char16_t* russian;
  };
  const Case cases[] = {
      {"PanLeft", &OrtaviaContext::PanLeft, u"Movning Left...", u"Сдвиг влево..."},
      {"PanUp", &OrtaviaContext::PanUp, u"Moving Up...", u"Сдвиг вверх..."},
      {"PanRight", &OrtaviaContext::PanRight, u"Moving right...", u"Сдвиг вправо..."},
      {"PanDown", &OrtaviaContext::PanDown, u"Moving down...", u"Сдвиг вниз..."},
      {"ZoomIn", &OrtaviaContext::ZoomIn, u"Zooming In...", u"Увеличение..."},
      {"ZoomOut", &OrtaviaContext::ZoomOut, u"Zooming Out...", u"Уменьшение..."},
      {"ViewBack", &OrtaviaContext::ViewBack, u"Step Back", u"Шаг назад..."},
  };
  // The same table runs under 1252 and then under 1251. The text's language follows the interface
  // code page, not any argument of the move.
  for (int codePage : {1252, 1251}) {
    shellbase::SetUiCodePage(codePage);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(codePage));
      ASSERT_TRUE((context.get()->*c.move)());
      EXPECT_EQ(context->GetStatusText(), codePage == 1251 ? c.russian : c.english);
      // Taken once: the next full redraw shows the drawing text, in the same language.
      EXPECT_EQ(context->GetStatusText(), codePage == 1251 ? u"Отрисовка..." : u"Drawing...");
    }
  }
}

TEST_F(ContextOverridesTest, AMoveThatChangesNothingLeavesNoStatus) {
  // An empty rectangle cannot be fitted into the view.
  EXPECT_FALSE(context->ZoomToScreenRect(10, 10, 10, 10, 1.0));
  // A refused fit leaves no status id pending.
  EXPECT_EQ(context->PendingStatusId(), 0u);
  ASSERT_TRUE(context->ZoomToScreenRect(10, 10, 200, 300, 1.0));
  EXPECT_EQ(context->GetStatusText(), u"Scaling...");
}

// A centring move shows "Moving..." unless SmoothDrag is set. With SmoothDrag set, no status id is
// left pending at all.
TEST_F(ContextOverridesTest, CentringShowsMovingUnlessTheDragIsSmooth) {
  ASSERT_TRUE(context->CenterOnScreenPoint(20, 30));
  EXPECT_EQ(context->GetStatusText(), u"Moving...");
  context->SetValue("SmoothDrag", 1);
  ASSERT_TRUE(context->CenterOnScreenPoint(200, 300));
  EXPECT_EQ(context->PendingStatusId(), 0u);
}

TEST_F(ContextOverridesTest, TheViewIsNotSetWhileWakingUp) {
  const jGeoPoint centre{1.0, 0.5};
  // While wakingUp is nonzero, SetView refuses and returns false. The same call succeeds once the
  // flag is cleared.
  context->wakingUp = 1;
  EXPECT_FALSE(context->SetView(20000.0, &centre, nullptr));
  context->wakingUp = 0;
  EXPECT_TRUE(context->SetView(20000.0, &centre, nullptr));
}

TEST_F(ContextOverridesTest, InvalidateWithoutFullLeavesAKeyScrollAlone) {
  // Presenting clears any pending redraw, so the test starts from a drawn frame.
  context->Present(nullptr, jBox{0, 0, 239, 319});
  ASSERT_FALSE(context->RedrawPending());
  // During a key scroll (scrolling set, offset 16 pixels), a non-full Invalidate neither reaches
  // the host nor marks a redraw. Only a full Invalidate does both.
  context->scrolling = 1;
  context->scrollOffsetX = 16;
  context->Invalidate(0);
  EXPECT_EQ(host.invalidations, 0);
  EXPECT_FALSE(context->RedrawPending());

  context->Invalidate(1);
  EXPECT_EQ(host.invalidations, 1);
  EXPECT_TRUE(context->RedrawPending());

  // Once the scroll ends and a frame is presented, a non-full Invalidate reaches the host again,
  // raising the count to 2. It still leaves no full redraw pending.
  context->scrolling = 0;
  context->Present(nullptr, jBox{0, 0, 239, 319});
  context->Invalidate(0);
  EXPECT_EQ(host.invalidations, 2);
  EXPECT_FALSE(context->RedrawPending());
}

// The timer with id 182 is armed for the milliseconds left in the current minute. At second 53
// that is (60 − 53) × 1000 = 7000. At second 0 it is a whole 60000, never 0, and at second 59 it
// is 1000.
TEST_F(ContextOverridesTest, TheClockIsArmedToTheNextFullMinute) {
  struct Case {
    int second;
    uint32_t expectedMs;
  };
  for (const Case c : {Case{53, 7000}, Case{0, 60000}, Case{59, 1000}}) {
    SCOPED_TRACE(c.second);
    clock.SetLocalTime({2026, 3, 14, 9, 26, c.second, 0, 6});
    context->ShowClock(1);
    EXPECT_EQ(host.timers.at(182), c.expectedMs);
    EXPECT_EQ(context->clockFlag, 1);
  }
  // Hiding the clock removes the timer and clears clockFlag.
  context->ShowClock(0);
  EXPECT_EQ(host.timers.count(182), 0u);
  EXPECT_EQ(context->clockFlag, 0);

  // With no view, showing the clock arms nothing.
  host.hasView = false;
  context->ShowClock(1);
  EXPECT_EQ(host.timers.count(182), 0u);
}

// The baud index picks the shown rate: 3 gives 4800, 4 gives 9600 and 8 gives 115200, while
// indexes 0 and 9 show 0. The code page picks the sentence's language.
TEST_F(ContextOverridesTest, PortSearchTextShowsTheRateOfItsIndex) {
  struct Case {
    int port, baudIndex, codePage;
    const char16_t* text;
  };
  const Case cases[] = {
      {3, 0, 1252, u"Search GPS on COM3 0..."},
      {1, 3, 1252, u"Search GPS on COM1 4800..."},
      {9, 4, 1252, u"Search GPS on COM9 9600..."},
      {2, 8, 1252, u"Search GPS on COM2 115200..."},
      {2, 9, 1252, u"Search GPS on COM2 0..."},
      {4, 3, 1251, u"Поиск GPS на COM4 4800..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GpsPortSearchText(c.port, c.baudIndex, c.codePage), c.text);
  }
}

// Only every sixtieth ReadNmea call resets the idle timer and requests the backlight. Ticks 1–59
// and 61–119 do nothing, while ticks 60 and 120 each add one reset.
TEST_F(ContextOverridesTest, EverySixtiethReaderTickWakesTheDevice) {
  for (int tick = 1; tick <= 59; ++tick) context->ReadNmea();
  EXPECT_EQ(platform::ShellServices().idleResets, 0);
  EXPECT_FALSE(BacklightRequested());
  context->ReadNmea();
  EXPECT_EQ(platform::ShellServices().idleResets, 1);
  EXPECT_TRUE(BacklightRequested());
  // No synthetic key reaches anybody: the game keys and the rest of the record stay untouched.
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 0);
  for (int tick = 61; tick <= 119; ++tick) context->ReadNmea();
  EXPECT_EQ(platform::ShellServices().idleResets, 1);
  context->ReadNmea();
  EXPECT_EQ(platform::ShellServices().idleResets, 2);
}

// With no port configured, OpenPort returns 0. A running simulation gives it a port, after which
// it holds the backlight and arms timer 23 for 30000 ms. It also sets the host's next jam refresh
// 45 s past the fake clock's local time.
TEST_F(ContextOverridesTest, AnOpenPortHoldsTheBacklightAndArmsTheJamTimer) {
  // No port configured: nothing opens, nothing is held.
  EXPECT_EQ(context->OpenPort(), 0);
  EXPECT_FALSE(BacklightRequested());
  EXPECT_EQ(host.timers.count(23), 0u);

  context->StartSimulation(jGeoPoint{1.0, 0.5}, 10.0, 90.0);
  ASSERT_EQ(context->OpenPort(), 1);
  EXPECT_TRUE(BacklightRequested());
  EXPECT_EQ(host.timers.at(23), 30000u);
  // 2026-03-14 09:26:53 local, 45 s on.
  EXPECT_EQ(host.nextJamRefresh, 1773480413 + 45);
  // A second hold keeps the one requirement.
  context->OpenPort();
  EXPECT_EQ(platform::ActivePowerRequirements().size(), 1u);

  // Closing the port releases the backlight, removes timer 23 and sets the next jam refresh back
  // to 0.
  context->StopSimulation();
  context->ClosePort();
  EXPECT_FALSE(BacklightRequested());
  EXPECT_EQ(host.timers.count(23), 0u);
  EXPECT_EQ(host.nextJamRefresh, 0);
}

TEST_F(ContextOverridesTest, WithoutJamRefreshTheOpenPortArmsNoTimer) {
  // With jamRefreshMinutes at 0, the open port still holds the backlight but arms no jam timer.
  context->jamRefreshMinutes = 0;
  context->StartSimulation(jGeoPoint{1.0, 0.5}, 10.0, 90.0);
  ASSERT_EQ(context->OpenPort(), 1);
  EXPECT_EQ(host.timers.count(23), 0u);
  EXPECT_TRUE(BacklightRequested());
}

// kKeyHeld turns key mode on and returns 1. In key mode, a point action opens the tap menu at that
// point and returns 0. kKeyShortPress turns key mode off, after which a point action centres the
// map ("Moving...") and opens no menu.
TEST_F(ContextOverridesTest, PointActionTogglesKeyModeThenCentresOrOpensTheTapMenu) {
  EXPECT_EQ(context->OnKeyAction(kKeyHeld, 0), 1);
  EXPECT_EQ(context->keyMode, 1);
  EXPECT_EQ(context->OnKeyAction(50, 60), 0);
  ASSERT_EQ(host.tapMenus.size(), 1u);
  EXPECT_EQ(host.tapMenus[0], (std::pair<int32_t, int32_t>{50, 60}));
  EXPECT_EQ(context->OnKeyAction(kKeyShortPress, 0), 1);
  EXPECT_EQ(context->keyMode, 0);
  EXPECT_EQ(context->OnKeyAction(20, 30), 1);
  EXPECT_EQ(context->GetStatusText(), u"Moving...");
  EXPECT_EQ(host.tapMenus.size(), 1u);
}

// Outside zoom-key mode, a short right press pans and returns 1 without a menu. After
// EnterZoomKeys, the same press shows the view popup and returns 0, with items greyed according to
// the route line and the bookmark list.
TEST_F(ContextOverridesTest, KeyRightPansOrShowsTheViewPopupWithItsGreys) {
  EXPECT_EQ(context->OnKeyRight(kKeyShortPress, kKeyShortPress), 1);
  EXPECT_EQ(host.menusShown, 0);
  context->EnterZoomKeys();
  EXPECT_EQ(context->OnKeyRight(kKeyShortPress, kKeyShortPress), 0);
  ASSERT_EQ(host.menusShown, 1);
  // No route, no rotation, no bookmarks.
  EXPECT_FALSE(host.ItemEnabled(32812));
  EXPECT_FALSE(host.ItemEnabled(32806));
  EXPECT_FALSE(host.ItemEnabled(32808));
  EXPECT_FALSE(host.ItemEnabled(32818));
  EXPECT_TRUE(host.ItemEnabled(32777));

  // Setting routeLineActive and pushing one bookmark re-enables three of the greyed items on the
  // next popup.
  context->routeLineActive = 1;
  context->Bookmarks().Push(1.0, 0.5);
  context->OnKeyRight(kKeyShortPress, kKeyShortPress);
  EXPECT_TRUE(host.ItemEnabled(32812));
  EXPECT_TRUE(host.ItemEnabled(32806));
  EXPECT_TRUE(host.ItemEnabled(32818));
}

TEST_F(ContextOverridesTest, MessagesToTheFrameAndCommandBarChecks) {
  // RequestJamReport returns 1 and posts the jam-report question carrying its argument as wParam.
  // OnGpsSilence posts its own message, and the host receives both in call order.
  EXPECT_EQ(context->RequestJamReport(7), 1);
  context->OnGpsSilence(10000, 2000);
  ASSERT_EQ(host.posted.size(), 2u);
  EXPECT_EQ(host.posted[0].message, kMsgJamReportQuestion);
  EXPECT_EQ(host.posted[0].wParam, 7u);
  EXPECT_EQ(host.posted[1].message, kMsgGpsSilence);

  // Following off unchecks 32801. The stylus-select check is the inverse of its argument: 0 checks
  // 32819 and 1 unchecks it.
  context->SetFollowPosition(0, 0);
  EXPECT_FALSE(host.checks.at(32801));
  context->SetStylusSelect(0);
  EXPECT_TRUE(host.checks.at(32819));
  context->SetStylusSelect(1);
  EXPECT_FALSE(host.checks.at(32819));
}

TEST_F(ContextOverridesTest, ResumeShowsWakingUpAndTellsTheFrame) {
  // With powerHandling at 0, a resume leaves no caption and wakingUp at 0. The frame is still told
  // through kMsgPowerResumed.
  context->powerHandling = 0;
  context->OnResume();
  EXPECT_EQ(context->PendingCaption(), u"");
  ASSERT_EQ(host.posted.size(), 1u);
  EXPECT_EQ(host.posted[0].message, kMsgPowerResumed);
  EXPECT_EQ(context->wakingUp.load(), 0);
}

TEST_F(ContextOverridesTest, TextsFollowTheInterfaceLanguage) {
  EXPECT_EQ(context->GetSeekingText(), u"Seeking...");
  // The loading text does not depend on the file name: it is the same with a name and with
  // nullptr.
  EXPECT_EQ(context->GetLoadingText(u"x.dcm", 0), u"Loading...");
  EXPECT_EQ(context->GetCodePage(), 1252);
  // GetCodePage follows SetUiCodePage immediately, and every text switches with it.
  shellbase::SetUiCodePage(1251);
  EXPECT_EQ(context->GetCodePage(), 1251);
  EXPECT_EQ(context->GetScanningText(), u"Поиск карт...");
  EXPECT_EQ(context->GetLoadingText(nullptr, 0), u"Загрузка...");
  EXPECT_EQ(context->GetIndexingText(), u"Индексация...");
}

TEST_F(ContextOverridesTest, TitleWithoutAMapIsTheApplicationsAndClearsFoundPoints) {
  // With no map open, UpdateTitle sets the application's own title and empties the found points.
  context->FoundPoints().Push(1.0, 0.5);
  context->UpdateTitle();
  EXPECT_EQ(host.title, u"Trafeo@Brevmo");
  EXPECT_EQ(context->FoundPoints().Head(), nullptr);
}

TEST_F(ContextOverridesTest, SmallHelpers) {
  // SetAutoZoomScale accepts 0 as level 1, refuses 1, and maps 25 to level 10.
  EXPECT_TRUE(context->SetAutoZoomScale(0));
  EXPECT_EQ(context->autoZoomLevel, 1);
  EXPECT_FALSE(context->SetAutoZoomScale(1));
  EXPECT_TRUE(context->SetAutoZoomScale(25));
  EXPECT_EQ(context->autoZoomLevel, 10);

  // IsTextLarge becomes 1 once textScale goes above 1.0, as with 1.3 here.
  context->textScale = 1.0;
  EXPECT_EQ(context->IsTextLarge(), 0);
  context->textScale = 1.3;
  EXPECT_EQ(context->IsTextLarge(), 1);

  // plainDrawing turns pattern fill off. It is reset so later checks see the default.
  EXPECT_EQ(context->AllowPatternFill(), 1);
  context->plainDrawing = 1;
  EXPECT_EQ(context->AllowPatternFill(), 0);
  context->plainDrawing = 0;

  // 96 dpi: 96 / 72 pixels per point.
  EXPECT_NEAR(context->PointScale(), 96.0 / 72.0, 1e-3);

  // The night palette sets both night queries, and 0 clears the night flag again.
  context->SetNightPalette(1);
  EXPECT_TRUE(context->IsNight());
  EXPECT_TRUE(context->IsNightPalette());
  context->SetNightPalette(0);
  EXPECT_FALSE(context->IsNight());
}

TEST_F(ContextOverridesTest, MapTextsFollowTheOneSpellingOfMapNames) {
  // Clearing the language manager first ensures no pack's transliteration table is loaded.
  toolkit::CLangManager::Instance()->Clear();
  EXPECT_EQ(ConvertTextForDrawing(*context, u"Жук", -1), u"Zhuk");
  // A pack that still brings a table of its own does not respell the map's names.
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  auto document = std::make_unique<toolkit::CTinyXMLDocument>();
  ASSERT_EQ(document->Load(u"<skin><translit><item name='\u0416' value='J'/>"
                           u"<item name='\u0443' value='ou'/></translit></skin>",
                           false),
            toolkit::S_OK);
  // The manager keeps the adopted document and Load reads its translit table. The expected "Zhuk"
  // shows that map names ignore that table.
  toolkit::CTinyXMLDocument* kept = lang->AdoptDocument(std::move(document));
  ASSERT_EQ(lang->Load(*kept), toolkit::S_OK);
  EXPECT_EQ(ConvertTextForDrawing(*context, u"Жук", -1), u"Zhuk");
  // Map labels, the info screen (both through the context) and the lists spell every name the
  // same.
  for (const testsupport::MapNameSpelling& name : testsupport::kMapNameSpellings) {
    SCOPED_TRACE(std::string(name.script) + ": " + name.name);
    const std::u16string stored = platform::Utf8ToUtf16(name.name);
    // The context's drawing conversion and the address list's ListedName must give the same Latin
    // spelling for every sample name.
    EXPECT_EQ(platform::Utf16ToUtf8(ConvertTextForDrawing(*context, stored.c_str(), -1)),
              name.latin);
    EXPECT_EQ(platform::Utf16ToUtf8(screens::ListedName(stored, 1252)), name.latin);
  }
  // The Russian interface draws map texts as they are.
  shellbase::SetUiCodePage(1251);
  // Under the 1251 interface, the text passes through unchanged.
  EXPECT_EQ(ConvertTextForDrawing(*context, u"Жук", -1), u"Жук");
  // Clearing the manager keeps the loaded table from reaching later tests.
  lang->Clear();
}

TEST_F(ContextOverridesTest, PausingTheGpsRemembersFollowingAndResumingRestoresIt) {
  // Starting from kGpsOn, pausing with no open port leaves the state as it was.
  context->gpsPauseState = kGpsOn;
  // A closed port pauses nothing.
  context->PauseGps();
  EXPECT_EQ(context->gpsPauseState, kGpsOn);

  context->StartSimulation(jGeoPoint{1.0, 0.5}, 10.0, 90.0);
  // StartGps over a simulation opens a port. Pausing while following records kGpsPausedFollowing
  // and stops both following and the GPS.
  ASSERT_EQ(context->StartGps(), 1);
  context->follow = 1;
  context->PauseGps();
  EXPECT_EQ(context->gpsPauseState, kGpsPausedFollowing);
  EXPECT_EQ(context->follow.load(), 0);
  EXPECT_EQ(context->gpsRunning.load(), 0);

  // Not while waking up.
  context->wakingUp = 1;
  // A resume during waking up is ignored. Once wakingUp is cleared, resuming restores kGpsOn, the
  // running GPS and following.
  context->ResumeGps();
  EXPECT_EQ(context->gpsPauseState, kGpsPausedFollowing);
  context->wakingUp = 0;
  context->ResumeGps();
  EXPECT_EQ(context->gpsPauseState, kGpsOn);
  EXPECT_NE(context->gpsRunning.load(), 0);
  EXPECT_NE(context->follow.load(), 0);

  // Pausing without following records the plain kGpsPaused.
  context->follow = 0;
  context->PauseGps();
  EXPECT_EQ(context->gpsPauseState, kGpsPaused);
  context->StopSimulation();
}

TEST_F(ContextOverridesTest, TheStartupDrawingMarksTheFirstDrawingDone) {
  // The context is not draw-ready until the starter thread has run its start-up drawing. Joining
  // the thread makes the result visible: draw-ready, a shell hook of 1, a 240-wide buffer, a full
  // redraw pending and at least one invalidation.
  EXPECT_EQ(context->IsDrawReady(), 0);
  StarterThread starter;
  ASSERT_TRUE(starter.Start(*context));
  ASSERT_TRUE(starter.Join());
  EXPECT_EQ(context->IsDrawReady(), 1);
  EXPECT_EQ(context->ShellHook(), 1);
  EXPECT_EQ(context->BufferWidth(), 240);
  // The first frame of the user-interface thread is a full one.
  EXPECT_TRUE(context->RedrawPending());
  EXPECT_GE(host.invalidations, 1);
  // Raising drawingHold makes IsDrawReady report 0 again, so readiness also depends on the hold.
  context->drawingHold = 1;
  EXPECT_EQ(context->IsDrawReady(), 0);
}

}  // namespace
}  // namespace shell
