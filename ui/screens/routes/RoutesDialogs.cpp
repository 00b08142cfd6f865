/*
 * Turns the context's current route into a temporary group at the head of the saved routes, runs
 * the routes or route-points screen over it, and acts on the screen's end code by loading a group
 * as the route or marking a point. The group is added before a screen is filled and removed after
 * it returns, whatever the result. Route data is copied under LockRoute and the list is changed
 * under LockMapData, never both at once.
 */
#include "ui/screens/routes/RoutesDialogs.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/points/jPointList.h"
#include "engine/draw/jAddress.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/route/jRouteList.h"
#include "engine/map/chart/jChartSet.h"
#include "host/ShellHost.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "ui/screens/routes/CRPointsDlg.h"
#include "ui/screens/routes/CRouteDlg.h"
#include "ui/screens/bookmarks/MarkPoint.h"

namespace screens {
namespace {

// Handed to ZoomToRect as its last argument when a group of two or more points is fitted.
constexpr double kFitMargin = 1.2;

// The current map's base chart names the points.
const jUpdatableChart* LabelChart(jDrawContext& context) {
  // A current chart set that is not a jChartSet gives no base chart, and null then goes to
  // AddFromRoute.
  auto* mapSet = dynamic_cast<jChartSet*>(context.CurrentChartSet());
  return mapSet != nullptr ? mapSet->BaseChart() : nullptr;
}

}  // namespace

jRouteList* AddRouteGroup(jDrawContext& context, const char16_t* name) {
  jGeoPoint start, finish;
  const bool hasStart = context.GetStart(&start) != 0;
  const bool hasFinish = context.GetFinish(&finish) != 0;
  // The intermediate points, those of the route line while it is active, copied under
  // LockRoute.
  std::vector<jGeoPoint> points;
  {
    // Its own scope releases LockRoute before LockMapData is taken below.
    jContextLock route(context, &jContext::LockRoute);
    // An active route line's points win; the via points are used only when the line is not active.
    if (context.routeLineActive != 0) {
      if (context.routeLine.HasPoints()) {
        points.assign(context.routeLine.points,
                      context.routeLine.points + context.routeLine.pointCount);
      }
    } else if (context.viaPoints != nullptr && context.viaPointCount > 0) {
      points.assign(context.viaPoints, context.viaPoints + context.viaPointCount);
    }
  }
  const jUpdatableChart* chart = LabelChart(context);
  jContextLock lock(context, &jContext::LockMapData);
  // Missing ends go as null; the finish precedes the start in these arguments.
  return jRouteList::AddFromRoute(context.savedRoutes, chart, hasFinish ? &finish : nullptr,
                                  hasStart ? &start : nullptr, points.data(),
                                  static_cast<int32_t>(points.size()), name);
}

jRouteList* AddCurrentRouteGroup(jDrawContext& context, int codePage) {
  const std::u16string name = CurrentRouteGroupName(codePage);
  return AddRouteGroup(context, name.c_str());
}

void RemoveCurrentRouteGroup(jDrawContext& context, jRouteList* added, int codePage) {
  // A head that is not the added group or has been renamed stays in the list, as does everything
  // when the add gave null.
  jRouteList* head = context.savedRoutes;
  if (head == nullptr || head != added ||
      std::u16string_view(jRouteList::GetName(head)) != CurrentRouteGroupName(codePage)) {
    return;
  }
  jContextLock lock(context, &jContext::LockMapData);
  RemoveRouteGroup(context.savedRoutes, head);
}

namespace {

void MarkChosenPoint(jDrawContext& context, const jPointNode& node) {
  const std::u16string name(node.Name());
  if (MarkAndCentre(context, node.Position(), name, true)) context.MarkMapDirty();
}

}  // namespace

std::u16string CurrentRouteGroupName(int codePage) {
  return toolkit::InterfaceText(u"@route_current_group", codePage);
}

void LoadRouteGroup(jDrawContext& context, const jRouteList& group, bool fit) {
  context.ClearRoute();
  std::optional<jGeoPoint> startCorner, endCorner;
  int32_t count = 0;
  // count includes the start node, so a start plus one more point counts 2.
  for (const jPointNode* node = group.points.Head(); node != nullptr; node = node->next, ++count) {
    const jGeoPoint point = node->Position();
    // A single node with both flags becomes the start only, since this check comes first.
    if (count == 0 && group.withStart != 0) {
      context.SetStart(point, kNoHeadingDeg);
      startCorner = point;
      continue;
    }
    if (node->next == nullptr && group.withFinish != 0) {
      context.SetFinish(point);
    } else {
      context.AddRoutePoint(point);
    }
    endCorner = point;
  }
  if (count == 1) {
    const jGeoPoint only = group.points.Head()->Position();
    context.CenterOnMapPoint(only.latitude, only.longitude);
  } else if (count >= 2 && fit && endCorner) {
    // Without a start the first point set stands in for it.
    const jGeoPoint a = startCorner ? *startCorner : group.points.Head()->Position();
    const jGeoPoint& b = *endCorner;
    // Only the start (or first node) and the last point span the box: start (55.7, 37.6) and last
    // (55.8, 37.5) give 55.7 to 55.8 by 37.5 to 37.6.
    context.ZoomToRect(std::min(a.latitude, b.latitude), std::min(a.longitude, b.longitude),
                       std::max(a.latitude, b.latitude), std::max(a.longitude, b.longitude),
                       kFitMargin);
  }
  jGeoPoint start, finish;
  // The ends are read back from the context after loading, not from the group's flags.
  if (context.GetStart(&start) != 0 && context.GetFinish(&finish) != 0) {
    context.RequestRouteRecalc();
  }
  context.MarkMapDirty();
}

void ShowRoutesDialog(jDrawContext& context, int codePage, const RoutesRun& run) {
  jRouteList* current = AddCurrentRouteGroup(context, codePage);
  CRouteDlg dialog(nullptr);
  dialog.context = &context;
  dialog.codePage = codePage;
  dialog.listHead = &context.savedRoutes;
  dialog.Fill();
  // A given run replaces DoModal; only a kIdOk result acts on the end code.
  const int result = run ? run(dialog) : dialog.DoModal();
  if (result == platform::fw::kIdOk) {
    if (dialog.endCode == kRoutesShowGroup && dialog.chosenGroup != nullptr) {
      LoadRouteGroup(context, *dialog.chosenGroup, true);
    } else if (dialog.endCode == kRoutesUseGroup && dialog.chosenGroup != nullptr) {
      LoadRouteGroup(context, *dialog.chosenGroup, false);
    } else if (dialog.endCode == kRoutesShowPoint && dialog.chosenPoint != nullptr) {
      MarkChosenPoint(context, *dialog.chosenPoint);
    }
  }
  RemoveCurrentRouteGroup(context, current, codePage);
  // The save comes after the removal, so a removed temporary group is not in what is saved.
  if (dialog.changed) shellbase::Host().SaveRoutesList();
}

void ShowRoutePointsDialog(jDrawContext& context, int codePage, const RoutePointsRun& run) {
  jRouteList* current = AddCurrentRouteGroup(context, codePage);
  // No group means no screen and nothing to remove.
  if (current == nullptr) return;
  CRPointsDlg dialog(nullptr);
  dialog.context = &context;
  dialog.codePage = codePage;
  // The screen edits the group's points in place, and end code 2 then loads them as the route.
  dialog.points = &current->points;
  dialog.startFlag = current->withStart != 0;
  dialog.finishFlag = current->withFinish != 0;
  dialog.Fill();
  const int result = run ? run(dialog) : dialog.DoModal();
  if (result == platform::fw::kIdOk) {
    if (dialog.endCode == 1 && dialog.chosenPoint != nullptr) {
      MarkChosenPoint(context, *dialog.chosenPoint);
    } else if (dialog.endCode == 2 && dialog.changed) {
      LoadRouteGroup(context, *current, false);
    }
  }
  RemoveCurrentRouteGroup(context, current, codePage);
}

}  // namespace screens
