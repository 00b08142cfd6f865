// The document's entries to the route screens: the saved routes and the current route's points.
// For the time a screen is open the current route is a group named "<...Current>" (Russian
// under code page 1251) at the head of the saved-routes list; it is removed afterwards while it
// is still the head and still so named.
#pragma once

#include <functional>
#include <string>

class jDrawContext;
class jRouteList;

namespace screens {

class CRouteDlg;
class CRPointsDlg;

// Run a filled screen instead of its DoModal (a script or a test); empty: DoModal.
using RoutesRun = std::function<int(CRouteDlg& dialog)>;
using RoutePointsRun = std::function<int(CRPointsDlg& dialog)>;

std::u16string CurrentRouteGroupName(int codePage);
// The current route as a group named name (null: its date and time) at the head of the
// saved-routes list (start, intermediate points, finish; none when there is no route), or null
// when it cannot be made.
jRouteList* AddRouteGroup(jDrawContext& context, const char16_t* name);
// The same under the current-route name.
jRouteList* AddCurrentRouteGroup(jDrawContext& context, int codePage);
// Removes that group again while it is the head and still has the current-route name.
void RemoveCurrentRouteGroup(jDrawContext& context, jRouteList* added, int codePage);

// The saved routes screen; saves the list (through the document) when something changed.
void ShowRoutesDialog(jDrawContext& context, int codePage, const RoutesRun& run = {});
// The current route's points; an edited route is loaded as the route when asked. Saves nothing.
void ShowRoutePointsDialog(jDrawContext& context, int codePage, const RoutePointsRun& run = {});

// Makes the group the route: first point the start (start flag), last the finish (finish flag),
// the others intermediate points; one point is centred, two or more fitted when fit is set;
// the route is planned when both ends are set.
void LoadRouteGroup(jDrawContext& context, const jRouteList& group, bool fit);

}  // namespace screens
