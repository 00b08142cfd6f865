/*
 * Tests jWorkBuffer, a fixed block of kBytes switched by Set: on allocates it, off frees it. Used
 * counts the bytes taken from it and is clamped to kBytes.
 */
#include "engine/map/jWorkBuffer.h"

#include <gtest/gtest.h>

#include "engine/core/jAlloc.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

namespace {

TEST(WorkBuffer, TheSwitchAllocatesAndFrees) {
  jWorkBuffer buffer;
  EXPECT_FALSE(buffer.IsOn());
  EXPECT_EQ(buffer.Data(), nullptr);
  buffer.Set(true);
  EXPECT_TRUE(buffer.IsOn());
  ASSERT_NE(buffer.Data(), nullptr);
  buffer.SetUsed(100);
  uint8_t* data = buffer.Data();
  buffer.Set(true);  // already on: nothing changes
  EXPECT_EQ(buffer.Data(), data);
  EXPECT_EQ(buffer.Used(), 100u);
  EXPECT_TRUE(buffer.Alloc());  // empties, keeps the block
  EXPECT_EQ(buffer.Data(), data);
  EXPECT_EQ(buffer.Used(), 0u);
  buffer.SetUsed(5000);
  EXPECT_EQ(buffer.Used(), jWorkBuffer::kBytes);
  buffer.Set(false);
  EXPECT_FALSE(buffer.IsOn());
  EXPECT_EQ(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.Used(), 0u);
}

TEST(WorkBuffer, WithoutMemoryTheSwitchStaysOff) {
  testsupport::HeapFailures heapFailures;
  testsupport::ScopedProgramFolder folder;  // the error log goes there
  // Only allocations of exactly kBytes fail, so the buffer's block is refused while other
  // allocations, such as for the error log, go through.
  heapFailures.Fail([](uint32_t size) { return size == jWorkBuffer::kBytes; });
  jWorkBuffer buffer;
  buffer.Set(true);
  heapFailures.Stop();
  // With failures stopped and the out-of-memory flag cleared, the same Set succeeds, so a refused
  // allocation leaves nothing behind that blocks a retry.
  SetOutOfMemoryFlag(0);
  EXPECT_FALSE(buffer.IsOn());
  EXPECT_EQ(buffer.Data(), nullptr);
  buffer.Set(true);
  EXPECT_TRUE(buffer.IsOn());
}

}  // namespace
