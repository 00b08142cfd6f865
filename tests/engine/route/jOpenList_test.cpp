// jOpenList and jNarrowOpenList (engine/route/jOpenList.cpp): pop order and running out of
// memory.
#include "engine/route/jOpenList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/jAlloc.h"
#include "tests/support/fakes/HeapFailures.h"

namespace {

using Pending = std::vector<std::pair<uint64_t, uint32_t>>;  // (cost, insertion number), sorted

// The model of the list: entries in the order they must leave.
void AddPending(Pending& pending, uint64_t cost, uint32_t inserted) {
  pending.insert(std::upper_bound(pending.begin(), pending.end(), std::make_pair(cost, inserted)),
                 {cost, inserted});
}

// Entries leave by cost, and those of equal cost in the order they came, also when pushes and
// pops interleave and the block grows past its first size.
TEST(OpenList, PopsByCostThenFirstInFirstOut) {
  std::mt19937 rng(7);
  jOpenList list;
  Pending pending;
  uint32_t inserted = 0;
  for (int step = 0; step < 20000; ++step) {
    if (pending.empty() || rng() % 3 != 0) {
      const uint64_t cost = rng() % 16;  // few costs, many ties
      ASSERT_TRUE(list.Push(cost, inserted));
      AddPending(pending, cost, inserted);
      ++inserted;
    } else {
      const jOpenList::Entry top = list.Top();
      const jOpenList::Entry entry = list.Pop();
      ASSERT_EQ(top.direction, entry.direction);
      ASSERT_EQ(entry.cost, pending.front().first) << "step " << step;
      ASSERT_EQ(entry.direction, pending.front().second) << "step " << step;
      pending.erase(pending.begin());
    }
    ASSERT_EQ(list.Size(), pending.size());
  }
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

TEST(OpenList, APushThatCannotGrowTheBlockChangesNothing) {
  testsupport::HeapFailures heapFailures;
  jOpenList list;
  ASSERT_TRUE(list.Reserve(2));
  ASSERT_TRUE(list.Push(5, 1));
  ASSERT_TRUE(list.Push(3, 2));
  heapFailures.FailAll();
  const bool pushed = list.Push(1, 3);
  heapFailures.Stop();
  EXPECT_FALSE(pushed);
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.Pop().direction, 2u);
  EXPECT_EQ(list.Pop().direction, 1u);
}

// Costs as a search makes them: never below the last one taken off and less than 2^31 above it,
// with many ties and some steps near that limit, so that the costs' low 32 bits wrap again and
// again.
TEST(NarrowOpenList, PopsByCostThenFirstInFirstOutAcrossWrappingCosts) {
  std::mt19937_64 rng(11);
  jNarrowOpenList list;
  Pending pending;
  uint64_t last = 0;
  uint32_t inserted = 0;
  int wraps = 0;
  for (int step = 0; step < 40000; ++step) {
    // Now and then the list runs empty, so that the large costs come off too.
    const bool draining = step % 64 >= 48;
    if (pending.empty() || (!draining && rng() % 3 != 0)) {
      const uint64_t spread = rng() % 8 == 0 ? jNarrowOpenList::kMaxCostSpread : 16;
      const uint64_t cost = last + rng() % spread;
      ASSERT_TRUE(list.Push(cost, inserted));
      AddPending(pending, cost, inserted);
      ++inserted;
    } else {
      const jOpenList::Entry entry = list.Pop();
      ASSERT_EQ(entry.cost, pending.front().first) << "step " << step;
      ASSERT_EQ(entry.direction, pending.front().second) << "step " << step;
      ASSERT_EQ(entry.order, pending.front().second) << "step " << step;
      if ((entry.cost >> 32) != (last >> 32)) ++wraps;
      last = entry.cost;
      pending.erase(pending.begin());
      if (!pending.empty()) {
        ASSERT_EQ(list.TopDirection(), pending.front().second);
      }
    }
    ASSERT_EQ(list.Size(), pending.size());
  }
  EXPECT_GT(wraps, 20);
  // A cleared list starts again from cost 0.
  list.Clear();
  EXPECT_TRUE(list.Empty());
  ASSERT_TRUE(list.Push(7, 1));
  ASSERT_TRUE(list.Push(7, 2));
  EXPECT_EQ(list.Pop().direction, 1u);
  const jOpenList::Entry entry = list.Pop();
  EXPECT_EQ(entry.direction, 2u);
  EXPECT_EQ(entry.cost, 7u);
}

TEST(NarrowOpenList, APushThatCannotGrowABlockChangesNothing) {
  testsupport::HeapFailures heapFailures;
  jNarrowOpenList list;
  ASSERT_TRUE(list.Reserve(2));
  ASSERT_TRUE(list.Push(5, 1));
  ASSERT_TRUE(list.Push(3, 2));
  // The heap is full and so are the directions by insertion number; either block may refuse.
  for (int refused : {0, 1}) {
    int calls = 0;
    heapFailures.Fail([&calls, refused](uint32_t) { return calls++ == refused; });
    const bool pushed = list.Push(1, 3);
    heapFailures.Stop();
    EXPECT_FALSE(pushed) << "allocation " << refused << " refused";
    ASSERT_EQ(list.Size(), 2u);
  }
  EXPECT_EQ(list.Pop().direction, 2u);
  EXPECT_EQ(list.Pop().direction, 1u);
  EXPECT_TRUE(list.Push(6, 4));  // grows now
  EXPECT_EQ(list.Pop().cost, 6u);
}

}  // namespace
