// The document's start-up load: the view's modes, the skin pack, the map list (or the maps
// found by searching), the point lists and saved routes, the start menu with the first drawing
// behind it, and the GPS when it starts by itself.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/points/jPointListFile.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/jMapSwitching.h"
#include "engine/draw/jOpenMap.h"
#include "engine/draw/route/jRouteList.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/map/jAtlas.h"
#include "platform/files/SameFile.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/Path.h"
#include "platform/ShellServices.h"
#include "platform/fw/Application.h"
#include "platform/fw/Window.h"
#include "shell/startup/MapOwnView.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/SettingsTable.h"
#include "shell/commands/RouteListing.h"
#include "shell/startup/StarterThread.h"
#include "shell/startup/StartupMaps.h"
#include "host/DeviceDependent.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinPack.h"

namespace shell {

std::vector<std::u16string> OrtaviaDoc::ScanMaps() {
  std::vector<std::u16string> folders{platform::ProgramFolder()};
  for (std::u16string& card : platform::StorageCards()) folders.push_back(std::move(card));
  return ScanMapFolders(folders);
}

void OrtaviaDoc::LoadMaps() {
  if (m_loaded || m_closed || m_context == nullptr) return;
  m_loaded = true;
  OrtaviaContext& context = *m_context;

  // 1. The screen modes.
  if (fullScreen) SetFrameFullScreen(true);
  if (perspectiveScreen) context.SetViewMode(context.startupViewMode);
  // Bit 0 of "State3D": the map's objects raised; bit 1: the 3D library's buildings, which
  // need the library.
  if (buildings3D) context.buildings = 1;
  if (sights3D && Scene3DLibrary::Instance().IsLoaded()) context.SetScene3DMode(true);

  // The map the command line named is open and shown already; the map list and the scan must
  // not take its place.
  const std::u16string namedMap = CurrentMapPath(context);

  // 2. The skin pack's contents, the menus, the map list.
  ShowStatus(u"@status_loading_langpack");
  toolkit::InitSkin();
  screens::InitMainMenus();
  ShowStatus(u"@status_loading_rasters");
  ShowStatus(u"@status_loading_atlas");
  const int atlasRead = LoadAtlas(context);

  // 3. Without a list, the maps found by searching. A list of no maps (an atlas written while no
  // map was open) counts as none: the program would otherwise start without maps for good.
  bool listedMaps = false;
  {
    jContextLock maps(context, &jContext::LockMapData);
    listedMaps = context.MapTable().count > 0;
  }
  if (atlasRead == 0 || !listedMaps) {
    ShowStatus(u"@status_searching_maps");
    if (namedMap.empty()) {
      OpenFoundMaps(ScanMaps());
    } else {
      // The named map goes into the same table, so it is neither closed nor opened again.
      std::vector<std::u16string> maps = ChooseStartupMaps(ScanMaps()).maps;
      if (std::none_of(maps.begin(), maps.end(), [&](const std::u16string& map) {
            return map == namedMap || platform::SameFile(map, namedMap);
          })) {
        maps.push_back(namedMap);
      }
      OpenMap(context, maps, false, &damagedMaps);
    }
  }

  // The view lands on a map: the named map with the view its opening chose; else the listed
  // map under the stored view, else the list's first map at its own centre and scale (a view
  // over no map would show an empty screen).
  if (!namedMap.empty()) {
    KeepNamedMap(namedMap);
  } else if (context.CurrentChartSet() == nullptr) {
    ShowMapUnderView();
  }

  // 4. The point lists.
  ShowStatus(u"@status_loading_bookmarks");
  context.LoadBookmarks(context.GetModulePath(kBookmarksFileName));
  context.LoadRecentPoints(context.GetModulePath(kRecentPointsFileName));
  context.LoadFavorites(context.GetModulePath(kFavoritesFileName));

  // 5. The saved routes.
  ShowStatus(u"@status_loading_routes");
  {
    jContextLock route(context, &jContext::LockRoute);
    jRouteList::Load(context.GetModulePath(kSavedRoutesFileName), context.savedRoutes);
  }

  // 6. The interface language.
  toolkit::CLangManager::Instance()->SetLanguage(shellbase::GetUiCodePage());
  context.Invalidate(1);
  // Maps that would not open are told now that the texts speak the user's language.
  TellDamagedMaps();

  // 7. The start menu, with the first drawing behind it.
  if (showStartMenu) {
    ShowStatus(u"@status_loading_menu");
    m_starterThread = std::thread([this] {
      if (starterBody) {
        starterBody(*m_context);
      } else {
        StarterThread::Run(*m_context);
      }
    });
    startMenuOpen = true;
    OpenNamedMenu(kStartMenuName);
    startMenuOpen = false;
    if (m_closed) return;
  } else {
    // The start-up drawing lets the buttons and the scale bar be drawn when it ends; without a
    // start menu there is none, and nothing else would.
    context.drawingHold.store(0);
  }

  // 8. The main screen.
  mainScreenMenu = kMainScreensMenu;
  context.ShowClock(context.Value("ShowDateTime"));
  context.Invalidate(1);
  if (autoStartGps && context.PortNumber() != 0) ConnectGps();
}

void OrtaviaDoc::OpenFoundMaps(const std::vector<std::u16string>& found) {
  OrtaviaContext& context = *m_context;
  const StartupMapChoice choice = ChooseStartupMaps(found);
  if (choice.maps.empty()) return;
  OpenMap(context, choice.maps, false, &damagedMaps);
  if (!choice.namedView) {
    // The profile's map and view are the user's last ones: found again, they stay, as they do
    // with a map list.
    if (!ShowRecentMap()) ShowMapUnderView();
    return;
  }

  std::u16string first;
  {
    jContextLock maps(context, &jContext::LockMapData);
    const jMapTable& table = context.MapTable();
    if (const jMapTableEntry* entry = table.Entry(0); entry != nullptr && entry->Path()) {
      first = entry->Path();
    }
    // The map that covers the named view's centre.
    const int32_t index = context.FindMapAt(choice.centre.latitude, choice.centre.longitude);
    if (const jMapTableEntry* entry = table.Entry(index); entry != nullptr && entry->Path()) {
      first = entry->Path();
    }
  }
  if (first.empty() || ChangeMap(context, first, false) != 0) return;

  const jBox view = context.GetViewRect();
  const jPoint anchor{(view.left + view.right + 1) / 2, (view.top + view.bottom + 1) / 2};
  context.SetView(choice.scale, &choice.centre, &anchor);
}

bool OrtaviaDoc::ShowRecentMap() {
  OrtaviaContext& context = *m_context;
  const std::u16string recent = ReadStringSetting(m_settings, "RecentFile");
  if (recent.empty()) return false;
  const jBox view = context.GetViewRect();
  bool onMap = false;
  {
    jContextLock maps(context, &jContext::LockMapData);
    const jMapTableEntry* entry = context.MapTable().Entry(context.MapTable().FindByPath(recent));
    if (entry == nullptr || entry->Path() == nullptr) return false;
    double latitude = 0;
    double longitude = 0;
    onMap = context.ScreenToGeo((view.left + view.right + 1) / 2.0,
                                (view.top + view.bottom + 1) / 2.0, latitude, longitude) &&
            jCoverage::Contains(*entry, {RadiansToTenths(latitude), RadiansToTenths(longitude)});
  }
  if (ChangeMap(context, recent, false) != 0) return false;
  if (!onMap) ShowMapOwnView();
  return true;
}

std::u16string OrtaviaDoc::CurrentMapPath(OrtaviaContext& context) {
  jContextLock maps(context, &jContext::LockMapData);
  const jMapTable& table = context.MapTable();
  const jMapTableEntry* entry = table.Entry(table.current);
  return context.CurrentChartSet() != nullptr && entry != nullptr && entry->Path()
             ? std::u16string(entry->Path())
             : std::u16string();
}

void OrtaviaDoc::KeepNamedMap(const std::u16string& path) {
  OrtaviaContext& context = *m_context;
  if (!JoinMapTable(context, path)) return;
  const std::u16string current = CurrentMapPath(context);
  if (current != path && !platform::SameFile(current, path)) ChangeMap(context, path, false);
}

void OrtaviaDoc::ShowMapUnderView() {
  OrtaviaContext& context = *m_context;
  const jBox view = context.GetViewRect();
  double latitude = 0;
  double longitude = 0;
  std::u16string path;
  bool underView = false;
  {
    jContextLock maps(context, &jContext::LockMapData);
    const jMapTable& table = context.MapTable();
    if (context.ScreenToGeo((view.left + view.right + 1) / 2.0, (view.top + view.bottom + 1) / 2.0,
                           latitude, longitude)) {
      const int32_t index = context.FindMapAt(latitude, longitude);
      if (const jMapTableEntry* entry = table.Entry(index); entry != nullptr && entry->Path()) {
        path = entry->Path();
        underView = true;
      }
    }
    if (path.empty()) {
      const int32_t index = table.current >= 0 ? table.current : 0;
      if (const jMapTableEntry* entry = table.Entry(index); entry != nullptr && entry->Path()) {
        path = entry->Path();
      }
    }
  }
  if (path.empty() || ChangeMap(context, path, false) != 0) return;
  if (!underView) ShowMapOwnView();
}

void OrtaviaDoc::ShowMapOwnView() {
  OrtaviaContext& context = *m_context;
  const jBox view = context.GetViewRect();
  const jPoint anchor{(view.left + view.right + 1) / 2, (view.top + view.bottom + 1) / 2};
  MapOwnView own;
  {
    jContextLock maps(context, &jContext::LockMapData);
    own = OwnViewOf(context.CurrentChartSet());
  }
  if (!own.known) return;
  context.SetView(own.scale > 0 ? own.scale : context.Scale(), &own.centre, &anchor);
}

void OrtaviaDoc::JoinStarterThread() {
  if (m_starterThread.joinable()) m_starterThread.join();
}

}  // namespace shell
