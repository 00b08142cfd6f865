// One feature's geometry for one drawing of a cell: its points in view pixels (16-byte x, y
// doubles) and, when it has several parts, one 32-bit word per part. A part word holds the
// part's point count in bits 0-22 and the ring flag in bit 23; the parts follow each other in
// the points array. Without part words the buffer is a single run of `top` points.
//
// Points and part words live in one engine block, sized once by Allocate from the worst case
// the draw list computed before copying; the writers below never go past it, so a feature never
// grows its buffer. The buffer owns the block and frees it when destroyed, unless it was made
// to refer to points kept elsewhere (Borrow): a feature of one object's clipped points, which
// the draw list keeps for the whole extraction, is not copied.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

class jPartBuffer {
 public:
  static constexpr uint32_t kPartCountMask = 0x7FFFFF;
  static constexpr uint32_t kRingFlag = 0x800000;

  jPartBuffer() = default;
  virtual ~jPartBuffer();
  jPartBuffer(const jPartBuffer&) = delete;
  jPartBuffer& operator=(const jPartBuffer&) = delete;

  // Takes one block for pointCount points and partBytes bytes of part words (cleared), freeing
  // a block held before; top := 0. False (the buffer then empty) when the block cannot be had or
  // its size does not fit 32 bits.
  bool Allocate(uint64_t pointCount, uint64_t partBytes);
  // A single run of count points that stay someone else's and outlive every use of the buffer
  // (freeing a block held before); nothing can be appended to it.
  void Borrow(jPointD* runPoints, int32_t count);
  // Frees the block; the buffer is empty again.
  void Clear();
  // Takes other's block and counts over (freeing a block held before); other is left empty.
  void TakeOver(jPartBuffer& other);

  jPointD* Points() const { return points; }
  uint32_t* Parts() const { return parts; }
  // The number of parts when Parts() is not null, else the number of points of the single run.
  int32_t Top() const { return top; }
  bool HasPoints() const { return points != nullptr; }

  // Room the block was sized for (the points referred to, for a borrowed run).
  uint32_t PointCapacity() const { return m_pointCapacity; }
  // The points are a block of this buffer's, not borrowed.
  bool OwnsPoints() const { return m_owned; }
  uint32_t PartCapacity() const { return m_partCapacity; }

  // Sum of the parts' point counts (bits 0-22); 0 without parts.
  uint64_t PartPointSum() const;
  // Points of part i (bits 0-22).
  uint32_t PartCount(int32_t i) const { return parts[i] & kPartCountMask; }
  // Appends a part word; false, nothing written, when the part area is full (or absent).
  bool AddPart(uint32_t word);
  // Takes the last part off again.
  void DropLastPart() {
    if (parts != nullptr && top > 0) --top;
  }
  // Ors flags into the last part's word.
  void FlagLastPart(uint32_t flags) {
    if (parts != nullptr && top > 0) parts[top - 1] |= flags;
  }
  // Sets the count of the single run (buffers without part words).
  void SetRunCount(int32_t count) { top = count; }
  // A buffer of exactly one part becomes a single run: top := its count, no part words (the
  // ring flag is dropped).
  void CollapseSinglePart();

 private:
  jPointD* points = nullptr;
  uint32_t* parts = nullptr;
  int32_t top = 0;
  uint32_t m_pointCapacity = 0;
  uint32_t m_partCapacity = 0;
  bool m_owned = false;  // points is a block of this buffer's
};
