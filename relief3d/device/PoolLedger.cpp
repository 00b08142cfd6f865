/*
 * Keeps two byte counters, one for the video pool and one for every other pool value, each checked
 * against the capacity given at construction.
 */
#include "relief3d/device/PoolLedger.h"

#include "relief3d/device/DeviceTypes.h"

namespace relief3d::device {

PoolLedger::PoolLedger(uint32_t videoBytes, uint32_t systemBytes) {
  m_capacity[0] = videoBytes;
  m_capacity[1] = systemBytes;
}

uint32_t PoolLedger::Slot(uint32_t pool) { return pool == kPoolVideo ? 0 : 1; }

bool PoolLedger::Charge(uint32_t pool, uint64_t bytes) {
  if (pool > kPoolManaged) return false;
  const uint32_t s = Slot(pool);
  // Used never exceeds capacity, so the subtraction cannot wrap; a refused charge leaves the
  // ledger unchanged.
  if (bytes > m_capacity[s] - m_used[s]) return false;
  m_used[s] += bytes;
  return true;
}

void PoolLedger::Refund(uint32_t pool, uint64_t bytes) {
  const uint32_t s = Slot(pool);
  // Clamps to the charged amount, so used never falls below zero.
  m_used[s] -= bytes < m_used[s] ? bytes : m_used[s];
}

uint32_t PoolLedger::Available(uint32_t pool) const {
  if (pool > kPoolManaged) return 0;
  const uint32_t s = Slot(pool);
  return static_cast<uint32_t>(m_capacity[s] - m_used[s]);
}

}  // namespace relief3d::device
