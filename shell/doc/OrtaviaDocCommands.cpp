// The document's commands that work on files, the GPS and the named menus: the map choice, the
// search and bookmark screens, the GPS switch, the route file, the link address, the named
// skin menus, the return to default settings and the bookmarks file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/points/jPointListFile.h"
#include "engine/draw/jMapSwitching.h"
#include "engine/draw/jOpenMap.h"
#include "engine/draw/route/jRouteLineFile.h"
#include "engine/draw/route/jRouteList.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Clock.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/files/SameFile.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "shell/frame/CMainFrame.h"
#include "shell/doc/DocStrings.h"
#include "shell/startup/MapNameCache.h"
#include "shell/startup/MapOwnView.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "shell/commands/RouteListing.h"
#include "shell/commands/SettingsRecords.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "host/DeviceDependent.h"
#include "host/MessageBoxes.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/screens/CEditDlg.h"
#include "ui/screens/menu/OpenMenu.h"
#include "ui/screens/search/CFullSearch.h"
#include "ui/toolkit/TimingLog.h"

namespace shell {

namespace {
// The skin menu the map choice screen runs under in OpenMaps.
constexpr char16_t kAtlasMenu[] = u"atlas";
// The action menu handed to the bookmarks screen along with its own bookmarks menu.
constexpr char16_t kBookmarkActionMenu[] = u"bmaction";
// The GPS port's failure text (string resource; Russian at + 1).
constexpr uint32_t kCannotOpenPortString = 143;
// The skin menus that re-render the 3D view before they open.
constexpr char16_t kQuickMenu[] = u"QuickMenu";
// OpenNamedMenu passes 1 to Reset3DView for this name and kQuickMenu, and 0 for every other menu.
constexpr char16_t kFinishMenu[] = u"FinishCM";
// The on-screen buttons of the defaults: zoom, GPS and the bit that is always set.
constexpr int32_t kDefaultTouchButtonSet = 140;

// The settings "s_default" gives back (context values by their setting names).
struct DefaultValue {
  // The setting name handed to the context's SetValue.
  const char* name;
  int32_t value;
};
// RestoreDefaults applies these in table order, one SetValue per entry; an added setting only
// needs a row here.
constexpr DefaultValue kContextDefaults[] = {
    {"UseBth", 0},       {"Restart", 0},       {"Orienter", 1},       {"ShowSpeed", 1},
    {"ShowDateTime", 0}, {"WarnNewRoute", 0},  {"WarnTime", 3},       {"TextLarge", 1},
    {"TextHoriz", 0},    {"TouchButtons2", kDefaultTouchButtonSet},   {"RouteMode", 0},
    {"ShowJams", 3},     {"ShowScale", 1},     {"CameraElevation", 800},
    {"NavPanStyle", 1},  {"AutoZoomScale", 4}, {"AutoZoom", 1},       {"DefState3D", 2},
    {"ApproachDist", 0}, {"WarnPOI", 0},       {"subset_shownewsms", 1},
};

// The map's name in the interface language, from its catalog; the file name when it has none.
std::u16string CatalogName(OrtaviaContext& context, const std::u16string& path) {
  // The chart set is opened only to read its catalog header: Open returning 0 means success.
  jChartSet mapSet(&context);
  std::u16string name;
  if (mapSet.Open(path, nullptr, true) == 0) {
    // The local title is used only when the map's code page matches the context's and the local
    // title is non-empty; otherwise the default title is used.
    const bool local = mapSet.codePage == context.GetCodePage() && mapSet.localTitle[0] != 0;
    const char* title = local ? mapSet.localTitle : mapSet.title;
    // The title buffer is bounded by kMapTitleBytes rather than by its terminator, so a full
    // buffer with no zero byte still yields a bounded view.
    const std::string_view bytes(title, strnlen(title, kMapTitleBytes));
    name = platform::DecodeCodePage(mapSet.codePage, bytes);
  }
  // Close runs whether or not Open succeeded.
  mapSet.Close();
  // An empty decoded title, or a failed open, falls back to the file name part of the path.
  if (name.empty()) name = std::u16string(platform::FileNamePart(path));
  return name;
}

// A route name the user typed may not leave the program folder.
bool IsPlainFileName(std::u16string_view name) {
  // Any ".." anywhere is refused, so "a..b" fails as well as "../x". Separators of either kind and
  // control characters are refused too, so the name stays a single entry in the program folder.
  if (name.empty() || name == u"." || name.find(u"..") != std::u16string_view::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c == u'/' || c == u'\\' || c == 0 || c < 0x20;
  });
}
}  // namespace

// ---- Maps

void OrtaviaDoc::OpenMaps() {
  // Flow: scan the folder, name each map through the cache, tick the maps already open, run the
  // atlas screen, then reopen the table with the ticked maps plus the chosen one and make the
  // chosen one current.
  if (m_context == nullptr) return;
  OrtaviaContext& context = *m_context;
  context.Invalidate(1);
  context.ShowStatusText(nullptr, context.GetScanningText().c_str());
  // UpdateMapNameCache is given the cache file in the program folder, the scanned paths, and
  // CatalogName as the way to name a path.
  const std::vector<std::u16string> found = ScanMaps();
  std::vector<MapNameEntry> names = UpdateMapNameCache(
      context.GetModulePath(kMapNameCacheFile), found,
      [&](const std::u16string& path) { return CatalogName(context, path); });

  // The maps open now are ticked; the current one is where the list starts.
  std::vector<std::u16string> open;
  std::u16string current;
  {
    // The open paths are copied under the map lock so the lock is released before the modal screen
    // runs.
    jContextLock maps(context, &jContext::LockMapData);
    const jMapTable& table = context.MapTable();
    for (int32_t i = 0; i < table.count; ++i) {
      if (const jMapTableEntry* entry = table.Entry(i); entry != nullptr && entry->Path()) {
        open.emplace_back(entry->Path());
        if (i == table.current) current = entry->Path();
      }
    }
  }
  // The vector is sized once and not resized afterwards, so each entry's text pointer into its own
  // owner string stays valid while the screen uses it.
  std::vector<screens::AtlasEntry> entries(names.size());
  int32_t currentIndex = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    entries[i].owner = names[i].name;
    entries[i].text = entries[i].owner.c_str();
    // The table may name a map otherwise than the folder's search does (the command line's path).
    auto same = [&](const std::u16string& path) {
      return path == names[i].path || platform::SameFile(path, names[i].path);
    };
    // The tick is set when any open path names this map, either by the same string or as the same
    // file.
    entries[i].checked = std::any_of(open.begin(), open.end(), same) ? 1 : 0;
    // The list starts at the current map; when it matches no scanned entry, currentIndex stays -1
    // and no row is selected.
    if (!current.empty() && same(current)) currentIndex = static_cast<int32_t>(i);
  }
  screens::CAtlasDlg dialog(kAtlasMenu, nullptr);
  dialog.SetItems(entries.data(), static_cast<int32_t>(entries.size()), false, false);
  if (currentIndex >= 0) dialog.Select(currentIndex);
  // A set mapChoiceDialog hook runs the screen instead of the modal loop.
  const int result = mapChoiceDialog ? mapChoiceDialog(dialog) : dialog.DoModal();
  if (result != screens::kAtlasChosen) {
    context.Invalidate(1);
    return;
  }
  const int32_t chosen = dialog.GetSelectedIndex();
  // The ticks are read after the screen ran on this array, so they reflect what the user left. For
  // example, with rows 0 and 2 ticked and row 3 chosen, the paths are rows 0, 2 and 3.
  std::vector<std::u16string> paths;
  for (size_t i = 0; i < names.size(); ++i) {
    if (entries[i].checked != 0 || static_cast<int32_t>(i) == chosen) paths.push_back(names[i].path);
  }
  // When nothing is ticked and nothing is chosen, the table is left as it was.
  if (paths.empty()) return;
  OpenMap(context, paths, true);
  // OpenMap has already reopened the table; this call makes the chosen map the current one and may
  // show its own view.
  if (chosen >= 0 && chosen < static_cast<int32_t>(names.size())) OpenMapFile(names[chosen].path);
}

// Returns true when the path is already in the table, false when it is not listed and no such file
// exists. Otherwise it reopens the whole table with the path appended.
bool OrtaviaDoc::JoinMapTable(OrtaviaContext& context, const std::u16string& path) {
  bool listed = false;
  std::vector<std::u16string> paths;
  {
    jContextLock maps(context, &jContext::LockMapData);
    const jMapTable& table = context.MapTable();
    for (int32_t i = 0; i < table.count; ++i) {
      if (const jMapTableEntry* entry = table.Entry(i); entry != nullptr && entry->Path()) {
        paths.emplace_back(entry->Path());
        // Every path is still collected after a match, because a reopen needs the full list.
        listed = listed || paths.back() == path || platform::SameFile(paths.back(), path);
      }
    }
  }
  if (listed) return true;
  if (!platform::FileExists(path)) return false;
  paths.push_back(path);
  OpenMap(context, paths, false);
  return true;
}

// hadMap records whether a map was shown before this call, because that decides below whether the
// view jumps.
bool OrtaviaDoc::OpenMapFile(const std::u16string& path) {
  if (m_context == nullptr) return false;
  OrtaviaContext& context = *m_context;
  context.Invalidate(1);
  bool hadMap = false;
  {
    jContextLock maps(context, &jContext::LockMapData);
    hadMap = context.CurrentChartSet() != nullptr;
  }
  // A map named by path alone joins the map table first.
  if (!JoinMapTable(context, path)) return false;
  // A nonzero result from ChangeMap is a failure, and the view is left unchanged.
  if (ChangeMap(context, path, true) != 0) return false;

  MapOwnView own;
  {
    jContextLock maps(context, &jContext::LockMapData);
    own = OwnViewOf(context.CurrentChartSet());
  }
  // The map's own view is shown when no map was shown before, or when its centre lies outside the
  // current view. For example, with the view spanning latitudes 55 to 56 and a centre at 57,
  // inView is false and the view moves.
  if (own.known) {
    const jGeoBox view = context.GetViewExtent();
    const jGeoPoint& centre = own.centre;
    const bool inView = centre.latitude <= view.north && centre.latitude >= view.south &&
                        centre.longitude >= view.west && centre.longitude <= view.east;
    if (!hadMap || !inView) ShowMapOwnView();
  }
  context.Invalidate(1);
  return true;
}

// ---- Search and bookmarks

void OrtaviaDoc::OpenSearch(std::u16string_view what, std::u16string_view mode, bool choose) {
  if (m_context == nullptr) return;
  // The timing log is cleared first so its entries start at this search.
  toolkit::CTimingLog::Instance()->Clear();
  toolkit::CTimingLog::Instance()->Add(u"FSearch start");
  screens::CFullSearch search;
  search.SetFastFind(fastFind ? 1 : 0);
  search.SetStartScreen(what);
  search.SetPurpose(mode);
  // directFinish is 1 when the caller only wants a point chosen.
  search.directFinish = choose ? 1 : 0;
  if (searchDialog) {
    searchDialog(search);
  } else {
    search.DoModal();
  }
  jGeoPoint a;
  jGeoPoint b;
  std::u16string name;
  // GetResult fills both points and the name and returns the action code; 0 means nothing to
  // apply.
  const int action = search.GetResult(a, b, name);
  if (action != 0) ApplyPointAction(action, a, b, name, search.recordDestination != 0);
  m_context->Invalidate(1);
}

void OrtaviaDoc::OpenBookmarks(jPointNode* renameNode) {
  if (m_context == nullptr) return;
  OrtaviaContext& context = *m_context;
  // The screen works on the context's bookmark list itself, so its edits stay in memory even when
  // SaveBookmarks fails.
  screens::CBMarksDlg dialog(&context.Bookmarks(), fastFind ? 1 : 0, screens::kBookmarksMenu,
                             kBookmarkActionMenu, nullptr);
  dialog.renameNode = renameNode;
  const int result = bookmarksDialog ? bookmarksDialog(dialog) : dialog.DoModal();
  // The position is read whatever the result; only the three cases below use it.
  const jGeoPoint point = dialog.chosenPosition;
  switch (result) {
    // The result picks the action code for ApplyPointAction: 4 for finish, 3 for start, 6 for a
    // point. Each uses the same position for both points and an empty name.
    case screens::kBMarksFinish:
      ApplyPointAction(4, point, point, u"", false);
      break;
    case screens::kBMarksStart:
      ApplyPointAction(3, point, point, u"", false);
      break;
    case screens::kBMarksPoint:
      ApplyPointAction(6, point, point, u"", false);
      break;
    default:
      break;  // shown by the screen itself, or closed
  }
  // Changes are saved even when the screen was closed without a choice.
  if (dialog.changed != 0) SaveBookmarks();
  context.Invalidate(1);
}

bool OrtaviaDoc::SaveBookmarks() {
  if (m_context == nullptr) return false;
  const std::u16string path = m_context->GetModulePath(kBookmarksFileName);
  // The context's SaveBookmarks returns nonzero on success; on failure the user is warned and the
  // method returns false.
  if (m_context->SaveBookmarks(path) != 0) return true;
  ShowMessage(toolkit::FormatInterfaceText(u"@cannot_save", path),
              shellbase::kMbOk | shellbase::kMbIconWarning);
  return false;
}

// ---- GPS

void OrtaviaDoc::ToggleGps() {
  if (m_context == nullptr) return;
  OrtaviaContext& context = *m_context;
  // The cases are tried in order: a running port search is stopped, a missing port number starts a
  // search, an open port is closed, and otherwise the GPS is started.
  if (context.PortSearchRunning()) {
    context.SearchGpsPort(0);
    return;
  }
  if (context.PortNumber() == 0) {
    context.SearchGpsPort(1);
    return;
  }
  if (context.GetPortState() != 0) {
    context.StopGps();
    context.gpsPauseState = kGpsOff;
    context.Invalidate(1);
    return;
  }
  context.ShowStatusText(nullptr,
                         shellbase::UiText(u"@status_connecting_gps").c_str());
  if (context.StartGps() != 0) {
    context.gpsPauseState = kGpsOn;
    // Only a layout with touch buttons gets a full redraw (1); otherwise 0 is passed.
    context.Invalidate(context.TouchButtons() != 0 ? 1 : 0);
    return;
  }
  // The Russian text follows the English one, so code page 1251 shows string 144 and any other
  // shows 143.
  ShowResourceMessage(kCannotOpenPortString + (shellbase::GetUiCodePage() == 1251 ? 1 : 0),
                      shellbase::kMbOk | shellbase::kMbIconError);
}

// Depends on ToggleGps's order of cases. With the port open and a fix state of 2, the first toggle
// closes it and the second starts it again, provided no port search runs.
void OrtaviaDoc::ConnectGps() {
  if (m_context == nullptr) return;
  OrtaviaContext& context = *m_context;
  const bool running = context.GetPortState() != 0;
  if (running && context.GetFixState() == 2) {
    // The Russian text is the project's own.
    context.ShowStatusText(nullptr, shellbase::UiText(u"@status_reconnecting_gps").c_str());
    ToggleGps();
    ToggleGps();
  } else if (running && context.parking != 0) {
    context.parking = 0;
  } else if (!running) {
    ToggleGps();
  }
  // The map follows the position in every case, including when the toggle failed.
  context.SetFollowPosition(1, 0);
}

// ---- Route file, saved routes, link

void OrtaviaDoc::SaveRouteFile() {
  if (m_context == nullptr) return;
  OrtaviaContext& context = *m_context;
  // When no route line is active, the route is saved through SaveRoute, but only if there is
  // something to save. A latitude below kUnsetLatitude marks a start or finish that has been set.
  if (context.routeLineActive == 0) {
    const bool route = context.routeLine.HasPoints() || context.viaPointCount > 0 ||
                       context.routeStart.latitude < kUnsetLatitude ||
                       context.routeFinish.latitude < kUnsetLatitude;
    if (route) shell::SaveRoute(*this);
    return;
  }
  std::u16string proposed;
  {
    jContextLock route(context, &jContext::LockRoute);
    // An active but empty route line saves nothing.
    if (!context.routeLine.HasPoints()) return;
    proposed = context.routeLine.name;
  }
  if (proposed.empty()) {
    // The proposed name is the local time as year, month, day, an underscore, then hour and
    // minute: 13 characters, all zero-padded.
    const platform::LocalDateTime now = platform::LocalNow();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute);
    proposed = platform::Utf8ToUtf16(text);
  }
  std::u16string name = proposed;
  // The user may edit the name; a false return cancels the save.
  if (!AskRouteName(name)) return;
  const std::u16string path = context.GetModulePath(name + kRouteFileSuffix);
  // A name with a folder in it would write outside the program folder.
  if (!IsPlainFileName(name) || SaveRouteLine(context, path) == 0) {
    ShowMessage(toolkit::FormatInterfaceText(u"@error_writing_file", path),
                shellbase::kMbOk | shellbase::kMbIconError);
    return;
  }
  // The full path of the last saved route is kept in routeFileName.
  routeFileName = path;
}

bool OrtaviaDoc::SaveRoutesList() {
  if (m_context == nullptr) return false;
  const std::u16string path = m_context->GetModulePath(kSavedRoutesFileName);
  int saved = 0;
  {
    jContextLock route(*m_context, &jContext::LockRoute);
    // The list is written under the route lock in the interface code page; jRouteList::Save
    // returns 0 on failure.
    saved = jRouteList::Save(path, m_context->savedRoutes, shellbase::GetUiCodePage());
  }
  if (saved != 0) return true;
  jErrorLogDated("cannot save the saved routes %s", platform::ToNativePath(path).c_str());
  ShowMessage(toolkit::FormatInterfaceText(u"@cannot_save", path),
              shellbase::kMbOk | shellbase::kMbIconWarning);
  return false;
}

void OrtaviaDoc::OpenLinkAddress() {
  // m_linkAddress is set by Notify from the most recent notification that carried the program's
  // link.
  if (m_linkAddress.empty()) {
    // Without a link of its own the frame opens the version check's address.
    if (CMainFrame* frame = MainFrame()) frame->OnOpenUrl();
    return;
  }
  // The platform's open adds "http://" to a bare address and refuses other schemes.
  if (!platform::ShellOpen(m_linkAddress)) {
    jErrorLogDated("cannot open the link %s", platform::Utf16ToUtf8(m_linkAddress).c_str());
  }
}

// ---- Named menus

void OrtaviaDoc::OpenNamedMenu(std::u16string_view name) {
  // An empty name opens the start menu.
  const std::u16string menu(name.empty() ? std::u16string_view(kStartMenuName) : name);
  if (m_context != nullptr) {
    m_context->Reset3DView(menu == kQuickMenu || menu == kFinishMenu ? 1 : 0);
  }
  std::u16string command;
  int result = 0;
  {
    // The records live for the menu's run: its items show them and hand back what they changed.
    OASettings records;
    // The runner gets the records filled by BuildSettingsList. With no runner set, result stays 0
    // and no command runs.
    BuildSettingsList(*this, records);
    if (mainMenuRunner) result = mainMenuRunner(menu, records, command);
  }
  // The menu may have run the close work, which sets m_closed; from then on the context is not
  // touched.
  if (m_closed) return;
  if (m_context != nullptr) m_context->Invalidate(1);
  // A command runs only when the runner returns 1 and has named one.
  if (result == 1 && !command.empty()) ExecuteNamedCommand(command);
}

// mainScreenMenu, when set, replaces the start menu as the main menu.
void OrtaviaDoc::ShowMainMenu() { OpenNamedMenu(mainScreenMenu.empty() ? kStartMenuName : mainScreenMenu); }

// ---- Defaults

void OrtaviaDoc::RestoreDefaults() {
  if (m_context == nullptr) return;
  const int answer = ShowMessage(shellbase::UiText(u"@restore_defaults_question"),
                                 shellbase::kMbYesNo | shellbase::kMbIconWarning);
  // Anything but Yes leaves every setting untouched.
  if (answer != shellbase::kIdYes) return;
  OrtaviaContext& c = *m_context;
  c.drawingMode = kDrawAllCharts;
  for (const DefaultValue& value : kContextDefaults) c.SetValue(value.name, value.value);
  c.ShowClock(0);
  c.jamRefreshMinutes = kDefaultJamRefreshMinutes;
  // The report interval is set to 1 before the worker's timer is armed on the next line.
  c.reportInterval.store(1);
  c.confirmation = 1;
  m_worker->ArmReportTimer();
  // The document's flag and the worker's copy are both set, since each keeps its own.
  holdConnection = true;
  m_worker->holdConnection = true;
  warnErrorUpdate = true;
  autoStartGps = false;
  showStartMenu = false;
  SetGameInputWanted(false);
  shellbase::SetQwertyKeyboard(true);
  fastFind = false;
  showNewSms = true;
  // The limits overlays go with their switch: the current map is opened again without them.
  if (c.useLimitsUpd != 0) {
    c.SetValue("UseLimitsUpd", 0);
    jContextLock maps(c, &jContext::LockMapData);
    jChartSet* mapSet = jChartSet::Of(c.CurrentChartSet());
    if (mapSet != nullptr && mapSet->activeEntry >= 0) c.ApplyChartUpdates(mapSet, mapSet->activeEntry);
  }
  // The frame is switched only when not already full screen and a hook is set; the flag becomes
  // true either way.
  if (!fullScreen && setFrameFullScreen) setFrameFullScreen(true, true);
  fullScreen = true;
  c.Invalidate(1);
}

}  // namespace shell
