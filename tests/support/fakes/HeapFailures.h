// Makes the engine allocator's heap allocations fail while a test wants them to. The guard
// installs nothing until Fail() and removes the hook when it ends, so an assertion that leaves
// the test early cannot leave the next test with a failing heap.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/jAlloc.h"

namespace testsupport {

class HeapFailures {
 public:
  HeapFailures() = default;
  // Fails from the start: the allocations fail answers true for.
  explicit HeapFailures(std::function<bool(uint32_t size)> fail) { Fail(std::move(fail)); }
  ~HeapFailures() { Stop(); }
  HeapFailures(const HeapFailures&) = delete;
  HeapFailures& operator=(const HeapFailures&) = delete;

  // From now on the heap allocations fail answers true for (replacing an earlier rule).
  void Fail(std::function<bool(uint32_t size)> fail) { jSetHeapFailureHook(std::move(fail)); }
  // Every heap allocation fails.
  void FailAll() {
    Fail([](uint32_t) { return true; });
  }
  // The heap serves every allocation again.
  void Stop() { jSetHeapFailureHook({}); }
};

}  // namespace testsupport
