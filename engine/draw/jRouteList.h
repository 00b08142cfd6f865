// Saved-route groups: the routes the user keeps, each a named group of named points. The groups
// form a singly linked list whose head the draw context holds (jDrawContext::savedRoutes, and
// the second list flaggedRoutes); the routing layer makes, loads and saves them, the route
// screens remove them, and the draw context releases them all when it ends.
//
// Ownership: a group is made with new and owned by the list it is linked into; it owns its name
// (an engine block, null shown as "...") and its points (a jPointList of jPointNode, each node
// and name an engine block). RemoveRouteGroup and FreeRouteList give everything back.
#pragma once

#include <cstdint>

#include "engine/core/jPointList.h"

class jRouteList {
 public:
  jRouteList() = default;
  ~jRouteList();
  jRouteList(const jRouteList&) = delete;
  jRouteList& operator=(const jRouteList&) = delete;

  char16_t* name = nullptr;  // engine block, owned; null = unnamed
  jPointList points;         // the group's points, in route order from the head
  jRouteList* next = nullptr;
  uint8_t shown = 0;         // the group is drawn on the map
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
