/*
 * Implements jMemPool's static interface over one Pool record, which is created on first use and
 * guarded by its recursive lock. Init only allocates the block table and records the settings. The
 * first Alloc opens the backing through OpenBacking, which seeds the guard entries and one free
 * entry, and the Free of the last block closes it through ReleaseBacking. Alloc and Free keep the
 * used and free arrays sorted through the insert and remove helpers, and they adjust the touching
 * count, which Rebuild resets. Lock-free queries read only the atomic mirrors that Init, Destroy
 * and Publish write.
 */
#include "engine/core/jMemPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/files/File.h"
#include "platform/files/MappedFile.h"
#include "platform/files/Path.h"
#include "platform/Sync.h"

namespace {

constexpr char16_t kBackingFileName[] = u"~oa_memmgr";
constexpr int32_t kGuardBytes = 4;          // the first bytes of the pool are never handed out
constexpr uint32_t kMinPoolBytes = 8;
constexpr uint32_t kMaxPoolBytes = 0x7FFFFFFCu;  // offsets are signed 32-bit
constexpr int32_t kMinTableSize = 2;        // the two guard entries
constexpr int32_t kMaxTableSize = 1 << 24;
// Alloc rebuilds once touching exceeds n / 20: with 4096 entries the limit is 204, so the 205th
// adjoining pair triggers it.
constexpr int32_t kTouchingLimitDivisor = 20;
constexpr uint32_t kMaxPoolMegabytes = 32;
// Used when there is no smallest pooled request, because the usual pool / limit division would
// divide by zero.
constexpr int32_t kTableSizeWithoutLimit = 4096;

// Mirrors of the pool's state for the allocator's lock-free checks. They are written under the
// lock; a reader that sees a stale value only takes the locked path, which decides again.
constinit std::atomic<bool> g_configured{false};
constinit std::atomic<uint32_t> g_smallest{0};
constinit std::atomic<uintptr_t> g_openBase{0};  // 0 while the backing is closed
constinit std::atomic<uint32_t> g_openBytes{0};

struct Pool {
  platform::RecursiveLock lock;
  jMemPool::Backing backing = jMemPool::Backing::None;
  std::u16string path;
  uint32_t poolBytes = 0;
  // Capacity of each of the four arrays; Alloc keeps usedCount and AddFree keeps freeCount at or
  // below it.
  int32_t n = 0;
  uint32_t smallest = 0;

  int32_t* table = nullptr;  // one allocation of the four arrays below
  int32_t* usedOffset = nullptr;
  int32_t* usedSize = nullptr;
  int32_t* freeOffset = nullptr;
  int32_t* freeSize = nullptr;
  int32_t usedCount = 0;
  int32_t freeCount = 0;
  // Bytes outside every used block, starting at poolBytes minus the guard; only GetStats reads it.
  uint32_t freeBytes = 0;
  int32_t touching = 0;
  int32_t touchingLimit = 0;

  uint8_t* base = nullptr;
  std::unique_ptr<platform::MappedFile> mapping;
  // Set only for Backing::Heap, where it equals base.
  void* heapBlock = nullptr;

  uint32_t rebuilds = 0;
  uint32_t freeArrayFullRebuilds = 0;
};

// Never destroyed: engine blocks may still be freed while static objects are torn down.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

// Index of the first of count sorted entries that is >= key, or -1 when there is none. The
// halving is written without a data-dependent branch: the allocator's searches would otherwise
// spend most of their time in mispredicted jumps.
int32_t LowerBound(const int32_t* entries, int32_t count, int32_t key) {
  if (count <= 0) return -1;
  const int32_t* first = entries;
  int32_t length = count;
  while (length > 1) {
    const int32_t half = length / 2;
    // The answer stays within [first, first + length]. For {4, 8, 12} and key 20, first moves to
    // index 1 and then to index 2.
    first = first[half] < key ? first + half : first;
    length -= half;
  }
  // first is now the answer or the last entry below key, and this compare tells which: key 8 gives
  // 1, while key 20 gives 3 = count, hence -1.
  const auto found = static_cast<int32_t>(first - entries) + (*first < key ? 1 : 0);
  return found == count ? -1 : found;
}

// False when the free arrays are full; the caller then rebuilds them from the used blocks.
bool AddFree(Pool& p, int32_t offset, int32_t size) {
  if (p.freeCount >= p.n) return false;
  // Inserting before the first entry >= size keeps freeSize ascending, so best fit takes the
  // newest of equal sizes; -1 means every entry is smaller, so append.
  int32_t at = LowerBound(p.freeSize, p.freeCount, size);
  if (at < 0) at = p.freeCount;
  const size_t moved = static_cast<size_t>(p.freeCount - at) * sizeof(int32_t);
  std::memmove(p.freeOffset + at + 1, p.freeOffset + at, moved);
  std::memmove(p.freeSize + at + 1, p.freeSize + at, moved);
  p.freeOffset[at] = offset;
  p.freeSize[at] = size;
  ++p.freeCount;
  return true;
}

void RemoveFree(Pool& p, int32_t at) {
  const size_t moved = static_cast<size_t>(p.freeCount - at - 1) * sizeof(int32_t);
  std::memmove(p.freeOffset + at, p.freeOffset + at + 1, moved);
  std::memmove(p.freeSize + at, p.freeSize + at + 1, moved);
  --p.freeCount;
}

// The caller checks usedCount < n first, because the shift writes one entry past the current end.
void InsertUsed(Pool& p, int32_t at, int32_t offset, int32_t size) {
  const size_t moved = static_cast<size_t>(p.usedCount - at) * sizeof(int32_t);
  std::memmove(p.usedOffset + at + 1, p.usedOffset + at, moved);
  std::memmove(p.usedSize + at + 1, p.usedSize + at, moved);
  p.usedOffset[at] = offset;
  p.usedSize[at] = size;
  ++p.usedCount;
}

void RemoveUsed(Pool& p, int32_t at) {
  const size_t moved = static_cast<size_t>(p.usedCount - at - 1) * sizeof(int32_t);
  std::memmove(p.usedOffset + at, p.usedOffset + at + 1, moved);
  std::memmove(p.usedSize + at, p.usedSize + at + 1, moved);
  --p.usedCount;
}

// The first byte after used block usedIndex; it equals the next used offset when no gap lies
// between them.
int32_t EndOf(const Pool& p, int32_t usedIndex) {
  return p.usedOffset[usedIndex] + p.usedSize[usedIndex];
}

// Turns every gap between used blocks into one free entry. There are fewer gaps than used
// entries, so the free arrays always hold them.
void Rebuild(Pool& p) {
  p.freeCount = 0;
  // Each gap becomes one maximal entry, so no two free entries adjoin and none is left to merge.
  p.touching = 0;
  for (int32_t i = 1; i < p.usedCount; ++i) {
    const int32_t end = EndOf(p, i - 1);
    if (end != p.usedOffset[i]) AddFree(p, end, p.usedOffset[i] - end);
  }
  ++p.rebuilds;
}

// The size is stored before the base's release store, so a MayContain that acquires a nonzero base
// also reads that pool's size.
void Publish(const Pool& p) {
  g_openBytes.store(p.base != nullptr ? p.poolBytes : 0, std::memory_order_relaxed);
  g_openBase.store(reinterpret_cast<uintptr_t>(p.base), std::memory_order_release);
}

bool OpenBacking(Pool& p) {
  switch (p.backing) {
    case jMemPool::Backing::Heap:
      p.heapBlock = std::calloc(1, p.poolBytes);
      p.base = static_cast<uint8_t*>(p.heapBlock);
      break;
    case jMemPool::Backing::Anonymous:
      p.mapping = platform::MappedFile::Anonymous(p.poolBytes);
      break;
    case jMemPool::Backing::File:
      // Created anew each time; a failed creation leaves no file behind.
      p.mapping = platform::MappedFile::CreateReadWrite(p.path, p.poolBytes);
      break;
    case jMemPool::Backing::None:
      return false;
  }
  if (p.mapping) p.base = static_cast<uint8_t*>(p.mapping->Data());
  // On failure base stays null, and the next Alloc tries again.
  if (p.base == nullptr) return false;

  // The two guards leave one gap, [4, poolBytes), which Rebuild turns into the only free entry: a
  // 1024-byte pool gets (4, 1020).
  p.usedOffset[0] = 0;
  p.usedSize[0] = kGuardBytes;
  p.usedOffset[1] = static_cast<int32_t>(p.poolBytes);
  p.usedSize[1] = 0;
  p.usedCount = 2;
  p.freeBytes = p.poolBytes - kGuardBytes;
  Rebuild(p);
  p.touchingLimit = p.n / kTouchingLimitDivisor;
  Publish(p);
  return true;
}

void ReleaseBacking(Pool& p) {
  if (p.base == nullptr) return;
  // The published base is cleared before the memory is unmapped or freed, so MayContain stops
  // matching the range first.
  p.base = nullptr;
  Publish(p);
  if (p.mapping) {
    p.mapping.reset();
    if (p.backing == jMemPool::Backing::File) platform::RemoveFile(p.path);
  }
  std::free(p.heapBlock);
  p.heapBlock = nullptr;
  // With zero counts, FindLocked answers -2 and the next Alloc reopens the backing.
  p.usedCount = 0;
  p.freeCount = 0;
  p.touching = 0;
  p.touchingLimit = 0;
  p.freeBytes = 0;
}

int32_t FindLocked(const Pool& p, const void* pointer) {
  if (pointer == nullptr) return -1;
  if (p.usedCount < 3) return -2;
  const auto* address = static_cast<const uint8_t*>(pointer);
  if (address < p.base || address >= p.base + p.poolBytes) return -3;
  const auto offset = static_cast<int32_t>(address - p.base);
  // The trailing guard's offset is poolBytes, above any in-range offset, so an entry is always
  // found. base + 2 finds offset 4 or beyond, which differs, giving -4.
  const int32_t at = LowerBound(p.usedOffset, p.usedCount, offset);
  // Entry 0 is the leading guard, not a block: the base itself is never handed out.
  if (at <= 0 || p.usedOffset[at] != offset) return -4;
  return at;
}

}  // namespace

// This is the same recursive lock every locked entry point takes, so calls made while a Guard
// lives nest inside it.
jMemPool::Guard::Guard() { ThePool().lock.lock(); }
jMemPool::Guard::~Guard() { ThePool().lock.unlock(); }

jMemPool::Backing jMemPool::BackingFor(std::u16string_view location) {
  if (location.empty()) return Backing::Anonymous;
  if (location.front() == u'*') return Backing::Heap;
  return Backing::File;
}

std::u16string jMemPool::BackingPathFor(std::u16string_view location) {
  if (BackingFor(location) != Backing::File) return {};
  // '#' is tested here because BackingFor already maps it to Backing::File.
  if (location.front() == u'#') return platform::PathJoin(platform::ProgramFolder(), kBackingFileName);
  if (platform::IsSeparator(location.front())) return platform::PathJoin(location, kBackingFileName);
  return kBackingFileName;
}

int jMemPool::Init(std::u16string_view location, uint32_t poolBytes, int32_t tableSize,
                   uint32_t smallestPooledRequest) {
  // Clears the low two bits: 1001 becomes 1000, and 7 becomes 4, which the next check rejects.
  poolBytes &= ~static_cast<uint32_t>(kGuardBytes - 1);
  if (poolBytes < kMinPoolBytes || poolBytes > kMaxPoolBytes) return 0;
  if (tableSize < kMinTableSize || tableSize > kMaxTableSize) return 0;

  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  Destroy();
  // One zeroed block of 4 * tableSize words, split into equal quarters by the pointers below.
  auto* table = static_cast<int32_t*>(std::calloc(static_cast<size_t>(tableSize) * 4, sizeof(int32_t)));
  if (table == nullptr) return 0;
  p.table = table;
  p.usedOffset = table;
  p.usedSize = table + tableSize;
  p.freeOffset = table + 2 * static_cast<size_t>(tableSize);
  p.freeSize = table + 3 * static_cast<size_t>(tableSize);
  p.n = tableSize;
  p.poolBytes = poolBytes;
  p.smallest = smallestPooledRequest;
  p.backing = BackingFor(location);
  p.path = BackingPathFor(location);
  p.rebuilds = 0;
  p.freeArrayFullRebuilds = 0;
  // smallest is stored before the release store, so a Wants that acquires true reads this value.
  g_smallest.store(smallestPooledRequest, std::memory_order_relaxed);
  g_configured.store(true, std::memory_order_release);
  return 1;
}

int jMemPool::InitFromSettings(std::u16string_view location, uint32_t memorySizeMb,
                               uint32_t memoryLimitKb) {
  if (memorySizeMb < 1 || memorySizeMb > kMaxPoolMegabytes) return 0;
  // The clamp keeps the table at least 1 entry: 8 MB with a 100000 KB limit gives 8192 KB and a
  // table of 1, which Init rejects.
  const uint32_t limitKb = std::min(memoryLimitKb, memorySizeMb * 1024);
  // 8 MB with 64 KB gives 8192 / 64 = 128 entries and a smallest request of 65536 bytes; a limit
  // of 0 makes Wants accept every size.
  const int32_t tableSize = limitKb == 0 ? kTableSizeWithoutLimit
                                         : static_cast<int32_t>(memorySizeMb * 1024 / limitKb);
  return Init(location, memorySizeMb * 1048576u, tableSize, limitKb * 1024);
}

void* jMemPool::Alloc(uint32_t size) {
  if (size == 0) return nullptr;
  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  if (p.table == nullptr) return nullptr;
  if (p.base == nullptr && !OpenBacking(p)) return nullptr;
  // InsertUsed needs a spare used slot, and with no free entry there is no gap to merge either.
  if (p.usedCount >= p.n || p.freeCount == 0) return nullptr;
  if (size > p.poolBytes) return nullptr;  // also keeps the rounding below from wrapping
  if (p.touching > p.touchingLimit) Rebuild(p);

  // A size of 5 becomes 8, and 8 stays 8.
  const auto rounded = static_cast<int32_t>((size + 3) & ~3u);
  int32_t fit = LowerBound(p.freeSize, p.freeCount, rounded);
  // Merging adjoining entries may produce one large enough, so the search is tried once more.
  if (fit < 0 && p.touching != 0) {
    Rebuild(p);
    fit = LowerBound(p.freeSize, p.freeCount, rounded);
  }
  if (fit < 0) return nullptr;

  const int32_t offset = p.freeOffset[fit];
  const int32_t freeSize = p.freeSize[fit];
  // The trailing guard lies beyond every free offset, so the bound always exists.
  const int32_t at = 1 + LowerBound(p.usedOffset + 1, p.usedCount - 1, offset);
  InsertUsed(p, at, offset, rounded);
  RemoveFree(p, fit);
  p.freeBytes -= static_cast<uint32_t>(rounded);
  // The tail stays free: taking 8 bytes from (4, 1020) leaves (12, 1012).
  if (freeSize > rounded) {
    AddFree(p, offset + rounded, freeSize - rounded);  // one entry was just removed: room
  } else if (offset + rounded != p.usedOffset[at + 1]) {
    --p.touching;
  }
  // A free entry that ended at offset adjoined the removed one, and it now adjoins a used block.
  if (offset != EndOf(p, at - 1)) --p.touching;
  return p.base + offset;
}

int jMemPool::Free(void* pointer) {
  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  const int32_t at = FindLocked(p, pointer);
  if (at < 0) return 0;
  // Only the guards and this block remain, so the whole backing is released instead of recording a
  // free entry.
  if (p.usedCount < 4) {
    ReleaseBacking(p);
    return 1;
  }
  const int32_t offset = p.usedOffset[at];
  const int32_t size = p.usedSize[at];
  // A gap on either side is already listed as free, so the new entry adjoins it, and each such
  // side counts as one pair.
  if (offset != EndOf(p, at - 1)) ++p.touching;
  if (offset + size != p.usedOffset[at + 1]) ++p.touching;
  RemoveUsed(p, at);
  p.freeBytes += static_cast<uint32_t>(size);
  if (!AddFree(p, offset, size)) {
    // The block is no longer in the used arrays, so the rebuild makes it part of its gap.
    ++p.freeArrayFullRebuilds;
    Rebuild(p);
  }
  return 1;
}

int32_t jMemPool::Find(const void* pointer) {
  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  return FindLocked(p, pointer);
}

void jMemPool::Destroy() {
  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  if (p.table == nullptr) return;
  // Cleared first, so the lock-free Wants stops routing requests here before the pool is torn
  // down.
  g_configured.store(false, std::memory_order_release);
  ReleaseBacking(p);
  std::free(p.table);
  p.table = nullptr;
  p.usedOffset = p.usedSize = p.freeOffset = p.freeSize = nullptr;
  p.n = 0;
  p.poolBytes = 0;
  p.smallest = 0;
  p.backing = Backing::None;
  p.path.clear();
}

bool jMemPool::Wants(uint32_t size) {
  return g_configured.load(std::memory_order_acquire) &&
         size >= g_smallest.load(std::memory_order_relaxed);
}

bool jMemPool::MayContain(const void* pointer) {
  const uintptr_t base = g_openBase.load(std::memory_order_acquire);
  const auto address = reinterpret_cast<uintptr_t>(pointer);
  // The difference is unsigned: with a 1 MB pool, base + 1048575 matches and base + 1048576 does
  // not.
  return base != 0 && address >= base &&
         address - base < g_openBytes.load(std::memory_order_relaxed);
}

uint32_t jMemPool::BlockSize(const void* pointer) {
  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  const int32_t at = FindLocked(p, pointer);
  // This is the rounded size Alloc stored: a 5-byte request reports 8.
  return at < 0 ? 0 : static_cast<uint32_t>(p.usedSize[at]);
}

uint32_t jMemPool::SmallestPooledRequest() {
  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  return p.smallest;
}

jMemPool::Stats jMemPool::GetStats() {
  Pool& p = ThePool();
  std::lock_guard guard(p.lock);
  // Copied under the lock, so the lists and counters agree with one another.
  Stats s;
  s.configured = p.table != nullptr;
  s.open = p.base != nullptr;
  s.backing = p.backing;
  s.backingPath = p.path;
  s.base = p.base;
  s.poolBytes = p.poolBytes;
  s.tableSize = p.n;
  s.smallestPooledRequest = p.smallest;
  s.freeBytes = p.freeBytes;
  s.touching = p.touching;
  s.touchingLimit = p.touchingLimit;
  s.rebuilds = p.rebuilds;
  s.freeArrayFullRebuilds = p.freeArrayFullRebuilds;
  for (int32_t i = 0; i < p.usedCount; ++i) s.used.push_back({p.usedOffset[i], p.usedSize[i]});
  for (int32_t i = 0; i < p.freeCount; ++i) s.free.push_back({p.freeOffset[i], p.freeSize[i]});
  return s;
}
