/*
 * Tears down saved-route groups. The destructor releases a group's name and points, so each
 * delete, whether of one unlinked group or of every group in a list, frees all the group owns; the
 * draw context frees both of its lists this way.
 */
#include "engine/draw/jRouteList.h"

#include "engine/core/jAlloc.h"
#include "engine/draw/jDrawContext.h"

jRouteList::~jRouteList() { ReleaseRouteGroup(this); }

void ReleaseRouteGroup(jRouteList* group) {
  if (group == nullptr) return;
  jFree(group->name, __FILE__, __LINE__);
  group->name = nullptr;
  group->points.Clear();
}

int RemoveRouteGroup(jRouteList*& head, jRouteList* group) {
  if (group == nullptr || head == nullptr) return -1;
  int position = 0;
  if (head == group) {
    head = group->next;
  } else {
    jRouteList* before = head;
    position = 1;
    // Walks to the node before group while counting its position; running off the end means group
    // is not in this list, and nothing is freed.
    while (before->next != group) {
      before = before->next;
      if (before == nullptr) return -1;
      ++position;
    }
    before->next = group->next;
  }
  group->next = nullptr;
  delete group;  // releases it
  return position;
}

void FreeRouteList(jRouteList*& head) {
  while (head != nullptr) {
    jRouteList* group = head;
    head = group->next;
    delete group;
  }
}

void jDrawContext::FreeSavedRoutes() {
  FreeRouteList(savedRoutes);
  FreeRouteList(flaggedRoutes);
}
