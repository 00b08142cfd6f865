/*
 * Tests jPositionLog, which keeps a header entry in front of the logged positions. The first
 * LogPosition writes a header stamped with the local time and holding the entry's report value,
 * then the entry itself. GetPositionLog hands out only the entries after the header, and nothing
 * while the busy callback answers true. ClearPositionLog(0) cuts back to the header;
 * ClearPositionLog(1) frees the whole log. The fixture wires the log to a headless context whose
 * lock counts are checked, a clock the tests move forward, and a hook that makes chosen heap
 * allocations fail.
 */
#include "engine/gps/jPositionLog.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/jAlloc.h"
#include "engine/core/jTime.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/fakes/HeapFailures.h"

namespace {

using testsupport::HeadlessContext;

constexpr uint32_t kEntryBytes = sizeof(jPositionLogEntry);

jPositionLogEntry Entry(uint32_t timeS, int32_t value) {
  jPositionLogEntry entry;
  entry.localTimeS = timeS;
  entry.reportValue = value;
  return entry;
}

void ExpectEntry(const jPositionLogEntry& entry, uint32_t timeS, int32_t value) {
  EXPECT_EQ(entry.localTimeS, timeS);
  EXPECT_EQ(entry.reserved, 0);
  EXPECT_EQ(entry.reportValue, value);
}

class PositionLogTest : public ::testing::Test {
 protected:
  uint32_t Now() const { return static_cast<uint32_t>(GetLocalTimeT()); }

  testsupport::FakeClock clock;
  HeadlessContext context;
  bool busy = false;
  // The callback reads busy through this at every call, so a test can flip busy between two calls
  // to GetPositionLog; busy is declared before the log so it exists when the log is built.
  jPositionLog log{context, [this] { return busy; }};
  testsupport::HeapFailures heapFailures;
};

TEST_F(PositionLogTest, FirstAppendWritesTheHeaderThenTheEntry) {
  int32_t count = -1;
  EXPECT_EQ(log.GetPositionLog(count), nullptr);
  EXPECT_EQ(count, 0);

  const uint32_t firstTimeS = Now();
  EXPECT_EQ(firstTimeS, static_cast<uint32_t>(MakeTime(2026, 3, 14, 9, 26, 53)));
  // The lock is taken once per LogPosition and released before it returns, so the depth is back to
  // 0.
  const int takenBefore = context.TimesTaken(HeadlessContext::kPositionLog);
  EXPECT_EQ(log.LogPosition(Entry(111, 42)), 1);
  EXPECT_EQ(context.TimesTaken(HeadlessContext::kPositionLog), takenBefore + 1);
  EXPECT_EQ(context.Depth(HeadlessContext::kPositionLog), 0);
  // One append gives two entries: the header, with the clock's time in place of the entry's 111
  // but the entry's value 42, and the entry itself.
  ASSERT_EQ(log.EntryCount(), 2);
  ExpectEntry(log.Entries()[0], firstTimeS, 42);

  // Moves the clock on, so a header restamped by the second append would no longer equal
  // firstTimeS.
  clock.Advance(60000);
  EXPECT_EQ(log.LogPosition(Entry(222, -43)), 1);
  const jPositionLogEntry* entries = log.GetPositionLog(count);
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(count, 2);
  ExpectEntry(entries[0], 111, 42);
  ExpectEntry(entries[1], 222, -43);
  ExpectEntry(log.Entries()[0], firstTimeS, 42);  // the header keeps the first append's time
}

TEST_F(PositionLogTest, HeaderAloneYieldsNoEntries) {
  ASSERT_EQ(log.LogPosition(Entry(1, 5)), 1);
  ASSERT_EQ(log.LogPosition(Entry(2, 6)), 1);
  const uint32_t headerTimeS = log.Entries()[0].localTimeS;

  log.ClearPositionLog(0);
  ASSERT_EQ(log.EntryCount(), 1);
  ExpectEntry(log.Entries()[0], headerTimeS, 5);
  int32_t count = -1;
  EXPECT_EQ(log.GetPositionLog(count), nullptr);
  EXPECT_EQ(count, 0);

  log.ClearPositionLog(0);  // nothing after the header: unchanged
  EXPECT_EQ(log.EntryCount(), 1);

  // The next entry follows the old header.
  clock.Advance(5000);
  // The log is not restarted: the new entry goes after the kept header, whose time and value stay
  // those of the first append.
  ASSERT_EQ(log.LogPosition(Entry(3, 7)), 1);
  const jPositionLogEntry* entries = log.GetPositionLog(count);
  ASSERT_EQ(count, 1);
  ExpectEntry(entries[0], 3, 7);
  ExpectEntry(log.Entries()[0], headerTimeS, 5);
}

TEST_F(PositionLogTest, FreeingStartsANewHeader) {
  ASSERT_EQ(log.LogPosition(Entry(1, 5)), 1);
  // Mode 1 frees the storage, leaving count 0 and a null array; repeating it on the empty log must
  // do no harm.
  log.ClearPositionLog(1);
  EXPECT_EQ(log.EntryCount(), 0);
  EXPECT_EQ(log.Entries(), nullptr);
  log.ClearPositionLog(1);  // again on an empty log

  clock.Advance(3000);
  ASSERT_EQ(log.LogPosition(Entry(9, 8)), 1);
  ASSERT_EQ(log.EntryCount(), 2);
  // A freed log starts over, so this append writes a fresh header with the advanced time and the
  // new value 8.
  ExpectEntry(log.Entries()[0], Now(), 8);
}

TEST_F(PositionLogTest, NotHandedOutWhileTheTrafficServiceIsBusy) {
  ASSERT_EQ(log.LogPosition(Entry(1, 5)), 1);
  busy = true;
  int32_t count = -1;
  EXPECT_EQ(log.GetPositionLog(count), nullptr);
  EXPECT_EQ(count, 0);
  busy = false;
  EXPECT_NE(log.GetPositionLog(count), nullptr);
  EXPECT_EQ(count, 1);
}

TEST_F(PositionLogTest, FailedGrowthKeepsTheEntriesHeld) {
  ASSERT_EQ(log.LogPosition(Entry(1, 5)), 1);
  ASSERT_EQ(log.LogPosition(Entry(2, 6)), 1);
  // Header plus two entries is three, so the third append needs room for four; failing exactly
  // that size makes LogPosition return 0 while the three entries held stay readable.
  heapFailures.Fail([](uint32_t size) { return size == 4 * kEntryBytes; });
  EXPECT_EQ(log.LogPosition(Entry(3, 7)), 0);
  heapFailures.Stop();

  int32_t count = 0;
  const jPositionLogEntry* entries = log.GetPositionLog(count);
  ASSERT_EQ(count, 2);
  ExpectEntry(entries[0], 1, 5);
  ExpectEntry(entries[1], 2, 6);
  // With failures stopped the same growth succeeds: header plus three entries gives EntryCount 4.
  EXPECT_EQ(log.LogPosition(Entry(4, 8)), 1);  // and the log still grows afterwards
  EXPECT_EQ(log.EntryCount(), 4);
}

TEST_F(PositionLogTest, FailedFirstAllocationLeavesTheLogEmpty) {
  heapFailures.FailAll();
  EXPECT_EQ(log.LogPosition(Entry(1, 5)), 0);
  heapFailures.Stop();
  EXPECT_EQ(log.EntryCount(), 0);
  EXPECT_EQ(log.Entries(), nullptr);
}

TEST_F(PositionLogTest, FailedShrinkStillKeepsTheHeaderAlone) {
  ASSERT_EQ(log.LogPosition(Entry(1, 5)), 1);
  ASSERT_EQ(log.LogPosition(Entry(2, 6)), 1);
  const uint32_t headerTimeS = log.Entries()[0].localTimeS;
  heapFailures.FailAll();
  log.ClearPositionLog(0);
  heapFailures.Stop();
  ASSERT_EQ(log.EntryCount(), 1);
  ExpectEntry(log.Entries()[0], headerTimeS, 5);
  ASSERT_EQ(log.LogPosition(Entry(3, 7)), 1);
  int32_t count = 0;
  const jPositionLogEntry* entries = log.GetPositionLog(count);
  ASSERT_EQ(count, 1);
  ExpectEntry(entries[0], 3, 7);
}

TEST_F(PositionLogTest, ClearLastReportValueMatchesTheMagnitudeOfTheLastEntryOnly) {
  struct Case {
    const char* label;
    int32_t lastValue;
    int32_t chart;
    int32_t expected;
  };
  // Each case logs chart first and lastValue second. Only the second entry is cleared, to 0, and
  // only when both have the same magnitude: 7 against -7 matches either way round, 8 against 7 is
  // kept, INT32_MIN against itself clears.
  const Case cases[] = {
      {"same value", 7, 7, 0},
      {"negated entry", -7, 7, 0},
      {"negated chart", 7, -7, 0},
      {"other chart", 8, 7, 8},
      {"most negative value", INT32_MIN, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Frees the log so every case begins with its own header; GetPositionLog skips that header,
    // which makes entries[0] the chart entry.
    log.ClearPositionLog(1);
    ASSERT_EQ(log.LogPosition(Entry(1, c.chart)), 1);
    ASSERT_EQ(log.LogPosition(Entry(2, c.lastValue)), 1);
    EXPECT_TRUE(log.ClearLastReportValue(c.chart));
    int32_t count = 0;
    const jPositionLogEntry* entries = log.GetPositionLog(count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(entries[0].reportValue, c.chart);  // only the last entry is touched
    EXPECT_EQ(entries[1].reportValue, c.expected);
  }
  log.ClearPositionLog(1);
  EXPECT_TRUE(log.ClearLastReportValue(7));  // an empty log is left alone
  EXPECT_EQ(log.EntryCount(), 0);
}

}  // namespace
