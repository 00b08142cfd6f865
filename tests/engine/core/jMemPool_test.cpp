/*
 * Exercises the pool allocator through its static calls and the Stats snapshot. Init or
 * InitFromSettings configure the pool, the first Alloc opens the backing, Free returns blocks, and
 * the last Free closes the backing again. ExpectConsistent checks the bookkeeping invariants: used
 * and free entries tile the pool with no gap or overlap, sizes are multiples of four, the free
 * array is sorted by size, and the freeBytes and touching counters match the entries. All tests
 * share one process-wide pool, so the fixture destroys it after each test.
 */
#include "engine/core/jMemPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "tests/support/program/TempFolder.h"

namespace {

using Entry = jMemPool::Entry;

class MemPoolTest : public ::testing::Test {
 protected:
  // Pool state lives behind static calls and would otherwise carry from one test into the next.
  void TearDown() override { jMemPool::Destroy(); }

  static int32_t OffsetOf(const void* block) {
    // Gives the byte distance from the pool base taken from a fresh snapshot, so it only means
    // something while the pool is open. For example, the first block after the 4-byte guard gives
    // 4.
    return static_cast<int32_t>(static_cast<const uint8_t*>(block) - jMemPool::GetStats().base);
  }
};

// Keeps the free array's order, which is ascending by size, so tests can compare size sequences
// directly.
std::vector<int32_t> FreeSizes(const jMemPool::Stats& s) {
  std::vector<int32_t> sizes;
  for (const Entry& e : s.free) sizes.push_back(e.size);
  return sizes;
}

// Every byte of the pool is either in exactly one used entry (guard included) or in exactly
// one free entry; the arrays are sorted and within the table; the counters agree.
void ExpectConsistent(const jMemPool::Stats& s, const std::string& where) {
  SCOPED_TRACE(where);
  // A closed pool keeps no entries at all, so none of the tiling checks apply.
  if (!s.open) {
    EXPECT_TRUE(s.used.empty());
    EXPECT_TRUE(s.free.empty());
    return;
  }
  ASSERT_LE(static_cast<int32_t>(s.used.size()), s.tableSize);
  ASSERT_LE(static_cast<int32_t>(s.free.size()), s.tableSize);
  // The used array must hold at least the two guards: a 4-byte entry at offset 0 and an empty
  // entry at poolBytes that marks the end.
  ASSERT_GE(s.used.size(), 2u);
  EXPECT_EQ(s.used.front(), (Entry{0, 4}));
  EXPECT_EQ(s.used.back(), (Entry{static_cast<int32_t>(s.poolBytes), 0}));
  for (size_t i = 1; i < s.free.size(); ++i) EXPECT_LE(s.free[i - 1].size, s.free[i].size);

  // The end guard is dropped because it covers no bytes and would fail the size check. Used and
  // free entries are then merged and walked in offset order.
  std::vector<Entry> all(s.used.begin(), s.used.end() - 1);
  all.insert(all.end(), s.free.begin(), s.free.end());
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  // The walk tracks where the next entry must start. For example, the guard {0,4} followed by a
  // block {4,100} makes the next entry start at 104.
  int32_t next = 0;
  for (const Entry& e : all) {
    EXPECT_EQ(e.offset, next) << "gap or overlap";
    EXPECT_GT(e.size, 0);
    EXPECT_EQ(e.size % 4, 0);
    next = e.offset + e.size;
  }
  EXPECT_EQ(next, static_cast<int32_t>(s.poolBytes));

  uint32_t freeBytes = 0;
  for (const Entry& e : s.free) freeBytes += static_cast<uint32_t>(e.size);
  EXPECT_EQ(s.freeBytes, freeBytes);

  std::vector<Entry> freeByOffset = s.free;
  std::sort(freeByOffset.begin(), freeByOffset.end(),
            [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  // Counts pairs of free entries that lie end to end, meaning pairs a rebuild would merge.
  int32_t touching = 0;
  for (size_t i = 1; i < freeByOffset.size(); ++i) {
    if (freeByOffset[i - 1].offset + freeByOffset[i - 1].size == freeByOffset[i].offset) ++touching;
  }
  EXPECT_EQ(s.touching, touching);
}

TEST_F(MemPoolTest, FirstBlockFollowsTheGuardAndLeavesOneFreeEntry) {
  constexpr uint32_t kPool = 64 * 1024;
  // An empty location selects anonymous backing, and Init returns 1 when it accepts the
  // configuration.
  ASSERT_EQ(jMemPool::Init(u"", kPool, 64, 16), 1);
  EXPECT_FALSE(jMemPool::GetStats().open);  // nothing opened before the first request

  void* first = jMemPool::Alloc(100);
  ASSERT_NE(first, nullptr);
  jMemPool::Stats s = jMemPool::GetStats();
  EXPECT_EQ(first, s.base + 4);
  EXPECT_EQ(s.used, (std::vector<Entry>{{0, 4}, {4, 100}, {int32_t(kPool), 0}}));
  // The single free entry is the rest of the pool: 65536 - 104 = 65432 bytes.
  EXPECT_EQ(s.free, (std::vector<Entry>{{104, int32_t(kPool) - 104}}));
  EXPECT_EQ(s.freeBytes, kPool - 104);
  // The limit is the table size divided by 20 in integer arithmetic: 64 / 20 = 3.
  EXPECT_EQ(s.touchingLimit, 64 / 20);
  std::memset(first, 0x5A, 100);
  ExpectConsistent(s, "first block");
}

TEST_F(MemPoolTest, SizesAreRoundedUpToFourBytes) {
  ASSERT_EQ(jMemPool::Init(u"*", 4096, 64, 1), 1);
  struct Case { uint32_t request; int32_t taken; } const cases[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {13, 16}};
  // Blocks come back contiguously from the tail entry, starting right after the guard at offset 4.
  int32_t offset = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    void* block = jMemPool::Alloc(c.request);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(OffsetOf(block), offset);
    EXPECT_EQ(jMemPool::BlockSize(block), uint32_t(c.taken));
    offset += c.taken;
  }
  // After blocks of 4, 4, 8, 8 and 16 bytes, the remaining free entry starts at 4 + 40 = 44.
  EXPECT_EQ(jMemPool::GetStats().free.front().offset, offset);
}

TEST_F(MemPoolTest, RefusesWhatItCannotHold) {
  // A table of 4 entries holds the two guards plus room for two blocks.
  ASSERT_EQ(jMemPool::Init(u"*", 256, 4, 1), 1);
  EXPECT_EQ(jMemPool::Alloc(0), nullptr);
  EXPECT_EQ(jMemPool::Alloc(253), nullptr);       // more than pool size - guard
  EXPECT_EQ(jMemPool::Alloc(0xFFFFFFFFu), nullptr);  // must not wrap when rounded
  void* a = jMemPool::Alloc(8);
  void* b = jMemPool::Alloc(8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(jMemPool::Alloc(8), nullptr);  // the used arrays (n = 4) are full
  ExpectConsistent(jMemPool::GetStats(), "full");
}

TEST_F(MemPoolTest, InitRejectsUnusableConfigurations) {
  EXPECT_EQ(jMemPool::Init(u"", 0, 64, 16), 0);
  EXPECT_EQ(jMemPool::Init(u"", 4, 64, 16), 0);
  // A pool of 0x80000000 bytes would put the end guard's int32_t offset out of range, so it is
  // refused.
  EXPECT_EQ(jMemPool::Init(u"", 0x80000000u, 64, 16), 0);
  EXPECT_EQ(jMemPool::Init(u"", 4096, 1, 16), 0);  // no room for the two guards
  EXPECT_FALSE(jMemPool::GetStats().configured);

  ASSERT_EQ(jMemPool::Init(u"*", 4096, 8, 16), 1);
  EXPECT_EQ(jMemPool::Init(u"*", 0, 8, 16), 0);  // a bad request leaves the pool as it was
  EXPECT_TRUE(jMemPool::GetStats().configured);
  // A size that is not a multiple of four is accepted but trimmed down to 4096.
  EXPECT_EQ(jMemPool::Init(u"*", 4099, 8, 16), 1);
  EXPECT_EQ(jMemPool::GetStats().poolBytes, 4096u);
}

TEST_F(MemPoolTest, ShellSettingsGiveTheConfiguration) {
  struct Case {
    const char* label;
    uint32_t megabytes, limitKb;
    int result;
    int32_t tableSize;
    uint32_t smallest;
  } const cases[] = {
      {"no pool", 0, 512, 0, 0, 0},
      {"too large", 33, 512, 0, 0, 0},
      {"default limit", 32, 512, 1, 64, 512 * 1024},
      {"limit of 1 KiB", 8, 1, 1, 8192, 1024},
      {"no limit", 4, 0, 1, 4096, 0},
      {"guards only", 1, 512, 1, 2, 512 * 1024},
      {"limit above the pool", 2, 100000, 0, 0, 0},  // a table of 1 entry cannot hold the guards
  };
  // The table size is the pool size in KiB divided by the limit: 32 MiB over 512 KiB gives 64, and
  // 8 MiB over 1 KiB gives 8192. A limit of 0 gives megabytes × 1024 entries and no smallest
  // pooled size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A successful case leaves its configuration in place, and a refused Init keeps whatever was
    // there before, so each case starts from nothing.
    jMemPool::Destroy();
    EXPECT_EQ(jMemPool::InitFromSettings(u"*", c.megabytes, c.limitKb), c.result);
    const jMemPool::Stats s = jMemPool::GetStats();
    if (c.result == 0) {
      EXPECT_FALSE(s.configured);
      continue;
    }
    EXPECT_EQ(s.poolBytes, c.megabytes * 1048576u);
    EXPECT_EQ(s.tableSize, c.tableSize);
    EXPECT_EQ(s.smallestPooledRequest, c.smallest);
  }
}

TEST_F(MemPoolTest, BestFitTakesTheFirstOfTheSmallestLargeEnoughEntries) {
  ASSERT_EQ(jMemPool::Init(u"", 64 * 1024, 64, 1), 1);
  // Holes of 8, 16, 16 and 64 bytes, each between kept blocks.
  const uint32_t holeSizes[] = {8, 16, 16, 64};
  std::vector<void*> holes;
  for (uint32_t size : holeSizes) {
    holes.push_back(jMemPool::Alloc(size));
    // The 4-byte kept blocks sit between the holes, so freed holes never touch and stay as
    // separate entries.
    ASSERT_NE(jMemPool::Alloc(4), nullptr);
  }
  for (void* hole : holes) ASSERT_EQ(jMemPool::Free(hole), 1);
  jMemPool::Stats before = jMemPool::GetStats();
  ASSERT_EQ(before.free.size(), 5u);  // the four holes and the tail
  const std::vector<int32_t> sizes = FreeSizes(before);
  // The last entry is the tail, which is left out before the comparison.
  EXPECT_EQ(std::vector<int32_t>(sizes.begin(), sizes.end() - 1), (std::vector<int32_t>{8, 16, 16, 64}));
  // Among equal sizes the later free comes first.
  EXPECT_EQ(before.free[1].offset, OffsetOf(holes[2]));

  // 12 bytes needs an entry of at least 12. The smallest sizes that fit are the two 16s, and
  // free[1] (holes[2]) comes first among them. Its remaining 4 bytes become the smallest free
  // entry.
  void* block = jMemPool::Alloc(12);
  EXPECT_EQ(block, holes[2]);
  const jMemPool::Stats after = jMemPool::GetStats();
  const std::vector<int32_t> sizesAfter = FreeSizes(after);
  EXPECT_EQ(sizesAfter[0], 4);  // the rest of the chosen entry
  EXPECT_EQ(std::count(sizesAfter.begin(), sizesAfter.end(), 16), 1);
  ExpectConsistent(after, "after best fit");
}

TEST_F(MemPoolTest, NeighbouringFreeEntriesMergeOnRebuild) {
  // 4 guard bytes, three blocks of 100, a tail of 20: only merged space holds 200 bytes.
  ASSERT_EQ(jMemPool::Init(u"*", 324, 64, 1), 1);
  void* a = jMemPool::Alloc(100);
  void* b = jMemPool::Alloc(100);
  void* c = jMemPool::Alloc(100);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(jMemPool::Free(a), 1);
  ASSERT_EQ(jMemPool::Free(b), 1);
  jMemPool::Stats s = jMemPool::GetStats();
  // The free entries are a, b and the tail; a and b are adjacent, so they make one touching pair.
  EXPECT_EQ(s.free.size(), 3u);
  EXPECT_EQ(s.touching, 1);
  ExpectConsistent(s, "two touching entries");

  // Only a and b merged give 200 bytes, since the tail has just 20. The merged entry is used up
  // completely, leaving only the tail at offset 304.
  void* merged = jMemPool::Alloc(200);
  EXPECT_EQ(merged, a);
  s = jMemPool::GetStats();
  EXPECT_EQ(s.free, (std::vector<Entry>{{304, 20}}));
  EXPECT_EQ(s.touching, 0);
  ExpectConsistent(s, "after rebuild");
}

TEST_F(MemPoolTest, TouchingCountAboveTheLimitRebuildsAtTheNextRequest) {
  ASSERT_EQ(jMemPool::Init(u"*", 4096, 40, 1), 1);  // touching limit 2
  std::vector<void*> blocks;
  // The last two 16-byte blocks stay in use, so the four freed entries cannot join the tail. Four
  // adjacent entries make 3 touching pairs, which is above the limit of 2.
  for (int i = 0; i < 6; ++i) blocks.push_back(jMemPool::Alloc(16));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(jMemPool::Free(blocks[i]), 1);
  jMemPool::Stats s = jMemPool::GetStats();
  EXPECT_EQ(s.touching, 3);
  const uint32_t rebuilds = s.rebuilds;

  void* small = jMemPool::Alloc(4);  // fits without merging, but the count is over the limit
  s = jMemPool::GetStats();
  EXPECT_EQ(s.rebuilds, rebuilds + 1);
  // The rebuild merges the four freed blocks into one 64-byte entry at offset 4, and the request
  // takes its start.
  EXPECT_EQ(small, s.base + 4);
  EXPECT_EQ(s.touching, 0);
  ExpectConsistent(s, "after limit rebuild");
}

TEST_F(MemPoolTest, FindTellsBlocksFromOtherPointers) {
  ASSERT_EQ(jMemPool::Init(u"*", 4096, 16, 1), 1);
  int outside = 0;
  // Each kind of pointer gets its own code: -1 for null, -2 while the pool is closed, -3 for a
  // pointer outside the pool, and -4 for a pointer inside the pool that is not a block start. The
  // first two blocks give 1 and 2.
  EXPECT_EQ(jMemPool::Find(nullptr), -1);
  EXPECT_EQ(jMemPool::Find(&outside), -2);  // nothing handed out yet
  auto* a = static_cast<uint8_t*>(jMemPool::Alloc(16));
  auto* b = static_cast<uint8_t*>(jMemPool::Alloc(16));
  EXPECT_EQ(jMemPool::Find(a), 1);
  EXPECT_EQ(jMemPool::Find(b), 2);
  EXPECT_EQ(jMemPool::Find(&outside), -3);
  EXPECT_EQ(jMemPool::Find(a + 4), -4);
  EXPECT_EQ(jMemPool::Find(a - 4), -4);  // the guard at the base is not a block
  // Free refuses a pointer that is not a block start by returning 0 and leaves the bookkeeping as
  // it was, which the following check confirms.
  EXPECT_EQ(jMemPool::Free(a - 4), 0);
  EXPECT_EQ(jMemPool::Free(a + 4), 0);
  ExpectConsistent(jMemPool::GetStats(), "after refused frees");
}

TEST_F(MemPoolTest, LastFreeReleasesTheBackingFileAndTheNextRequestRecreatesIt) {
  testsupport::ScopedProgramFolder folder;
  constexpr uint32_t kPool = 256 * 1024;
  ASSERT_EQ(jMemPool::Init(u"#", kPool, 64, 1), 1);
  const std::u16string file = folder.File(u"~oa_memmgr");
  EXPECT_EQ(jMemPool::GetStats().backingPath, file);
  // Init only fixes the path; the file appears at the first Alloc, sized to the whole pool.
  EXPECT_FALSE(platform::FileExists(file));

  void* a = jMemPool::Alloc(1000);
  void* b = jMemPool::Alloc(1000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(platform::FileSize(file), int64_t(kPool));
  EXPECT_EQ(jMemPool::Free(a), 1);
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_EQ(jMemPool::Free(b), 1);
  // Freeing the last block deletes the file and closes the pool, so the old pointer no longer
  // falls within any pool range.
  EXPECT_FALSE(platform::FileExists(file));
  EXPECT_FALSE(jMemPool::GetStats().open);
  EXPECT_FALSE(jMemPool::MayContain(b));

  void* again = jMemPool::Alloc(1000);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(platform::FileExists(file));
  // The reopened pool starts again with the first block right after the guard.
  EXPECT_EQ(again, jMemPool::GetStats().base + 4);
  jMemPool::Destroy();  // destroying an open pool removes its file too
  EXPECT_FALSE(platform::FileExists(file));
}

TEST_F(MemPoolTest, UnavailableBackingFailsTheRequestAndIsRetriedLater) {
  testsupport::TempFolder temp;
  const std::u16string missing = temp.Path() + u"not-yet";
  ASSERT_EQ(jMemPool::Init(missing, 4096, 16, 1), 1);
  // The folder does not exist yet, so opening the backing fails. Alloc returns null, and the pool
  // stays closed until a later request succeeds.
  EXPECT_EQ(jMemPool::Alloc(16), nullptr);
  EXPECT_FALSE(jMemPool::GetStats().open);
  ASSERT_TRUE(platform::CreateFolders(missing));
  void* block = jMemPool::Alloc(16);
  EXPECT_NE(block, nullptr);
  EXPECT_TRUE(platform::FileExists(missing + u"/~oa_memmgr"));
  jMemPool::Destroy();
}

TEST_F(MemPoolTest, LocationSelectsTheBacking) {
  testsupport::ScopedProgramFolder folder;
  using B = jMemPool::Backing;
  struct Case {
    std::u16string location;
    B backing;
    std::u16string path;
  } const cases[] = {
      {u"#", B::File, folder.Path() + u"~oa_memmgr"},
      {u"/tmp/x", B::File, u"/tmp/x/~oa_memmgr"},
      {u"/tmp/x/", B::File, u"/tmp/x/~oa_memmgr"},
      {u"\\Storage", B::File, u"/Storage/~oa_memmgr"},
      {u"\\Storage\\", B::File, u"/Storage/~oa_memmgr"},
      {u"", B::Anonymous, u""},
      {u"*", B::Heap, u""},
      {u"abc", B::File, u"~oa_memmgr"},
  };
  // A location given with either separator gets the file name appended after a single separator.
  // An empty location selects anonymous backing, "*" selects the heap, and "#" selects the program
  // folder. Normalizing separators lets the paths compare the same way on every platform.
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToNativePath(c.location));
    EXPECT_EQ(jMemPool::BackingFor(c.location), c.backing);
    EXPECT_EQ(platform::NormalizeSeparators(jMemPool::BackingPathFor(c.location)), c.path);
  }
}

// A scripted sequence that fills the free arrays to n entries while the used arrays are also
// full, and then frees one more block: the free must merge instead of writing past the table.
TEST_F(MemPoolTest, FreeArraysNeverGrowPastTheTable) {
  // A table of 20 gives a touching limit of 20 / 20 = 1.
  constexpr int32_t kTable = 20;  // touching limit 1
  ASSERT_EQ(jMemPool::Init(u"*", 64 * 1024, kTable, 1), 1);
  std::map<std::string, void*> blocks;
  auto alloc = [&](const std::string& name, uint32_t size) {
    blocks[name] = jMemPool::Alloc(size);
    ASSERT_NE(blocks[name], nullptr) << name;
  };
  auto free = [&](const std::string& name) { ASSERT_EQ(jMemPool::Free(blocks.at(name)), 1) << name; };
  // Kept blocks K1..K9 with a hole of 4 bytes before each.
  for (int i = 0; i < 9; ++i) {
    alloc("X" + std::to_string(i), 4);
    alloc("K" + std::to_string(i), 4);
  }
  // The freed holes are separated by kept blocks, so each one adds its own free entry.
  for (int i = 0; i < 9; ++i) free("X" + std::to_string(i));
  // Each later round takes larger blocks (from the tail, not the holes) and frees some.
  for (int i = 1; i <= 9; ++i) alloc("Y" + std::to_string(i), 8);
  for (int i : {1, 3, 5, 7}) free("Y" + std::to_string(i));
  for (int i = 1; i <= 4; ++i) alloc("Z" + std::to_string(i), 16);
  free("Y9");
  free("Z2");
  alloc("W1", 32);
  alloc("W2", 32);
  free("Z4");
  alloc("V1", 64);
  free("W1");
  alloc("V2", 64);
  free("V1");
  alloc("V3", 128);  // larger than the hole V1 left
  free("V2");
  jMemPool::Stats s = jMemPool::GetStats();
  // At this point both the free array and the used array are at the table size.
  ASSERT_EQ(static_cast<int32_t>(s.free.size()), kTable);  // full
  ExpectConsistent(s, "free arrays full");
  EXPECT_EQ(s.freeArrayFullRebuilds, 0u);

  // K5 lies between the freed holes X5 and X6, so the free array has no slot to record it. The
  // counter shows that the merging path ran exactly once.
  free("K5");
  s = jMemPool::GetStats();
  EXPECT_EQ(s.freeArrayFullRebuilds, 1u);
  EXPECT_LT(static_cast<int32_t>(s.free.size()), kTable);
  ExpectConsistent(s, "after the overflowing free");
  EXPECT_NE(jMemPool::Alloc(4), nullptr);
  ExpectConsistent(jMemPool::GetStats(), "after the next request");
}

// Random requests and frees on small tables: the bookkeeping stays consistent and no block
// overlaps another (each is filled with its own byte and checked before it is freed).
TEST_F(MemPoolTest, RandomUseKeepsTheBookkeepingConsistent) {
  // A table of 2 holds only the guards and a table of 3 holds a single block, so these runs
  // exercise refusals. Seeding the generator with the table size makes each run repeatable.
  for (int32_t table : {2, 3, 8, 20, 41}) {
    SCOPED_TRACE("table " + std::to_string(table));
    ASSERT_EQ(jMemPool::Init(u"", 16 * 1024, table, 1), 1);
    std::mt19937 random(static_cast<uint32_t>(table));
    struct Live { uint8_t* block; uint32_t size; uint8_t fill; };
    std::vector<Live> live;
    bool anyTaken = false;
    for (int step = 0; step < 3000; ++step) {
      const bool doFree = !live.empty() && random() % 100 < 45;
      if (doFree) {
        const size_t pick = random() % live.size();
        const Live l = live[pick];
        // Each block is checked against its own fill byte before it is freed, which catches any
        // later block that overlapped and overwrote it.
        for (uint32_t i = 0; i < l.size; ++i) ASSERT_EQ(l.block[i], l.fill) << "step " << step;
        ASSERT_EQ(jMemPool::Free(l.block), 1);
        live.erase(live.begin() + static_cast<ptrdiff_t>(pick));
      } else {
        // A failed Alloc is accepted here, because the small tables or the pool fill up.
        const uint32_t size = 1 + random() % 700;
        auto* block = static_cast<uint8_t*>(jMemPool::Alloc(size));
        if (block != nullptr) {
          const auto fill = static_cast<uint8_t>(step);
          std::memset(block, fill, size);
          live.push_back({block, size, fill});
          anyTaken = true;
        }
      }
      // Checking every 16 steps keeps the run short while still catching a broken invariant soon
      // after it appears.
      if (step % 16 == 0) ExpectConsistent(jMemPool::GetStats(), "step " + std::to_string(step));
      // An ASSERT inside ExpectConsistent only leaves the helper, so the loop checks for a fatal
      // failure and stops here.
      if (HasFatalFailure()) return;
    }
    for (const Live& l : live) ASSERT_EQ(jMemPool::Free(l.block), 1);
    // The last free releases the backing (a table of 2 holds only the guards: nothing is taken).
    EXPECT_EQ(jMemPool::GetStats().open, !anyTaken);
  }
}

}  // namespace
