/*
 * Turns the document's and context's settings into a flat list of menu records and applies an
 * edited list back. Tables drive it: switch records with a shown/apply pair, one-of records with
 * items/ticked/apply, four check lists built and applied by hand, and the on-screen button
 * switches, which are folded into one bit mask. BuildSettingsList emits records in a fixed order
 * and frees them all on any failure; ApplySettingsSubset acts only on records marked changed and
 * finds each handler by a case-insensitive name match. Every handler works through a Target that
 * pairs the document with its context for one call.
 */
#include "shell/commands/SettingsRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jHelpers.h"
#include "engine/core/text/jNameValueFile.h"
#include "engine/core/jTime.h"
#include "engine/draw/jOpenMap.h"
#include "engine/draw/jRoadGraphOverlay.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/map/jAtlas.h"
#include "engine/map/jCatalog.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "shell/context/ContextHost.h"
#include "shell/commands/NamedCommands.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "shell/SettingsTable.h"
#include "host/DeviceDependent.h"
#include "host/MessageBoxes.h"
#include "ui/toolkit/skin/LangManager.h"

namespace shell {

namespace {

// Built fresh for each build or apply call; the references are only used during that call.
struct Target {
  OrtaviaDoc& doc;
  OrtaviaContext& ctx;
};

bool On(int32_t value) { return value != 0; }

// ---- Switches ----

struct SwitchRecord {
  // Matched case-insensitively against the records handed back, so each name must be unique in the
  // table.
  const char16_t* name;
  // Reads the current state; its result is the switch value the menu shows.
  bool (*shown)(Target&);
  // Called with the record's value when its changed byte is set; null: nothing is applied.
  void (*apply)(Target&, bool on);
};

// A switch that stands for a command which toggles: sent only when the wanted state is not the
// state shown now, so a record handed back as it was built changes nothing.
template <bool (*Shown)(Target&), void (*Toggle)(Target&)>
void ToggleTo(Target& t, bool on) {
  if (on != Shown(t)) Toggle(t);
}

bool GpsRunning(Target& t) { return t.ctx.GetPortState() != 0; }
bool Parking(Target& t) { return t.ctx.parking != 0; }
bool DayPalette(Target& t) { return !t.ctx.IsNight(); }
bool ViewTurned(Target& t) {
  jContextLock view(t.ctx, &jContext::LockView);
  return t.ctx.GetRotation() != 0.0;
}
bool AutoZoomOn(Target& t) { return t.ctx.autoZoom != 0; }
bool JamsApplied(Target& t) { return t.ctx.jamsApplied != 0; }
bool LimitsOverlays(Target& t) { return t.ctx.useLimitsUpd != 0; }

void SendGps(Target&) { Commands().SendCommand(kCmdGps); }
void SendParking(Target&) { Commands().ToggleParking(); }
void SendPalette(Target&) { Commands().SendCommand(kCmdNightPalette); }
void SendNorthUp(Target&) { Commands().SendCommand(kCmdNorthUp); }
void SendAutoZoom(Target&) { Commands().SendCommand(kCmdAutoZoom); }
void SendJams(Target&) { Commands().SendCommand(kCmdJams); }

// A context setting by its registry name: its value shown, the switch stored.
template <const char* Name>
bool ValueOn(Target& t) { return On(t.ctx.Value(Name)); }
template <const char* Name>
void StoreValue(Target& t, bool on) { t.ctx.SetValue(Name, on ? 1 : 0); }
template <const char* Name>
void StoreValueRedraw(Target& t, bool on) {
  t.ctx.SetValue(Name, on ? 1 : 0);
  t.ctx.Invalidate(1);
}

constexpr char kUseBth[] = "UseBth";
constexpr char kRestart[] = "Restart";
constexpr char kOrienter[] = "Orienter";
constexpr char kShowSpeed[] = "ShowSpeed";
constexpr char kWarnNewRoute[] = "WarnNewRoute";
constexpr char kTextHoriz[] = "TextHoriz";
constexpr char kSmoothDrag[] = "SmoothDrag";
constexpr char kMappedMemory[] = "MappedMemory";

// Midpoint rounded up: a view from 0 to 479 gives (0 + 479 + 1) / 2 = 240.
jPoint ViewCentre(OrtaviaContext& ctx) {
  const jBox view = ctx.GetViewRect();
  return {(view.left + view.right + 1) / 2, (view.top + view.bottom + 1) / 2};
}

void ApplyRotate(Target& t, bool on) {
  t.ctx.SetValue(kOrienter, on ? 1 : 0);
  // Switching rotation off also turns the view back to north around the view centre, redrawing
  // only when the rotation really changed.
  if (!on && t.ctx.GetRotation() != 0.0) {
    const jPoint centre = ViewCentre(t.ctx);
    if (t.ctx.SetRotation(centre.x, centre.y, 0.0)) t.ctx.Invalidate(1);
  }
}

int64_t NowLocalS() { return static_cast<int64_t>(GetLocalTimeT()); }

void ApplyJamRefresh(Target& t, bool on) {
  OrtaviaContext& ctx = t.ctx;
  // The timer is only touched while the port runs: an existing refresh timer (minutes non-zero) is
  // killed before a new one is set, and the host learns the first refresh time.
  if (ctx.GetPortState() != 0) {
    if (ctx.jamRefreshMinutes != 0) ctx.KillViewTimer(kJamRefreshTimerId);
    if (on) {
      ctx.SetViewTimer(kJamRefreshTimerId, kJamRefreshSwitchTimerMs);
      t.doc.nextJamRefreshS = NowLocalS() + kJamRefreshSwitchFirstS;
      if (ContextHost* host = ctx.Host()) host->SetNextJamRefresh(t.doc.nextJamRefreshS);
    }
  }
  // These run whatever the port state, so the stored interval and the report timer follow the
  // switch even with the port closed.
  ctx.jamRefreshMinutes = on ? kDefaultJamRefreshMinutes : 0;
  ctx.reportInterval.store(on ? 1 : 0);
  t.doc.TrafficWorker().ArmReportTimer();
}

void ApplyHoldConnection(Target& t, bool on) {
  t.doc.holdConnection = on;
  // Kept in the document and in the traffic worker, which reads its own atomic copy.
  t.doc.TrafficWorker().holdConnection.store(on);
}

void ApplyWarnNewRoute(Target& t, bool on) {
  t.ctx.SetValue(kWarnNewRoute, on ? 1 : 0);
  t.ctx.InitGuidanceDefaults(t.ctx.Defaults().warnTimeS, on ? 1 : 0);
}

void ApplyLargeTexts(Target& t, bool on) {
  t.ctx.textScale = on ? 1.3 : 1.0;
  t.ctx.Invalidate(1);
}

void ApplyLimitsOverlays(Target& t, bool on) {
  // Unchanged value returns early, so no route reload happens for a record that did not really
  // change.
  if (on == LimitsOverlays(t)) return;
  t.ctx.useLimitsUpd = on ? 1 : 0;
  // The route reload applies the map's overlays again (and plans again with them).
  t.ctx.ReloadRoute(1);
  t.ctx.Invalidate(1);
}

void ApplyTrayIcon(Target& t, bool on) {
  t.doc.sysIcon = on ? 1 : 0;
  Commands().SetTrayIcon(on);
}

// True when the bit is set in the current touch-button mask.
bool ScreenButton(Target& t, uint32_t bit) { return (t.ctx.TouchButtons() & bit) != 0; }
template <uint32_t Bit>
bool ScreenButtonShown(Target& t) { return ScreenButton(t, Bit); }

// The on-screen button records are applied together (ApplyScreenButtons).
const SwitchRecord kSwitches[] = {
    {u"gps", GpsRunning, ToggleTo<GpsRunning, SendGps>},
    {u"parking", Parking, ToggleTo<Parking, SendParking>},
    {u"palette", DayPalette, ToggleTo<DayPalette, SendPalette>},
    // Switched by the named command of the same name, not from the record. Shows whether the
    // view is tilted now: the perspective kept for following is flat while not following.
    {u"2D3D", [](Target& t) { return t.ctx.CameraOn(); }, nullptr},
    {u"north_up", ViewTurned, ToggleTo<ViewTurned, SendNorthUp>},
    {u"autoscale", AutoZoomOn, ToggleTo<AutoZoomOn, SendAutoZoom>},
    {u"fullscreen", [](Target& t) { return t.doc.fullScreen; }, nullptr},
    {u"rs_jams", JamsApplied, ToggleTo<JamsApplied, SendJams>},
    {u"subset_confirm", [](Target& t) { return t.ctx.confirmation != 0; },
     [](Target& t, bool on) { t.ctx.confirmation = on ? 1 : 0; }},
    {u"subset_Bluetooth", ValueOn<kUseBth>, StoreValue<kUseBth>},
    {u"subset_restart", ValueOn<kRestart>, StoreValue<kRestart>},
    {u"subset_rotate", ValueOn<kOrienter>, ApplyRotate},
    {u"subset_autostartgps", [](Target& t) { return t.doc.autoStartGps; },
     [](Target& t, bool on) { t.doc.autoStartGps = on; }},
    {u"subset_pausegps", [](Target& t) { return t.doc.pauseGps; },
     [](Target& t, bool on) { t.doc.pauseGps = on; }},
    {u"subset_show_speed", ValueOn<kShowSpeed>, StoreValue<kShowSpeed>},
    {u"subset_show_datetime", [](Target& t) { return t.ctx.clockFlag != 0; },
     [](Target& t, bool on) { t.ctx.ShowClock(on ? 1 : 0); }},
    {u"subset_receive_upd", [](Target& t) { return t.ctx.jamRefreshMinutes > 0; }, ApplyJamRefresh},
    {u"subset_hold_inet", [](Target& t) { return t.doc.holdConnection; }, ApplyHoldConnection},
    {u"subset_warn_route", ValueOn<kWarnNewRoute>, ApplyWarnNewRoute},
    {u"subset_warn_gps", [](Target&) { return false; }, nullptr},
    {u"subset_warn_inet", [](Target& t) { return t.doc.warnErrorUpdate; },
     [](Target& t, bool on) { t.doc.warnErrorUpdate = on; }},
    {u"subset_texts", ValueOn<kTextHoriz>, StoreValueRedraw<kTextHoriz>},
    {u"largetexts", [](Target& t) { return t.ctx.textScale == 1.3; }, ApplyLargeTexts},
    {u"subset_smoothdrag", ValueOn<kSmoothDrag>, StoreValue<kSmoothDrag>},
    {u"subset_SB_quick", ScreenButtonShown<0x100>, nullptr},
    {u"subset_SB_finish", ScreenButtonShown<0x200>, nullptr},
    {u"subset_SB_zoom", ScreenButtonShown<0x4>, nullptr},
    {u"subset_SB_GPS", ScreenButtonShown<0x8>, nullptr},
    {u"subset_SB_incline", ScreenButtonShown<0x1000>, nullptr},
    {u"subset_SB_invisible", ScreenButtonShown<0x1>, nullptr},
    {u"subset_limits_upd", LimitsOverlays, ApplyLimitsOverlays},
    {u"subset_mapped_memory", ValueOn<kMappedMemory>, StoreValue<kMappedMemory>},
    {u"subset_shownewsms", [](Target& t) { return t.doc.showNewSms; },
     [](Target& t, bool on) { t.doc.showNewSms = on; }},
    {u"subset_startmenu", [](Target& t) { return t.doc.showStartMenu; },
     [](Target& t, bool on) { t.doc.showStartMenu = on; }},
    {u"subset_sysicon", [](Target& t) { return t.doc.sysIcon != 0; }, ApplyTrayIcon},
    {u"subset_sync_gps", [](Target& t) { return t.ctx.setClock.load() != 0; }, nullptr},
};
// The table's length must equal the switch count the settings table declares.
static_assert(std::size(kSwitches) == kSettingsSwitchCount);

// ---- One-of lists ----

std::u16string Format(const char* format, int value) {
  char text[64];
  // snprintf truncates anything longer than 63 characters.
  std::snprintf(text, sizeof text, format, value);
  return platform::Utf8ToUtf16(text);
}

template <size_t N>
std::vector<std::u16string> Formatted(const char* format, const int32_t (&values)[N]) {
  std::vector<std::u16string> items;
  for (int32_t value : values) items.push_back(Format(format, value));
  return items;
}

std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> texts) {
  return std::vector<std::u16string>(texts.begin(), texts.end());
}

// Linear search; -1 when the value is absent, which leaves no item ticked in the built record.
int32_t IndexOf(const int32_t* values, size_t count, int32_t value) {
  for (size_t i = 0; i < count; ++i) {
    if (values[i] == value) return static_cast<int32_t>(i);
  }
  return -1;
}

constexpr int32_t kApproachDistancesM[] = {50, 100, 200, 300, 400, 500};
constexpr int32_t kWarnTimesS[] = {1, 2, 3, 4, 5};
constexpr int kAutoZoomSteps = 10;
constexpr int32_t kComPortCount = 99;
// Route-cost switches of the four route types.
constexpr int32_t kRouteModes[] = {0, 1, 3, 7};
// The camera's elevation of the first tilt item, and where the ticked item is read from.
constexpr int32_t kTopElevationDeg = 82;
// The tick is read as the whole part of this base minus the current tilt: a tilt of 80.0 gives
// 82.5 − 80.0 = 2.5, so item 2.
constexpr double kElevationTickBase = 82.5;

struct OneOfRecord {
  const char16_t* name;
  // Builds the item texts; called again when applying to bound the index by the number of items
  // offered.
  std::vector<std::u16string> (*items)(Target&);
  // The index to tick; out of range, including -1, ticks nothing.
  int32_t (*ticked)(Target&);
  void (*apply)(Target&, int32_t index);
};

std::vector<int32_t> LanguageIds() {
  return toolkit::CLangManager::Instance()->GetLanguageIds();
}

std::vector<std::u16string> LanguageItems(Target&) {
  // Item 0 stands for the system language, so each installed language sits one place after its
  // position in the id list.
  std::vector<std::u16string> items{u"language_system"};
  toolkit::CLangManager* manager = toolkit::CLangManager::Instance();
  for (int32_t id : LanguageIds()) {
    const toolkit::LanguageName* language = manager->FindLanguage(id);
    // A language without a name shows its id as a number.
    items.push_back(language != nullptr && !language->name.empty() ? language->name
                                                                    : Format("%d", id));
  }
  return items;
}

int32_t LanguageTicked(Target& t) {
  const int32_t stored = ReadIntSetting(t.doc.Settings(), "Language");
  const std::vector<int32_t> ids = LanguageIds();
  const int32_t index = IndexOf(ids.data(), ids.size(), stored);
  // An unknown stored id ticks item 0; an id found at position 2 ticks item 3.
  return index < 0 ? 0 : index + 1;
}

void ApplyLanguage(Target& t, int32_t index) {
  const std::vector<int32_t> ids = LanguageIds();
  // Index 0 or an out-of-range index stores 0; index 3 stores the third id (ids[2]).
  const int32_t codePage = index >= 1 && index <= static_cast<int32_t>(ids.size()) ? ids[index - 1] : 0;
  // Takes effect at the next start, which chooses by the system language for 0: the screens
  // and the map's names hold the pack's texts of the language they were built in.
  const int32_t before = ReadIntSetting(t.doc.Settings(), "Language");
  t.doc.Settings().SetInt("Language", codePage);
  // The notice is only shown when the write succeeded and the stored value really changed.
  if (!t.doc.Settings().Flush()) {
    t.doc.TellSettingsNotSaved();
  } else if (codePage != before) {
    t.doc.ShowNotice(shellbase::UiText(u"@notice_language_next_start"));
  }
}

void ApplyRouteType(Target& t, int32_t index) {
  OrtaviaContext& ctx = t.ctx;
  const int32_t before = ctx.Value("RouteMode");
  // Choosing a route type always ends following the route line.
  ctx.SetValue("RouteMode", kRouteModes[index]);
  ctx.routeLineActive = 0;
  // Plans again only when the mode changed and both a start and a finish are set.
  if (kRouteModes[index] != before && ctx.GetStart(nullptr) != 0 && ctx.GetFinish(nullptr) != 0) {
    ctx.RequestRouteRecalc();
  }
}

std::vector<std::u16string> AutoZoomItems(Target&) {
  std::vector<std::u16string> items;
  for (int n = 1; n <= kAutoZoomSteps; ++n) {
    char text[64];
    // Step n shows the factor 1 + 0.2n and its percentage: n = 1 gives "x 1.2    (+20%)", n = 10
    // gives "x 3.0    (+200%)".
    std::snprintf(text, sizeof text, "x %.1f    (+%d%%)", 1.0 + 0.2 * n, 20 * n);
    items.push_back(platform::Utf8ToUtf16(text));
  }
  return items;
}

std::vector<std::u16string> ComPortItems(Target&) {
  std::vector<std::u16string> items{u"com_none"};
  // Item 0 is "no port", so item k is COM port k, matching the port number used as the tick and
  // passed to SetPort.
  for (int port = 1; port <= kComPortCount; ++port) items.push_back(Format("COM%d", port));
  return items;
}

int32_t KeyboardTicked(Target& t) {
  // A QWERTY keyboard ticks item 2 whatever the fast-find flag holds.
  if (shellbase::IsQwertyKeyboard()) return 2;
  return t.doc.fastFind ? 1 : 0;
}

const OneOfRecord kOneOfs[] = {
    {u"scale",
     [](Target&) { return Formatted("%d", kScalePresets); },
     [](Target& t) {
       // The start menu's records are built while the first drawing runs.
       jContextLock view(t.ctx, &jContext::LockView);
       return ScalePresetIndex(t.ctx.Scale());
     },
     [](Target& t, int32_t i) {
       if (t.ctx.SetScale(static_cast<double>(kScalePresets[i]))) t.ctx.Invalidate(1);
     }},
    {u"route_type",
     [](Target&) {
       return Texts({u"route_type_optimal", u"route_type_shortest", u"route_type_emergency",
                     u"route_type_pedestrian"});
     },
     [](Target& t) { return IndexOf(kRouteModes, std::size(kRouteModes), t.ctx.Value("RouteMode")); },
     ApplyRouteType},
    {u"rs_jamsview",
     [](Target&) {
       return Texts({u"jamsview_none", u"jamsview_color", u"jamsview_speed", u"jamsview_speedlines"});
     },
     [](Target& t) { return t.ctx.Value("ShowJams"); },
     [](Target& t, int32_t i) {
       t.ctx.SetValue("ShowJams", i);
       t.ctx.Invalidate(1);
     }},
    {u"subset_language", LanguageItems, LanguageTicked, ApplyLanguage},
    {u"s_scale_view",
     [](Target&) { return Texts({u"scale_none", u"scale_linear", u"scale_numeric"}); },
     [](Target& t) { return t.ctx.Value("ShowScale"); },
     [](Target& t, int32_t i) {
       t.ctx.SetValue("ShowScale", i);
       t.ctx.Invalidate(1);
     }},
    {u"subset_persp_angle",
     [](Target&) {
       return Texts({u"persp_minimum", u"persp_weak", u"persp_medium", u"persp_strong",
                     u"persp_maximum"});
     },
     [](Target&) {
       return static_cast<int32_t>(std::trunc(kElevationTickBase - jPerspective::Instance().GetTilt()));
     },
     [](Target& t, int32_t i) {
       // Inverse of the tick: item 2 stores (82 − 2) × 10 = 800.
       t.ctx.SetValue("CameraElevation", (kTopElevationDeg - i) * 10);
       t.ctx.Invalidate(1);
     }},
    {u"subset_COM_port", ComPortItems, [](Target& t) { return t.ctx.PortNumber(); },
     [](Target& t, int32_t i) { t.ctx.SetPort(i, t.ctx.BaudIndex()); }},
    {u"subset_COM_speed", [](Target&) { return Formatted("%d", kBaudRates); },
     [](Target& t) { return static_cast<int32_t>(t.ctx.BaudIndex()) - 1; },
     [](Target& t, int32_t i) { t.ctx.SetPort(t.ctx.PortNumber(), static_cast<uint8_t>(i + 1)); }},
    {u"subset_panel_view", [](Target&) { return Texts({u"com_none"}); },
     [](Target&) { return 0; }, nullptr},
    {u"subset_route_recalc", [](Target&) { return Formatted("more_%d_m", kRerouteDistancesM); },
     [](Target& t) { return t.ctx.Value("RerouteDist"); },
     [](Target& t, int32_t i) { t.ctx.SetValue("RerouteDist", i); }},
    {u"subset_warn_approach",
     [](Target&) {
       std::vector<std::u16string> items{u"nowarn_approach"};
       for (int32_t m : kApproachDistancesM) items.push_back(Format("in_%d_m", m));
       return items;
     },
     [](Target& t) {
       // 0 means no warning (item 0); 200 m is found at position 2 and ticks item 3; a distance
       // not in the table ticks nothing.
       if (t.ctx.approachDistM == 0) return 0;
       const int32_t i = IndexOf(kApproachDistancesM, std::size(kApproachDistancesM), t.ctx.approachDistM);
       return i < 0 ? -1 : i + 1;
     },
     [](Target& t, int32_t i) { t.ctx.approachDistM = i == 0 ? 0 : kApproachDistancesM[i - 1]; }},
    {u"subset_warn_turn", [](Target&) { return Formatted("in_%d_sec", kWarnTimesS); },
     [](Target& t) { return static_cast<int32_t>(t.ctx.Defaults().warnTimeS) - 1; },
     // The binding keeps the new-route warning.
     [](Target& t, int32_t i) { t.ctx.SetValue("WarnTime", i + 1); }},
    {u"subset_autozoom", AutoZoomItems,
     [](Target& t) { return static_cast<int32_t>(t.ctx.autoZoomLevel) - 1; },
     [](Target& t, int32_t i) {
       t.ctx.SetAutoZoomScale(i + 1);
       if (t.ctx.autoZoom != 0) t.ctx.Invalidate(1);
     }},
    {u"subset_cm_mode", [](Target&) { return Texts({u"cm_normal", u"cm_longclick", u"cm_button"}); },
     [](Target& t) { return t.doc.contextMenuMode; },
     [](Target& t, int32_t i) { t.doc.contextMenuMode = i; }},
    {u"subset_KBD", [](Target&) { return Texts({u"KBD_phone", u"KBD_phoneT9", u"KBD_full"}); },
     KeyboardTicked,
     [](Target& t, int32_t i) {
       shellbase::SetQwertyKeyboard(i == 2);
       t.doc.fastFind = i == 1;
     }},
};
// The table's length must equal the one-of count the settings table declares.
static_assert(std::size(kOneOfs) == kSettingsOneOfCount);

// ---- Several-of lists ----

constexpr char16_t kPerspModeName[] = u"subset_persp_mode";
constexpr char16_t kWarnPoiName[] = u"subset_warn_POI";
constexpr char16_t kLayersName[] = u"layers";
constexpr char16_t kRoadEditName[] = u"subset_road_edit";
// The road-editing modes in the order of the record's items: speeds, one-way, turn bans.
constexpr uint32_t kRoadEditBits[] = {kRoadGraphSpeeds, kRoadGraphArrows, kRoadGraphBannedTurns};
constexpr int32_t kWarnPoiBits[] = {1, 2, 4};
constexpr int32_t kMaxLayerBits = 32;

// The current map set under LockMapData, with its path; null when there is none.
struct CurrentMap {
  jChartSet* mapSet = nullptr;
  std::u16string path;
};

CurrentMap CurrentMapOf(OrtaviaContext& ctx) {
  CurrentMap map;
  const jMapTableEntry* entry = ctx.MapTable().Entry(ctx.MapTable().current);
  if (entry == nullptr) return map;
  map.mapSet = jChartSet::Of(entry->MapSet());
  map.path = entry->Path();
  return map;
}

uint32_t LayerBits(int32_t count) {
  // A count of 32 or more gives every bit, since shifting 1u by 32 is undefined; a count of 3
  // gives 0b111.
  return count >= kMaxLayerBits ? 0xFFFFFFFFu : (1u << count) - 1u;
}

bool AddSeveralOf(Target& t, OASettings& records) {
  OrtaviaContext& ctx = t.ctx;
  const char16_t* persp[] = {u"persp_mode_3D_objects", u"persp_mode_sights", u"persp_mode_overview"};
  // The three items are, in order, 3D objects, sights and overview; ApplyPerspMode reads them by
  // these positions.
  OASettingRecord* record = records.AddChoices(kOASettingCheckList, kPerspModeName, persp, 3);
  if (record == nullptr) return false;
  record->choices[0].selected = ctx.buildings != 0;
  record->choices[1].selected = ctx.scene3DView != 0;
  // Overview is ticked only when the startup view mode is 1.
  record->choices[2].selected = ctx.startupViewMode == 1;

  const char16_t* poi[] = {u"warn_POI_radar", u"warn_POI_fuel", u"warn_POI_police"};
  record = records.AddChoices(kOASettingCheckList, kWarnPoiName, poi, 3);
  if (record == nullptr) return false;
  const int32_t warnPoi = ctx.Value("WarnPOI");
  for (int i = 0; i < 3; ++i) record->choices[i].selected = (warnPoi & kWarnPoiBits[i]) != 0;

  std::vector<std::u16string> names;
  uint32_t hidden = 0;
  {
    jContextLock maps(ctx, &jContext::LockMapData);
    CurrentMap map = CurrentMapOf(ctx);
    if (maps.Held() && map.mapSet != nullptr) {
      // Layer names are converted under the map-data lock; texts live in the names vector so their
      // pointers stay valid after the lock is released.
      const int32_t count = std::min<int32_t>(map.mapSet->layerCount, kMaxLayers);
      for (int32_t i = 0; i < count; ++i) {
        char16_t wide[kLayerNameBytes] = {};
        const char* name = map.mapSet->layerNames[i];
        ToWideCharsCp(map.mapSet->codePage, name, -1, wide, static_cast<int>(std::size(wide)));
        // Forces a terminator in case the converted name filled the buffer.
        wide[std::size(wide) - 1] = 0;
        names.emplace_back(wide);
      }
      hidden = map.mapSet->HiddenLayerMask();
    }
  }
  std::vector<const char16_t*> texts;
  for (const std::u16string& name : names) texts.push_back(name.c_str());
  record = records.AddChoices(kOASettingCheckList, kLayersName, texts.data(),
                              static_cast<int32_t>(texts.size()));
  if (record == nullptr) return false;
  // A layer is ticked when its bit in the hidden mask is clear.
  for (size_t i = 0; i < names.size(); ++i) record->choices[i].selected = (hidden >> i & 1u) == 0;

  const char16_t* roadEdit[] = {u"road_edit_speeds", u"road_edit_oneway", u"road_edit_turns"};
  record = records.AddChoices(kOASettingCheckList, kRoadEditName, roadEdit, 3);
  if (record == nullptr) return false;
  for (int i = 0; i < 3; ++i) {
    record->choices[i].selected = (ctx.graphOverlayFlags & kRoadEditBits[i]) != 0;
  }
  return true;
}

void ApplyPerspMode(Target& t, OASettingRecord& record) {
  OrtaviaContext& ctx = t.ctx;
  OAChoiceList::Item* items = record.choices;
  // A list with fewer than three items, or none, changes nothing.
  if (record.choiceCount < 3 || items == nullptr) return;
  const bool objects = items[0].selected != 0;
  ctx.buildings = objects ? 1 : 0;
  t.doc.buildings3D = objects;
  bool sights = items[1].selected != 0;
  // Sights need the 3D relief; without it a warning is shown and the item is unticked in the
  // handed-back record as well.
  if (sights && !Commands().Relief3DBound()) {
    t.doc.ShowMessage(shellbase::UiText(kNo3DModelsText),
                      shellbase::kMbIconWarning);
    items[1].selected = 0;
    sights = false;
  }
  if (sights != (ctx.scene3DView != 0)) ctx.SetScene3DMode(sights);
  t.doc.sights3D = sights;
  // Overview ticked means startup mode 1, else 2; it is applied now unless the view is in plan
  // mode.
  ctx.startupViewMode = items[2].selected != 0 ? 1 : 2;
  if (ctx.viewMode != kViewPlan) ctx.SetViewMode(ctx.startupViewMode);
  ctx.Invalidate(1);
}

void ApplyWarnPoi(Target& t, OASettingRecord& record) {
  int32_t bits = 0;
  for (int i = 0; i < 3 && i < record.choiceCount; ++i) {
    if (record.choices[i].selected) bits |= kWarnPoiBits[i];
  }
  t.ctx.SetValue("WarnPOI", bits);
  // The title's update reads the warning classes of the map again.
  t.ctx.UpdateTitle();
}

void ApplyLayers(Target& t, OASettingRecord& record) {
  OrtaviaContext& ctx = t.ctx;
  std::u16string path;
  uint32_t hidden = 0;
  {
    jContextLock maps(ctx, &jContext::LockMapData);
    CurrentMap map = CurrentMapOf(ctx);
    // Without the lock or a current map nothing changes, and the atlas and layers file are not
    // written.
    if (!maps.Held() || map.mapSet == nullptr) return;
    const int32_t count = std::min<int32_t>(map.mapSet->layerCount, kMaxLayerBits);
    uint32_t visible = 0;
    for (int32_t i = 0; i < count && i < record.choiceCount; ++i) {
      if (record.choices[i].selected) visible |= 1u << i;
    }
    const uint32_t all = LayerBits(count);
    // The wanted visible mask is compared with the current one within the layer count; equal masks
    // return before any write.
    if (visible == (~map.mapSet->HiddenLayerMask() & all)) return;
    // Layer numbers passed to SetLayerVisible count from 1, so bit i is layer i + 1.
    for (int32_t i = 0; i < count; ++i) map.mapSet->SetLayerVisible(i + 1, (visible >> i & 1u) != 0);
    hidden = ~visible & all;
    path = map.path;
  }
  // Written after the lock scope ends, so the atlas and layers file are written without holding
  // map data.
  WriteAtlas(ctx, true);
  // The "layers" file keeps the switched-off layers of each map by its file name.
  jNameValueFile layers;
  const std::u16string file = ctx.GetModulePath(kLayersFileName);
  layers.Read(file);
  // A failed set or write is only logged; the redraw still happens.
  if (layers.Set(path, hidden) < 0 || layers.Write(file) == 0) {
    jErrorLogDated("cannot write the layer switches to %s", platform::ToNativePath(file).c_str());
  }
  ctx.Invalidate(1);
}

// The traffic-editing modes are the overlay's flags: a mode on shows what it edits and lets a
// tap on a road offer its edits.
void ApplyRoadEdit(Target& t, OASettingRecord& record) {
  uint32_t modes = 0;
  for (int i = 0; i < 3 && i < record.choiceCount; ++i) {
    if (record.choices[i].selected) modes |= kRoadEditBits[i];
  }
  t.ctx.RequestRedraw(modes);
}

// ---- The on-screen buttons, applied together ----

const ScreenButtonRecord* FindScreenButton(const char16_t* name) {
  for (const ScreenButtonRecord& button : kScreenButtonRecords) {
    if (platform::EqualsNoCase(name, button.name)) return &button;
  }
  return nullptr;
}

// All button records are handled in this one pass: a changed record gives its own value, any other
// button keeps its bit from the old mask, and the fixed bit is always set.
void ApplyScreenButtons(Target& t, OASettingRecord* records, int32_t count) {
  const uint32_t old = t.ctx.TouchButtons();
  uint32_t buttons = kScreenButtonsFixedBit;
  for (const ScreenButtonRecord& button : kScreenButtonRecords) {
    const OASettingRecord* found = nullptr;
    for (int32_t i = 0; i < count && found == nullptr; ++i) {
      if (records[i].type == kOASettingSwitch && platform::EqualsNoCase(records[i].name, button.name)) {
        found = &records[i];
      }
    }
    const bool on = found != nullptr && found->changed ? found->switchValue != 0 : (old & button.bit) != 0;
    if (on) buttons |= button.bit;
  }
  // An unchanged mask writes nothing and does not redraw.
  if (buttons == old) return;
  t.ctx.SetValue("TouchButtons2", static_cast<int32_t>(buttons));
  t.ctx.Invalidate(1);
}

// A record's text field handed back by a menu: up to its terminator, never past the field.
std::u16string FieldText(const char16_t* field, size_t capacity) {
  size_t length = 0;
  while (length < capacity && field[length] != 0) ++length;
  return std::u16string(field, length);
}

template <typename Table>
auto Find(const Table& table, const char16_t* name) -> decltype(&table[0]) {
  for (const auto& entry : table) {
    if (platform::EqualsNoCase(name, entry.name)) return &entry;
  }
  return nullptr;
}

}  // namespace

// Each preset owns the band from the midpoint with the one below to the midpoint with the one
// above; for neighbouring presets 1000 and 2000 a scale of 1499 belongs to 1000 and 1500 to 2000.
// The first band starts at 0, the last ends at kScaleBandEnd, and a scale outside every band gives
// -1.
int32_t ScalePresetIndex(double scale) {
  const int32_t count = static_cast<int32_t>(std::size(kScalePresets));
  for (int32_t i = 0; i < count; ++i) {
    const double low = i == 0 ? 0.0 : (kScalePresets[i - 1] + kScalePresets[i]) / 2.0;
    const double high = i + 1 == count ? kScaleBandEnd : (kScalePresets[i] + kScalePresets[i + 1]) / 2.0;
    if (scale >= low && scale < high) return i;
  }
  return -1;
}

int BuildSettingsList(OASettings& records) {
  OrtaviaDoc* doc = GetDocument();
  if (doc == nullptr) {
    records.Free();
    return 0;
  }
  return BuildSettingsList(*doc, records);
}

int BuildSettingsList(OrtaviaDoc& doc, OASettings& records) {
  // Any earlier records are freed first, so a failed build never leaves a partial list.
  records.Free();
  if (doc.Context() == nullptr) return 0;
  Target t{doc, *doc.Context()};
  bool built = true;
  // Records are added in a fixed order: switches, the two text fields, the one-of lists, then the
  // check lists; once one add fails the rest are skipped.
  for (const SwitchRecord& entry : kSwitches) {
    built = built && records.AddSwitch(entry.name, entry.shown(t)) != nullptr;
  }
  built = built && records.AddText(u"subset_login", doc.login.c_str()) != nullptr;
  built = built && records.AddText(u"subset_password", doc.password.c_str()) != nullptr;
  for (const OneOfRecord& entry : kOneOfs) {
    if (!built) break;
    const std::vector<std::u16string> items = entry.items(t);
    std::vector<const char16_t*> texts;
    for (const std::u16string& item : items) texts.push_back(item.c_str());
    // The item pointers refer to the local strings, so the list copies them or uses them before
    // items goes out of scope.
    OASettingRecord* record = records.AddChoices(kOASettingSingleChoice, entry.name, texts.data(),
                                                 static_cast<int32_t>(texts.size()));
    built = record != nullptr;
    if (!built) break;
    const int32_t ticked = entry.ticked(t);
    if (ticked >= 0 && ticked < record->choiceCount) record->choices[ticked].selected = 1;
  }
  built = built && AddSeveralOf(t, records);
  if (!built) {
    records.Free();
    return 0;
  }
  return 1;
}

int ApplySettingsSubset(OASettingRecord* records, int32_t count) {
  OrtaviaDoc* doc = GetDocument();
  return doc != nullptr ? ApplySettingsSubset(*doc, records, count) : 0;
}

int OrtaviaDoc::ApplySettingsSubset(OASettingRecord* records, int32_t count) {
  return shell::ApplySettingsSubset(*this, records, count);
}

int ApplySettingsSubset(OrtaviaDoc& doc, OASettingRecord* records, int32_t count) {
  if (doc.Context() == nullptr) return 0;
  // No records or a non-positive count counts as success with nothing applied.
  if (records == nullptr || count <= 0) return 1;
  Target t{doc, *doc.Context()};
  bool buttonsDone = false;
  for (int32_t i = 0; i < count; ++i) {
    OASettingRecord& record = records[i];
    // Records the menu did not mark as changed are skipped, so a list handed back unedited changes
    // nothing.
    if (!record.changed) continue;
    switch (record.type) {
      case kOASettingSwitch:
        if (FindScreenButton(record.name) != nullptr) {
          // Screen buttons are applied together the first time any changed one is met; later ones
          // in the same list are skipped.
          if (!buttonsDone) ApplyScreenButtons(t, records, count);
          buttonsDone = true;
        } else if (const SwitchRecord* entry = Find(kSwitches, record.name)) {
          if (entry->apply) entry->apply(t, record.switchValue != 0);
        }
        break;
      case kOASettingText: {
        // The text is read up to its terminator but never past the field's capacity.
        const std::u16string text = FieldText(record.text, OASettingRecord::kTextChars);
        if (platform::EqualsNoCase(record.name, u"subset_login")) doc.login = text;
        if (platform::EqualsNoCase(record.name, u"subset_password")) doc.password = text;
        break;
      }
      case kOASettingSingleChoice:
        if (const OneOfRecord* entry = Find(kOneOfs, record.name)) {
          // A list handed back with more items than the program offers applies only ours.
          const int32_t index = record.Choices().FirstSelectedIndex();
          const int32_t offered = static_cast<int32_t>(entry->items(t).size());
          // Only the first ticked item counts, and only when it lies within the items this program
          // offers.
          if (entry->apply && index >= 0 && index < offered) entry->apply(t, index);
        }
        break;
      case kOASettingCheckList:
        // Each check list is matched by its name case-insensitively; a record matching none is
        // ignored.
        if (platform::EqualsNoCase(record.name, kPerspModeName)) ApplyPerspMode(t, record);
        if (platform::EqualsNoCase(record.name, kWarnPoiName)) ApplyWarnPoi(t, record);
        if (platform::EqualsNoCase(record.name, kLayersName)) ApplyLayers(t, record);
        if (platform::EqualsNoCase(record.name, kRoadEditName)) ApplyRoadEdit(t, record);
        break;
      default:
        break;
    }
  }
  return 1;
}

}  // namespace shell
