/*
 * Keeps one feature's points and part words in a single engine block, with the part words right
 * after the last point. Allocate, Borrow and TakeOver all call Clear first, so an old block is
 * released before a new one is set. m_owned decides whether Clear frees the block: a borrowed run
 * is only forgotten. AddPart, DropLastPart and FlagLastPart work on the part words, while
 * CollapseSinglePart turns a one-part buffer back into a plain run.
 */
#include "engine/draw/painter/jPartBuffer.h"

#include <cstring>
#include <utility>

#include "engine/core/jAlloc.h"

namespace part_buffer {

constexpr char kAllocName[] = "jDrawList";

}  // namespace part_buffer

jPartBuffer::~jPartBuffer() { Clear(); }

void jPartBuffer::Clear() {
  // The part words lie in the same block, so freeing the points frees them too.
  if (points != nullptr && m_owned) jFree(points, part_buffer::kAllocName, __LINE__);
  points = nullptr;
  m_owned = false;
  parts = nullptr;
  top = 0;
  m_pointCapacity = 0;
  m_partCapacity = 0;
}

void jPartBuffer::TakeOver(jPartBuffer& other) {
  // Without this guard, Clear would empty both buffers and then move nothing.
  if (&other == this) return;
  Clear();
  points = std::exchange(other.points, nullptr);
  parts = std::exchange(other.parts, nullptr);
  top = std::exchange(other.top, 0);
  m_pointCapacity = std::exchange(other.m_pointCapacity, 0);
  m_partCapacity = std::exchange(other.m_partCapacity, 0);
  m_owned = std::exchange(other.m_owned, false);
}

void jPartBuffer::Borrow(jPointD* runPoints, int32_t count) {
  Clear();
  // A null or non-positive run leaves the buffer empty.
  if (runPoints == nullptr || count <= 0) return;
  points = runPoints;
  top = count;
  m_pointCapacity = static_cast<uint32_t>(count);
}

bool jPartBuffer::Allocate(uint64_t pointCount, uint64_t partBytes) {
  Clear();
  const uint64_t bytes = pointCount * sizeof(jPointD) + partBytes;
  // Counts come from chart data; a size the allocator cannot express is refused, not wrapped.
  if (pointCount > UINT32_MAX / sizeof(jPointD) || bytes > UINT32_MAX || bytes == 0) return false;
  void* block = jAlloc(static_cast<uint32_t>(bytes), part_buffer::kAllocName, __LINE__);
  if (block == nullptr) return false;
  points = static_cast<jPointD*>(block);
  m_owned = true;
  m_pointCapacity = static_cast<uint32_t>(pointCount);
  if (partBytes != 0) {
    // jPointD is 16 bytes, so the words after the points are aligned for uint32_t.
    parts = reinterpret_cast<uint32_t*>(points + pointCount);
    std::memset(parts, 0, static_cast<size_t>(partBytes));
    m_partCapacity = static_cast<uint32_t>(partBytes / sizeof(uint32_t));
  }
  top = 0;
  return true;
}

uint64_t jPartBuffer::PartPointSum() const {
  if (parts == nullptr) return 0;
  uint64_t sum = 0;
  // The mask drops the ring flag from each word.
  for (int32_t i = 0; i < top; ++i) sum += parts[i] & kPartCountMask;
  return sum;
}

bool jPartBuffer::AddPart(uint32_t word) {
  if (parts == nullptr || top < 0 || static_cast<uint32_t>(top) >= m_partCapacity) return false;
  parts[top++] = word;
  return true;
}

void jPartBuffer::CollapseSinglePart() {
  if (points == nullptr || parts == nullptr || top != 1) return;
  // A word of 0x800005 gives top 5, and the ring flag is lost. The part area stays in the block
  // and is freed with the points.
  top = static_cast<int32_t>(parts[0] & kPartCountMask);
  parts = nullptr;
  m_partCapacity = 0;
}
