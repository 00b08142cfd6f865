// The 3D library's memory comes from the run-time heap through these four calls, so a failure
// is a null result the callers handle, never an exception. Tests make chosen allocations fail
// with HeapFailureGuard.
#pragma once

#include <cstddef>
#include <functional>

namespace relief3d {

void* HeapAlloc(size_t bytes);
void* HeapAllocZeroed(size_t bytes);
void* HeapRealloc(void* block, size_t bytes);
void HeapFree(void* block);

// While alive, every allocation for which fail(bytes) answers true returns null.
class HeapFailureGuard {
 public:
  explicit HeapFailureGuard(std::function<bool(size_t bytes)> fail);
  ~HeapFailureGuard();
  HeapFailureGuard(const HeapFailureGuard&) = delete;
  HeapFailureGuard& operator=(const HeapFailureGuard&) = delete;
};

}  // namespace relief3d
