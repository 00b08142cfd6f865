// The point commands at the last tap point, from the tap pop-up and from the marker buttons:
// route start, finish, added and deleted route points, a bookmark, the view's centre, closing
// the pop-up, and the point information with the marker standing on the point meanwhile.
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/jMapTable.h"
#include "engine/draw/jMapSwitching.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/view/OrtaviaView.h"
#include "shell/view/OrtaviaViewButtons.h"
#include "shell/view/ViewRouteEditing.h"
#include "ui/screens/PointInfo.h"

namespace shell {
namespace {

// The map to switch to for a new start: none while the current map covers the point, else the
// most detailed open map that does (empty when none does).
std::u16string MapForStart(OrtaviaContext& context, const jGeoPoint& point) {
  jContextLock maps(context, &jContext::LockMapData);
  const jMapTable& table = context.MapTable();
  const jPoint tenths{RadiansToTenths(point.latitude), RadiansToTenths(point.longitude)};
  const jMapTableEntry* current = table.Entry(table.current);
  if (current != nullptr && jCoverage::Contains(*current, tenths)) return {};
  const int32_t index = context.FindMapAt(point.latitude, point.longitude);
  const jMapTableEntry* entry = table.Entry(index);
  if (index == table.current || entry == nullptr || entry->Path() == nullptr) return {};
  return entry->Path();
}

}  // namespace

void OrtaviaView::OnMarkerButton(int32_t code) {
  switch (code) {
    case kHitInfo: ShowPointInfoHere(); break;
    case kHitRouteStart: OnRouteStart(); break;
    case kHitRouteFinish: OnRouteFinish(); break;
    case kHitAddPoint: OnAddPoint(); break;
    case kHitDeletePoint: OnDeletePoint(); break;
    case kHitBookmark: OnAddBookmarkHere(); break;
    default: break;
  }
}

void OrtaviaView::OnRouteStart() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  context->highlightObject = 0;
  if (InRouteEditing(*context)) {
    // The edited route line starts at the tap point.
    jContextLock route(*context, &jContext::LockRoute);
    if (route.Held() && context->routeLine.HasPoints()) {
      context->routeLine.points[0] = m_tapPoint;
      context->MarkMapDirty();
    }
  } else {
    context->SetStart(m_tapPoint, kNoHeadingDeg);
    const std::u16string path = MapForStart(*context, m_tapPoint);
    if (!path.empty()) {
      ChangeMap(*context, path, true);
    } else if (context->GetFinish(nullptr) != 0) {
      Replan();
    }
  }
  Redraw();
}

void OrtaviaView::OnRouteFinish() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  context->highlightObject = 0;
  if (OrtaviaDoc* doc = Document()) doc->ApplyPointAction(4, m_tapPoint, m_tapPoint, u"", false);
  Redraw();
}

void OrtaviaView::OnAddPoint() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  if (context->AddRoutePoint(m_tapPoint) != 0) Replan();
  Redraw();
}

void OrtaviaView::OnDeletePoint() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  const int32_t index = context->FindRoutePoint(m_tapPoint, 0);
  if (index >= 0 && context->DeleteRoutePoint(index) != 0) Replan();
  Redraw();
}

void OrtaviaView::OnAddBookmarkHere() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  OnCloseMenu();
  // The document's bookmark point action adds it and saves the list (a warning when it cannot).
  if (OrtaviaDoc* doc = Document()) doc->ApplyPointAction(5, m_tapPoint, m_tapPoint, u"", false);
}

void OrtaviaView::OnSetCenter() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  OnCloseMenu();
  bool moved = false;
  {
    jContextLock view(*context, &jContext::LockView);
    moved = context->CenterOnMapPoint(m_tapPoint.latitude, m_tapPoint.longitude);
  }
  if (moved) Redraw();
}

void OrtaviaView::OnCloseMenu() {
  m_selectedRoad = 0;
  if (OrtaviaContext* context = Context()) context->highlightObject = 0;
  Redraw();
}

void OrtaviaView::ShowPointInfoHere() {
  OrtaviaContext* context = Context();
  if (context == nullptr) return;
  // The marker stands on the point while its information is shown.
  context->SetPosition(&m_tapPoint);
  Redraw();
  screens::ShowPointInfo(*context, m_tapPoint);
  context->SetPosition(nullptr);
  Redraw();
}

}  // namespace shell
