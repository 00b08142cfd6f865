// The settings records of the menus: the list as the menus see it (order, kinds, the state each
// record shows) and what applying a changed record does to the document and the context, with
// the calls into the command set recorded.
#include "shell/commands/SettingsRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/text/jNameValueFile.h"
#include "engine/core/jTime.h"
#include "engine/draw/jOpenMap.h"
#include "engine/draw/jRoadGraphOverlay.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Text.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "shell/startup/StartupSettings.h"
#include "host/DeviceDependent.h"
#include "shell/commands/CommandSet.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/fakes/RecordingCommandSeam.h"
#include "tests/support/program/ShellDocument.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "platform/fw/VirtualKeys.h"
#include "ui/screens/COptionsDlg.h"

namespace shell {
namespace settings_records_test {

// The program's context with the GPS port's state set by the test.
class PortContext : public OrtaviaContext {
 public:
  using OrtaviaContext::OrtaviaContext;
  int GetPortState() override { return portState; }
  int portState = 0;
};

struct SettingsRecordsTest : ::testing::Test, testsupport::ShellDocument<PortContext> {
  // The language test chooses the interface language, which is one global.
  SettingsRecordsTest() {
    shellbase::SetUiCodePage(1252);
    doc.messageAnswer = [this](std::u16string_view text, uint32_t flags) {
      boxes.emplace_back(text, flags);
      return 1;
    };
  }

  ~SettingsRecordsTest() override { shellbase::SetUiCodePage(1252); }

  OASettingRecord& Record(const char16_t* name) {
    OASettingRecord* record = records.Find(name);
    EXPECT_NE(record, nullptr) << platform::Utf16ToUtf8(name);
    static OASettingRecord none{};
    return record != nullptr ? *record : none;
  }
  // Builds the list, sets one record from text (flagged changed) and applies it alone.
  void Answer(const char16_t* name, const char16_t* value) {
    ASSERT_EQ(BuildSettingsList(records), 1);
    ASSERT_EQ(records.SetFromText(name, value), 1) << platform::Utf16ToUtf8(name);
    ASSERT_EQ(ApplySettingsSubset(&Record(name), 1), 1);
  }
  std::u16string Ticked(const char16_t* name) {
    OAChoiceList::Item* item = Record(name).Choices().FirstSelected();
    return item != nullptr ? std::u16string(item->text) : u"";
  }

  testsupport::FakeClock clock;
  testsupport::RecordingCommandSeam seam;
  OASettings records;
  std::vector<std::pair<std::u16string, uint32_t>> boxes;
};

TEST_F(SettingsRecordsTest, TheListHoldsEveryRecordInOrderWithItsKind) {
  ASSERT_EQ(BuildSettingsList(records), 1);
  ASSERT_EQ(records.Count(), kSettingsRecordCount);
  EXPECT_EQ(records.Count(), 57);
  const OASettingRecord* r = records.Records();
  for (int32_t i = 0; i < records.Count(); ++i) {
    const int32_t expected = i < 36 ? kOASettingSwitch
                             : i < 38 ? kOASettingText
                             : i < 53 ? kOASettingSingleChoice
                                      : kOASettingCheckList;
    EXPECT_EQ(r[i].type, expected) << i;
    EXPECT_EQ(r[i].changed, 0) << i;
  }
  // The first and last of each kind.
  struct Case {
    int32_t index;
    std::u16string name;
    int32_t choices;
  };
  const Case cases[] = {{0, u"gps", 0},           {35, u"subset_sync_gps", 0},
                        {36, u"subset_login", 0}, {37, u"subset_password", 0},
                        {38, u"scale", 18},       {44, u"subset_COM_port", 100},
                        {52, u"subset_KBD", 3},   {53, u"subset_persp_mode", 3},
                        {55, u"layers", 0},       {56, u"subset_road_edit", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(r[c.index].name), c.name) << c.index;
    EXPECT_EQ(r[c.index].choiceCount, c.choices) << c.index;
  }
  EXPECT_EQ(std::u16string(Record(u"subset_autozoom").choices[0].text), u"x 1.2    (+20%)");
  EXPECT_EQ(std::u16string(Record(u"subset_autozoom").choices[9].text), u"x 3.0    (+200%)");
  EXPECT_EQ(std::u16string(Record(u"subset_route_recalc").choices[6].text), u"more_500_m");
  EXPECT_EQ(std::u16string(Record(u"subset_COM_port").choices[99].text), u"COM99");
}

TEST_F(SettingsRecordsTest, RecordsShowTheProgramsState) {
  doc.showStartMenu = false;
  doc.login = u"driver";
  context.textScale = 1.0;
  context.SetValue("RouteMode", 3);
  context.SetValue("WarnPOI", 5);
  context.approachDistM = 300;
  context.SetPort(7, 4);
  ASSERT_EQ(BuildSettingsList(records), 1);
  EXPECT_EQ(Record(u"subset_startmenu").switchValue, 0);
  EXPECT_EQ(Record(u"palette").switchValue, 1);  // day palette
  EXPECT_EQ(Record(u"largetexts").switchValue, 0);
  EXPECT_EQ(std::u16string(Record(u"subset_login").text), u"driver");
  EXPECT_EQ(Ticked(u"route_type"), u"route_type_emergency");
  EXPECT_EQ(Ticked(u"subset_warn_approach"), u"in_300_m");
  EXPECT_EQ(Ticked(u"subset_COM_port"), u"COM7");
  EXPECT_EQ(Ticked(u"subset_COM_speed"), u"9600");
  EXPECT_EQ(Ticked(u"subset_panel_view"), u"com_none");
  const OAChoiceList::Item* poi = Record(u"subset_warn_POI").choices;
  EXPECT_EQ(poi[0].selected + poi[1].selected * 2 + poi[2].selected * 4, 1 + 4);
  // The default camera elevation (80 degrees) ticks the middle tilt.
  EXPECT_EQ(Ticked(u"subset_persp_angle"), u"persp_medium");
}

// The "3D view" switch shows what the view does: the perspective kept for following tilts
// nothing without a fix, and the switch does not pretend it does.
TEST_F(SettingsRecordsTest, TheThreeDSwitchAndTheViewAgreeWithAndWithoutAFix) {
  context.ResizeView(240, 320);
  auto shown = [&] {
    EXPECT_EQ(BuildSettingsList(records), 1);
    return Record(u"2D3D").switchValue != 0;
  };
  struct Step {
    const char* label;
    int32_t kind;  // the default perspective: 1 always, 2 while following
    bool following;
    bool tilted;  // after one press of the switch
  };
  const Step steps[] = {{"always, no fix", 1, false, true},
                        {"while following, no fix", 2, false, false},
                        {"while following, following", 2, true, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    context.SetViewMode(kViewPlan);
    context.startupViewMode = step.kind;
    context.portState = step.following ? 1 : 0;
    context.SetFollowPosition(step.following ? 1 : 0, 0);
    ASSERT_FALSE(context.CameraOn());
    EXPECT_FALSE(shown());
    const size_t notices = doc.Notices().size();
    SwitchScreen(doc);
    EXPECT_EQ(context.CameraOn(), step.tilted);
    EXPECT_EQ(shown(), step.tilted);
    // A view left flat says why: it tilts while the map follows the position.
    ASSERT_EQ(doc.Notices().size(), notices + (step.tilted ? 0 : 1));
    if (!step.tilted) {
      EXPECT_EQ(doc.Notices().back(), shellbase::UiText(u"@notice_3d_while_following"));
    }
    SwitchScreen(doc);  // back to the plan view
    EXPECT_FALSE(context.CameraOn());
    EXPECT_FALSE(shown());
    EXPECT_EQ(doc.Notices().size(), notices + (step.tilted ? 0 : 1));
    if (step.following) {
      // Leaving and taking up following again tilts and flattens the view, and the switch
      // follows it.
      SwitchScreen(doc);
      ASSERT_TRUE(context.CameraOn());
      context.SetFollowPosition(0, 0);
      EXPECT_FALSE(context.CameraOn());
      EXPECT_FALSE(shown());
      context.SetFollowPosition(1, 0);
      EXPECT_TRUE(context.CameraOn());
      EXPECT_TRUE(shown());
    }
  }
}

// An options page that keeps what its rows showed each time a test key is pressed.
class RowsProbe : public screens::COptionsDlg {
 public:
  using COptionsDlg::COptionsDlg;
  static constexpr uint32_t kKeep = platform::fw::kVkF12;
  void OnKeyDown(uint32_t key, uint32_t flags) override {
    if (key != kKeep) {
      COptionsDlg::OnKeyDown(key, flags);
      return;
    }
    for (const auto& row : ListControl().PaintedRows()) shown[row.position] = row;
  }
  std::map<int32_t, toolkit::CVirtKeyboard::PaintedRow> shown;
};

// Every settings row shows its whole text, paged through at both screen sizes and in both
// languages: what a setting does is never cut ("..."), its value on the row's second line.
TEST_F(SettingsRecordsTest, EveryOptionsRowShowsItsWholeTextAtBothSizes) {
  ASSERT_EQ(BuildSettingsList(records), 1);
  struct Size {
    int32_t width, height;
  };
  for (const int codePage : {1252, 1251}) {
    for (const Size size : {Size{240, 320}, Size{480, 640}}) {
      SCOPED_TRACE(std::to_string(codePage) + " " + std::to_string(size.width));
      testsupport::DefaultSkinSession skin(codePage);
      ASSERT_TRUE(skin.Written());
      testsupport::ScreenSizeGuard screen(size.width, size.height);
      testsupport::SkinDialogRunner runner({size.width, size.height});
      RowsProbe dialog(screens::kOptionsMenu, nullptr);
      dialog.SetPage(records.Records(), records.Count());
      const std::string keep = "key " + std::to_string(RowsProbe::kKeep) + "\n";
      std::string script = "wait 100\n" + keep;
      for (int32_t page = 0; page < records.Count(); ++page) {
        script += "tap item ScrollDown\nwait 100\n" + keep;
      }
      const auto run = runner.Run(dialog, script);
      EXPECT_EQ(run.error, "");
      EXPECT_TRUE(dialog.ListControl().HasTwoLineRows());
      ASSERT_EQ(dialog.shown.size(), static_cast<size_t>(records.Count()));
      for (const auto& [position, row] : dialog.shown) {
        const std::string line1 = platform::Utf16ToUtf8(row.line1);
        const std::string line2 = platform::Utf16ToUtf8(row.line2);
        EXPECT_EQ(line1.find("..."), std::string::npos) << position << ": " << line1;
        EXPECT_EQ(line2.find("..."), std::string::npos) << position << ": " << line2;
        EXPECT_FALSE(line1.empty()) << position;
      }
    }
  }
}

TEST_F(SettingsRecordsTest, AListWithNothingFlaggedChangesNothing) {
  // A button set with a bit no record stands for: rebuilding the set would lose it.
  context.SetValue("TouchButtons2", 0x80 | 0x400 | 0x8);
  ASSERT_EQ(BuildSettingsList(records), 1);
  // Every switch turned over and every list moved on, none of them flagged.
  OASettingRecord* r = records.Records();
  for (int32_t i = 0; i < records.Count(); ++i) {
    r[i].switchValue = r[i].switchValue ? 0 : 1;
    for (int32_t k = 0; k < r[i].choiceCount; ++k) r[i].choices[k].selected = k == 1;
  }
  const double scale = context.Scale();
  ASSERT_EQ(ApplySettingsSubset(records.Records(), records.Count()), 1);
  EXPECT_TRUE(seam.calls.empty());
  EXPECT_EQ(context.TouchButtons(), 0x80u | 0x400u | 0x8u);
  EXPECT_EQ(context.Scale(), scale);
  EXPECT_EQ(context.clockFlag, 0);
  EXPECT_TRUE(doc.showStartMenu);
  EXPECT_EQ(context.Value("RouteMode"), 0);
  EXPECT_FALSE(doc.Settings().Has("Language"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsRecordsTest, TheScaleListTicksThePresetWhoseBandHoldsTheScale) {
  struct Case {
    double scale;
    int32_t preset;  // -1: none
  };
  const Case cases[] = {{30000, 25000},      {22500, 25000},     {22499.9, 20000},
                        {37500, 50000},      {1000, 1000},       {1499, 1000},
                        {999999999, 250000000}, {1e9, -1}};
  for (const Case& c : cases) {
    const int32_t index = ScalePresetIndex(c.scale);
    EXPECT_EQ(index < 0 ? -1 : kScalePresets[index], c.preset) << c.scale;
  }
  ASSERT_TRUE(context.SetScale(30000.0));
  ASSERT_EQ(BuildSettingsList(records), 1);
  EXPECT_EQ(Ticked(u"scale"), u"25000");
  Answer(u"scale", u"50000");
  EXPECT_DOUBLE_EQ(context.Scale(), 50000.0);
}

TEST_F(SettingsRecordsTest, TheSystemLanguageStoresZeroAndTheNextStartChoosesByLang) {
  doc.Settings().SetInt("Language", 1252);
  Answer(u"subset_language", u"language_system");
  EXPECT_EQ(doc.Settings().GetInt("Language", -1), 0);
  // The next start: no language stored, so the system's (a Russian locale) is chosen.
  const LanguageChoice choice =
      ChooseInterfaceLanguage(doc.Settings(), EnglishLanguageName(u"ru_RU.UTF-8"));
  EXPECT_EQ(choice.codePage, 1251);
  EXPECT_TRUE(choice.warning.empty());
}

TEST_F(SettingsRecordsTest, SwitchesThatAreCommandsSendThemOnlyWhenTheStateDiffers) {
  struct Case {
    const char16_t* name;
    const char16_t* value;
    std::vector<std::string> calls;
  };
  // The GPS is off, the palette is day, the view is north up, auto-zoom is on, no jams applied.
  const Case cases[] = {
      {u"gps", u"1", {"command 32799"}},       {u"gps", u"0", {}},
      {u"palette", u"0", {"command 32877"}},   {u"palette", u"1", {}},
      {u"north_up", u"1", {"command 32808"}},  {u"north_up", u"0", {}},
      {u"autoscale", u"0", {"command 302"}},   {u"autoscale", u"1", {}},
      {u"rs_jams", u"1", {"command 32862"}},   {u"parking", u"1", {"parking"}},
      {u"subset_sysicon", u"1", {"tray on"}},  {u"2D3D", u"1", {}},
      {u"fullscreen", u"0", {}},
  };
  for (const Case& c : cases) {
    seam.calls.clear();
    Answer(c.name, c.value);
    EXPECT_EQ(seam.calls, c.calls) << platform::Utf16ToUtf8(c.name) << " " << platform::Utf16ToUtf8(c.value);
  }
  EXPECT_EQ(doc.sysIcon, 1);
}

TEST_F(SettingsRecordsTest, StoredSwitchesChangeTheirValue) {
  Answer(u"subset_show_datetime", u"1");
  EXPECT_EQ(context.clockFlag, 1);
  Answer(u"subset_startmenu", u"0");
  EXPECT_FALSE(doc.showStartMenu);
  Answer(u"subset_Bluetooth", u"1");
  EXPECT_EQ(context.useBluetooth.load(), 1);
  Answer(u"largetexts", u"0");
  EXPECT_EQ(context.textScale, 1.0);
  Answer(u"subset_hold_inet", u"0");
  EXPECT_FALSE(doc.holdConnection);
  EXPECT_FALSE(doc.TrafficWorker().holdConnection.load());
  Answer(u"subset_warn_route", u"0");
  EXPECT_EQ(context.Value("WarnNewRoute"), 0);
  Answer(u"subset_warn_turn", u"in_5_sec");
  EXPECT_EQ(context.Defaults().warnTimeS, 5);
  EXPECT_EQ(context.Defaults().guidanceFlag, 0);
  // The whole-settings save writes what the records changed.
  ASSERT_TRUE(doc.SaveSettings());
  EXPECT_EQ(doc.Settings().GetInt("ShowDateTime", 0), 1);
  EXPECT_EQ(doc.Settings().GetInt("ShowStartMenu", 1), 0);
  EXPECT_EQ(doc.Settings().GetInt("WarnTime", 0), 5);
}

TEST_F(SettingsRecordsTest, TurningOffTheCourseRotationTurnsTheViewBackToNorth) {
  context.ResizeView(240, 320);
  const jBox view = context.GetViewRect();
  ASSERT_TRUE(context.SetRotation((view.left + view.right + 1) / 2, (view.top + view.bottom + 1) / 2, 0.5));
  ASSERT_NE(context.GetRotation(), 0.0);
  Answer(u"subset_rotate", u"0");
  EXPECT_EQ(context.Value("Orienter"), 0);
  EXPECT_EQ(context.GetRotation(), 0.0);
}

TEST_F(SettingsRecordsTest, TheJamRefreshSwitchArmsTimer23WhileTheGpsRuns) {
  context.portState = 1;
  // Off: the running refresh stops, the jam switch goes off.
  context.SetViewTimer(kJamRefreshTimerId, 30000);
  Answer(u"subset_receive_upd", u"0");
  EXPECT_EQ(context.ViewTimerPeriod(kJamRefreshTimerId), 0u);
  EXPECT_EQ(context.jamRefreshMinutes, 0);
  EXPECT_EQ(context.reportInterval.load(), 0);
  // On: timer 23 at three minutes and the first refresh in 210 s.
  Answer(u"subset_receive_upd", u"1");
  EXPECT_EQ(context.ViewTimerPeriod(kJamRefreshTimerId), 180000u);
  EXPECT_EQ(doc.nextJamRefreshS, static_cast<int64_t>(GetLocalTimeT()) + 210);
  EXPECT_EQ(context.jamRefreshMinutes, 3);
  EXPECT_EQ(context.reportInterval.load(), 1);
  // Without the GPS only the period and the switch change.
  context.portState = 0;
  context.KillViewTimer(kJamRefreshTimerId);
  Answer(u"subset_receive_upd", u"0");
  Answer(u"subset_receive_upd", u"1");
  EXPECT_EQ(context.ViewTimerPeriod(kJamRefreshTimerId), 0u);
  EXPECT_EQ(context.jamRefreshMinutes, 3);
}

TEST_F(SettingsRecordsTest, OnScreenButtonsChangeOnlyTheirFlaggedBits) {
  struct Case {
    uint32_t before;
    std::vector<std::pair<const char16_t*, bool>> flagged;
    uint32_t after;
  };
  const Case cases[] = {
      // Quick on, the others as they were.
      {0x8C, {{u"subset_SB_quick", true}}, 0x18C},
      // Zoom off and the menu hidden, GPS kept.
      {0x8C, {{u"subset_SB_zoom", false}, {u"subset_SB_invisible", true}}, 0x89},
      // Tilt and finish on from the bare set.
      {0x80, {{u"subset_SB_incline", true}, {u"subset_SB_finish", true}}, 0x1280},
  };
  for (const Case& c : cases) {
    context.SetValue("TouchButtons2", static_cast<int32_t>(c.before));
    ASSERT_EQ(BuildSettingsList(records), 1);
    for (const auto& [name, on] : c.flagged) {
      Record(name).switchValue = on ? 1 : 0;
      Record(name).changed = 1;
    }
    ASSERT_EQ(ApplySettingsSubset(records.Records(), records.Count()), 1);
    EXPECT_EQ(context.TouchButtons(), c.after) << std::hex << c.before;
  }
}

TEST_F(SettingsRecordsTest, RouteTypesSetTheCostSwitchesAndLeaveTheRouteLine) {
  struct Case {
    const char16_t* type;
    int32_t mode;
  };
  const Case cases[] = {{u"route_type_shortest", 1}, {u"route_type_emergency", 3},
                        {u"route_type_pedestrian", 7}, {u"route_type_optimal", 0}};
  for (const Case& c : cases) {
    context.routeLineActive = 1;
    Answer(u"route_type", c.type);
    EXPECT_EQ(context.Value("RouteMode"), c.mode) << platform::Utf16ToUtf8(c.type);
    EXPECT_EQ(context.routeLineActive, 0);
  }
}

TEST_F(SettingsRecordsTest, ThreeDModelsWithoutTheLibraryWarnAndAreUnticked) {
  ASSERT_EQ(BuildSettingsList(records), 1);
  OASettingRecord& mode = Record(u"subset_persp_mode");
  mode.choices[0].selected = 1;
  mode.choices[1].selected = 1;
  mode.choices[2].selected = 1;
  mode.changed = 1;
  ASSERT_EQ(ApplySettingsSubset(&mode, 1), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, u"Graphic system does not support 3D models");
  EXPECT_EQ(boxes[0].second, 48u);
  EXPECT_EQ(mode.choices[1].selected, 0);
  EXPECT_EQ(context.buildings, 1);
  EXPECT_TRUE(doc.buildings3D);
  EXPECT_FALSE(doc.sights3D);
  EXPECT_EQ(context.startupViewMode, 1);
  // In Russian the box says it in Russian.
  shellbase::SetUiCodePage(1251);
  mode.choices[1].selected = 1;
  ASSERT_EQ(ApplySettingsSubset(&mode, 1), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].first, shellbase::UiText(u"@no_3d_models", 1251));
  EXPECT_NE(boxes[1].first.find(u"трехмерные"), std::u16string::npos);
  // With the library the models are kept.
  seam.relief3D = true;
  boxes.clear();
  mode.choices[1].selected = 1;
  mode.choices[2].selected = 0;
  ASSERT_EQ(ApplySettingsSubset(&mode, 1), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(doc.sights3D);
  EXPECT_EQ(context.startupViewMode, 2);
}

// The road-editing modes are the overlay's flags, off at the start: each item switches its own
// flag, the list shows the flags as they are, and switching them redraws the map.
TEST_F(SettingsRecordsTest, RoadEditingModesSetTheOverlayFlagsAndRedraw) {
  ASSERT_EQ(BuildSettingsList(records), 1);
  OASettingRecord& modes = Record(u"subset_road_edit");
  ASSERT_EQ(modes.choiceCount, 3);
  EXPECT_EQ(std::u16string(modes.choices[0].text), u"road_edit_speeds");
  EXPECT_EQ(std::u16string(modes.choices[1].text), u"road_edit_oneway");
  EXPECT_EQ(std::u16string(modes.choices[2].text), u"road_edit_turns");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(modes.choices[i].selected, 0) << i;

  struct Case {
    uint8_t speeds, oneWay, turns;
    uint32_t flags;
  };
  const Case cases[] = {{0, 1, 0, kRoadGraphArrows},
                        {1, 0, 0, kRoadGraphSpeeds},
                        {0, 0, 1, kRoadGraphBannedTurns},
                        {1, 1, 1, kRoadGraphArrows | kRoadGraphBannedTurns | kRoadGraphSpeeds},
                        {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ASSERT_EQ(BuildSettingsList(records), 1);
    OASettingRecord& record = Record(u"subset_road_edit");
    record.choices[0].selected = c.speeds;
    record.choices[1].selected = c.oneWay;
    record.choices[2].selected = c.turns;
    record.changed = 1;
    context.SetViewChanged(false);
    ASSERT_EQ(ApplySettingsSubset(&record, 1), 1);
    EXPECT_EQ(context.graphOverlayFlags, c.flags);
    EXPECT_TRUE(context.ViewChanged());
    ASSERT_EQ(BuildSettingsList(records), 1);
    const OASettingRecord& shown = Record(u"subset_road_edit");
    EXPECT_EQ(shown.choices[0].selected, c.speeds);
    EXPECT_EQ(shown.choices[1].selected, c.oneWay);
    EXPECT_EQ(shown.choices[2].selected, c.turns);
  }
}

TEST_F(SettingsRecordsTest, LayersSwitchedOffAreKeptInTheLayersFileAndTheAtlas) {
  testsupport::TestMapSpec spec;
  spec.layers = {"houses", "trees", "water"};
  const std::u16string path = folder.File(u"City.dcm");
  ASSERT_TRUE(testsupport::WriteTestMap(path, spec));
  ASSERT_EQ(OpenMap(context, {path}, false), kOpenMapDone);
  ASSERT_EQ(context.SelectMapByName(path), 0);
  ASSERT_EQ(BuildSettingsList(records), 1);
  OASettingRecord& layers = Record(u"layers");
  ASSERT_EQ(layers.choiceCount, 3);
  EXPECT_EQ(std::u16string(layers.choices[1].text), u"trees");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layers.choices[i].selected, 1) << i;

  // The same ticks again: nothing is written.
  layers.changed = 1;
  ASSERT_EQ(ApplySettingsSubset(&layers, 1), 1);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.NativePath()) / "layers"));

  layers.choices[1].selected = 0;
  ASSERT_EQ(ApplySettingsSubset(&layers, 1), 1);
  const jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  ASSERT_NE(mapSet, nullptr);
  EXPECT_EQ(mapSet->HiddenLayerMask(), 0x2u);
  EXPECT_EQ(context.MapTable().Entry(0)->HiddenLayerMask(), 0x2u);
  jNameValueFile stored;
  ASSERT_GT(stored.Read(folder.File(kLayersFileName)), 0);
  const int32_t index = stored.Find(path);
  ASSERT_GE(index, 0);
  EXPECT_EQ(stored.Entry(index)->value, 0x2u);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.NativePath()) / "atlas"));
}

TEST_F(SettingsRecordsTest, TextsReplaceTheLoginForThisRunOnly) {
  Answer(u"subset_login", u"someone");
  Answer(u"subset_password", u"secret");
  EXPECT_EQ(doc.login, u"someone");
  EXPECT_EQ(doc.password, u"secret");
  EXPECT_FALSE(doc.Settings().Has("UpdLogin"));
}

TEST(SettingsRecordsNoDocument, BuildAndApplyAnswerZero) {
  OASettings records;
  ASSERT_NE(records.AddSwitch(u"gps", true), nullptr);
  EXPECT_EQ(ApplySettingsSubset(records.Records(), records.Count()), 0);
  EXPECT_EQ(BuildSettingsList(records), 0);
  EXPECT_EQ(records.Count(), 0);
}

}  // namespace settings_records_test
}  // namespace shell
