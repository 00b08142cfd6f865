#include "relief3d/Heap.h"

#include <cstdlib>
#include <utility>

namespace relief3d {

namespace {
// The library runs on its caller's one thread, so the test hook needs no lock.
std::function<bool(size_t)>& FailureHook() {
  static std::function<bool(size_t)> hook;
  return hook;
}

bool ShouldFail(size_t bytes) {
  const auto& hook = FailureHook();
  return hook && hook(bytes);
}
}  // namespace

void* HeapAlloc(size_t bytes) { return ShouldFail(bytes) ? nullptr : std::malloc(bytes ? bytes : 1); }

void* HeapAllocZeroed(size_t bytes) {
  return ShouldFail(bytes) ? nullptr : std::calloc(bytes ? bytes : 1, 1);
}

void* HeapRealloc(void* block, size_t bytes) {
  return ShouldFail(bytes) ? nullptr : std::realloc(block, bytes ? bytes : 1);
}

void HeapFree(void* block) { std::free(block); }

HeapFailureGuard::HeapFailureGuard(std::function<bool(size_t)> fail) {
  FailureHook() = std::move(fail);
}

HeapFailureGuard::~HeapFailureGuard() { FailureHook() = {}; }

}  // namespace relief3d
