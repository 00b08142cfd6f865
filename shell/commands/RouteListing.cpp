/*
 * Runs the route list and route save commands against the document's context. ListRoutes either
 * opens the saved-routes screen or, while the route line is followed, offers the road route plus
 * the sorted names from RouteFileNames, then rebuilds or loads the chosen entry. SaveRoute adds
 * the current route as a new saved-route group and writes the saved list, removing a group that
 * holds no point. HasRoadRoute reads the current map's router with the map-data lock taken before
 * the route lock.
 */
#include "shell/commands/RouteListing.h"

#include <algorithm>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/draw/route/jRouteLineFile.h"
#include "engine/draw/route/jRouteList.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/core/jRouterTypes.h"
#include "platform/files/Path.h"
#include "platform/files/FolderScan.h"
#include "platform/Text.h"
#include "shell/commands/NamedCommands.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "host/DeviceDependent.h"
#include "host/MessageBoxes.h"
#include "ui/screens/routes/RoutesDialogs.h"

namespace shell {

namespace {

// The planned road route of the current map has more than one path entry: it can become the
// route line again.
bool HasRoadRoute(OrtaviaContext& context) {
  // Both locks stay held until return, so the router pointer and its path count are read under
  // them; the map-data lock is taken first.
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock route(context, &jContext::LockRoute);
  const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  return router != nullptr && router->pathCount > 1;
}

}  // namespace

std::vector<std::u16string> RouteFileNames(std::u16string_view folder) {
  std::vector<std::u16string> names;
  const std::u16string_view suffix(kRouteFileSuffix);
  for (const std::u16string& path : platform::FindFilesLike(folder, u"", suffix)) {
    std::u16string name(platform::FileNamePart(path));
    // Cuts the suffix's length off the file name, so "Home.way" gives "Home"; a file named only
    // ".way" leaves an empty name, which is skipped.
    name.resize(name.size() - suffix.size());
    if (!name.empty()) names.push_back(std::move(name));
  }
  // Case-insensitive order; stable_sort keeps names that differ only in case in the order the
  // folder scan gave them.
  std::stable_sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    return platform::CompareNoCase(a, b) < 0;
  });
  return names;
}

void ListRoutes(OrtaviaDoc& doc) {
  OrtaviaContext* context = doc.Context();
  if (context == nullptr) return;
  if (context->routeLineActive == 0) {
    screens::ShowRoutesDialog(*context, shellbase::GetUiCodePage(), doc.routesDialog);
    return;
  }
  const std::u16string folder = context->GetModulePath(u"");
  const bool roadRoute = HasRoadRoute(*context);
  std::vector<std::u16string> entries;
  // When present, the road route is item 0 and every file name moves down by one, which the choice
  // handling below relies on.
  if (roadRoute) entries.push_back(shellbase::UiText(u"@route_current_road"));
  const std::vector<std::u16string> names = RouteFileNames(folder);
  entries.insert(entries.end(), names.begin(), names.end());

  const int chosen = Commands().ChooseFromMapList(entries);
  // A negative or out-of-range choice does nothing.
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return;
  if (roadRoute && chosen == 0) {
    if (context->RebuildRouteLine() != 0) context->Invalidate(1);
    return;
  }
  // The chosen text is the bare file name, so the suffix is added back to rebuild the path.
  const std::u16string path = platform::PathJoin(folder, entries[chosen] + kRouteFileSuffix);
  if (LoadRouteLine(*context, path) == 0) {
    doc.ShowMessage(toolkit::FormatInterfaceText(u"@error_reading_file", path),
                    shellbase::kMbIconError);
    return;
  }
  context->Invalidate(1);
}

int SaveRoute(OrtaviaDoc& doc) {
  OrtaviaContext* context = doc.Context();
  if (context == nullptr) return 0;
  context->ShowStatusText(nullptr,
                          shellbase::UiText(u"@status_saving_route").c_str());
  // Named by the date and time; a route without any point is not kept.
  jRouteList* group = screens::AddRouteGroup(*context, nullptr);
  // AddRouteGroup has already added the group, so an empty one is removed again under the map-data
  // lock rather than saved.
  if (group == nullptr) return 0;
  if (group->points.IsEmpty()) {
    jContextLock maps(*context, &jContext::LockMapData);
    RemoveRouteGroup(context->savedRoutes, group);
    return 0;
  }
  if (!doc.SaveRoutesList()) return 0;
  context->Invalidate(0);
  return 1;
}

}  // namespace shell
