/*
 * Checks jJamFile::Parse against byte images built by mapwriter::JamFileWriter. It covers version
 * 3 files of plain records and version 4 files whose records come in numbered groups of packed
 * column blocks. Each test builds bytes with the writer's chained setters and calls Parse on a new
 * or reused jJamFile. It then reads Count, Records, Name and the header values, or, on failure,
 * the refusal kind and values from jLastRefusal and the line in the error log. The fixture's
 * temporary program folder holds that log, so Log and ClearLog read and reset it between cases.
 */
#include "engine/map/update/jJamFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tools/mapwriter/JamFileWriter.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::JamColumn;
using mapwriter::JamEncoding;
using mapwriter::JamFileWriter;
using mapwriter::JamGroup;
using mapwriter::JamRecordV3;
using mapwriter::JamRecordV4;

class JamFileTest : public ::testing::Test {
 protected:
  // Maps the reader's "<missing>" result to an empty string, so an absent log and an empty one
  // both compare equal to "".
  std::string Log() const {
    const std::string text = testsupport::ReadFileText(jErrorLogPath());
    return text == "<missing>" ? std::string() : text;
  }
  // Deleting the file, rather than emptying it, makes Log() return "" until Parse writes a new
  // line.
  void ClearLog() { platform::RemoveFile(jErrorLogPath()); }

  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
};

// Builds a version 4 record in the writer's field order: first value, second, third, time offset
// in seconds from the group's base time, fourth.
JamRecordV4 R4(int32_t first, int32_t second, int32_t third, int32_t offsetS, int32_t fourth) {
  return {first, second, third, offsetS, fourth};
}

// Groups 0, 2 and 5 are written with gaps between them, and the six parsed records come out in
// group order.
TEST_F(JamFileTest, VersionFourGroupsFollowInOrderWithAbsentValues) {
  JamGroup g0;
  g0.baseTimeDays = 45000.5;
  // These second values are written as 0 but read back as -1, because group 0 carries no
  // second-value column.
  g0.records = {R4(10, 0, 31, 60, 7), R4(11, 0, 32, 120, 8)};
  JamGroup g2;
  g2.baseTimeDays = 45001.0;
  g2.records = {R4(20, 50, 51, 0, 9)};
  JamGroup g5;
  g5.baseTimeDays = 0.0;
  // With a base time of 0.0 each time is offset / 86400, so 86400 s gives 1.0 day and 43200 s
  // gives 0.5.
  g5.records = {R4(30, 60, 61, 86400, -1), R4(31, 62, 63, 43200, -2), R4(32, 64, 65, 0, -3)};
  // Each column of group 5 gets its own encoding, so one file drives the delta, raw and scaled
  // decoders side by side.
  g5.encoding = {JamEncoding::kDelta, JamEncoding::kRaw, JamEncoding::kScaled, JamEncoding::kRaw,
                 JamEncoding::kScaled};
  JamFileWriter writer;
  writer.Name("Moscow")
      .MapVersion(0x01020304)
      .SecondValue(77)
      .Group(0, g0)
      .Group(2, g2)
      .Group(5, g5);
  const std::string bytes = writer.Bytes();

  jJamFile file;
  ASSERT_EQ(file.Parse(bytes.data(), bytes.size()), 1);
  EXPECT_EQ(file.Version(), 4);
  EXPECT_STREQ(file.Name(), "Moscow");
  EXPECT_EQ(file.MapVersion(), 0x01020304u);
  EXPECT_EQ(file.SecondValue(), 77u);
  ASSERT_EQ(file.Count(), 6u);
  struct Expected {
    int32_t road, forward, backward;
    double timeDays;
    int32_t fourth;
  };
  // Each time is the group's base day plus offsetS / 86400, e.g. 45000.5 + 60 / 86400 for the
  // first record; forward is -1 wherever the group lacks a second value.
  const Expected expected[] = {
      {10, -1, 31, 45000.5 + 60 / 86400.0, 7},
      {11, -1, 32, 45000.5 + 120 / 86400.0, 8},
      {20, 50, 51, 45001.0, 9},
      {30, 60, 61, 1.0, -1},
      {31, 62, 63, 0.5, -2},
      {32, 64, 65, 0.0, -3},
  };
  for (uint32_t i = 0; i < file.Count(); ++i) {
    SCOPED_TRACE(i);
    const jJamRecord& r = file.Records()[i];
    EXPECT_EQ(r.road, expected[i].road);
    EXPECT_EQ(r.forward, expected[i].forward);
    EXPECT_EQ(r.backward, expected[i].backward);
    EXPECT_DOUBLE_EQ(r.timeDays, expected[i].timeDays);
    EXPECT_EQ(r.fourth, expected[i].fourth);
  }
  // A successful parse leaves the error log empty.
  EXPECT_EQ(Log(), "");
}

TEST_F(JamFileTest, VersionThreeRecordsArePlain) {
  JamFileWriter writer;
  // A 255-character name checks that a long name comes through whole.
  writer.Version(3).Name(std::string(255, 'n'));
  // The second record checks that negative values and INT32_MIN pass unchanged through a version 3
  // record.
  writer.Record({1, 2, 3, 45000.25, 4}).Record({-5, -1, 70, 0.0, INT32_MIN});
  const std::string bytes = writer.Bytes();
  jJamFile file;
  ASSERT_EQ(file.Parse(bytes.data(), bytes.size()), 1);
  EXPECT_EQ(file.Version(), 3);
  EXPECT_EQ(std::string(file.Name()), std::string(255, 'n'));
  ASSERT_EQ(file.Count(), 2u);
  EXPECT_EQ(file.Records()[0].road, 1);
  EXPECT_EQ(file.Records()[0].forward, 2);
  EXPECT_EQ(file.Records()[0].backward, 3);
  EXPECT_EQ(file.Records()[0].timeDays, 45000.25);
  EXPECT_EQ(file.Records()[0].fourth, 4);
  EXPECT_EQ(file.Records()[1].road, -5);
  EXPECT_EQ(file.Records()[1].fourth, INT32_MIN);
}

TEST_F(JamFileTest, NoRecordsMeansNoBodyIsRead) {
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    JamFileWriter writer;
    // Count(0) with a body of arbitrary bytes must still parse, for both versions, without the
    // body being read.
    writer.Version(version).Count(0).Body("\xFF\xFF\xFF\xFF garbage");
    const std::string bytes = writer.Bytes();
    jJamFile file;
    ASSERT_EQ(file.Parse(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(file.Count(), 0u);
    // With no records, no array is allocated, so Records() is null rather than an empty block.
    EXPECT_EQ(file.Records(), nullptr);
    EXPECT_STREQ(file.Name(), "Map");
  }
}

TEST_F(JamFileTest, BytesAfterTheLastGroupAreIgnored) {
  JamGroup g1;
  g1.records = {R4(1, 2, -1, 3, 4)};
  JamFileWriter writer;
  // The trailer bytes follow the only group; Parse still accepts the file and the record comes
  // through intact.
  writer.Group(1, g1).Trailer("more");
  const std::string bytes = writer.Bytes();
  jJamFile file;
  ASSERT_EQ(file.Parse(bytes.data(), bytes.size()), 1);
  ASSERT_EQ(file.Count(), 1u);
  EXPECT_EQ(file.Records()[0].forward, 2);
  EXPECT_EQ(file.Records()[0].backward, -1);
}

// A group holding the single record 1, 2, 3, 4, 5 with the writer's default encodings; the
// malformed cases below damage copies of it.
JamGroup OneRecordGroup() {
  JamGroup g;
  g.records = {R4(1, 2, 3, 4, 5)};
  return g;
}

TEST_F(JamFileTest, MalformedFilesGiveZeroAndALogLine) {
  struct Case {
    const char* label;
    std::string bytes;
    jJamRefusal refusal;
    std::vector<int64_t> leading;  // the refusal's first values
  };
  using R = jJamRefusal;
  // Column indices into a group's per-column override arrays.
  constexpr auto kFirst = static_cast<size_t>(JamColumn::kFirst);
  constexpr auto kTime = static_cast<size_t>(JamColumn::kTime);
  constexpr auto kFourth = static_cast<size_t>(JamColumn::kFourth);
  // Wraps a damaged group as group 5 of an otherwise default file, so the refusal's first value is
  // 5.
  auto inGroup5 = [](const JamGroup& g) { return JamFileWriter().Group(5, g); };
  JamGroup encoding3 = OneRecordGroup();
  // Replaces the fourth-value block with one whose encoding byte is 3, which the decoder refuses.
  encoding3.blockOverride[kFourth] = std::string("\x03\0\0\0\0", 5);
  JamGroup longBlock = OneRecordGroup();
  // The time block claims 1000 bytes, more than the file holds, which gives kBlockPastEnd.
  longBlock.lengthOverride[kTime] = 1000;
  JamGroup shortBlock = OneRecordGroup();
  shortBlock.blockOverride[kFirst] = mapwriter::JamRawBlock({});  // no room for its value
  JamGroup overCount = OneRecordGroup();
  overCount.declaredCount = 2;  // the blocks hold one value each
  JamGroup badTime = OneRecordGroup();
  // A time block of one byte is too little to hold its value, and it is refused as kBlockTooShort.
  badTime.blockOverride[kTime] = std::string("\x01", 1);
  JamGroup raw = OneRecordGroup();
  // Raw encoding in every column fixes the block sizes, so the cut below can be computed.
  raw.encoding.fill(JamEncoding::kRaw);
  // Group 0 has no second-value column, so its first- and third-value blocks follow the count
  // directly; cutting right after them leaves the base time unread, and group 0 is refused with
  // kBaseTimePastEnd.
  std::string noBaseTime = JamFileWriter().Group(0, raw).Bytes();
  // The group's count, then its first- and third-value blocks of 4 + 5 bytes each.
  noBaseTime.resize(JamFileWriter().Group(0, raw).BodyOffset() + 4 + 2 * 9);

  // Each case gives the bytes, the refusal kind and the first values that refusal carries.
  // "version 3 body short" declares 2 records but holds one and gives 2, 56, 28, where 56 is twice
  // 28. "count above the limit" gives the declared 0x100000 and then 1048575, one below it.
  const Case cases[] = {
      {"empty", "", R::kShortHeader, {0}},
      {"four bytes", "JAM0", R::kShortHeader, {4}},
      {"wrong magic", JamFileWriter().Bytes().replace(0, 2, "JB"), R::kBadSignature, {0x4A, 0x42}},
      {"unknown kind", JamFileWriter().Kind('X').Bytes(), R::kUnknownKind, {0x58}},
      {"scrambled kind",
       JamFileWriter().Kind('C').Group(0, OneRecordGroup()).Bytes(),
       R::kScrambled,
       {}},
      {"scrambled kind without records", JamFileWriter().Kind('C').Bytes(), R::kScrambled, {}},
      {"version 5", JamFileWriter().Version(5).Bytes(), R::kUnsupportedVersion, {5}},
      {"version 2 without records",
       JamFileWriter().Version(2).Count(0).Bytes(),
       R::kUnsupportedVersion,
       {2}},
      {"version not digits",
       JamFileWriter().VersionText(" 4").Bytes(),
       R::kBadVersionDigits,
       {0x20, 0x34}},
      {"name past the end", JamFileWriter().Bytes().substr(0, 8), R::kHeaderCutShort, {8}},
      {"count above the limit",
       JamFileWriter().Count(0x100000).Bytes(),
       R::kTooManyRecords,
       {0x100000, 1048575}},
      {"version 3 body short",
       JamFileWriter().Version(3).Record({}).Count(2).Bytes(),
       R::kBodyTooShort,
       {2, 56, 28}},
      {"groups hold fewer than N",
       JamFileWriter().Group(0, OneRecordGroup()).Count(2).Bytes(),
       R::kCountMismatch,
       {1, 2}},
      {"groups hold more than N",
       JamFileWriter().Group(0, OneRecordGroup()).Group(4, OneRecordGroup()).Count(1).Bytes(),
       R::kGroupTooLarge,
       {4, 1, 0, 1}},
      {"group count far above N",
       [] {
         // Built in a lambda because the group needs a changed declared count; 0xFFFFFFFF comes
         // back as the refusal's second value.
         JamGroup g = OneRecordGroup();
         g.declaredCount = 0xFFFFFFFF;
         return JamFileWriter().Group(1, g).Bytes();
       }(),
       R::kGroupTooLarge,
       {1, 4294967295}},
      {"group count beyond its values",
       inGroup5(overCount).Count(2).Bytes(),
       R::kBlockTooShort,
       {5}},
      {"encoding 3", inGroup5(encoding3).Bytes(), R::kBlockTooShort, {5}},
      {"block length past the file", inGroup5(longBlock).Bytes(), R::kBlockPastEnd, {5}},
      {"block too short for its value", inGroup5(shortBlock).Bytes(), R::kBlockTooShort, {5, 1, 1}},
      {"undecodable time block", inGroup5(badTime).Bytes(), R::kBlockTooShort, {5}},
      {"base time missing", noBaseTime, R::kBaseTimePastEnd, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The log and the refusal are reset for each case, so the checks below see only this parse.
    ClearLog();
    jClearRefusal<R>();
    jJamFile file;
    EXPECT_EQ(file.Parse(c.bytes.data(), c.bytes.size()), 0);
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_EQ(file.Records(), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("bad jam file: "), std::string::npos) << log;
    EXPECT_EQ(jLastRefusal<R>().kind, c.refusal);
    const std::vector<int64_t> values = jLastRefusal<R>().Values();
    // A refusal may carry more values than the case lists, so only its leading ones are compared.
    ASSERT_GE(values.size(), c.leading.size());
    EXPECT_EQ(std::vector<int64_t>(values.begin(), values.begin() + c.leading.size()), c.leading);
  }
}

TEST_F(JamFileTest, EveryCutOfAFileFails) {
  JamGroup g3;
  g3.records = {R4(1, -1, 2, 3, 4), R4(5, -1, 6, 7, 8)};
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    JamFileWriter writer;
    writer.Version(version).Record({1, 2, 3, 4.0, 5}).Group(3, g3);
    const std::string bytes = writer.Bytes();
    jJamFile file;
    // The whole image parses, so any failure in the loop comes from the cut alone.
    ASSERT_EQ(file.Parse(bytes.data(), bytes.size()), 1);
    // Every proper prefix, from 0 bytes up to one short of the file, must be refused; the same
    // jJamFile is reused, so each failure follows an earlier parse.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
      // A copy of exactly `keep` bytes, so ASan sees any read past them.
      std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
      EXPECT_EQ(file.Parse(cut.data(), cut.size()), 0) << keep;
    }
  }
}

TEST_F(JamFileTest, AFailedParseLeavesNoRecords) {
  const std::string good = JamFileWriter().Group(2, OneRecordGroup()).Bytes();
  // Declaring 5 records while group 2 holds one makes this file fail.
  const std::string bad = JamFileWriter().Group(2, OneRecordGroup()).Count(5).Bytes();
  jJamFile file;
  ASSERT_EQ(file.Parse(good.data(), good.size()), 1);
  ASSERT_EQ(file.Count(), 1u);
  // A failed parse on an object that held records resets all of it: count, records, version and
  // name.
  EXPECT_EQ(file.Parse(bad.data(), bad.size()), 0);
  EXPECT_EQ(file.Count(), 0u);
  EXPECT_EQ(file.Records(), nullptr);
  EXPECT_EQ(file.Version(), 0);
  EXPECT_STREQ(file.Name(), "");
  // A null pointer with a nonzero size is refused as well.
  EXPECT_EQ(file.Parse(nullptr, 100), 0);
}

TEST_F(JamFileTest, NoMemoryGivesZero) {
  testsupport::HeapFailures heapFailures;
  const std::string bytes = JamFileWriter().Group(2, OneRecordGroup()).Bytes();
  // From here on every heap allocation fails, so Parse cannot get its record array.
  heapFailures.FailAll();
  jJamFile file;
  const int32_t result = file.Parse(bytes.data(), bytes.size());
  // Failures stop, and the out-of-memory flag is cleared, before the assertions below run.
  heapFailures.Stop();
  SetOutOfMemoryFlag(0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(file.Records(), nullptr);
  EXPECT_NE(Log().find("bad jam file: no memory"), std::string::npos) << Log();
  EXPECT_EQ(jLastRefusal<jJamRefusal>().kind, jJamRefusal::kNoMemory);
}

TEST_F(JamFileTest, PeakBytesCountsTheRecords) {
  JamGroup small = OneRecordGroup();
  JamGroup big;
  for (int i = 0; i < 10; ++i) big.records.push_back(R4(i, i, i, i, i));
  const std::string bytes = JamFileWriter().Group(0, small).Group(5, big).Bytes();
  jJamFile file;
  ASSERT_EQ(file.Parse(bytes.data(), bytes.size()), 1);
  // Group 0 holds 1 record and group 5 holds 10, so the peak is 11 × sizeof(jJamRecord).
  EXPECT_EQ(file.PeakBytes(), 11 * sizeof(jJamRecord));
}

// ---- randomised round trips and mutations ------------------------------------------------------

int32_t RandomValue(std::mt19937& rng, int shape, int32_t index) {
  // Shapes 0 to 5 give random, small (-100..99), progression, constant, extreme and multiple-of-60
  // columns, so each encoding meets both compressible and incompressible data.
  switch (shape) {
    case 0: return static_cast<int32_t>(rng());                  // anything
    case 1: return static_cast<int32_t>(rng() % 200) - 100;      // small
    case 2: return 1000 + 7 * index;                             // progression
    case 3: return 42;                                           // constant
    case 4: return (rng() & 1) ? INT32_MIN : INT32_MAX;          // extremes
    default: return static_cast<int32_t>(rng() % 1000000) * 60;  // coarse
  }
}

JamEncoding RandomEncoding(std::mt19937& rng) {
  const JamEncoding all[] = {JamEncoding::kRaw, JamEncoding::kScaled, JamEncoding::kDelta,
                             JamEncoding::kSmallest};
  // Picks one of the four encodings, kSmallest included.
  return all[rng() % 4];
}

TEST_F(JamFileTest, RandomFilesSurviveTheWriterAndDecoder) {
  // A fixed seed makes every round reproducible, and SCOPED_TRACE names the failing round.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // About one round in four writes version 3.
    const int version = (rng() % 4 == 0) ? 3 : 4;
    JamFileWriter writer;
    writer.Version(version)
        .Name("map" + std::to_string(round))
        .MapVersion(rng())
        .SecondValue(rng());
    struct Want {
      int32_t road, forward, backward;
      double timeDays;
      int32_t fourth;
    };
    std::vector<Want> want;
    if (version == 3) {
      const int n = static_cast<int>(rng() % 40);
      for (int i = 0; i < n; ++i) {
        // Second and third values fall in -1..128, and times are k / 7.0, fractions that need the
        // full double.
        JamRecordV3 r{static_cast<int32_t>(rng()), static_cast<int32_t>(rng() % 130) - 1,
                      static_cast<int32_t>(rng() % 130) - 1, (rng() % 100000) / 7.0,
                      static_cast<int32_t>(rng())};
        writer.Record(r);
        want.push_back({r.first, r.second, r.third, r.timeDays, r.fourth});
      }
    } else {
      for (int g = 0; g < kJamGroupCount; ++g) {
        // Mostly small groups; some longer than the decoder's chunks of 512 values.
        const int n = (rng() % 3 == 0)   ? 0
                      : (rng() % 6 == 0) ? 500 + static_cast<int>(rng() % 1200)
                                         : static_cast<int>(rng() % 60) + 1;
        if (n == 0) continue;
        JamGroup group;
        // The base time steps in eighths of a day, which a double holds exactly.
        group.baseTimeDays = 45000.0 + (rng() % 1000) / 8.0;
        int shapes[kJamColumnCount];
        for (int c = 0; c < kJamColumnCount; ++c) {
          shapes[c] = static_cast<int>(rng() % 6);
          group.encoding[static_cast<size_t>(c)] = RandomEncoding(rng);
        }
        for (int i = 0; i < n; ++i) {
          JamRecordV4 r{RandomValue(rng, shapes[0], i), RandomValue(rng, shapes[1], i),
                        RandomValue(rng, shapes[2], i), RandomValue(rng, shapes[3], i),
                        RandomValue(rng, shapes[4], i)};
          group.records.push_back(r);
          // Expected records mirror the decoder: columns the group lacks become -1, and time is
          // base + offset / 86400.0, compared exactly below, so the decoded double must match to
          // the last bit.
          want.push_back({r.first, kJamGroupCarriesSecond[g] ? r.second : -1,
                          kJamGroupCarriesThird[g] ? r.third : -1,
                          group.baseTimeDays + r.timeOffsetS / 86400.0, r.fourth});
        }
        writer.Group(g, group);
      }
    }
    const std::string bytes = writer.Bytes();
    // An exact-size copy, so any read past the end falls outside the allocation.
    const std::vector<char> exact(bytes.begin(), bytes.end());
    jJamFile file;
    ASSERT_EQ(file.Parse(exact.data(), exact.size()), 1);
    ASSERT_EQ(file.Count(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const jJamRecord& r = file.Records()[i];
      ASSERT_EQ(r.road, want[i].road) << i;
      ASSERT_EQ(r.forward, want[i].forward) << i;
      ASSERT_EQ(r.backward, want[i].backward) << i;
      ASSERT_EQ(r.timeDays, want[i].timeDays) << i;
      ASSERT_EQ(r.fourth, want[i].fourth) << i;
    }
  }
}

TEST_F(JamFileTest, MutatedFilesNeverCrash) {
  JamGroup a;
  JamGroup b;
  for (int i = 0; i < 30; ++i) {
    // Group a uses delta and scaled columns, and b uses raw, delta and scaled, so mutations land
    // in blocks of each of these encodings.
    a.records.push_back(R4(100 + 3 * i, -1, i % 5, 60 * i, i));
    b.records.push_back(R4(i * i, i, -i, 10 * i, 7));
  }
  a.encoding = {JamEncoding::kDelta, JamEncoding::kScaled, JamEncoding::kScaled,
                JamEncoding::kDelta, JamEncoding::kScaled};
  b.encoding = {JamEncoding::kRaw, JamEncoding::kDelta, JamEncoding::kDelta, JamEncoding::kScaled,
                JamEncoding::kRaw};
  const std::string original = JamFileWriter().Group(0, a).Group(5, b).Bytes();
  std::mt19937 rng(7);
  int parsed = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<char> bytes(original.begin(), original.end());
    // One to four edits per round, each one overwriting a byte, flipping one bit, or cutting the
    // file at that point.
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 3) {
        case 0: bytes[at] = static_cast<char>(rng()); break;
        case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8))); break;
        default: bytes.resize(at); break;
      }
      // Stops once the file is empty, since the next rng() % bytes.size() would divide by zero.
      if (bytes.empty()) break;
    }
    jJamFile file;
    if (file.Parse(bytes.data(), bytes.size()) == 1) {
      ++parsed;
      int64_t sum = 0;  // touch every record
      // Reading every road exposes any Records array shorter than Count as an out-of-bounds read.
      for (uint32_t i = 0; i < file.Count(); ++i) sum += file.Records()[i].road;
      (void)sum;
    } else {
      // A refused mutant must leave no records behind.
      EXPECT_EQ(file.Records(), nullptr);
    }
  }
  // Value-only edits keep a file readable: the loop has exercised both outcomes.
  EXPECT_GT(parsed, 0);
}

}  // namespace
