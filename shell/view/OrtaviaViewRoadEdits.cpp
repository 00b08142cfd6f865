// The pop-up's road commands on the road the tap selected: its speed each way, a banned turn
// into another road, its one-way state, and splitting its two directions for separate speeds.
// A change marks the map as edited and plans the route again; the first one of a session says
// that edits are kept only until the map is loaded again.
#include "engine/core/jContextLock.h"
#include "engine/core/jTypes.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphEditCommands.h"
#include "engine/route/graph/jRoadEnds.h"
#include "host/DeviceDependent.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/view/OrtaviaView.h"
#include "shell/view/TapMenus.h"
#include "shell/view/ViewRouteEditing.h"

namespace shell {
namespace {

// The graph's flag on a road of a turn: prefer taking it from its first point.
constexpr int32_t kFromFirstPointFlag = 0x1000000;
// CycleRoadDirection's "next state".
constexpr int32_t kNextDirection = 0;
constexpr char16_t kRoadEditsInMemoryText[] = u"@notice_road_edits_in_memory";

int64_t SquaredDistance(jPoint a, jPoint b) {
  const int64_t dx = int64_t{a.x} - b.x;
  const int64_t dy = int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

void OrtaviaView::Replan() {
  OrtaviaContext* context = Context();
  if (context == nullptr || InRouteEditing(*context)) return;
  // With a start and a finish: the guidance plans again while the GPS is followed, else the
  // route is searched at once.
  context->RequestRouteRecalc();
}

void OrtaviaView::RoadGraphEdited() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  MarkCurrentMapEdited(*context, true);
  Replan();
  if (m_roadEditTold) return;
  m_roadEditTold = true;
  // The graph is edited in memory only: a reload of the map, or another map, loses the edits.
  if (OrtaviaDoc* doc = Document()) doc->ShowNotice(shellbase::UiText(kRoadEditsInMemoryText));
}

void OrtaviaView::OnSpeedCommand(uint32_t id) {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  context->highlightObject = 0;
  const int32_t road = m_selectedRoad;
  int32_t forward = 0;
  int32_t reverse = 0;
  int changed = 0;
  if (road != 0 && GetRoadSpeeds(*context, static_cast<uint32_t>(road), forward, reverse) != 0) {
    const int32_t kmh = static_cast<int32_t>(id - kCmdSpeedFirst) * kSpeedStepKmh;
    if (road != context->selectedObject && forward == reverse) {
      forward = reverse = kmh;
    } else if (m_selectedDirection == 255) {
      reverse = kmh;
    } else {
      forward = kmh;
    }
    changed = SetRoadSpeeds(*context, static_cast<uint32_t>(road), forward, reverse);
  }
  m_selectedRoad = 0;
  context->SetSelectedObject(0);
  if (changed != 0) {
    RoadGraphEdited();
  }
  Redraw();
}

void OrtaviaView::FinishTurnBan(int32_t second) {
  OrtaviaContext* context = Context();
  if (context == nullptr || m_firstTurnRoad == 0 || second == 0) return;
  int32_t to = second;
  {
    jContextLock maps(*context, &jContext::LockMapData);
    jChartSet* mapSet = jChartSet::Of(context->CurrentChartSet());
    const jUpdatableChart* chart = mapSet != nullptr ? mapSet->BaseChart() : nullptr;
    jRoadEnds a;
    jRoadEnds b;
    if (chart != nullptr && GetRoadEnds(*chart, static_cast<uint32_t>(m_firstTurnRoad), a) &&
        GetRoadEnds(*chart, static_cast<uint32_t>(second), b)) {
      // The shared point of the two roads, when they meet end to end.
      const bool atFirst = a.Touches(b.first);
      const bool atLast = a.Touches(b.last);
      if (atFirst || atLast) {
        const jPoint shared = atFirst ? b.first : b.last;
        if (SquaredDistance(b.first, shared) < SquaredDistance(b.last, shared)) {
          to |= kFromFirstPointFlag;
        }
      }
    }
  }
  if (ToggleTurnBan(*context, static_cast<uint32_t>(m_firstTurnRoad), static_cast<uint32_t>(to)) !=
      0) {
    RoadGraphEdited();
  }
  context->MarkMapDirty();
  m_firstTurnRoad = 0;
}

void OrtaviaView::OnNoTurn() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  context->highlightObject = 0;
  if (m_firstTurnRoad == 0) {
    // The selected road waits, highlighted, for the road the turn goes into.
    m_firstTurnRoad = m_selectedRoad;
    context->highlightObject = m_firstTurnRoad;
  } else {
    FinishTurnBan(m_selectedRoad);
  }
  Redraw();
}

void OrtaviaView::OnOneWay() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  context->highlightObject = 0;
  if (m_selectedRoad != 0 &&
      CycleRoadDirection(*context, static_cast<uint32_t>(m_selectedRoad), kNextDirection) != 0) {
    RoadGraphEdited();
  }
  m_firstTurnRoad = 0;
  Redraw();
}

void OrtaviaView::OnSplitTraffic() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  context->highlightObject = 0;
  if (m_selectedRoad == 0) return;
  context->SetSelectedObject(m_selectedRoad);
  m_selectedRoad = 0;
  Redraw();
}

}  // namespace shell
