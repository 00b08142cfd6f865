/*
 * Checks jAlloc, jCalloc, jRealloc and jFree, which send requests of at least the pool's smallest
 * pooled size to jMemPool and smaller ones to the heap. A full pool falls back to the heap. A
 * failed heap request calls the reclaim hook and, if that reports success, tries once more. A
 * final failure sets the out-of-memory flag and appends a two-line report to the error log. The
 * fixture opens a fresh pool for each test and clears the hooks, the memory-status source and the
 * flag afterwards. Tests check the pool's open state, which goes false once every pool block is
 * back, to catch lost blocks. FakeClock and a temporary program folder fix the log's stamps and
 * location.
 */
#include "engine/core/jAlloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "engine/core/jMemPool.h"
#include "platform/MemoryStatus.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr uint32_t kSmallest = 1024;  // smallest pooled request in these tests

class AllocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag is cleared first so a failure left by an earlier test cannot satisfy this one's
    // checks. Init returns 1 on success.
    SetOutOfMemoryFlag(0);
    ASSERT_EQ(jMemPool::Init(u"*", 1024 * 1024, 64, kSmallest), 1);
  }
  void TearDown() override {
    // Empty hooks and sources restore the default behaviour, so a hook that fails every heap call
    // cannot reach the next test.
    jSetHeapFailureHook({});
    jSetReclaimHook({});
    platform::SetMemoryStatusSource({});
    jMemPool::Destroy();
    SetOutOfMemoryFlag(0);
  }

  // Find gives a negative index for any pointer outside the pool's blocks.
  static bool InPool(const void* block) { return jMemPool::Find(block) >= 0; }
  // When nothing has been logged, the text reads "<missing>", as the reclaim test expects.
  std::string Log() const { return testsupport::ReadFileText(jErrorLogPath()); }

  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
  testsupport::FakeClock m_clock;
};

// Byte i holds seed + i truncated to 8 bits. A block copied to a shifted place, or written with
// another seed, fails Holds.
void Fill(void* block, uint32_t size, uint8_t seed) {
  auto* bytes = static_cast<uint8_t*>(block);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
}

bool Holds(const void* block, uint32_t size, uint8_t seed) {
  const auto* bytes = static_cast<const uint8_t*>(block);
  for (uint32_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<uint8_t>(seed + i)) return false;
  }
  return true;
}

TEST_F(AllocTest, OnlyRequestsFromTheSmallestPooledSizeTouchThePool) {
  void* small = jAlloc(kSmallest - 1, __FILE__, __LINE__);
  ASSERT_NE(small, nullptr);
  EXPECT_FALSE(jMemPool::GetStats().open);  // the backing is not even opened
  void* pooled = jAlloc(kSmallest, __FILE__, __LINE__);
  ASSERT_NE(pooled, nullptr);
  // The first pooled block starts four bytes past the pool's base.
  EXPECT_EQ(pooled, jMemPool::GetStats().base + 4);
  EXPECT_FALSE(InPool(small));

  // A heap block freed while the pool is open goes to the heap; the pool keeps its block.
  jFree(small, __FILE__, __LINE__);
  // A null pointer is accepted and ignored.
  jFree(nullptr, __FILE__, __LINE__);
  EXPECT_TRUE(InPool(pooled));
  jFree(pooled, __FILE__, __LINE__);
  EXPECT_FALSE(jMemPool::GetStats().open);
}

TEST_F(AllocTest, WithoutAPoolEverythingComesFromTheHeap) {
  jMemPool::Destroy();
  void* block = jAlloc(64 * 1024, __FILE__, __LINE__);
  ASSERT_NE(block, nullptr);
  Fill(block, 64 * 1024, 3);
  block = jRealloc(block, 128 * 1024, __FILE__, __LINE__);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(Holds(block, 64 * 1024, 3));
  jFree(block, __FILE__, __LINE__);
}

TEST_F(AllocTest, FullPoolFallsBackToTheHeap) {
  jMemPool::Destroy();
  // With 8 KiB behind the pool, one 6 KiB block fits and a second does not. The second comes from
  // the heap without raising the out-of-memory flag.
  ASSERT_EQ(jMemPool::Init(u"*", 8 * 1024, 64, kSmallest), 1);
  void* pooled = jAlloc(6 * 1024, __FILE__, __LINE__);
  void* overflow = jAlloc(6 * 1024, __FILE__, __LINE__);
  ASSERT_NE(overflow, nullptr);
  EXPECT_TRUE(InPool(pooled));
  EXPECT_FALSE(InPool(overflow));
  EXPECT_EQ(GetOutOfMemoryFlag(), 0);
  jFree(overflow, __FILE__, __LINE__);
  jFree(pooled, __FILE__, __LINE__);
}

TEST_F(AllocTest, CallocZeroesPoolAndHeapBlocks) {
  // Holding one block keeps the pool open, so the freed 4096 bytes stay as they are and are handed
  // out again.
  void* keeper = jAlloc(kSmallest, __FILE__, __LINE__);  // keeps the pool open
  void* dirty = jAlloc(4096, __FILE__, __LINE__);
  std::memset(dirty, 0xAB, 4096);
  jFree(dirty, __FILE__, __LINE__);
  // 16 * 256 = 4096, the size just freed, so the same dirty block returns. Zeros in it show that
  // jCalloc clears reused pool memory. The 10 * 10 = 100 bytes that follow fall below the smallest
  // pooled size and come from the heap.
  auto* zeroed = static_cast<uint8_t*>(jCalloc(16, 256, __FILE__, __LINE__));
  ASSERT_EQ(zeroed, dirty);  // the same pool bytes, reused
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(zeroed[i], 0) << i;
  auto* heap = static_cast<uint8_t*>(jCalloc(10, 10, __FILE__, __LINE__));
  ASSERT_NE(heap, nullptr);
  EXPECT_FALSE(InPool(heap));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(heap[i], 0) << i;
  // A zero count or a zero size returns null.
  EXPECT_EQ(jCalloc(0, 10, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(jCalloc(10, 0, __FILE__, __LINE__), nullptr);
  jFree(heap, __FILE__, __LINE__);
  jFree(zeroed, __FILE__, __LINE__);
  jFree(keeper, __FILE__, __LINE__);
}

TEST_F(AllocTest, CallocWhoseProductPassesThirtyTwoBitsFails) {
  // 0x10000 * 0x10001 = 4295032832, which exceeds UINT32_MAX. The request fails without wrapping
  // to a small size. The log shows the full product and only the file name after the last slash.
  EXPECT_EQ(jCalloc(0x10000, 0x10001, "a/b.cpp", 9), nullptr);
  EXPECT_EQ(GetOutOfMemoryFlag(), 1);
  EXPECT_NE(Log().find("no 4295032832 bytes in b.cpp at 9\n"), std::string::npos) << Log();
}

TEST_F(AllocTest, ReallocOfNullAllocatesAndToZeroFrees) {
  void* block = jRealloc(nullptr, 2048, __FILE__, __LINE__);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(InPool(block));
  // Size zero frees the block and returns null. The pool closes because that was its only block.
  EXPECT_EQ(jRealloc(block, 0, __FILE__, __LINE__), nullptr);
  EXPECT_FALSE(jMemPool::GetStats().open);  // the block went back to the pool
}

TEST_F(AllocTest, ReallocMovesBlocksBetweenPoolAndHeap) {
  struct Case {
    const char* label;
    uint32_t from, to;
    bool fromPool, toPool;
  } const cases[] = {
      {"pool block shrunk below the smallest pooled size", 4096, 100, true, false},
      {"pool block grown", 4096, 16384, true, true},
      {"pool block shrunk, still pooled", 4096, 2048, true, true},
      {"heap block grown past the smallest pooled size", 100, 8192, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The keeper keeps the pool open across the move. Once it and the moved block are freed, a
    // closed pool proves the old block was released.
    void* keeper = jAlloc(kSmallest, __FILE__, __LINE__);
    void* block = jAlloc(c.from, __FILE__, __LINE__);
    ASSERT_EQ(InPool(block), c.fromPool);
    Fill(block, c.from, 7);
    void* moved = jRealloc(block, c.to, __FILE__, __LINE__);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(InPool(moved), c.toPool);
    EXPECT_TRUE(Holds(moved, std::min(c.from, c.to), 7));
    jFree(moved, __FILE__, __LINE__);
    jFree(keeper, __FILE__, __LINE__);
    const jMemPool::Stats s = jMemPool::GetStats();
    EXPECT_FALSE(s.open) << "a pool block was lost";
  }
  EXPECT_EQ(GetOutOfMemoryFlag(), 0);
}

TEST_F(AllocTest, FailedReallocLeavesTheBlockWithItsCaller) {
  void* heapBlock = jAlloc(100, __FILE__, __LINE__);
  void* poolBlock = jAlloc(4096, __FILE__, __LINE__);
  void* keeper = jAlloc(kSmallest, __FILE__, __LINE__);
  Fill(heapBlock, 100, 1);
  Fill(poolBlock, 4096, 2);
  // A hook answering true makes every heap request fail.
  jSetHeapFailureHook([](uint32_t) { return true; });

  EXPECT_EQ(jRealloc(heapBlock, 1000, __FILE__, __LINE__), nullptr);
  EXPECT_TRUE(Holds(heapBlock, 100, 1));
  EXPECT_EQ(GetOutOfMemoryFlag(), 1);

  SetOutOfMemoryFlag(0);
  // Shrinking 4096 to 100 needs a heap block. When that fails, null comes back and the pool block
  // stays allocated with its bytes intact.
  EXPECT_EQ(jRealloc(poolBlock, 100, __FILE__, __LINE__), nullptr);  // needs the heap
  EXPECT_TRUE(InPool(poolBlock));
  EXPECT_TRUE(Holds(poolBlock, 4096, 2));
  EXPECT_EQ(GetOutOfMemoryFlag(), 1);

  // Without a heap copy a pooled size still moves from pool block to pool block.
  SetOutOfMemoryFlag(0);
  void* grown = jRealloc(poolBlock, 8192, __FILE__, __LINE__);
  ASSERT_NE(grown, nullptr);
  EXPECT_TRUE(InPool(grown));
  EXPECT_TRUE(Holds(grown, 4096, 2));
  EXPECT_EQ(GetOutOfMemoryFlag(), 0);

  jSetHeapFailureHook({});
  jFree(heapBlock, __FILE__, __LINE__);
  jFree(grown, __FILE__, __LINE__);
  jFree(keeper, __FILE__, __LINE__);
  EXPECT_FALSE(jMemPool::GetStats().open);
}

TEST_F(AllocTest, HeapFailureIsRetriedOnceAfterReclaimingMemory) {
  int heapCalls = 0;
  std::vector<uint32_t> reclaimed;
  // heapCalls++ == 0 is true only on the first call. The first attempt fails, the reclaim hook
  // gets the requested 500, and the retry succeeds without logging anything.
  jSetHeapFailureHook([&](uint32_t) { return heapCalls++ == 0; });  // only the first one fails
  jSetReclaimHook([&](uint32_t size) {
    reclaimed.push_back(size);
    return true;
  });
  void* block = jAlloc(500, __FILE__, __LINE__);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(heapCalls, 2);
  EXPECT_EQ(reclaimed, std::vector<uint32_t>{500});
  EXPECT_EQ(GetOutOfMemoryFlag(), 0);
  EXPECT_EQ(Log(), "<missing>");
  jSetHeapFailureHook({});
  jFree(block, __FILE__, __LINE__);

  // Reclaiming that frees nothing: no second attempt, the failure is reported.
  heapCalls = 0;
  // ++heapCalls > 0 is always true, so every heap call fails. Since reclaiming reports false,
  // there is no retry and exactly one heap call.
  jSetHeapFailureHook([&](uint32_t) { return ++heapCalls > 0; });
  jSetReclaimHook([](uint32_t) { return false; });
  EXPECT_EQ(jAlloc(500, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(heapCalls, 1);
  EXPECT_EQ(GetOutOfMemoryFlag(), 1);

  // Reclaiming that claims success but the heap still fails: reported too.
  SetOutOfMemoryFlag(0);
  heapCalls = 0;
  jSetReclaimHook([](uint32_t) { return true; });
  // 5 * 100 = 500 bytes, below the smallest pooled size, so jCalloc goes to the heap too. It
  // fails, reclaims, fails again: two calls.
  EXPECT_EQ(jCalloc(5, 100, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(heapCalls, 2);
  EXPECT_EQ(GetOutOfMemoryFlag(), 1);
}

TEST_F(AllocTest, OutOfMemoryReportIsTwoDatedLines) {
  // The status values exceed 32 bits so the report must print them at full 64-bit width.
  platform::SetMemoryStatusSource([] {
    platform::MemoryStatus status;
    status.loadPercent = 93;
    status.totalPhysBytes = 8ull << 30;  // beyond 32 bits, as today's machines are
    status.availPhysBytes = 123456789;
    status.totalVirtBytes = 140737488355328ull;
    status.availVirtBytes = 5ull << 30;
    return status;
  });
  jSetHeapFailureHook([](uint32_t) { return true; });
  // Forward-slash and backslash paths are both reduced to the file name in the report.
  EXPECT_EQ(jAlloc(777, "/src/engine/map/chart/jChart.cpp", 412), nullptr);
  // 61 seconds moves the stamp of the later entries to the next minute.
  m_clock.Advance(61 * 1000);
  EXPECT_EQ(jAlloc(5, "C:\\build\\jDraw.cpp", 8), nullptr);
  // ReportOutOfMemory writes the same two lines as a failed allocation.
  ReportOutOfMemory(9, "plain.cpp", 1);
  EXPECT_EQ(Log(),
            "2026-03-14 09:26 -- no 777 bytes in jChart.cpp at 412\n"
            "    MemLoad=93 TotPhys=8589934592 AvlPhys=123456789 TotVirt=140737488355328 "
            "AvlVirt=5368709120\n"
            "2026-03-14 09:27 -- no 5 bytes in jDraw.cpp at 8\n"
            "    MemLoad=93 TotPhys=8589934592 AvlPhys=123456789 TotVirt=140737488355328 "
            "AvlVirt=5368709120\n"
            "2026-03-14 09:27 -- no 9 bytes in plain.cpp at 1\n"
            "    MemLoad=93 TotPhys=8589934592 AvlPhys=123456789 TotVirt=140737488355328 "
            "AvlVirt=5368709120\n");
  EXPECT_EQ(GetOutOfMemoryFlag(), 1);
  SetOutOfMemoryFlag(0);
  EXPECT_EQ(GetOutOfMemoryFlag(), 0);
}

TEST_F(AllocTest, PointerIntoAPoolBlockIsLoggedNotFreed) {
  auto* block = static_cast<uint8_t*>(jAlloc(4096, "x.cpp", 1));
  ASSERT_TRUE(InPool(block));
  // A pointer 16 bytes inside a pool block is neither freed nor moved. Each call logs one line
  // naming the caller's file and line, and jRealloc returns null.
  jFree(block + 16, "caller.cpp", 55);
  EXPECT_EQ(jRealloc(block + 16, 10, "caller.cpp", 56), nullptr);
  EXPECT_TRUE(InPool(block));
  EXPECT_EQ(Log(),
            "2026-03-14 09:26 -- free of a pointer inside a pool block in caller.cpp at 55\n"
            "2026-03-14 09:26 -- realloc of a pointer inside a pool block in caller.cpp at 56\n");
  jFree(block, __FILE__, __LINE__);
}

// Several threads allocate, write, check and free mixed sizes at once; the pool ends empty.
TEST_F(AllocTest, ThreadsShareThePool) {
  constexpr int kThreads = 4;
  constexpr int kSteps = 2000;
  std::atomic<int> corrupt{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread seeds its own generator with t + 1 and writes with seed t. A block another
    // thread overwrote, or a block handed to two threads at once, shows up as a Holds failure.
    threads.emplace_back([t, &corrupt] {
      std::mt19937 random(static_cast<uint32_t>(t + 1));
      std::vector<std::pair<void*, uint32_t>> live;
      for (int step = 0; step < kSteps; ++step) {
        // A coin flip, or more than 16 live blocks, frees the newest block. This caps each
        // thread's live set.
        if (!live.empty() && (random() % 2 == 0 || live.size() > 16)) {
          const auto [block, size] = live.back();
          live.pop_back();
          if (!Holds(block, size, static_cast<uint8_t>(t))) ++corrupt;
          if (random() % 4 == 0) {
            // Halving plus one moves some blocks across the pooled boundary. For example, 1500
            // becomes 751, taken from the heap, while 4096 becomes 2049, still pooled.
            void* moved = jRealloc(block, size / 2 + 1, __FILE__, __LINE__);
            jFree(moved, __FILE__, __LINE__);
          } else {
            jFree(block, __FILE__, __LINE__);
          }
        } else {
          // Sizes from 16 to 8207 fall on both sides of kSmallest, so both allocation paths run
          // concurrently.
          const uint32_t size = 16 + random() % 8192;
          void* block = jAlloc(size, __FILE__, __LINE__);
          if (block == nullptr) continue;
          Fill(block, size, static_cast<uint8_t>(t));
          live.emplace_back(block, size);
        }
      }
      for (auto [block, size] : live) jFree(block, __FILE__, __LINE__);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(corrupt.load(), 0);
  // The pool is closed only if every thread returned every pool block.
  EXPECT_FALSE(jMemPool::GetStats().open);
  EXPECT_EQ(GetOutOfMemoryFlag(), 0);
}

}  // namespace
