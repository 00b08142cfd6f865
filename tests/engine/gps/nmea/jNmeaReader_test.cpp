#include "engine/gps/nmea/jNmeaReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/gps/jDeadReckoning.h"
#include "engine/gps/nmea/jNmeaHost.h"
#include "engine/gps/nmea/jNmeaRefusal.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::FakeClock;
using testsupport::GgaFields;
using testsupport::GgaSentence;
using testsupport::RmcFields;
using testsupport::RmcSentence;

// A port the test scripts read by read, on the fake clock: each read returns its bytes and
// moves the clock by its time. The synthetic sources' sleeps move the clock too.
class ScriptedHost : public jNmeaHost {
 public:
  struct Read {
    std::string bytes;
    uint32_t takesMs = 0;
    bool fails = false;
  };

  explicit ScriptedHost(FakeClock& clock) : m_clock(clock) {}

  bool ThreadsRunning() override { return running; }
  bool PortOpen() override { return open; }
  int ReadPort(uint8_t* buffer, int capacity) override {
    ++portReads;
    if (endless.empty() && reads.empty()) return 0;
    Read read;
    if (!reads.empty()) {
      read = reads.front();
      reads.pop_front();
    } else {
      read = {endless, endlessTakesMs};
    }
    m_clock.Advance(read.takesMs);
    if (onRead) onRead();
    if (read.fails) return -1;
    const int count = std::min(capacity, static_cast<int>(read.bytes.size()));
    std::memcpy(buffer, read.bytes.data(), static_cast<size_t>(count));
    return count;
  }
  void SetDataEvent() override { ++dataEvents; }
  void OnGpsSilence(uint32_t limitMs, uint32_t acceptedMs) override {
    silences.emplace_back(limitMs, acceptedMs);
  }
  void SetSystemClock(int32_t date, int32_t timeMs) override {
    clockSets.emplace_back(date, timeMs);
    if (onClockSet) onClockSet();
  }
  int OfferSentence(std::string_view sentence) override {
    offered.emplace_back(sentence);
    return 0;
  }
  uint32_t PredictionIntervalMs() override { return predictionIntervalMs; }
  void Sleep(uint32_t ms) override {
    sleptMs += ms;
    m_clock.Advance(ms);
    if (onSleep) onSleep();
  }

  void Queue(std::string bytes, uint32_t takesMs = 10) {
    reads.push_back({std::move(bytes), takesMs, false});
  }

  bool running = true;
  bool open = true;
  std::deque<Read> reads;
  std::string endless;  // returned by every read once the script is done, when not empty
  uint32_t endlessTakesMs = 0;
  std::function<void()> onRead;
  std::function<void()> onSleep;
  std::function<void()> onClockSet;  // while the pass parses an "RMC" with a date
  int portReads = 0;
  int dataEvents = 0;
  std::vector<std::pair<uint32_t, uint32_t>> silences;
  std::vector<std::pair<int32_t, int32_t>> clockSets;
  std::vector<std::string> offered;
  uint32_t predictionIntervalMs = 100;
  uint32_t sleptMs = 0;

 private:
  FakeClock& m_clock;
};

class NmeaReaderTest : public ::testing::Test {
 protected:
  FakeClock clock;  // ticks start at 1000: no silence before the limit
  ScriptedHost host{clock};
  jNmeaReader reader{host};

  jGpsFix Fix() const { return reader.Record().Snapshot(); }
};

std::string Line(const std::string& sentence) { return sentence + "\r\n"; }

RmcFields RmcAt(double latitudeDeg) {
  RmcFields rmc;
  rmc.latitudeDeg = latitudeDeg;
  return rmc;
}

GgaFields GgaWithoutFix() {
  GgaFields gga;
  gga.quality = 0;
  return gga;
}

// The pass parses its "RMC" and "GGA" in the order they arrived, "GGA" first when they came
// together; a failing "GGA" after a good "RMC" leaves no fix, before it the "RMC" wins.
TEST_F(NmeaReaderTest, ParsesTheKeptSentencesInArrivalOrder) {
  struct Case {
    const char* label;
    std::vector<std::string> reads;
    double state;
  };
  const std::string rmc = Line(RmcSentence({}));
  const std::string badGga = Line(GgaSentence(GgaWithoutFix()));
  const Case cases[] = {
      {"RMC, then GGA without fix", {rmc, badGga}, kFixStateNoFix},
      {"GGA without fix, then RMC", {badGga, rmc}, kFixStateUnknownPrecision},
      {"both in one read: GGA first", {rmc + badGga}, kFixStateUnknownPrecision},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reader.Record().Reset();
    for (const std::string& bytes : c.reads) host.Queue(bytes);
    host.dataEvents = 0;
    EXPECT_EQ(reader.ReadNmea(), 1);
    EXPECT_EQ(Fix().fixState, c.state);
    EXPECT_EQ(host.dataEvents, 1);
  }
}

// The guidance step may take the record at any moment of a pass. While the pass parses its
// "GGA" and "RMC" the step finds the fix before, never the new position with the last fix's
// speed, course and time; once the pass is done, the whole new fix. What the step wrote
// meanwhile (the accepted-fix time) stays.
TEST_F(NmeaReaderTest, APassPublishesItsSentencesAsOneFix) {
  host.Queue(Line(RmcSentence(RmcAt(10.0))));
  ASSERT_EQ(reader.ReadNmea(), 1);
  const jGpsFix last = Fix();
  reader.Record().Take(nullptr);
  clock.Advance(1000);

  RmcFields rmc = RmcAt(11.0);
  rmc.speedKnots = 10.0;
  rmc.courseDeg = 200.0;
  GgaFields gga;
  gga.latitudeDeg = 11.0;
  gga.dilution = "1.5";
  std::vector<std::pair<uint8_t, jGpsFix>> taken;
  const uint32_t acceptedMs = clock.TickCountMs() - 1;
  host.onClockSet = [&] {
    jGpsFix fix;
    const uint8_t kind = reader.Record().Take(&fix);
    taken.emplace_back(kind, fix);
    reader.Record().Accept(acceptedMs);
  };
  host.Queue(Line(GgaSentence(gga)) + Line(RmcSentence(rmc)));  // "GGA" first, parsed first
  ASSERT_EQ(reader.ReadNmea(), 1);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].first, kNoNewData);
  EXPECT_EQ(taken[0].second.latitude, last.latitude);
  EXPECT_EQ(taken[0].second.fixState, last.fixState);

  jGpsFix fix;
  ASSERT_EQ(reader.Record().Take(&fix), kNewReceiverData);
  EXPECT_NEAR(fix.latitude, 11.0 * kRadiansPerDegree, 1e-9);
  EXPECT_NEAR(fix.speedMps, 10.0 * kMpsPerKnot, 1e-9);
  EXPECT_EQ(fix.courseDeg, 200.0);
  EXPECT_EQ(fix.fixTickMs, clock.TickCountMs());
  EXPECT_EQ(fix.fixState, 1.5);
  EXPECT_EQ(fix.acceptedFixMs, acceptedMs);
}

TEST_F(NmeaReaderTest, KeepsOnlyTheLastSentenceOfEachType) {
  host.Queue(Line(RmcSentence(RmcAt(10.0))) + Line(RmcSentence(RmcAt(20.0))));
  host.Queue(Line(RmcSentence(RmcAt(30.0))));
  ASSERT_EQ(reader.ReadNmea(), 1);
  EXPECT_NEAR(Fix().latitude, 30.0 * kRadiansPerDegree, 1e-9);
  EXPECT_EQ(host.clockSets.size(), 1u);  // one "RMC" parsed
  EXPECT_EQ(host.clockSets[0], std::make_pair(230394, 123519000));
  EXPECT_EQ(Fix().fixTickMs, clock.TickCountMs());
}

TEST_F(NmeaReaderTest, ASentenceSplitAcrossPassesIsParsedInTheSecond) {
  const std::string rmc = Line(RmcSentence(RmcAt(12.0)));
  host.Queue(rmc.substr(0, 30));
  EXPECT_EQ(reader.ReadNmea(), 0);
  EXPECT_EQ(Fix().fixState, kFixStateReset);
  EXPECT_EQ(reader.SentencePosition(), 30);
  host.Queue(rmc.substr(30));
  EXPECT_EQ(reader.ReadNmea(), 1);
  EXPECT_NEAR(Fix().latitude, 12.0 * kRadiansPerDegree, 1e-9);
}

TEST_F(NmeaReaderTest, OffersEverySentenceAndNotesThatTheReceiverTalks) {
  host.Queue("$GPGSV,1,1,00*79\r\n$GPXYZ,1*00\r\n");
  EXPECT_EQ(reader.ReadNmea(), 0);
  EXPECT_EQ(host.offered, (std::vector<std::string>{"$GPGSV,1,1,00*79", "$GPXYZ,1*00"}));
  EXPECT_EQ(Fix().receiverTalks, 1);
  EXPECT_EQ(Fix().newData, kNoNewData);
}

TEST_F(NmeaReaderTest, StopsWithZeroWhenThePortClosesOrTheThreadsStop) {
  host.open = false;
  host.Queue(Line(RmcSentence({})));
  EXPECT_EQ(reader.ReadNmea(), 0);
  EXPECT_EQ(host.portReads, 0);

  host.open = true;
  host.onRead = [&] { host.running = false; };
  EXPECT_EQ(reader.ReadNmea(), 0);
  EXPECT_EQ(Fix().fixState, kFixStateReset);  // what was read is not parsed
  EXPECT_EQ(host.dataEvents, 0);
}

TEST_F(NmeaReaderTest, AFailedReadEndsThePassQuietly) {
  host.reads.push_back({"", 0, true});
  EXPECT_EQ(reader.ReadNmea(), 0);
  EXPECT_EQ(host.dataEvents, 0);
}

// Data keeps coming for the whole deadline without an "RMC" or "GGA": no fix.
TEST_F(NmeaReaderTest, DataWithoutFixSentencesForTheDeadlineMeansNoFix) {
  reader.Record().Accept(clock.TickCountMs());  // a fix was accepted just now
  host.endless = "$GPGSV,1,1,00*79\r\n";
  host.endlessTakesMs = 400;
  const uint32_t start = clock.TickCountMs();
  EXPECT_EQ(reader.ReadNmea(), 1);
  EXPECT_GE(clock.TickCountMs() - start, kPassDeadlineMs);
  EXPECT_LT(clock.TickCountMs() - start, kPassDeadlineMs + 400);
  EXPECT_EQ(Fix().fixState, kFixStateNoFix);
  EXPECT_EQ(host.dataEvents, 1);
  EXPECT_TRUE(host.silences.empty());
}

TEST_F(NmeaReaderTest, SilenceAfterTheLimitMeansNoSignalWithOneNoticePerLimit) {
  host.Queue(Line(RmcSentence({})));
  ASSERT_EQ(reader.ReadNmea(), 1);
  const uint32_t accepted = clock.TickCountMs();
  reader.Record().Accept(accepted);
  reader.Record().Take(nullptr);
  reader.OnReaderStart();

  clock.SetTicks(accepted + kGpsSilenceLimitMs);  // not more than the limit yet
  host.dataEvents = 0;
  EXPECT_EQ(reader.ReadNmea(), 0);
  EXPECT_EQ(Fix().fixState, kFixStateUnknownPrecision);
  EXPECT_EQ(host.dataEvents, 0);

  clock.Advance(1);
  EXPECT_EQ(reader.ReadNmea(), 1);
  EXPECT_EQ(Fix().fixState, kFixStateNoSignal);
  ASSERT_EQ(host.silences.size(), 1u);
  EXPECT_EQ(host.silences[0], std::make_pair(kGpsSilenceLimitMs, accepted));
  EXPECT_EQ(host.dataEvents, 1);

  clock.Advance(kGpsSilenceLimitMs);  // not more than the limit since the last notice
  EXPECT_EQ(reader.ReadNmea(), 0);
  clock.Advance(1);
  EXPECT_EQ(reader.ReadNmea(), 1);
  EXPECT_EQ(host.silences.size(), 2u);
}

TEST_F(NmeaReaderTest, SilenceWithoutAFixGivesNoSignalButNoNotice) {
  clock.SetTicks(kGpsSilenceLimitMs + 5000);
  EXPECT_EQ(reader.ReadNmea(), 1);
  EXPECT_EQ(Fix().fixState, kFixStateNoSignal);
  EXPECT_TRUE(host.silences.empty());
}

// Dead reckoning runs between reads only when the receiver's fix is late: after the
// prediction interval, before 6 s, not more often than the interval.
TEST_F(NmeaReaderTest, PredictsBetweenFixesOnTheRedrawInterval) {
  host.Queue(Line(RmcSentence({})));
  ASSERT_EQ(reader.ReadNmea(), 1);
  const jGpsFix fix = Fix();
  reader.Record().Take(nullptr);
  jFollowedPosition followed;
  followed.latitude = fix.latitude;
  followed.longitude = fix.longitude;
  followed.speedMps = 10.0;
  followed.previousSpeedMps = 10.0;
  followed.courseDeg = 0.0;
  host.SetFollowedPosition(followed);
  host.predictionIntervalMs = 40;  // counts as 100

  struct Step {
    uint32_t sinceFixMs;
    bool predicts;
  };
  const Step steps[] = {
      {100, false},                               // not beyond the interval
      {101, true},  {150, false},                 // less than an interval since the last prediction
      {202, true},  {5999, true}, {6000, false},  // too old
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.sinceFixMs);
    clock.SetTicks(fix.fixTickMs + step.sinceFixMs);
    host.dataEvents = 0;
    EXPECT_EQ(reader.ReadNmea(), 0);
    const jGpsFix now = Fix();
    EXPECT_EQ(now.newData, step.predicts ? kNewPredictedData : kNoNewData);
    EXPECT_EQ(host.dataEvents, step.predicts ? 1 : 0);
    if (step.predicts) {
      EXPECT_NEAR((now.latitude - fix.latitude) / kEarthRadiansPerMetre,
                  10.0 * step.sinceFixMs / 1000, 1e-6);
      reader.Record().Take(nullptr);
    }
  }

  // Not while the record holds a fix nobody took yet, nor at the speed limits.
  clock.SetTicks(fix.fixTickMs + 1000);
  reader.Record().Update([](jGpsFix& f) { f.newData = kNewReceiverData; });
  reader.ReadNmea();
  EXPECT_EQ(Fix().newData, kNewReceiverData);
  reader.Record().Take(nullptr);
  for (const double speed : {0.5, 70.0}) {
    followed.speedMps = speed;
    host.SetFollowedPosition(followed);
    clock.Advance(150);
    reader.ReadNmea();
    EXPECT_EQ(Fix().newData, kNoNewData) << speed;
  }
}

TEST_F(NmeaReaderTest, ReplayPlaysTheTrackOnceASecond) {
  EXPECT_FALSE(reader.Replay().Start({}));
  EXPECT_FALSE(reader.Replay().Start({{0.1, 0.2}}));  // a track needs two points
  EXPECT_FALSE(reader.Replay().Active());

  const jGeoPoint a{0.5, 0.2};
  const jGeoPoint b{0.5, 0.2 + 0.0001 / std::cos(0.5)};  // 0.0001 rad east of a
  const jGeoPoint c{0.5001, 0.2};
  ASSERT_TRUE(reader.Replay().Start({a, b, c}));
  host.Queue(Line(RmcSentence({})));  // the port is not read while a replay runs

  struct Expect {
    jGeoPoint at;
    double courseDeg;
  };
  const Expect expected[] = {{a, 90.0}, {b, 315.0}, {a, 90.0}};  // after b it starts again
  for (const Expect& e : expected) {
    const uint32_t before = clock.TickCountMs();
    host.dataEvents = 0;
    ASSERT_EQ(reader.ReadNmea(), 1);
    const jGpsFix fix = Fix();
    EXPECT_EQ(fix.latitude, e.at.latitude);
    EXPECT_EQ(fix.longitude, e.at.longitude);
    EXPECT_NEAR(fix.courseDeg, e.courseDeg, 0.05);
    EXPECT_EQ(fix.fixState, 1.0);
    EXPECT_EQ(fix.newData, kNewReceiverData);
    EXPECT_EQ(fix.fixTickMs, before);
    EXPECT_EQ(host.dataEvents, 1);
    EXPECT_EQ(clock.TickCountMs() - before, kReplayStepSleepMs);
  }
  EXPECT_NEAR(Fix().speedMps, 0.0001 * 57.29577951308232 * 111120.0, 1e-6);
  EXPECT_EQ(host.portReads, 0);
  reader.Replay().Stop();
  EXPECT_EQ(reader.ReadNmea(), 1);  // the port again
  EXPECT_EQ(host.portReads, 2);
}

TEST_F(NmeaReaderTest, SimulatedDriveMovesTheFollowedPosition) {
  const jGeoPoint start{0.9, 0.5};
  reader.Simulation().Start(start, 10.0, 0.0);
  host.Queue(Line(RmcSentence({})));  // not read while simulating

  // First read: the start, then the passes wait for the guidance step to take it.
  ASSERT_EQ(reader.ReadNmea(), 1);
  EXPECT_EQ(reader.Simulation().State(), jSimulatedDrive::kMoving);
  EXPECT_EQ(Fix().latitude, start.latitude);
  EXPECT_EQ(Fix().fixState, 1.0);
  EXPECT_EQ(host.dataEvents, 1);
  EXPECT_EQ(host.sleptMs, 4 * kSimulationPassSleepMs);

  // With a guidance step that takes each fix during the pause, every pass moves the car.
  host.SetFollowedPosition({start.latitude, start.longitude, 0.0, 10.0, 10.0});
  host.onSleep = [&] { reader.Record().Take(nullptr); };
  host.dataEvents = 0;
  ASSERT_EQ(reader.ReadNmea(), 1);
  EXPECT_EQ(host.dataEvents, 4);
  const jFollowedPosition moved = host.FollowedPosition();
  EXPECT_GT(moved.latitude, start.latitude);
  // 1.75 s since the start (the first read's skipped passes included) at 10 m/s, give or
  // take the swing of up to 2.8 m/s.
  const double metres = (moved.latitude - start.latitude) / kEarthRadiansPerMetre;
  EXPECT_GT(metres, 1.75 * 7.2 * 0.99);
  EXPECT_LT(metres, 1.75 * 12.8);
  const jGpsFix fix = Fix();
  EXPECT_EQ(fix.latitude, moved.latitude);
  EXPECT_EQ(fix.fixState, 1.0);
  EXPECT_EQ(host.portReads, 0);

  // The drive ends after 500 steps and then reports no signal. Until then every fix is as
  // precise as the first (a dilution below 2: the signal indicator's five filled bars), as a
  // good receiver's are, however long the drive.
  double worstState = 0.0;
  for (int i = 0; i < 200 && reader.Simulation().State() != jSimulatedDrive::kOff; ++i) {
    reader.ReadNmea();
    if (reader.Simulation().State() != jSimulatedDrive::kOff) {
      worstState = std::max(worstState, Fix().fixState);
    }
  }
  EXPECT_EQ(worstState, 1.0);
  EXPECT_EQ(reader.Simulation().State(), jSimulatedDrive::kOff);
  reader.ReadNmea();
  EXPECT_EQ(Fix().fixState, kFixStateNoSignal);

  reader.Simulation().Stop();
  EXPECT_EQ(reader.ReadNmea(), 1);  // the port again
  EXPECT_EQ(host.portReads, 2);
}

}  // namespace

namespace {

// Given a path, the simulated car drives along it at its speed, heading along each leg, and
// stands at its end with speed 0.
TEST_F(NmeaReaderTest, SimulatedDriveAlongAPathFollowsItAndStandsAtItsEnd) {
  // North 50 m, then east 50 m (radians; the east leg widened by the latitude).
  const double lat = 0.9;
  const double north = 50.0 * kEarthRadiansPerMetre;
  const double east = north / std::cos(lat);
  const std::vector<jGeoPoint> path = {{lat, 0.5}, {lat + north, 0.5}, {lat + north, 0.5 + east}};
  EXPECT_FALSE(reader.Simulation().StartAlong({path[0]}, 10.0));
  ASSERT_TRUE(reader.Simulation().StartAlong(path, 10.0));
  host.onSleep = [&] { reader.Record().Take(nullptr); };

  // Each read is four passes a quarter of a second apart; the first starts at the path's first
  // point heading north and ends 0.75 s on.
  struct Step {
    double northM;
    double eastM;
    double courseDeg;
    double speedMps;
  } steps[] = {{7.5, 0, 0, 10},   {17.5, 0, 0, 10},  {27.5, 0, 0, 10},  {37.5, 0, 0, 10},
               {47.5, 0, 0, 10},  {50, 7.5, 90, 10}, {50, 17.5, 90, 10}, {50, 27.5, 90, 10},
               {50, 37.5, 90, 10}, {50, 47.5, 90, 10}, {50, 50, 90, 0},   {50, 50, 90, 0}};
  for (const Step& s : steps) {
    ASSERT_EQ(reader.ReadNmea(), 1);
    const jGpsFix fix = Fix();
    // Within a centimetre: the east leg's length is measured at its own latitude.
    EXPECT_NEAR((fix.latitude - lat) / kEarthRadiansPerMetre, s.northM, 0.01)
        << s.northM << "," << s.eastM;
    EXPECT_NEAR((fix.longitude - 0.5) * std::cos(lat) / kEarthRadiansPerMetre, s.eastM, 0.01)
        << s.northM << "," << s.eastM;
    EXPECT_NEAR(fix.courseDeg, s.courseDeg, 1e-6) << s.northM << "," << s.eastM;
    EXPECT_EQ(fix.speedMps, s.speedMps) << s.northM << "," << s.eastM;
    EXPECT_EQ(fix.fixState, 1.0) << s.northM << "," << s.eastM;  // as precise all the way
    EXPECT_EQ(host.FollowedPosition().latitude, fix.latitude);
  }
  EXPECT_EQ(reader.Simulation().State(), jSimulatedDrive::kMoving);
  EXPECT_EQ(host.portReads, 0);
}

// The pass's kept sentence is parsed whole: one longer than the parser reads is refused as too
// long with its own length, and one with a bad checksum names both sums.
TEST_F(NmeaReaderTest, KeptSentencesAreRefusedWithTheirOwnValues) {
  testsupport::ScopedProgramFolder folder;  // the refusals' log lines go there
  const std::string overlong = testsupport::NmeaSentence("GPRMC,123519,A" + std::string(300, ','));
  std::string flipped = RmcSentence({});
  flipped[20] = flipped[20] == '1' ? '2' : '1';
  struct Case {
    const char* label;
    std::string sentence;
    jNmeaRefusal kind;
    int64_t first;
  };
  const Case cases[] = {
      {"too long", overlong, jNmeaRefusal::kTooLong, static_cast<int64_t>(overlong.size())},
      {"bad checksum", flipped, jNmeaRefusal::kBadChecksum,
       std::stoll(flipped.substr(flipped.size() - 2), nullptr, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    reader.Record().Reset();
    host.Queue(Line(c.sentence));
    EXPECT_EQ(reader.ReadNmea(), 0);
    EXPECT_EQ(Fix().hadFix, 0);
    EXPECT_EQ(jLastRefusal<jNmeaRefusal>().kind, c.kind);
    ASSERT_FALSE(jLastRefusal<jNmeaRefusal>().Values().empty());
    EXPECT_EQ(jLastRefusal<jNmeaRefusal>().Values()[0], c.first);
  }
}

}  // namespace
