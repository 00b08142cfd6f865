// Point lists: singly linked lists of named geographic points. The engine context keeps five of
// them (marks on the map, points found by a search, bookmarks, recent destinations, favourites);
// saved routes keep their points the same way.
//
// Every node and every name is an engine block (jAlloc) owned by its list: removing a node frees
// its name and the node, and a list frees all of its nodes when it is cleared or destroyed. New
// nodes go to the head, so walking from Head() visits the newest first. A node that belongs to a
// list must only be freed through that list.
//
// A mark can also refer to a chart object instead of a position; such a mark is named by three
// newline characters, a name no user can type, and carries the chart and the object reference.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/geometry/jGeoPoint.h"

class jChart;

struct jPointNode {
  char16_t* name = nullptr;  // engine heap, owned; null is shown as "..."
  jPointNode* next = nullptr;
  double latitude = 0.0;   // radians
  double longitude = 0.0;  // radians
  // Object marks only: the chart and the object the mark refers to.
  jChart* chart = nullptr;
  uint32_t objectRef = 0;
  // Point class: 1001 radar, 1002 fuel, 1003 police for the approach warning; 0 otherwise.
  uint16_t pointClass = 0;
  // Bookmarks: set while the bookmark is shown as marked on the map.
  uint8_t flag = 0;

  // Resets the node to an unnamed, unlinked point (the old name is not freed).
  void Init(double lat, double lon);
  void SetPosition(double lat, double lon);
  jGeoPoint Position() const { return {latitude, longitude}; }
  // Frees the old name and stores a heap copy; the name is null (and false returned) when the
  // copy cannot be allocated. A null text clears the name.
  bool SetName(const char16_t* text);
  bool SetName(std::u16string_view text);
  void FreeName();
  // The name, or empty when the node has none.
  std::u16string_view Name() const;
  bool IsObjectMark() const;
};

// The name that marks a node as a reference to a chart object.
inline constexpr char16_t kObjectMarkName[] = u"\n\n\n";
// What a node without a name is shown and saved as.
inline constexpr char16_t kUnnamedPointText[] = u"...";
// A node's name as lists show it: kUnnamedPointText for a node without one.
inline std::u16string_view ShownPointName(const jPointNode* node) {
  const std::u16string_view name = node->Name();
  return name.empty() ? std::u16string_view(kUnnamedPointText) : name;
}

class jPointList {
 public:
  // Recent destinations kept by PushRecent.
  static constexpr int kMaxRecentPoints = 10;
  // Two positions closer than this (radians squared) are the same destination.
  static constexpr double kSamePlaceDistanceSq = 1e-9;

  jPointList() = default;
  ~jPointList();
  jPointList(const jPointList&) = delete;
  jPointList& operator=(const jPointList&) = delete;
  jPointList(jPointList&& other) noexcept;
  jPointList& operator=(jPointList&& other) noexcept;

  jPointNode* Head() const { return m_head; }
  bool IsEmpty() const { return m_head == nullptr; }
  int Count() const;

  // A new unnamed node at the head; null when it cannot be allocated.
  jPointNode* Push(double latitude, double longitude);
  // 0 when the node was the head, its position otherwise (1 for the second node...), -1 when it
  // is not in the list. A found node is unlinked and freed with its name.
  int Remove(jPointNode* node);
  // Removes every node for which pred(node) is true; returns how many were removed.
  template <class Pred>
  int RemoveIf(Pred pred);
  void Clear();

  // Pushes a destination onto a recent-destinations list: the new node goes to the head, an
  // older entry with the same name (exact, case-sensitive) at the same place is dropped, and the
  // list is cut to the newest kMaxRecentPoints. False when the node cannot be allocated.
  bool PushRecent(double latitude, double longitude, const char16_t* name);

  // Reverses the order of the nodes.
  void Reverse();
  // Moves every node of other, in its order, ahead of this list's nodes; other ends empty.
  void PrependList(jPointList&& other);

  // Allocates an unlinked, unnamed node; null when it cannot be allocated.
  static jPointNode* NewNode(double latitude, double longitude);
  // Frees a node that belongs to no list, with its name.
  static void FreeNode(jPointNode* node);

 private:
  // Frees the chain that starts at node.
  static void FreeChain(jPointNode* node);

  jPointNode* m_head = nullptr;
};

template <class Pred>
int jPointList::RemoveIf(Pred pred) {
  int removed = 0;
  jPointNode** link = &m_head;
  while (*link != nullptr) {
    jPointNode* node = *link;
    if (pred(static_cast<const jPointNode*>(node))) {
      *link = node->next;
      FreeNode(node);
      ++removed;
    } else {
      link = &node->next;
    }
  }
  return removed;
}
