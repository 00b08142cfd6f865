/*
 * Implements point nodes and the singly linked lists that own them. Nodes and name copies come
 * from jAlloc and go back through jFree: FreeNode frees the name, runs the destructor and releases
 * the block. Remove, RemoveIf, Clear and the destructor all end in FreeNode. Edits walk a pointer
 * to the current link, so the head needs no special case, and PushRecent uses the same walk to
 * drop duplicates and cut the list.
 */
#include "engine/core/points/jPointList.h"

#include <cstring>
#include <limits>
#include <new>

#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jGeometry.h"

namespace {

bool NamesEqual(const char16_t* a, const char16_t* b) {
  // Two null names are equal; a null name never equals a non-null one.
  if (a == nullptr || b == nullptr) return a == b;
  return std::u16string_view(a) == std::u16string_view(b);
}

}  // namespace

void jPointNode::Init(double lat, double lon) {
  *this = jPointNode{};
  SetPosition(lat, lon);
}

void jPointNode::SetPosition(double lat, double lon) {
  latitude = lat;
  longitude = lon;
}

bool jPointNode::SetName(const char16_t* text) {
  if (text == nullptr) {
    FreeName();
    return true;
  }
  return SetName(std::u16string_view(text));
}

bool jPointNode::SetName(std::u16string_view text) {
  // The old name is freed first, so any failure below leaves the node unnamed.
  FreeName();
  // The copy's size must fit the allocator's 32-bit request.
  constexpr size_t kMaxUnits = std::numeric_limits<uint32_t>::max() / sizeof(char16_t) - 1;
  if (text.size() > kMaxUnits) return false;
  const auto bytes = static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t));
  auto* copy = static_cast<char16_t*>(jAlloc(bytes, __FILE__, __LINE__));
  if (copy == nullptr) return false;
  if (!text.empty()) std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  copy[text.size()] = 0;
  name = copy;
  return true;
}

void jPointNode::FreeName() {
  if (name != nullptr) jFree(name, __FILE__, __LINE__);
  name = nullptr;
}

std::u16string_view jPointNode::Name() const {
  return name != nullptr ? std::u16string_view(name) : std::u16string_view();
}

bool jPointNode::IsObjectMark() const {
  // Only the first three units are compared, so any name that begins with three newlines counts as
  // an object mark.
  return name != nullptr && Name().substr(0, 3) == kObjectMarkName;
}

jPointList::~jPointList() { Clear(); }

jPointList::jPointList(jPointList&& other) noexcept : m_head(other.m_head) {
  other.m_head = nullptr;
}

jPointList& jPointList::operator=(jPointList&& other) noexcept {
  if (this != &other) {
    Clear();
    m_head = other.m_head;
    other.m_head = nullptr;
  }
  return *this;
}

int jPointList::Count() const {
  int count = 0;
  for (const jPointNode* node = m_head; node != nullptr; node = node->next) ++count;
  return count;
}

jPointNode* jPointList::NewNode(double latitude, double longitude) {
  void* block = jAlloc(sizeof(jPointNode), __FILE__, __LINE__);
  if (block == nullptr) return nullptr;
  // Constructing in place gives the raw block the member defaults: null name and next, and zero
  // class and flag.
  auto* node = new (block) jPointNode{};
  node->SetPosition(latitude, longitude);
  return node;
}

void jPointList::FreeNode(jPointNode* node) {
  if (node == nullptr) return;
  node->FreeName();
  node->~jPointNode();
  jFree(node, __FILE__, __LINE__);
}

void jPointList::FreeChain(jPointNode* node) {
  while (node != nullptr) {
    jPointNode* next = node->next;
    FreeNode(node);
    node = next;
  }
}

jPointNode* jPointList::Push(double latitude, double longitude) {
  jPointNode* node = NewNode(latitude, longitude);
  if (node == nullptr) return nullptr;
  node->next = m_head;
  m_head = node;
  return node;
}

int jPointList::Remove(jPointNode* node) {
  if (node == nullptr) return -1;
  int position = 0;
  // position counts the links passed, so the head reports 0, and a node that is not found reports
  // -1 after the full walk.
  for (jPointNode** link = &m_head; *link != nullptr; link = &(*link)->next, ++position) {
    if (*link == node) {
      *link = node->next;
      FreeNode(node);
      return position;
    }
  }
  return -1;
}

void jPointList::Clear() {
  FreeChain(m_head);
  m_head = nullptr;
}

bool jPointList::PushRecent(double latitude, double longitude, const char16_t* name) {
  jPointNode* fresh = Push(latitude, longitude);
  if (fresh == nullptr) return false;
  // The result is not checked: if the copy fails, the new node stays at the head unnamed.
  fresh->SetName(name);

  int kept = 0;
  jPointNode* previous = fresh;
  while (previous->next != nullptr) {
    jPointNode* node = previous->next;
    // Compared with the name the new node really got: when its copy failed, an older named
    // entry at the same place is no duplicate and keeps its name.
    const bool duplicate = DistanceSquared(node->latitude, node->longitude, latitude, longitude) <
                               kSamePlaceDistanceSq &&
                           NamesEqual(node->name, fresh->name);
    if (duplicate) {
      previous->next = node->next;
      FreeNode(node);
      continue;
    }
    ++kept;
    // kept counts the older nodes left after the new one. At 9, the chain after this node is
    // freed, so the list holds 10 including the new head.
    if (kept == kMaxRecentPoints - 1) {
      FreeChain(node->next);
      node->next = nullptr;
      break;
    }
    previous = node;
  }
  return true;
}

void jPointList::Reverse() {
  jPointNode* reversed = nullptr;
  while (m_head != nullptr) {
    jPointNode* node = m_head;
    m_head = node->next;
    node->next = reversed;
    reversed = node;
  }
  m_head = reversed;
}

void jPointList::PrependList(jPointList&& other) {
  // An empty other is ignored, and so is an attempt to prepend a list to itself.
  if (other.m_head == nullptr || &other == this) return;
  jPointNode* last = other.m_head;
  while (last->next != nullptr) last = last->next;
  last->next = m_head;
  m_head = other.m_head;
  other.m_head = nullptr;
}
