// The engine's allocator. Every engine block is taken and given back here with the caller's
// source-file name and line, which only the out-of-memory report uses. Requests of at least
// the pool's smallest pooled size go to the memory pool (jMemPool.h) when one is configured;
// everything else, and whatever the pool cannot serve, comes from the process heap. A failed
// request is retried once after ReclaimMemory, then reported in the error log; nothing throws.
#pragma once

#include <cstdint>
#include <functional>

void* jAlloc(uint32_t size, const char* file, int line);
// count * size zeroed bytes; a product of 0 gives null, one past 32 bits is reported as a
// failed request.
void* jCalloc(uint32_t count, uint32_t size, const char* file, int line);
// A null block acts as jAlloc, size 0 as jFree (null returned). When the block cannot grow, the
// caller keeps the old block and null is returned.
void* jRealloc(void* block, uint32_t size, const char* file, int line);
// Pool blocks go back to the pool, anything else to the heap. A pointer into the middle of a
// pool block is logged and left alone (the heap cannot take it).
void jFree(void* block, const char* file, int line);

// Writes the dated "no N bytes" line and the memory-status line to the error log and raises the
// out-of-memory flag.
void ReportOutOfMemory(uint32_t size, const char* file, int line);
uint8_t GetOutOfMemoryFlag();
void SetOutOfMemoryFlag(uint8_t value);

// Asks the system to free size bytes by closing other programs. This platform has nothing to
// close, so it reports failure unless a test installed a hook.
bool ReclaimMemory(uint32_t size);

// Test hooks. The heap-failure hook is asked before every heap allocation of the allocator
// (malloc, calloc, realloc; not the pool's own backing) and fails it when it returns true; the
// reclaim hook answers ReclaimMemory. Empty functions restore the defaults.
void jSetHeapFailureHook(std::function<bool(uint32_t size)> hook);
void jSetReclaimHook(std::function<bool(uint32_t size)> hook);
