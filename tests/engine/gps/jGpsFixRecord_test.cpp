#include "engine/gps/jGpsFixRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(GpsFixRecord, StoresFollowTheRecordRules) {
  jGpsFixRecord record;
  jGpsFix fix = record.Snapshot();
  EXPECT_EQ(fix.fixState, kFixStateReset);
  EXPECT_EQ(fix.shownState, kFixStateReset);
  EXPECT_EQ(fix.courseDeg, kGpsNoCourse);
  EXPECT_EQ(fix.silenceLimitMs, 15000u);

  record.SetFixState(1.2);
  EXPECT_EQ(record.Snapshot().fixState, static_cast<double>(1.2f));  // through single precision
  EXPECT_EQ(record.Take(&fix), kNewReceiverData);
  EXPECT_EQ(record.Take(nullptr), kNoNewData);  // taken once

  record.SetFix(0.1, 0.2, 3.0, 40.0, 777);
  record.SetFixPosition(0.3, 0.4);  // keeps the fix time
  fix = record.Snapshot();
  EXPECT_EQ(fix.latitude, 0.3);
  EXPECT_EQ(fix.longitude, 0.4);
  EXPECT_EQ(fix.speedMps, 3.0);
  EXPECT_EQ(fix.courseDeg, 40.0);
  EXPECT_EQ(fix.fixTickMs, 777u);
  EXPECT_EQ(fix.newData, kNewReceiverData);

  record.Accept(1000);
  record.Accept(2500);
  fix = record.Snapshot();
  EXPECT_EQ(fix.acceptedFixMs, 2500u);
  EXPECT_EQ(fix.previousAcceptedFixMs, 1000u);

  record.Update([](jGpsFix& f) {
    f.hadFix = 1;
    f.receiverTalks = 1;
    f.utcDate = 10203;
  });
  record.Reset();
  fix = record.Snapshot();
  EXPECT_EQ(fix.fixState, kFixStateReset);
  EXPECT_EQ(fix.courseDeg, kGpsNoCourse);
  EXPECT_EQ(fix.speedMps, 0.0);
  EXPECT_EQ(fix.latitude, 0.0);
  EXPECT_EQ(fix.newData, kNoNewData);
  EXPECT_EQ(fix.hadFix, 0);
  EXPECT_EQ(fix.receiverTalks, 0);
  EXPECT_EQ(fix.acceptedFixMs, 2500u);  // the guidance step's times stay
  EXPECT_EQ(fix.utcDate, 10203);
}

// A receiver that hangs up just after its last fix (a feed ending at the finish): the fix the
// guidance step has not taken yet is taken with its own state, and the loss shows at the next
// take. Without a pending fix, or once the receiver speaks again, nothing is held back.
TEST(GpsFixRecord, AReceiverGoneKeepsItsLastFixForTheNextTake) {
  jGpsFixRecord record;
  record.SetFix(0.1, 0.2, 0.0, 40.0, 100);
  record.SetFixState(1.0);
  record.SetReceiverGone(kFixStateNoSignal);
  jGpsFix fix;
  ASSERT_EQ(record.Take(&fix), kNewReceiverData);
  EXPECT_EQ(fix.fixState, 1.0);
  EXPECT_EQ(fix.latitude, 0.1);
  ASSERT_EQ(record.Take(&fix), kNewReceiverData);
  EXPECT_EQ(fix.fixState, kFixStateNoSignal);
  EXPECT_EQ(record.Take(nullptr), kNoNewData);

  // Nothing pending: the loss is stored at once.
  record.SetReceiverGone(kFixStateNoSignal);
  EXPECT_EQ(record.Snapshot().fixState, kFixStateNoSignal);

  // The receiver back with a new fix before the take: its word wins.
  record.SetFix(0.3, 0.4, 5.0, 90.0, 200);
  record.SetFixState(1.5);
  record.SetReceiverGone(kFixStateNoSignal);
  record.SetFix(0.5, 0.6, 5.0, 90.0, 300);
  ASSERT_EQ(record.Take(&fix), kNewReceiverData);
  EXPECT_EQ(fix.latitude, 0.5);
  EXPECT_EQ(record.Take(&fix), kNoNewData);
  EXPECT_EQ(record.Snapshot().fixState, 1.5);

  // A pending fix without a usable state is nothing to keep.
  record.SetFixState(kFixStateNoFix);
  record.SetReceiverGone(kFixStateNoSignal);
  EXPECT_EQ(record.Snapshot().fixState, kFixStateNoSignal);
}

// A writer stores fixes whose every field carries the same number; readers never see two
// numbers in one snapshot, and a take never loses a store.
TEST(GpsFixRecord, ReadersNeverSeeATornFix) {
  jGpsFixRecord record;
  constexpr int kStores = 20000;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread writer([&] {
    for (int i = 1; i <= kStores; ++i) {
      record.Update([i](jGpsFix& fix) {
        fix.SetFix(i, i, i, i, static_cast<uint32_t>(i));
        fix.SetFixState(i);
      });
    }
    done = true;
  });
  int takes = 0;
  double last = 0.0;
  while (!done.load() || record.Snapshot().newData != kNoNewData) {
    jGpsFix fix;
    if (record.Take(&fix) == kNoNewData) continue;
    ++takes;
    const double v = fix.latitude;
    if (fix.longitude != v || fix.speedMps != v || fix.courseDeg != v ||
        fix.fixTickMs != static_cast<uint32_t>(v) || fix.fixState != v) {
      ++torn;
    }
    EXPECT_GE(v, last);  // stores are seen in order
    last = v;
  }
  writer.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(takes, 0);
  EXPECT_EQ(last, kStores);  // the last store was taken
}

}  // namespace
