// Temporary heap-only allocator; replaced by the pooled allocator.
#include "engine/core/jAlloc.h"

#include <cstdlib>

void* jAlloc(uint32_t size, const char*, int) { return size ? std::malloc(size) : nullptr; }
void* jCalloc(uint32_t count, uint32_t size, const char*, int) {
  return count && size ? std::calloc(count, size) : nullptr;
}
void* jRealloc(void* block, uint32_t size, const char*, int) {
  if (!size) { std::free(block); return nullptr; }
  return std::realloc(block, size);
}
void jFree(void* block, const char*, int) { std::free(block); }
void ReportOutOfMemory(uint32_t, const char*, int) {}
uint8_t GetOutOfMemoryFlag() { return 0; }
void SetOutOfMemoryFlag(uint8_t) {}
bool ReclaimMemory(uint32_t) { return false; }
void jSetHeapFailureHook(std::function<bool(uint32_t)>) {}
void jSetReclaimHook(std::function<bool(uint32_t)>) {}
