// The traffic worker's pending jam reports: a singly linked list of nodes, newest at the head,
// oldest at the tail. Each node holds the map's name and two values as the report header gives
// them and a copy of the position-log entries (one engine block). The list owns its nodes; a
// node leaves it when it is sent, merged into the newer node of the same map, or dropped as too
// old. The list has no lock of its own: its owner changes it only under the context's
// position-log lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gps/jPositionLog.h"

namespace traffic {

// A report whose first record is older than this is not sent once a newer report is pending;
// merged records must be no older either. Seconds.
inline constexpr int64_t kReportMaxAgeS = 7200;

struct CReportNode {
  std::u16string name;
  uint16_t mapId = 0;
  uint16_t mapValue = 0;
  int32_t count = 0;
  jPositionLogEntry* records = nullptr;  // engine block of count records
  CReportNode* next = nullptr;           // the older node
};

class CReportList {
 public:
  CReportList() = default;
  ~CReportList() { Clear(); }
  CReportList(const CReportList&) = delete;
  CReportList& operator=(const CReportList&) = delete;

  // A node with a copy of count records (count above 0); null when the memory is not there.
  static CReportNode* MakeNode(std::u16string_view name, uint16_t mapId, uint16_t mapValue,
                               const jPositionLogEntry* records, int32_t count);
  static void FreeNode(CReportNode* node);

  // Takes node (from MakeNode) to the head.
  void Push(CReportNode* node);
  // The choice of one upload step at program time nowS: a lone node is sent; with more, the
  // tail is dropped when its first record is more than kReportMaxAgeS old, else merged behind
  // the node before it when both are for the same map (records no older than kReportMaxAgeS,
  // from its start), else sent. Null when nothing is to be sent now. When the merged array
  // cannot be allocated the tail is sent instead.
  CReportNode* Choose(int64_t nowS);
  // Unlinks and frees node; false (node untouched) when it is not in the list.
  bool Remove(CReportNode* node);
  void Clear();

  bool Empty() const { return m_head == nullptr; }
  size_t Size() const;
  const CReportNode* Head() const { return m_head; }

 private:
  CReportNode* m_head = nullptr;
};

}  // namespace traffic
