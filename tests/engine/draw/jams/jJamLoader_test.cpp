#include "engine/draw/jams/jJamLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jTime.h"
#include "engine/draw/jDateSerial.h"
#include "engine/map/update/jJamFile.h"
#include "engine/map/jMapTableOps.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tools/mapwriter/JamFileWriter.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessDrawContext;
using mapwriter::JamFileWriter;
using mapwriter::JamRecordV3;

// The fake clock's local time, 2026-03-14 09:26:53.
const jTimeT kNow = MakeTime(2026, 3, 14, 9, 26, 53);

// A jam time (days since 1899-12-30) deltaS seconds from now.
double DaysFromNow(jTimeT deltaS) {
  return kDateSerialEpoch1970 + static_cast<double>(kNow + deltaS) / 86400.0;
}

struct Row {
  int32_t segment;
  int32_t forward;
  int32_t backward;
  bool operator==(const Row&) const = default;
};

std::vector<Row> RowsOf(const jJamTable& table) {
  std::vector<Row> rows;
  for (int32_t i = 0; i < table.Count(); ++i) {
    rows.push_back({table.Segments()[i], table.Forward()[i], table.Backward()[i]});
  }
  return rows;
}

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "(" << row.segment << ", " << row.forward << ", " << row.backward << ")";
}

// A context with the map "city.dcm" (title "City", version 7) current, on a fake clock.
class JamLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::WriteTestMap(mapPath));
    ASSERT_TRUE(testsupport::AddUnopenedMap(context, mapPath));
    ASSERT_EQ(context.SelectMapByName(mapPath), 0);
    context.statusTexts.clear();
  }

  JamFileWriter CityJams() const {
    JamFileWriter writer;
    writer.Kind('M').Version(3).Name("City").MapVersion(7);
    return writer;
  }
  void WriteJams(const std::string& bytes) {
    ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"city.jam"), bytes));
  }
  // User marks as the shell's jam-report code leaves them: engine blocks of segments and times.
  void SetMarks(const std::vector<std::pair<int32_t, jTimeT>>& marks) {
    const auto n = static_cast<uint32_t>(marks.size());
    context.userJamSegments =
        static_cast<int32_t*>(jAlloc(n * sizeof(int32_t), __FILE__, __LINE__));
    context.userJamTimes = static_cast<uint32_t*>(jAlloc(n * sizeof(uint32_t), __FILE__, __LINE__));
    for (uint32_t i = 0; i < n; ++i) {
      context.userJamSegments[i] = marks[i].first;
      context.userJamTimes[i] = static_cast<uint32_t>(marks[i].second);
    }
    context.userJamCount = static_cast<int32_t>(n);
  }
  void SetRouteEnds() {
    context.routeStart = {0.96, 0.65};
    context.routeFinish = {0.97, 0.66};
  }

  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  HeadlessDrawContext context;
  const std::u16string mapPath = folder.File(u"city.dcm");
};

TEST_F(JamLoaderTest, TheJamFileIsNamedAfterTheMapStemInTheProgramFolder) {
  EXPECT_EQ(JamFilePath(context, u"/maps/City.v2.dcm.zip"), folder.File(u"City.v2.jam"));
  EXPECT_EQ(JamFilePath(context, u"\\Maps\\moscow.DCM"), folder.File(u"moscow.jam"));
}

TEST_F(JamLoaderTest, ResultCodes) {
  struct Case {
    const char* label;
    std::string bytes;  // empty: no file
    int expected;
  };
  const std::string good = CityJams().Record({5, 20, -1, DaysFromNow(600), 0}).Bytes();
  const Case cases[] = {
      {"applied", good, kJamsApplied},
      {"no file", "", kJamsNoFile},
      {"garbage", "JB not a jam file at all", kJamsBadFile},
      {"truncated", good.substr(0, good.size() - 3), kJamsBadFile},
      {"scrambled kind", CityJams().Kind('C').Record({5, 20, -1, 0, 0}).Bytes(), kJamsBadFile},
      {"other map", CityJams().Name("Town").Record({5, 20, -1, 0, 0}).Bytes(), kJamsOtherMap},
      {"title is matched whole", CityJams().Name("Cit").Bytes(), kJamsOtherMap},
      {"other version", CityJams().MapVersion(9).Bytes(), kJamsOtherVersion + 9},
      {"version beyond the code", CityJams().MapVersion(0xFFFFFFFFu).Bytes(), kJamsBadFile},
      {"no records", CityJams().Bytes(), kJamsApplied},
  };
  for (const Case& c : cases) {
    platform::RemoveFile(folder.File(u"city.jam"));
    if (!c.bytes.empty()) WriteJams(c.bytes);
    EXPECT_EQ(context.LoadJams(0), c.expected) << c.label;
  }

  WriteJams("");
  EXPECT_EQ(context.LoadJams(0), kJamsNoFile) << "empty file";

  // Larger than any jam file: refused by its size, never read.
  std::filesystem::resize_file(folder.NativePath() + "city.jam", kMaxJamFileBytes + 1);
  EXPECT_EQ(context.LoadJams(0), kJamsBadFile) << "too large";
}

// A refused jam file gives one log line naming the file, and a refusal with what it holds
// against the limit.
TEST_F(JamLoaderTest, ARefusedFileLogsOneLineNamingItAndTheValue) {
  const std::string good = CityJams().Record({5, 20, -1, DaysFromNow(600), 0}).Bytes();
  struct Case {
    const char* label;
    std::string bytes;
    jJamRefusal refusal;
    std::vector<int64_t> values;
  };
  const Case cases[] = {
      {"garbage", "JB not a jam file at all", jJamRefusal::kBadSignature, {0x4A, 0x42}},
      {"version 5", CityJams().Version(5).Bytes(), jJamRefusal::kUnsupportedVersion, {5}},
      {"truncated", good.substr(0, good.size() - 3), jJamRefusal::kBodyTooShort, {1, 28, 25}},
      {"version beyond the code",
       CityJams().MapVersion(0xFFFFFFFFu).Bytes(),
       jJamRefusal::kMapVersion,
       {4294967295, 1147483647}},
  };
  const std::string path = platform::Utf16ToUtf8(folder.File(u"city.jam"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteJams(c.bytes);
    testsupport::ClearErrorLog();
    jClearRefusal<jJamRefusal>();
    EXPECT_EQ(context.LoadJams(0), kJamsBadFile);
    EXPECT_EQ(jLastRefusal<jJamRefusal>().kind, c.refusal);
    EXPECT_EQ(jLastRefusal<jJamRefusal>().Values(), c.values);
    const std::vector<std::string> lines = testsupport::ErrorLogLines();
    ASSERT_EQ(lines.size(), 1u) << testsupport::ErrorLogText();
    EXPECT_EQ(lines[0].rfind("jam file " + path, 0), 0u) << lines[0];
    // The line itself, as the user reads it, for one of them.
    if (c.refusal == jJamRefusal::kBadSignature) {
      EXPECT_EQ(lines[0], "jam file " + path + ": bad jam file: no \"JA\" signature: 0x4A 0x42");
    }
  }
  std::filesystem::resize_file(folder.NativePath() + "city.jam", kMaxJamFileBytes + 1);
  testsupport::ClearErrorLog();
  EXPECT_EQ(context.LoadJams(0), kJamsBadFile);
  EXPECT_EQ(jLastRefusal<jJamRefusal>().kind, jJamRefusal::kTooLarge);
  EXPECT_EQ(jLastRefusal<jJamRefusal>().Values(),
            (std::vector<int64_t>{kMaxJamFileBytes + 1, kMaxJamFileBytes}));
  EXPECT_EQ(testsupport::ErrorLogLines().size(), 1u) << testsupport::ErrorLogText();
}

TEST_F(JamLoaderTest, MapStateCodes) {
  // The user's road-graph edits: nothing is done, the planned reload stays.
  context.jamExpiry = 1234;
  MarkCurrentMapEdited(context, true);
  EXPECT_EQ(context.LoadJams(0), kJamsMapBusy);
  EXPECT_EQ(context.jamExpiry, 1234u);
  EXPECT_TRUE(context.statusTexts.empty());
  MarkCurrentMapEdited(context, false);

  // No current map.
  context.MapTable().current = -1;
  EXPECT_EQ(context.LoadJams(0), kJamsNoMap);
  EXPECT_EQ(context.jamExpiry, 0u);
  ASSERT_EQ(context.statusTexts.size(), 1u);
  EXPECT_EQ(context.statusTexts[0], u"Applying Jams...");
}

TEST_F(JamLoaderTest, AMapWithoutABaseCellGivesNoMapAndCountsAsLoaded) {
  const std::u16string plain = folder.File(u"plain.dcm");
  testsupport::TestMapSpec spec;
  spec.withBase = false;
  ASSERT_TRUE(testsupport::WriteTestMap(plain, spec));
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, plain));
  ASSERT_EQ(context.SelectMapByName(plain), 0);
  context.SetViewChanged(false);
  EXPECT_EQ(context.LoadJams(0), kJamsNoMap);
  EXPECT_EQ(context.jamsApplied, 1);
  EXPECT_TRUE(context.ViewChanged());
  context.SetViewChanged(false);
  EXPECT_EQ(context.LoadJams(0), kJamsNoMap);
  EXPECT_FALSE(context.ViewChanged());  // already applied: no second redraw
}

TEST_F(JamLoaderTest, GraceAndExpiryTimes) {
  struct Case {
    const char* label;
    std::vector<JamRecordV3> records;
    uint32_t expectedExpiry;  // 0 = none planned
  };
  const auto at = [](jTimeT delta) { return static_cast<uint32_t>(kNow + delta); };
  const Case cases[] = {
      {"30 s past is kept; reload no sooner than 300 s", {{5, 20, -1, DaysFromNow(-30), 0}},
       at(300)},
      {"61 s past is dropped", {{5, 20, -1, DaysFromNow(-61), 0}}, 0},
      {"60 s past is dropped", {{5, 20, -1, DaysFromNow(-60), 0}}, 0},
      {"the earliest remaining time plus 10 s", {{5, 20, -1, DaysFromNow(5000), 0},
                                                {6, -1, 30, DaysFromNow(1000), 0}},
       at(1010)},
      {"290 s ahead still waits 300 s", {{5, 20, -1, DaysFromNow(290), 0}}, at(300)},
      {"291 s ahead waits 301 s", {{5, 20, -1, DaysFromNow(291), 0}}, at(301)},
      {"time 0 never expires and plans nothing", {{5, 20, -1, 0.0, 0}}, 0},
      {"a record without values does not count", {{5, -1, -1, DaysFromNow(400), 0}}, 0},
      {"a time before 1970 names no date", {{5, 20, -1, 100.0, 0}}, 0},
  };
  for (const Case& c : cases) {
    JamFileWriter writer = CityJams();
    for (const JamRecordV3& record : c.records) writer.Record(record);
    WriteJams(writer.Bytes());
    EXPECT_EQ(context.LoadJams(0), kJamsApplied) << c.label;
    EXPECT_EQ(context.jamExpiry, c.expectedExpiry) << c.label;
  }
}

TEST_F(JamLoaderTest, TheReloadFollowsTheClock) {
  WriteJams(CityJams().Record({5, 20, -1, DaysFromNow(1000), 0}).Bytes());
  ASSERT_EQ(context.LoadJams(0), kJamsApplied);
  EXPECT_EQ(context.jamExpiry, static_cast<uint32_t>(kNow + 1010));

  // At the planned reload the record is 10 s past: still kept, the next reload 300 s on.
  clock.Advance(1010 * 1000);
  ASSERT_EQ(context.LoadJams(0), kJamsApplied);
  EXPECT_EQ(context.jamExpiry, static_cast<uint32_t>(kNow + 1010 + 300));

  // Past the grace time it is gone and nothing is planned.
  clock.Advance(300 * 1000);
  ASSERT_EQ(context.LoadJams(0), kJamsApplied);
  EXPECT_EQ(context.jamExpiry, 0u);
}

TEST_F(JamLoaderTest, UserMarksCountWithoutAJamFile) {
  // From the last mark to the first: one expired 61 s ago, one for 1000 s, one for 700 s.
  SetMarks({{12, kNow + 700}, {-13, kNow + 1000}, {14, kNow - 61}});
  const int routeLocks = context.locks.TimesTaken(testsupport::HeadlessLocks::kRoute);
  EXPECT_EQ(context.LoadJams(0), kJamsNoFile);
  EXPECT_EQ(context.locks.TimesTaken(testsupport::HeadlessLocks::kRoute), routeLocks + 2);
  EXPECT_EQ(context.jamExpiry, static_cast<uint32_t>(kNow + 710));
  ASSERT_EQ(context.userJamCount, 2);
  EXPECT_EQ(context.userJamSegments[0], 12);
  EXPECT_EQ(context.userJamSegments[1], -13);
  EXPECT_EQ(context.userJamTimes[1], static_cast<uint32_t>(kNow + 1000));

  // A wrong file still merges them.
  WriteJams(CityJams().Name("Town").Bytes());
  EXPECT_EQ(context.LoadJams(0), kJamsOtherMap);
  EXPECT_EQ(context.jamExpiry, static_cast<uint32_t>(kNow + 710));

  // Once all have expired the arrays are freed.
  clock.Advance((1000 + 61) * 1000);
  EXPECT_EQ(context.LoadJams(0), kJamsOtherMap);
  EXPECT_EQ(context.userJamCount, 0);
  EXPECT_EQ(context.userJamSegments, nullptr);
  EXPECT_EQ(context.userJamTimes, nullptr);
  EXPECT_EQ(context.jamExpiry, 0u);
}

TEST_F(JamLoaderTest, NoMemoryForTheFileStillMergesTheMarks) {
  testsupport::HeapFailures heapFailures;
  const std::string bytes = CityJams().Record({5, 20, -1, DaysFromNow(600), 0}).Bytes();
  WriteJams(bytes);
  SetMarks({{12, kNow + 700}});
  const auto fileBlock = static_cast<uint32_t>(bytes.size() + 1);
  heapFailures.Fail([fileBlock](uint32_t size) { return size == fileBlock; });
  const int result = context.LoadJams(0);
  heapFailures.Stop();
  EXPECT_EQ(result, kJamsNoMemory);
  EXPECT_EQ(context.jamExpiry, static_cast<uint32_t>(kNow + 710));  // planned from the mark
  EXPECT_EQ(context.jamsApplied, 1);
}

TEST_F(JamLoaderTest, AppliedJamsAskForANewRoute) {
  WriteJams(CityJams().Record({5, 20, -1, DaysFromNow(600), 0}).Bytes());
  SetRouteEnds();

  // The first load: nothing was applied before and the router takes no rows yet.
  ASSERT_EQ(context.LoadJams(0), kJamsApplied);
  EXPECT_EQ(context.jamsApplied, 1);
  EXPECT_EQ(context.rerouteRequest.load(), jRerouteRequest::kNone);

  struct Case {
    const char* label;
    uint8_t rerouteOption;
    bool longLivedMark;
    jRerouteRequest expected;
  };
  const Case cases[] = {
      {"GPS running", 0, false, jRerouteRequest::kReplan},
      {"re-route option bit 0", 1, false, jRerouteRequest::kReplan},
      {"a mark for more than 595 s", 0, true, jRerouteRequest::kReplan},
  };
  // With the GPS running the next guidance step plans outright, whatever the option and marks:
  // a search for a better route would weigh the held one by its time before the jams.
  context.gpsRunning.store(1);
  for (const Case& c : cases) {
    context.rerouteRequest.store(jRerouteRequest::kNone);
    context.rerouteOption = c.rerouteOption;
    if (c.longLivedMark) SetMarks({{7, kNow + 596}});
    EXPECT_EQ(context.LoadJams(0), kJamsApplied) << c.label;
    EXPECT_EQ(context.rerouteRequest.load(), c.expected) << c.label;
  }

  // Without the GPS the route is planned at once; nothing is found yet, so no re-route check.
  context.gpsRunning.store(0);
  context.statusTexts.clear();
  EXPECT_EQ(context.LoadJams(0), kJamsApplied);
  ASSERT_EQ(context.statusTexts.size(), 2u);
  EXPECT_EQ(context.statusTexts[0], u"Applying Jams...");
  EXPECT_EQ(context.statusTexts[1], u"Seeking...");
  EXPECT_EQ(context.autoRerouteChecks, 0);
}

TEST_F(JamLoaderTest, AFileThatFailsToLoadKeepsTheAppliedJamsAndTriesAgain) {
  const std::string good = CityJams().Record({5, 20, -1, DaysFromNow(600), 0}).Bytes();
  WriteJams(good);
  ASSERT_EQ(context.LoadJams(0), kJamsApplied);
  // The jams the router took from it (the headless router takes none itself).
  auto* entries = static_cast<uint32_t*>(jAlloc(2 * sizeof(uint32_t), __FILE__, __LINE__));
  ASSERT_NE(entries, nullptr);
  entries[0] = 5u << 8 | 20u;
  entries[1] = 7u << 8 | 10u;
  context.appliedJamSpeeds.Adopt(entries, 2);

  // Caught halfway through being rewritten.
  WriteJams(good.substr(0, good.size() - 3));
  EXPECT_EQ(context.LoadJams(0), kJamsBadFile);
  EXPECT_EQ(context.appliedJamSpeeds.Count(), 2);
  EXPECT_EQ(context.jamExpiry, static_cast<uint32_t>(kNow + kMinReloadDelayS));

  // A whole file replaces them.
  WriteJams(CityJams().Bytes());
  EXPECT_EQ(context.LoadJams(0), kJamsApplied);
  EXPECT_EQ(context.appliedJamSpeeds.Count(), 0);
}

// ---- The steps alone ----

TEST(JamLoaderSteps, KeepJamRecordsBuildsTheRows) {
  JamFileWriter writer;
  writer.Version(3).Name("City")
      .Record({5, 20, -1, DaysFromNow(100), 0})
      .Record({6, -1, -1, DaysFromNow(100), 0})   // no values
      .Record({7, 0, 15, DaysFromNow(-59), 0})    // within the grace time
      .Record({8, 30, 40, DaysFromNow(-61), 0})   // expired
      .Record({9, -1, 50, 0.0, 0});               // never expires
  const std::string bytes = writer.Bytes();
  jJamFile file;
  ASSERT_EQ(file.Parse(bytes.data(), bytes.size()), 1);

  jJamTimes times(kNow);
  jJamTable table;
  ASSERT_TRUE(KeepJamRecords(file, times, table));
  EXPECT_EQ(RowsOf(table), (std::vector<Row>{{5, 20, -1}, {7, 0, 15}, {9, -1, 50}}));
  ASSERT_TRUE(times.smallestRemaining.has_value());
  EXPECT_EQ(*times.smallestRemaining, -59);
  EXPECT_FALSE(times.longLivedMark);
}

TEST(JamLoaderSteps, UserMarksSetRowsOrAddThem) {
  testsupport::ScopedProgramFolder folder;
  HeadlessDrawContext context;
  jJamTable table;
  ASSERT_TRUE(table.Reserve(2));
  table.Append(5, 20, -1);
  table.Append(6, -1, 30);

  const std::vector<std::pair<int32_t, jTimeT>> marks = {
      {5, kNow + 100},   // the first row's segment: its forward value, no second row
      {-6, kNow + 100},  // backward of the second row
      {-5, kNow + 100},  // backward of the first row
      {8, kNow + 100},   // new row forwards
      {-9, kNow + 900},  // new row backwards, long-lived
      {10, kNow - 60},   // expired: removed, nothing added
  };
  const auto n = static_cast<uint32_t>(marks.size());
  context.userJamSegments = static_cast<int32_t*>(jAlloc(n * 4, __FILE__, __LINE__));
  context.userJamTimes = static_cast<uint32_t*>(jAlloc(n * 4, __FILE__, __LINE__));
  for (uint32_t i = 0; i < n; ++i) {
    context.userJamSegments[i] = marks[i].first;
    context.userJamTimes[i] = static_cast<uint32_t>(marks[i].second);
  }
  context.userJamCount = static_cast<int32_t>(n);

  jJamTimes times(kNow);
  ASSERT_TRUE(MergeUserJamMarks(context, times, table));
  // Marks are visited from the last, so rows are appended in that order.
  EXPECT_EQ(RowsOf(table), (std::vector<Row>{{5, 1, 1}, {6, -1, 1}, {9, -1, 1}, {8, 1, -1}}));
  EXPECT_EQ(context.userJamCount, 5);
  EXPECT_EQ(context.userJamSegments[4], -9);
  EXPECT_TRUE(times.longLivedMark);
  EXPECT_EQ(*times.smallestRemaining, 100);
}

TEST(JamLoaderSteps, NextReloadIsBoundedAndOptional) {
  jJamTimes times(kNow);
  EXPECT_EQ(times.NextReload(), 0u);
  times.NoteRemaining(0);  // a jam expiring now still gets its reload
  EXPECT_EQ(times.NextReload(), static_cast<uint32_t>(kNow + 300));
  jJamTimes far(kNow);
  far.NoteRemaining(jTimeT{1} << 40);
  EXPECT_EQ(far.NextReload(), UINT32_MAX);
}

TEST(JamLoaderSteps, JamTimesLandOnTheProgramScale) {
  EXPECT_EQ(JamTimeToProgramTime(kDateSerialEpoch1970), 0);
  EXPECT_EQ(JamTimeToProgramTime(DaysFromNow(0)), kNow);
  EXPECT_EQ(JamTimeToProgramTime(46095.5), MakeTime(2026, 3, 14, 12, 0, 0));
  EXPECT_FALSE(JamTimeToProgramTime(0.0).has_value());
  EXPECT_FALSE(JamTimeToProgramTime(-1.0e300).has_value());
}

}  // namespace
