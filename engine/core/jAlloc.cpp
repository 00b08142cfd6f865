#include "engine/core/jAlloc.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/text/jErrorLog.h"
#include "engine/core/jMemPool.h"
#include "platform/MemoryStatus.h"

namespace {

using SizeHook = std::function<bool(uint32_t size)>;

// The hooks are for tests; the flags keep the allocator's hot path to one atomic load while
// they are unset.
constinit std::atomic<bool> g_heapHookSet{false};
constinit std::atomic<bool> g_reclaimHookSet{false};
constinit std::atomic<uint8_t> g_outOfMemory{0};

struct Hooks {
  std::mutex mutex;
  SizeHook heapFailure;
  SizeHook reclaim;
};

Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;  // never destroyed: allocation may go on during exit
  return *hooks;
}

bool AskHook(const std::atomic<bool>& isSet, SizeHook Hooks::*which, uint32_t size) {
  if (!isSet.load(std::memory_order_acquire)) return false;
  SizeHook hook;
  {
    Hooks& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    hook = hooks.*which;
  }
  return hook && hook(size);
}

bool HeapRefuses(uint32_t size) { return AskHook(g_heapHookSet, &Hooks::heapFailure, size); }

void* HeapAlloc(uint32_t size, bool zeroed) {
  if (HeapRefuses(size)) return nullptr;
  return zeroed ? std::calloc(1, size) : std::malloc(size);
}

// One heap attempt, and one more after the system was asked to make room.
void* HeapAllocWithRetry(uint32_t size, bool zeroed) {
  void* block = HeapAlloc(size, zeroed);
  if (block == nullptr && ReclaimMemory(size)) block = HeapAlloc(size, zeroed);
  return block;
}

void* HeapRealloc(void* block, uint32_t size) {
  if (HeapRefuses(size)) return nullptr;
  return std::realloc(block, size);
}

// The file name after its last separator, for the report.
const char* FileNameOf(const char* file) {
  if (file == nullptr) return "?";
  const char* name = file;
  for (const char* c = file; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\') name = c + 1;
  }
  return name;
}

void ReportOutOfMemoryBytes(uint64_t size, const char* file, int line) {
  jErrorLogDated("no %llu bytes in %s at %d", static_cast<unsigned long long>(size),
                 FileNameOf(file), line);
  try {
    const platform::MemoryStatus status = platform::QueryMemoryStatus();
    jErrorLog("    MemLoad=%u TotPhys=%llu AvlPhys=%llu TotVirt=%llu AvlVirt=%llu",
              status.loadPercent, static_cast<unsigned long long>(status.totalPhysBytes),
              static_cast<unsigned long long>(status.availPhysBytes),
              static_cast<unsigned long long>(status.totalVirtBytes),
              static_cast<unsigned long long>(status.availVirtBytes));
  } catch (...) {
    // The memory status could not be read; the first line stands alone.
  }
  g_outOfMemory.store(1, std::memory_order_relaxed);
}

// A pointer inside the pool that starts no block cannot be given to the heap either.
void ReportStrayPoolPointer(const char* what, const char* file, int line) {
  jErrorLogDated("%s of a pointer inside a pool block in %s at %d", what, FileNameOf(file), line);
}

// Moves a used pool block to size bytes; called under the pool's lock. Null (the block kept by
// its caller) when no memory could be found.
void* ReallocPoolBlock(void* block, uint32_t size, const char* file, int line) {
  const uint32_t oldSize = jMemPool::BlockSize(block);
  const size_t kept = std::min(oldSize, size);
  // Through a heap copy, so the block's own room is free again when its successor is chosen.
  if (void* copy = HeapAllocWithRetry(size, false)) {
    std::memcpy(copy, block, kept);
    jMemPool::Free(block);
    if (!jMemPool::Wants(size)) return copy;
    void* pooled = jMemPool::Alloc(size);
    if (pooled == nullptr) return copy;
    std::memcpy(pooled, copy, kept);
    std::free(copy);
    return pooled;
  }
  // No heap for the copy: a pooled size may still move from pool block to pool block.
  if (jMemPool::Wants(size)) {
    if (void* pooled = jMemPool::Alloc(size)) {
      std::memcpy(pooled, block, kept);
      jMemPool::Free(block);
      return pooled;
    }
  }
  ReportOutOfMemoryBytes(size, file, line);
  return nullptr;
}

}  // namespace

void* jAlloc(uint32_t size, const char* file, int line) {
  if (jMemPool::Wants(size)) {
    if (void* block = jMemPool::Alloc(size)) return block;
  }
  void* block = HeapAllocWithRetry(size, false);
  if (block != nullptr || size == 0) return block;
  ReportOutOfMemoryBytes(size, file, line);
  return nullptr;
}

void* jCalloc(uint32_t count, uint32_t size, const char* file, int line) {
  // The product is taken in 64 bits: a wrapped 32-bit product would hand out a short block.
  const uint64_t total = static_cast<uint64_t>(count) * size;
  if (total == 0) return nullptr;
  if (total > UINT32_MAX) {
    ReportOutOfMemoryBytes(total, file, line);
    return nullptr;
  }
  const auto bytes = static_cast<uint32_t>(total);
  if (jMemPool::Wants(bytes)) {
    if (void* block = jMemPool::Alloc(bytes)) {
      std::memset(block, 0, bytes);
      return block;
    }
  }
  if (void* block = HeapAllocWithRetry(bytes, true)) return block;
  ReportOutOfMemoryBytes(bytes, file, line);
  return nullptr;
}

void* jRealloc(void* block, uint32_t size, const char* file, int line) {
  if (block == nullptr) return jAlloc(size, file, line);
  if (size == 0) {
    jFree(block, file, line);
    return nullptr;
  }
  if (jMemPool::MayContain(block)) {
    jMemPool::Guard guard;
    const int32_t at = jMemPool::Find(block);
    if (at >= 0) return ReallocPoolBlock(block, size, file, line);
    if (at == -4) {
      ReportStrayPoolPointer("realloc", file, line);
      return nullptr;
    }
  }
  void* moved = HeapRealloc(block, size);
  if (moved == nullptr && ReclaimMemory(size)) moved = HeapRealloc(block, size);
  if (moved == nullptr) ReportOutOfMemoryBytes(size, file, line);
  return moved;
}

void jFree(void* block, const char* file, int line) {
  if (block == nullptr) return;
  if (jMemPool::MayContain(block)) {
    jMemPool::Guard guard;
    const int32_t at = jMemPool::Find(block);
    if (at >= 0) {
      jMemPool::Free(block);
      return;
    }
    if (at == -4) {
      ReportStrayPoolPointer("free", file, line);
      return;
    }
  }
  std::free(block);
}

void ReportOutOfMemory(uint32_t size, const char* file, int line) {
  ReportOutOfMemoryBytes(size, file, line);
}

uint8_t GetOutOfMemoryFlag() { return g_outOfMemory.load(std::memory_order_relaxed); }

void SetOutOfMemoryFlag(uint8_t value) { g_outOfMemory.store(value, std::memory_order_relaxed); }

bool ReclaimMemory(uint32_t size) { return AskHook(g_reclaimHookSet, &Hooks::reclaim, size); }

void jSetHeapFailureHook(std::function<bool(uint32_t size)> hook) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  hooks.heapFailure = std::move(hook);
  g_heapHookSet.store(static_cast<bool>(hooks.heapFailure), std::memory_order_release);
}

void jSetReclaimHook(std::function<bool(uint32_t size)> hook) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  hooks.reclaim = std::move(hook);
  g_reclaimHookSet.store(static_cast<bool>(hooks.reclaim), std::memory_order_release);
}
