// jOpenList (engine/route/jOpenList.cpp): pop order and running out of memory.
#include "engine/route/jOpenList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/jAlloc.h"

namespace {

// Entries leave by cost, and those of equal cost in the order they came, also when pushes and
// pops interleave and the block grows past its first size.
TEST(OpenList, PopsByCostThenFirstInFirstOut) {
  std::mt19937 rng(7);
  jOpenList list;
  std::vector<std::pair<uint64_t, uint32_t>> pending;  // (cost, insertion number), kept sorted
  uint32_t inserted = 0;
  for (int step = 0; step < 20000; ++step) {
    if (pending.empty() || rng() % 3 != 0) {
      const uint64_t cost = rng() % 16;  // few costs, many ties
      ASSERT_TRUE(list.Push(cost, inserted));
      pending.insert(std::upper_bound(pending.begin(), pending.end(),
                                      std::make_pair(cost, inserted)),
                     {cost, inserted});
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
  jOpenList list;
  ASSERT_TRUE(list.Reserve(2));
  ASSERT_TRUE(list.Push(5, 1));
  ASSERT_TRUE(list.Push(3, 2));
  jSetHeapFailureHook([](uint32_t) { return true; });
  const bool pushed = list.Push(1, 3);
  jSetHeapFailureHook({});
  EXPECT_FALSE(pushed);
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.Pop().direction, 2u);
  EXPECT_EQ(list.Pop().direction, 1u);
}

}  // namespace
