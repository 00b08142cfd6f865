/*
 * Keeps pending reports as a singly linked list whose nodes own engine blocks of records. MakeNode
 * copies records into a fresh block, Push puts the node at the head, and each upload step calls
 * Choose, which looks only at the tail and the node before it. A chosen node stays linked until
 * the caller passes it to Remove; Clear frees whatever is left.
 */
#include "traffic/reports/CReportList.h"

#include <cstring>
#include <limits>
#include <new>

#include "engine/core/jAlloc.h"

namespace traffic {

namespace {

jPositionLogEntry* AllocRecords(uint64_t count) {
  const uint64_t bytes = count * sizeof(jPositionLogEntry);
  // The byte total must fit the 32-bit size jAlloc takes, and count must fit a node's int32_t
  // count; a count of zero also yields null.
  if (count == 0 || bytes > std::numeric_limits<uint32_t>::max() ||
      count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    return nullptr;
  }
  return static_cast<jPositionLogEntry*>(jAlloc(static_cast<uint32_t>(bytes), __FILE__, __LINE__));
}

bool OlderThanLimit(const jPositionLogEntry& record, int64_t nowS) {
  // Strictly more than kReportMaxAgeS: at nowS 10000 a record at 2800 is kept and one at 2799 is
  // old.
  return nowS - static_cast<int64_t>(record.localTimeS) > kReportMaxAgeS;
}

}  // namespace

CReportNode* CReportList::MakeNode(std::u16string_view name, uint16_t mapId, uint16_t mapValue,
                                   const jPositionLogEntry* records, int32_t count) {
  if (records == nullptr || count <= 0) return nullptr;
  jPositionLogEntry* copy = AllocRecords(static_cast<uint64_t>(count));
  if (copy == nullptr) return nullptr;
  CReportNode* node = nullptr;
  try {
    // Either the string copy or the node allocation may throw; the block is then freed so nothing
    // leaks.
    node = new CReportNode{std::u16string(name), mapId, mapValue, count, copy, nullptr};
  } catch (const std::bad_alloc&) {
    jFree(copy, __FILE__, __LINE__);
    return nullptr;
  }
  std::memcpy(copy, records, static_cast<size_t>(count) * sizeof(jPositionLogEntry));
  return node;
}

void CReportList::FreeNode(CReportNode* node) {
  if (node == nullptr) return;
  if (node->records != nullptr) jFree(node->records, __FILE__, __LINE__);
  delete node;
}

void CReportList::Push(CReportNode* node) {
  if (node == nullptr) return;
  node->next = m_head;
  m_head = node;
}

CReportNode* CReportList::Choose(int64_t nowS) {
  if (m_head == nullptr) return nullptr;
  if (m_head->next == nullptr) return m_head;
  CReportNode* previous = m_head;
  while (previous->next->next != nullptr) previous = previous->next;
  CReportNode* tail = previous->next;

  // The tail is the oldest report; when its first record is too old it is unlinked and freed, and
  // nothing is sent this step.
  if (tail->count <= 0 || OlderThanLimit(tail->records[0], nowS)) {
    previous->next = nullptr;
    FreeNode(tail);
    return nullptr;
  }
  if (tail->name != previous->name || tail->mapId != previous->mapId ||
      tail->mapValue != previous->mapValue) {
    return tail;
  }
  int32_t fresh = 0;
  while (fresh < tail->count && !OlderThanLimit(tail->records[fresh], nowS)) ++fresh;
  const uint64_t total = static_cast<uint64_t>(previous->count) + static_cast<uint64_t>(fresh);
  jPositionLogEntry* merged = AllocRecords(total);
  // Without memory for the merge the tail is sent as it stands.
  if (merged == nullptr) return tail;
  std::memcpy(merged, previous->records,
              static_cast<size_t>(previous->count) * sizeof(jPositionLogEntry));
  // The tail's fresh records go after the newer node's own; the tail is then freed and nothing is
  // sent this step.
  std::memcpy(merged + previous->count, tail->records,
              static_cast<size_t>(fresh) * sizeof(jPositionLogEntry));
  jFree(previous->records, __FILE__, __LINE__);
  previous->records = merged;
  previous->count = static_cast<int32_t>(total);
  previous->next = nullptr;
  FreeNode(tail);
  return nullptr;
}

bool CReportList::Remove(CReportNode* node) {
  // Walking the links themselves lets the head and inner nodes be unlinked the same way.
  for (CReportNode** link = &m_head; *link != nullptr; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      FreeNode(node);
      return true;
    }
  }
  return false;
}

void CReportList::Clear() {
  while (m_head != nullptr) {
    // next is read before the node is freed.
    CReportNode* next = m_head->next;
    FreeNode(m_head);
    m_head = next;
  }
}

size_t CReportList::Size() const {
  size_t size = 0;
  for (const CReportNode* node = m_head; node != nullptr; node = node->next) ++size;
  return size;
}

}  // namespace traffic
