// Saved-route groups: the routes the user keeps, each a named group of named points. The groups
// form a singly linked list whose head the draw context holds (jDrawContext::savedRoutes, and
// the second list flaggedRoutes); the routing layer makes, loads and saves them, the route
// screens remove them, and the draw context releases them all when it ends.
//
// Ownership: a group is made with new and owned by the list it is linked into; it owns its name
// (an engine block, null shown as "...") and its points (a jPointList of jPointNode, each node
// and name an engine block). RemoveRouteGroup and FreeRouteList give everything back.
//
// The file "routes.dat" (jRouteListFile.cpp) holds the list as 8-bit text, one record a line:
//   "1|router|<code page>"           the names' code page (the interface's, or 65001 when a
//                                    name does not fit it);
//   "#<name>|<withStart>|<withFinish>" a group, followed by its points;
//   "<name>|<lat>|<lon>"             a point, degrees with eight decimals.
// Groups and points keep their order through a save and a load. A '|' or a line break inside
// a name is written as a space, and a point name that begins with '#' gets a space before it so
// that it is not read back as a group. The file is outside input: a point line whose position
// is not a finite latitude and longitude is dropped.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/points/jPointList.h"

class jUpdatableChart;

class jRouteList {
 public:
  jRouteList() = default;
  ~jRouteList();
  jRouteList(const jRouteList&) = delete;
  jRouteList& operator=(const jRouteList&) = delete;

  // The name of a group, or "..." when it has none.
  static const char16_t* GetName(const jRouteList* group);
  // Frees the old name and stores a copy; null (also when the copy cannot be had) unnames it.
  static void SetName(jRouteList* group, const char16_t* text);
  // A new point pushed at the head of the group's points, named when name is not null; null
  // when it cannot be allocated.
  static jPointNode* AddPoint(jRouteList* group, const jGeoPoint& point, const char16_t* name);
  // A new group at the head of the list, named name, with copies of group's points in their
  // order (none for a null group); null when it cannot be made.
  static jRouteList* CopyGroup(jRouteList*& head, const jRouteList* group, const char16_t* name);
  // A new group at the head of the list from the current route: start (when given), the count
  // intermediate points in order, finish (when given). Points are named by MakePointLabel with
  // a chart, else "Start", "Point", "Finish"; the group is named name, else the local time
  // "YYYY-MM-DD hh:mm". withStart and withFinish tell which ends the route has.
  static jRouteList* AddFromRoute(jRouteList*& head, const jUpdatableChart* chart,
                                  const jGeoPoint* finish, const jGeoPoint* start,
                                  const jGeoPoint* points, int32_t count, const char16_t* name);
  // Reads "routes.dat" at path and appends its groups, in file order, to the list. 1 once the
  // header was accepted; 0 (list unchanged) when the file cannot be read or its header is not
  // "1|router|<code page>".
  static int Load(std::u16string_view path, jRouteList*& head);
  // Writes the list to path (temporary file, then renamed); 1, or 0 when it cannot be written.
  static int Save(std::u16string_view path, const jRouteList* head, int interfaceCodePage);

  char16_t* name = nullptr;  // engine block, owned; null = unnamed
  jPointList points;         // the group's points, in route order from the head
  jRouteList* next = nullptr;
  uint8_t withStart = 0;     // made from a route that has a start
  uint8_t withFinish = 0;    // made from a route that has a finish
};

// Frees the group's name and every point node (each node's name, then the node). The group
// stays linked where it was.
void ReleaseRouteGroup(jRouteList* group);

// Unlinks group from the list that starts at head, releases and deletes it; its 0-based
// position in the list, or -1 (nothing freed) when it is not in the list.
int RemoveRouteGroup(jRouteList*& head, jRouteList* group);

// Releases and deletes every group of the list; head becomes null.
void FreeRouteList(jRouteList*& head);
