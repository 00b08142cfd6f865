/*
 * Checks that LogTimeStamp writes the fake clock's local time to the minute, cuts it to a short
 * buffer while keeping the terminator, returns its buffer, and returns null for a null buffer.
 */
#include "engine/screen/jLogTimeStamp.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fakes/FakeClock.h"

namespace {

TEST(LogTimeStamp, WritesTheLocalMinuteAndCutsToTheBuffer) {
  testsupport::FakeClock clock({2026, 3, 4, 5, 6, 7, 8, 3});
  char buffer[kLogTimeStampChars];
  EXPECT_EQ(LogTimeStamp(buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), "2026-03-04 05:06");
  char shortBuffer[5];
  LogTimeStamp(shortBuffer, sizeof shortBuffer);
  EXPECT_EQ(std::string(shortBuffer), "2026");
  EXPECT_EQ(LogTimeStamp(nullptr, 10), nullptr);
}

}  // namespace
