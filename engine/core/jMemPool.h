// The engine's memory pool: one region of fixed size from which large engine blocks (chart
// images, big buffers) are carved, so they do not fragment the process heap. The region lives in
// an anonymous mapping, a heap block or a memory-mapped file, chosen by the location the shell
// configures; it is opened by the first pooled request and released when its last block is freed.
//
// Bookkeeping is a block table of four arrays of n signed 32-bit entries: used offsets and sizes
// (sorted by offset), free offsets and sizes (sorted by size; a new entry goes before equal ones).
// Offsets are bytes from the pool base. The used arrays always hold two guard entries, (0, 4) and
// (pool size, 0), so no block starts at the base and every block has a successor. Every size is a
// multiple of 4. Allocation is best fit. Freed blocks are not merged at once: the touching count
// records how many neighbouring free entries a rebuild would merge, and the rebuild (which turns
// the gaps between used blocks back into one free entry each) runs when that count passes n / 20
// or when no free entry is large enough. The free arrays never grow past n entries: a free that
// would overflow them rebuilds instead.
//
// One process-wide pool, guarded by one recursive lock; any thread may use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class jMemPool {
 public:
  enum class Backing { None, Anonymous, Heap, File };

  // Configures the pool (destroying any earlier one); nothing is opened yet. location's first
  // character picks the backing: empty = anonymous memory; "*" = a heap block; "#" = the file
  // "~oa_memmgr" in the program folder; '\' or '/' = that file in the folder the location names;
  // anything else = "~oa_memmgr" in the current folder. poolBytes is rounded down to a multiple
  // of 4. Returns 1, or 0 for a pool of under 8 bytes or of 2 GiB or more, a table of under 2
  // entries (room for the guards), or a block table that cannot be allocated; the checks of the
  // arguments come before the earlier pool is destroyed.
  static int Init(std::u16string_view location, uint32_t poolBytes, int32_t tableSize,
                  uint32_t smallestPooledRequest);
  // The shell's configuration: memorySizeMb from 1 to 32 (else no pool, 0 returned), the
  // smallest pooled request min(memoryLimitKb, memorySizeMb * 1024) KiB, and a table of
  // memorySizeMb * 1024 / that many entries (4096 when it is 0).
  static int InitFromSettings(std::u16string_view location, uint32_t memorySizeMb,
                              uint32_t memoryLimitKb);
  // A block of size bytes (rounded up to 4), or null: size 0, pool not configured, backing not
  // available, table full, or no free entry large enough.
  static void* Alloc(uint32_t size);
  // 1 when pointer started a used block, which is now free; else 0. Freeing the last block
  // releases the backing (a backing file is deleted).
  static int Free(void* pointer);
  // Index of the used entry that starts at pointer, or -1 null pointer, -2 no block handed out,
  // -3 outside the pool, -4 inside the pool but not the start of a used block.
  static int32_t Find(const void* pointer);
  // Releases the backing and the table; afterwards every request goes to the heap.
  static void Destroy();

  // Holds the pool's lock across several calls (the allocator's reallocation). The lock is
  // recursive, so the calls inside take it again freely.
  class Guard {
   public:
    Guard();
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
  };

  // For the allocator: whether requests of size bytes belong to the pool. Lock-free.
  static bool Wants(uint32_t size);
  // Lock-free: whether pointer lies inside the open pool. A live pool block always does, and no
  // heap block ever does, so the allocator skips the lock for everything else.
  static bool MayContain(const void* pointer);
  // The pool size of the used block starting at pointer, or 0.
  static uint32_t BlockSize(const void* pointer);
  static uint32_t SmallestPooledRequest();

  // The backing a location selects, and its file path (empty unless Backing::File).
  static Backing BackingFor(std::u16string_view location);
  static std::u16string BackingPathFor(std::u16string_view location);

  // A consistent copy of the bookkeeping, for tests and diagnostics.
  struct Entry {
    int32_t offset = 0;
    int32_t size = 0;
    bool operator==(const Entry&) const = default;
  };
  struct Stats {
    bool configured = false;
    bool open = false;
    Backing backing = Backing::None;
    std::u16string backingPath;
    const uint8_t* base = nullptr;
    uint32_t poolBytes = 0;
    int32_t tableSize = 0;
    uint32_t smallestPooledRequest = 0;
    uint32_t freeBytes = 0;
    int32_t touching = 0;
    int32_t touchingLimit = 0;
    uint32_t rebuilds = 0;           // since Init
    uint32_t freeArrayFullRebuilds = 0;  // frees that found the free arrays full
    std::vector<Entry> used;         // by ascending offset, guards included
    std::vector<Entry> free;         // by ascending size
  };
  static Stats GetStats();
};
