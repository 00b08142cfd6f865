/*
 * Owns and edits the lists of saved-route groups: it releases and unlinks groups, names them with
 * engine-allocated copies, and builds new groups from another group or from the current route.
 * Points are pushed at the head of a group's jPointList, so the builders that want route order
 * push from the last point to the first. Groups are deleted with delete, and the destructor
 * releases the name and the points.
 */
#include "engine/draw/route/jRouteList.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jTime.h"
#include "engine/draw/jAddress.h"
#include "engine/draw/jDrawContext.h"
#include "platform/Text.h"

jRouteList::~jRouteList() { ReleaseRouteGroup(this); }

void ReleaseRouteGroup(jRouteList* group) {
  if (group == nullptr) return;
  jFree(group->name, __FILE__, __LINE__);
  // Set to null so that a later release, such as the destructor's after an explicit call, does not
  // free the old name again.
  group->name = nullptr;
  group->points.Clear();
}

int RemoveRouteGroup(jRouteList*& head, jRouteList* group) {
  if (group == nullptr || head == nullptr) return -1;
  // Example: in A, B, C, removing C walks before from A to B, counting 1 then 2, and returns 2;
  // reaching the end without finding the group returns -1 and leaves the list unchanged.
  int position = 0;
  if (head == group) {
    head = group->next;
  } else {
    jRouteList* before = head;
    position = 1;
    while (before->next != group) {
      before = before->next;
      if (before == nullptr) return -1;
      ++position;
    }
    before->next = group->next;
  }
  // Cut off before the delete so the freed group holds no link into the list.
  group->next = nullptr;
  delete group;  // releases it
  return position;
}

void FreeRouteList(jRouteList*& head) {
  while (head != nullptr) {
    jRouteList* group = head;
    // head is advanced before the delete, so it never points to a freed group.
    head = group->next;
    delete group;
  }
}

void jDrawContext::FreeSavedRoutes() {
  FreeRouteList(savedRoutes);
  FreeRouteList(flaggedRoutes);
}

namespace route_list {

constexpr char16_t kStartName[] = u"Start";
constexpr char16_t kPointName[] = u"Point";
constexpr char16_t kFinishName[] = u"Finish";

// The label of a route point: the address from the chart, else the fallback.
std::u16string PointLabel(const jUpdatableChart* chart, const jGeoPoint& point,
                          const char16_t* fallback) {
  std::u16string text;
  // An address that MakePointLabel reports as made but leaves empty also takes the fallback.
  if (chart != nullptr && MakePointLabel(point.latitude, point.longitude, chart, text) != 0 &&
      !text.empty()) {
    return text;
  }
  return fallback;
}

}  // namespace route_list

const char16_t* jRouteList::GetName(const jRouteList* group) {
  return group != nullptr && group->name != nullptr ? group->name : kUnnamedPointText;
}

void jRouteList::SetName(jRouteList* group, const char16_t* text) {
  if (group == nullptr) return;
  jFree(group->name, __FILE__, __LINE__);
  group->name = nullptr;
  if (text == nullptr) return;
  const size_t length = std::char_traits<char16_t>::length(text);
  auto* copy = static_cast<char16_t*>(
      jAlloc(static_cast<uint32_t>((length + 1) * sizeof(char16_t)), __FILE__, __LINE__));
  if (copy == nullptr) return;
  std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
  group->name = copy;
}

jPointNode* jRouteList::AddPoint(jRouteList* group, const jGeoPoint& point, const char16_t* name) {
  if (group == nullptr) return nullptr;
  jPointNode* node = group->points.Push(point.latitude, point.longitude);
  if (node != nullptr && name != nullptr) node->SetName(name);
  return node;
}

jRouteList* jRouteList::CopyGroup(jRouteList*& head, const jRouteList* group,
                                  const char16_t* name) {
  auto* copy = new (std::nothrow) jRouteList;
  if (copy == nullptr) return nullptr;
  SetName(copy, name);
  if (group != nullptr) {
    // Pushed from the last point to the first, so the copy reads in the same order.
    std::vector<const jPointNode*> nodes;
    for (const jPointNode* node = group->points.Head(); node != nullptr; node = node->next) {
      nodes.push_back(node);
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      jPointNode* node = copy->points.Push((*it)->latitude, (*it)->longitude);
      if (node != nullptr && (*it)->name != nullptr) node->SetName((*it)->name);
    }
    copy->withStart = group->withStart;
    copy->withFinish = group->withFinish;
  }
  copy->next = head;
  head = copy;
  return copy;
}

jRouteList* jRouteList::AddFromRoute(jRouteList*& head, const jUpdatableChart* chart,
                                     const jGeoPoint* finish, const jGeoPoint* start,
                                     const jGeoPoint* points, int32_t count,
                                     const char16_t* name) {
  auto* group = new (std::nothrow) jRouteList;
  if (group == nullptr) return nullptr;
  if (name != nullptr) {
    SetName(group, name);
  } else {
    // Without a name the group is named by the local time to the minute, so two groups made in the
    // same minute share a name.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    SplitTime(GetLocalTimeT(), &year, &month, &day, &hour, &minute, nullptr);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    const std::u16string wide = platform::Utf8ToUtf16(text);
    SetName(group, wide.c_str());
  }
  // Every point goes to the head: finish first, start last, so the group reads from the start.
  if (finish != nullptr) {
    group->withFinish = 1;
    AddPoint(group, *finish,
             route_list::PointLabel(chart, *finish, route_list::kFinishName).c_str());
  }
  // A null points array, or a count of 0 or less, adds no intermediate points; otherwise they are
  // pushed from points[count - 1] down to points[0].
  for (int32_t i = (points != nullptr ? count : 0) - 1; i >= 0; --i) {
    AddPoint(group, points[i],
             route_list::PointLabel(chart, points[i], route_list::kPointName).c_str());
  }
  if (start != nullptr) {
    group->withStart = 1;
    AddPoint(group, *start, route_list::PointLabel(chart, *start, route_list::kStartName).c_str());
  }
  group->next = head;
  head = group;
  return group;
}
