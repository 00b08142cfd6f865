// The commands whose behaviour is more than one call: north up, jams, full screen, remove
// point, route editing, the route legend, parking, minimize and the screen switch.
#include "engine/core/jContextLock.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/fw/Application.h"
#include "platform/fw/Window.h"
#include "shell/commands/CommandSet.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "host/DeviceDependent.h"
#include "ui/screens/routes/RouteLegendCommand.h"
#include "ui/screens/routes/RoutesDialogs.h"

namespace shell {

namespace {
bool IsSet(const jGeoPoint& point) { return point.latitude < kUnsetLatitude; }
}  // namespace

bool RouteEditing(const OrtaviaContext& context) { return context.routeLineActive != 0; }

bool RouteExists(const OrtaviaContext& context) {
  if (RouteEditing(context)) return context.routeLine.HasPoints();
  return context.viaPointCount > 0 || IsSet(context.routeStart) || IsSet(context.routeFinish);
}

int32_t RemovablePointCount(const OrtaviaContext& context) {
  return RouteEditing(context) ? context.routeLine.pointCount : context.viaPointCount;
}

bool AnyMapMarked(OrtaviaContext& context) {
  jContextLock maps(context, &jContext::LockMapData);
  const jMapTable& table = context.MapTable();
  for (int32_t i = 0; i < table.count; ++i) {
    const jMapTableEntry* entry = table.Entry(i);
    if (entry != nullptr && entry->MapSet() != nullptr && entry->MapSet()->busy.load() != 0) {
      return true;
    }
  }
  return false;
}

bool FrameFullScreen(OrtaviaDoc& doc) {
  return doc.frameFullScreen ? doc.frameFullScreen() : doc.fullScreen;
}

void OrientNorth(OrtaviaDoc& doc) {
  OrtaviaContext* c = doc.Context();
  if (c == nullptr || c->GetRotation() == 0.0) return;
  c->SetFollowPosition(c->follow.load(), 0);
  const uint8_t mode = c->viewMode;
  if (mode != kViewPlan) c->SetViewMode(kViewPlan);
  const jBox rect = c->GetViewRect();
  c->SetRotation((rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2, 0.0);
  if (mode != kViewPlan) c->SetViewMode(mode);
  c->Invalidate(1);
}

void ToggleJams(OrtaviaDoc& doc) {
  OrtaviaContext* c = doc.Context();
  if (c == nullptr) return;
  c->Invalidate(1);
  if (c->jamsApplied != 0) {
    // Off until the user turns them on again: the switch, its label and the saved
    // "JamsApplyed" follow the flag, and neither the expiry reload nor a download brings the
    // jams back.
    c->KillViewTimer(kJamTimerId);
    c->jamsApplied = 0;
    c->jamsIgnored = true;
    c->ReloadRoute(1);
  } else if (!AnyMapMarked(*c)) {
    c->jamsIgnored = false;
    c->ApplyJams(1);
  }
}

void ToggleFullScreen(OrtaviaDoc& doc) {
  const bool on = !FrameFullScreen(doc);
  OrtaviaContext* c = doc.Context();
  const uint8_t mode = c != nullptr ? c->viewMode : kViewPlan;
  // The perspective view is made for the window's size: it is left for the switch.
  if (mode != kViewPlan) c->SetViewMode(kViewPlan);
  if (doc.setFrameFullScreen) {
    doc.setFrameFullScreen(on, true);
  } else {
    doc.SetFrameFullScreen(on);
    if (c != nullptr) c->Invalidate(1);
  }
  doc.fullScreen = on;
  if (mode != kViewPlan) c->SetViewMode(mode);
}

void RemovePoint(OrtaviaDoc& doc) {
  OrtaviaContext* c = doc.Context();
  if (c == nullptr) return;
  const bool editing = RouteEditing(*c);
  const int32_t count = RemovablePointCount(*c);
  if (editing ? count <= 2 : count <= 0) return;
  if (editing) {
    c->DeleteRoutePoint(-1);
  } else {
    c->DeleteRoutePoint(0);
    if (IsSet(c->routeStart) && IsSet(c->routeFinish)) c->RequestRouteRecalc();
  }
  c->Invalidate(1);
}

void EditRoute(OrtaviaDoc& doc) {
  OrtaviaContext* c = doc.Context();
  if (c == nullptr) return;
  c->ClearBackBuffer();
  // The drawing also ends when a route type left the route line meanwhile.
  const bool drawing = c->routeLineEditing != 0 && RouteEditing(*c);
  c->routeLineEditing = 0;
  if (drawing) {
    // An empty line is no route to follow.
    if (!RouteExists(*c)) c->routeLineActive = 0;
  } else if (RouteExists(*c)) {
    screens::ShowRoutePointsDialog(*c, shellbase::GetUiCodePage(), doc.routePointsDialog);
  } else {
    c->routeLineActive = 1;
    c->ClearRoute();
    c->routeLineEditing = 1;
  }
  c->Invalidate(1);
}

void ShowLegend(OrtaviaDoc& doc, int flag) {
  // The legend itself checks for a route, its ends and the current map's router.
  OrtaviaContext* c = doc.Context();
  if (c == nullptr) return;
  screens::RunRouteLegend(*c, shellbase::GetUiCodePage(), flag != 0, doc.legendDialog);
}

void ToggleParking(OrtaviaDoc& doc) {
  OrtaviaContext* c = doc.Context();
  if (c == nullptr) return;
  c->parking = c->parking != 0 ? 0 : 1;
  c->parkingCount = 0;
  c->parkingSinceS = 0;
  c->repaint = 1;
  c->Invalidate(1);
}

void MinimizeProgram(OrtaviaDoc& doc) {
  if (OrtaviaContext* c = doc.Context(); c != nullptr && doc.pauseGps) c->PauseGps();
  if (doc.minimizeFrame) doc.minimizeFrame();
}

void SwitchScreen(OrtaviaDoc& doc) {
  OrtaviaContext* c = doc.Context();
  if (c == nullptr) return;
  c->SetViewMode(c->viewMode != kViewPlan ? kViewPlan : static_cast<int>(c->startupViewMode));
  c->repaint = 1;
  c->Invalidate(1);
  // The perspective kept for following tilts nothing until the map follows the position: the
  // user is told why the map stays flat.
  if (c->viewMode == kViewPerspectiveFollowing && !c->CameraOn()) {
    doc.ShowNotice(shellbase::UiText(u"@notice_3d_while_following"));
  }
}

}  // namespace shell
