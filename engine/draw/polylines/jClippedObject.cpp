/*
 * Frees an owned block of clipped points when an object is destroyed, and copies points into a
 * newly allocated block for objects longer than kSharedPoints.
 */
#include "engine/draw/polylines/jClippedObject.h"

#include <cstring>

#include "engine/core/jAlloc.h"

namespace {

constexpr char kAllocName[] = "jDrawList";

}  // namespace

jClippedObject::~jClippedObject() {
  // Only counts above kSharedPoints own a block; shorter ones point into shared memory.
  if (count > kSharedPoints && points != nullptr) jFree(points, kAllocName, __LINE__);
  points = nullptr;
  count = 0;
}

bool jClippedObject::CopyOwned(const jPointD* source, int32_t n) {
  points = nullptr;
  count = 0;
  if (n <= kSharedPoints) return false;  // short ones borrow the shared area
  const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(jPointD);
  // The allocator takes a 32-bit size.
  if (bytes > UINT32_MAX) return false;
  auto* block = static_cast<jPointD*>(jAlloc(static_cast<uint32_t>(bytes), kAllocName, __LINE__));
  if (block == nullptr) return false;
  std::memcpy(block, source, static_cast<size_t>(bytes));
  points = block;
  count = n;
  return true;
}
