// The point actions that the search, the bookmarks and the platform layer end in: show a point
// or a box, make it the route start, finish or an intermediate point, or keep it as a bookmark.
#include <string>

#include "engine/core/jContextLock.h"
#include "engine/core/points/jPointList.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "host/MessageBoxes.h"
#include "ui/screens/CEditDlg.h"

namespace shell {

namespace ortavia_doc_point_actions {
// The margin around a box the view is fitted to.
constexpr double kFitMargin = 1.2;

// A point counts as set only when its latitude is below kUnsetLatitude; any latitude at or above
// it marks the point as unset.
bool IsSet(const jGeoPoint& point) { return point.latitude < kUnsetLatitude; }
}  // namespace ortavia_doc_point_actions

// Types 1 and 2 show a point or box, 3 sets the start, 4 the finish, 5 adds a bookmark and 6 adds
// a route point. Any other type returns without redrawing. Every handled type ends in
// Invalidate(1), except a cancelled question in type 4.
void OrtaviaDoc::ApplyPointAction(int type, const jGeoPoint& point, const jGeoPoint& corner,
                                  std::u16string_view name, bool record) {
  if (m_context == nullptr) return;
  OrtaviaContext& c = *m_context;
  // Read once, before anything changes; type 4 reads the port state again after ToggleGps because
  // this value is stale by then.
  const bool gpsRuns = c.GetPortState() != 0;
  switch (type) {
    case 1:
    case 2:
      if (gpsRuns) c.SetFollowPosition(0, 0);
      // DoPointAction passes the point itself as the corner when none is given, so a call without
      // a corner always centres at the current scale. Distinct corners bound a box, which is
      // zoomed to with kFitMargin around it.
      if (point.latitude == corner.latitude && point.longitude == corner.longitude) {
        c.CenterOnMapPoint(point.latitude, point.longitude);
      } else {
        c.ZoomToRect(point.latitude, point.longitude, corner.latitude, corner.longitude,
                     ortavia_doc_point_actions::kFitMargin);
      }
      break;
    case 3:
      // While the context is busy, a new start is dropped, but the view is still redrawn.
      if (c.busy.load() != 0) break;
      c.SetStart(point, kNoHeadingDeg);
      c.CenterOnMapPoint(point.latitude, point.longitude);
      break;
    case 4: {
      // With a route line active, the finish is the line's last point, replaced in place under the
      // route lock. An empty line is left as it is.
      if (c.routeLineActive != 0) {
        jContextLock route(c, &jContext::LockRoute);
        if (c.routeLine.HasPoints()) c.routeLine.points[c.routeLine.pointCount - 1] = point;
      } else {
        if (c.viaPointCount > 0) {
          // Any answer other than Yes or No counts as Cancel and returns with nothing changed. Yes
          // deletes the intermediate points from the front and stops at the first delete that
          // reports 0, so a failing delete cannot loop forever. No keeps them.
          const int answer = ShowMessage(
              shellbase::UiText(u"@delete_route_points_question"),
              shellbase::kMbYesNoCancel | shellbase::kMbIconWarning);
          if (answer != shellbase::kIdYes && answer != shellbase::kIdNo) return;
          if (answer == shellbase::kIdYes) {
            while (c.viaPointCount > 0) {
              if (c.DeleteRoutePoint(0) == 0) break;
            }
          }
        }
        // The context keeps every finish it is given among the recent ones; a named one is
        // given its name there.
        c.SetFinish(point);
        // Named only when record is set; the head of the recent list is taken to be the finish
        // just stored.
        if (record && !name.empty()) {
          jContextLock maps(c, &jContext::LockMapData);
          if (jPointNode* recent = c.RecentPoints().Head()) recent->SetName(name);
        }
        // With GPS running, the route follows the position and is recalculated. With a start
        // already set, it is recalculated from that start. Otherwise GPS is switched on, and
        // following is set only if the port then reports running.
        if (gpsRuns) {
          c.SetFollowPosition(1, 0);
          c.RequestRouteRecalc();
        } else if (ortavia_doc_point_actions::IsSet(c.routeStart)) {
          c.RequestRouteRecalc();
        } else {
          c.ShowStatusText(nullptr, shellbase::UiText(u"@status_connecting_gps").c_str());
          ToggleGps();
          if (c.GetPortState() != 0) c.SetFollowPosition(1, 0);
        }
      }
      c.CenterOnMapPoint(point.latitude, point.longitude);
      break;
    }
    case 5: {
      // The name is copied out while the map-data lock is held, so the notice after saving never
      // touches the node. A null node adds nothing, but the list is still saved.
      std::u16string added;
      {
        jContextLock maps(c, &jContext::LockMapData);
        jPointNode* node = c.AddBookmark(point.latitude, point.longitude);
        if (node != nullptr && !name.empty()) node->SetName(name);
        if (node != nullptr) added = node->Name();
      }
      // A list that cannot be saved says so itself.
      if (SaveBookmarks() && !added.empty()) TellBookmarkAdded(added);
      break;
    }
    case 6:
      c.AddRoutePoint(point);
      // The recent head is renamed only when record is set, a name was given and a finish exists.
      if (record && !name.empty() && ortavia_doc_point_actions::IsSet(c.routeFinish)) {
        jContextLock maps(c, &jContext::LockMapData);
        if (jPointNode* recent = c.RecentPoints().Head()) recent->SetName(name);
      }
      if (ortavia_doc_point_actions::IsSet(c.routeStart) &&
          ortavia_doc_point_actions::IsSet(c.routeFinish)) {
        // A recalculation needs both ends. While the context is busy, a kReplan request is stored
        // instead of starting one now.
        if (c.busy.load() != 0) {
          c.rerouteRequest.store(jRerouteRequest::kReplan);
        } else {
          c.RequestRouteRecalc();
        }
      }
      c.CenterOnMapPoint(point.latitude, point.longitude);
      break;
    default:
      return;
  }
  c.Invalidate(1);
}

// A null point does nothing, a null corner means the point itself, and a null name gives an empty
// view, so nothing is named. A non-zero flag becomes record, and the fifth argument is ignored.
void OrtaviaDoc::DoPointAction(int type, const void* point, const void* corner, void* name,
                               void*, int flag) {
  if (point == nullptr) return;
  const jGeoPoint& a = *static_cast<const jGeoPoint*>(point);
  const jGeoPoint& b = corner != nullptr ? *static_cast<const jGeoPoint*>(corner) : a;
  const char16_t* text = static_cast<const char16_t*>(name);
  ApplyPointAction(type, a, b, text != nullptr ? std::u16string_view(text) : std::u16string_view(),
                   flag != 0);
}

bool OrtaviaDoc::AskRouteName(std::u16string& name) {
  // A set routeNameEntry hook replaces the dialog. The dialog opens with the current name, and
  // only a result of 1 is taken; otherwise name is left untouched and false is returned.
  if (routeNameEntry) return routeNameEntry(name);
  screens::CEditDlg dialog(shellbase::UiText(u"@route_name_title"), name, 0, nullptr);
  if (dialog.DoModal() != 1) return false;
  name = dialog.GetText();
  return true;
}

void OrtaviaDoc::TellBookmarkAdded(std::u16string_view name) {
  ShowNotice(toolkit::FormatInterfaceText(u"@notice_bookmark_added", name));
}

}  // namespace shell
