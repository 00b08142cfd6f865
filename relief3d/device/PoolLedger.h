// Memory accounting of one device's pools. Every resource charges its bytes when made and gives
// them back when deleted; the ledger is shared by the device and its resources, so a resource
// that outlives its device still returns its bytes safely.
#pragma once

#include <cstdint>

#include "relief3d/device/DeviceObject.h"

namespace relief3d::device {

class PoolLedger : public DeviceObject {
 public:
  PoolLedger(uint32_t videoBytes, uint32_t systemBytes);
  // False when the pool is unknown or has less than bytes free.
  bool Charge(uint32_t pool, uint64_t bytes);
  void Refund(uint32_t pool, uint64_t bytes);
  uint32_t Available(uint32_t pool) const;

 private:
  static uint32_t Slot(uint32_t pool);
  uint64_t m_capacity[2] = {};
  uint64_t m_used[2] = {};
};

}  // namespace relief3d::device
