// The map view's tap: the turn ban waiting for its second road, the tap point, the road under it
// while the map is edited, and then the pop-up of point and road commands or the marker with its
// buttons. Also the commands' table entries on the view.
#include <algorithm>
#include <cstdlib>

#include "engine/core/jContextLock.h"
#include "engine/core/jTime.h"
#include "engine/draw/jRoadGraphOverlay.h"
#include "engine/draw/tilt/jTiltedView.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/route/graph/jGraphEditCommands.h"
#include "platform/fw/Window.h"
#include "shell/view/MapMarker.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/view/OrtaviaView.h"
#include "shell/view/TapMenus.h"
#include "shell/view/ViewRouteEditing.h"

namespace shell {
namespace {

constexpr uint32_t kEditModes = kRoadGraphArrows | kRoadGraphBannedTurns | kRoadGraphSpeeds;
// With the navigation panel over the top of the tilted view, a tap counts at least this far
// below the horizon.
constexpr int32_t kBelowHorizonPx = 20;
// A road's direction state when it is open both ways.
constexpr uint8_t kBothWays = 3;

bool ChartOpen(OrtaviaContext& context) {
  jContextLock maps(context, &jContext::LockMapData);
  jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  return mapSet != nullptr && mapSet->BaseChart() != nullptr;
}

}  // namespace

bool OrtaviaView::MapEditing() const {
  const OrtaviaContext* context = Context();
  return context != nullptr && (context->graphOverlayFlags & kEditModes) != 0;
}

void OrtaviaView::RegisterTapCommands() {
  OnCommandId(kCmdRouteStart, [this] { OnRouteStart(); });
  OnCommandId(kCmdRouteFinish, [this] { OnRouteFinish(); });
  OnCommandId(kCmdAddPoint, [this] { OnAddPoint(); });
  OnCommandId(kCmdDeletePoint, [this] { OnDeletePoint(); });
  OnCommandId(kCmdAddBookmarkHere, [this] { OnAddBookmarkHere(); });
  OnCommandId(kCmdSetCenter, [this] { OnSetCenter(); });
  OnCommandId(kCmdCloseMenu, [this] { OnCloseMenu(); });
  OnCommandRange(kCmdSpeedFirst, kCmdSpeedLast, [this](uint32_t id) { OnSpeedCommand(id); });
  OnCommandId(kCmdNoTurn, [this] { OnNoTurn(); });
  OnCommandId(kCmdOneWay, [this] { OnOneWay(); });
  OnCommandId(kCmdSplitTraffic, [this] { OnSplitTraffic(); });
}

void OrtaviaView::ShowTapMenu(int32_t x, int32_t y) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  const uint32_t modes = context->graphOverlayFlags;

  // The second road of a turn ban, while the turn-ban mode is on.
  if (m_firstTurnRoad != 0 && (modes & kRoadGraphBannedTurns) != 0) {
    const int32_t road = std::abs(context->RoadSideAt(x, y));
    if (road != 0) FinishTurnBan(road);
    Redraw();
    m_firstTurnRoad = 0;
    return;
  }

  jGeoPoint point;
  {
    jContextLock view(*context, &jContext::LockView);
    double atY = y;
    if (context->CameraOn() && context->PanelBottom() >= 0) {
      atY = std::max(atY, static_cast<double>(context->horizonRow + kBelowHorizonPx));
    }
    if (!ViewScreenToGeo(*context, x, atY, point)) return;
  }
  m_tapPoint = point;

  // The road under the tap, and the side of it, while the map is edited (not in the tilted
  // view, not while jams are applied).
  int32_t road = 0;
  int32_t forward = -1;
  int32_t reverse = -1;
  m_selectedDirection = 1;
  const bool editing = (modes & kEditModes) != 0;
  if (editing && context->jamsApplied == 0 && !context->CameraOn()) {
    const int32_t side = context->RoadSideAt(x, y);
    road = std::abs(side);
    if (side < 0) m_selectedDirection = 255;
    if (road != 0 && GetRoadSpeeds(*context, static_cast<uint32_t>(road), forward, reverse) == 0) {
      forward = reverse = -1;
      if ((modes & kRoadGraphSpeeds) != 0) road = 0;
    }
  }

  if (editing) {
    // The selection, drawn highlighted by the context.
    m_selectedRoad = road;
    context->highlightObject = road;
    Redraw();
  }
  if (editing && ChartOpen(*context)) {
    if (InRouteEditing(*context)) {
      m_selectedRoad = 0;
      context->AddRoutePoint(point);
    } else {
      // What the pop-up offers, read only when it shows.
      TapMenuFacts facts;
      const OrtaviaDoc* doc = Document();
      facts.fullScreen = doc != nullptr && doc->fullScreen;
      facts.road = road != 0;
      facts.speedMode = (modes & kRoadGraphSpeeds) != 0;
      facts.oneWayMode = (modes & kRoadGraphArrows) != 0;
      facts.turnBanMode = (modes & kRoadGraphBannedTurns) != 0;
      if (road != 0) {
        facts.offerSplit = forward == reverse && road != context->selectedObject &&
                           GetRoadDirection(*context, static_cast<uint32_t>(road)) == kBothWays;
        facts.speedKmh = (forward != reverse && m_selectedDirection == 255) ? reverse : forward;
      }
      facts.routePointThere = context->FindRoutePoint(point, 0) >= 0;
      platform::fw::Menu menu =
          BuildTapMenu(facts, static_cast<uint32_t>(context->GetCodePage()) == 1251);
      const platform::gdi::Rect screen = ScreenRect();
      const int32_t screenX = screen.left + x;
      const int32_t screenY = screen.top + y;
      const uint32_t id = tapMenuRunner ? tapMenuRunner(menu, screenX, screenY)
                                        : platform::fw::TrackPopupMenu(menu, screenX, screenY,
                                                                       *this);
      if (id != 0) OnCommand(id);
    }
  } else {
    ShowMarker();
  }
  Redraw();
}

void OrtaviaView::ShowMarker() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  if (InRouteEditing(*context)) {
    // The tap places the edited route's point instead.
    context->SetPosition(nullptr);
    context->AddRoutePoint(m_tapPoint);
  } else {
    context->SetPosition(&m_tapPoint);
    SetTimer(kMarkerTimerId, kMarkerTimerMs);
    context->markerMode.store(kMarkerShown);
    m_markerExpiryS = GetLocalTimeT() + kMarkerLifeS;
  }
  Redraw();
}

void OrtaviaView::HideMarker() {
  m_markerExpiryS = 0;
  KillTimer(kMarkerTimerId);
  if (OrtaviaContext* context = Context()) {
    if (context->markerMode.load() != kMarkerNone) context->markerMode.store(kMarkerJustHidden);
    context->SetPosition(nullptr);
  }
}

}  // namespace shell
